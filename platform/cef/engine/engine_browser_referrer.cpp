// The one Referer rule of the engine (strict-origin-when-cross-origin, the
// default of browsers), for every request that carries one.

#include "platform/cef/engine/engine_browser.h"
#include "platform/cef/engine/url_util.h"

std::wstring EngineBrowser::ReferrerFor(const std::wstring& page, const std::wstring& target) {
  Url from = Url::Parse(page);
  Url to = Url::Parse(target);
  if (!from.valid || !to.valid || from.host.empty()) return std::wstring();
  if (from.scheme != L"http" && from.scheme != L"https") return std::wstring();
  if (to.scheme != L"http" && to.scheme != L"https") return std::wstring();
  // A secure page's address never goes out unencrypted.
  if (from.scheme == L"https" && to.scheme != L"https") return std::wstring();
  if (from.Origin() != to.Origin()) return from.Origin() + L"/";
  from.username.clear();
  from.password.clear();
  from.fragment.clear();
  from.hasFragment = false;
  return from.Href();
}
