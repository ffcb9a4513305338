#include <windows.h>

#include "base/aescipher.h"
#include "base/config.h"
#include "base/strconv.h"
#include "base/urlutils.h"
#include "net/accountsession.h"
#include "net/webapi.h"

namespace {

using Lock = std::lock_guard<std::mutex>;

}  // namespace

void AccountSession::SetWhiteListEnabled(bool enabled) {
  Lock hold(m_lock);
  m_whiteListEnabled = enabled;
}

bool AccountSession::IsWhiteListEnabled() {
  Lock hold(m_lock);
  return m_whiteListEnabled;
}

std::vector<std::wstring> AccountSession::GetWhiteList() {
  Lock hold(m_lock);
  return m_whiteList;
}

int AccountSession::LoadWhiteList() {
  if (!IsWhiteListEnabled()) return 0;
  ApiAnswer answer = CallWebApi(kWebApiWhiteList, {{L"brand", Config::Instance()->Get(L"app/brand")}});
  if (answer.parsed) {
    if (answer.code != 200) return -1;
    std::vector<std::wstring> domains;
    if (answer.data.isArray()) {
      AesCipher cipher;
      for (const Json::Value& element : answer.data) {
        if (!element.isObject() || !element["domain"].isString()) continue;
        std::wstring domain;
        if (cipher.DecryptW(&domain, Utf8ToWide(element["domain"].asString())) == 0 && !domain.empty()) {
          domains.push_back(domain);
        }
      }
    }
    Lock hold(m_lock);
    m_whiteList.swap(domains);
  }
  // A failed request keeps the list it had.
  std::wstring text = L"vpn white list:\n";
  for (const std::wstring& entry : GetWhiteList()) text += entry + L"\n";
  OutputDebugStringW(text.c_str());
  return 0;
}

bool AccountSession::IsInWhiteList(std::wstring url) {
  std::wstring domain;
  {
    Lock hold(m_lock);
    if (!m_whiteListEnabled) return true;
  }
  domain = RegistrableDomain(url);
  Lock hold(m_lock);
  for (const std::wstring& entry : m_whiteList) {
    if (entry == domain) return true;
  }
  return false;
}
