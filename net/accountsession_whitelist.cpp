#include <windows.h>

#include "base/aescipher.h"
#include "base/config.h"
#include "base/strconv.h"
#include "base/urlutils.h"
#include "net/accountsession.h"
#include "net/webapi.h"

namespace {

using Lock = std::lock_guard<std::mutex>;

// The domains of a list answer's "data"; false when it is not a list of
// objects with a text "domain". An entry that does not decrypt is left out.
bool ReadWhiteList(const Json::Value& data, std::vector<std::wstring>* domains) {
  if (!data.isArray()) return false;
  AesCipher cipher;
  for (const Json::Value& element : data) {
    std::wstring sealed, domain;
    if (!JsonWideText(JsonMember(element, "domain"), &sealed)) return false;
    if (cipher.DecryptW(&domain, sealed) == 0 && !domain.empty()) domains->push_back(domain);
  }
  return true;
}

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
  if (answer.parsed && answer.code != kWebApiSuccess) return -1;
  std::vector<std::wstring> domains;
  if (answer.parsed && ReadWhiteList(answer.data, &domains)) {
    Lock hold(m_lock);
    m_whiteList.swap(domains);
  }
  // A failed request, or an answer that does not parse, keeps the list it had.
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
