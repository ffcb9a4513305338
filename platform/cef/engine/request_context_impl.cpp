/*
 * Implements request contexts: one global context kept in a function-local static, and separate
 * contexts made by each CreateContext call, which carry their own cache path and give no cookie
 * manager. Only two preferences are recognised: "proxy", a dictionary, and
 * "intl.accept_languages", a string. Reads and writes of them are refused off the engine UI
 * thread, and stored values live as copies in m_prefs under m_lock. Setting "proxy" refreshes the
 * cached mode and server list through UpdateProxy. ProxyFor later turns that cached list into one
 * host and port for a scheme through ParseProxyServers.
 */
#include "platform/cef/engine/request_context_impl.h"

#include "include/cef_cookie.h"
#include "platform/cef/engine/engine_context.h"
#include "platform/cef/engine/text_util.h"

namespace {

const wchar_t kProxyPref[] = L"proxy";
const wchar_t kAcceptLanguagesPref[] = L"intl.accept_languages";

// Every preference call gates on this, so any other name is reported as absent and cannot be set.
bool IsKnown(const std::wstring& name) {
  return name == kProxyPref || name == kAcceptLanguagesPref;
}

// Only meaningful after IsKnown; every name other than "proxy" is treated as a string.
CefValueType TypeOf(const std::wstring& name) {
  return name == kProxyPref ? VTYPE_DICTIONARY : VTYPE_STRING;
}

ProxyServer ParseOne(std::wstring entry) {
  ProxyServer out;
  entry = text_util::Trim(entry);
  size_t scheme = entry.find(L"://");
  if (scheme != std::wstring::npos) {
    std::wstring s = text_util::ToLower(entry.substr(0, scheme));
    // Only HTTP proxies are spoken to; a SOCKS entry cannot be honoured.
    if (s != L"http") return out;
    entry = entry.substr(scheme + 3);
  }
  if (!entry.empty() && entry.back() == L'/') entry.pop_back();
  // An entry without a port, such as "proxy", uses 80.
  int port = 80;
  std::wstring host = entry;
  size_t colon = entry.rfind(L':');
  if (colon != std::wstring::npos && entry.find(L']') == std::wstring::npos) {
    host = entry.substr(0, colon);
    // _wtoi yields 0 for non-numeric text such as "proxy:abc", which the range check below turns
    // into a direct connection.
    port = _wtoi(entry.substr(colon + 1).c_str());
  }
  if (host.empty() || port <= 0 || port > 65535) return out;
  out.host = host;
  out.port = port;
  return out;
}

}  // namespace

// The first "scheme=" entry matching the lower-case `scheme` wins at once; otherwise the first
// bare entry that parses is used. Example: "p1:80;https=p2:443" gives p2:443 for "https" and p1:80
// for "http".
ProxyServer ParseProxyServers(const std::wstring& servers, const std::wstring& scheme) {
  ProxyServer fallback;
  for (const std::wstring& part : text_util::Split(servers, L';')) {
    std::wstring entry = text_util::Trim(part);
    if (entry.empty()) continue;
    size_t eq = entry.find(L'=');
    if (eq == std::wstring::npos) {
      // A bare entry that fails to parse leaves fallback empty, so a later bare entry can still
      // fill it.
      if (fallback.empty()) fallback = ParseOne(entry);
      continue;
    }
    std::wstring forScheme = text_util::ToLower(text_util::Trim(entry.substr(0, eq)));
    // The matching entry is returned even when it parses to direct; the fallback is not consulted
    // then.
    if (forScheme == scheme) return ParseOne(entry.substr(eq + 1));
  }
  return fallback;
}

CefRefPtr<RequestContextImpl> RequestContextImpl::Global() {
  // Created once and kept for the life of the process; its cache path stays empty because
  // GetCachePath reads the engine settings for the global context.
  static CefRefPtr<RequestContextImpl> global = new RequestContextImpl(true, std::wstring());
  return global;
}

// Each call makes a distinct context, so IsSame and IsSharingWith are false between any two of
// them.
CefRefPtr<RequestContextImpl> RequestContextImpl::MakeOwn(const std::wstring& cachePath) {
  return new RequestContextImpl(false, cachePath);
}

CefRefPtr<CefRequestContext> CefRequestContext::GetGlobalContext() {
  return RequestContextImpl::Global().get();
}

CefRefPtr<CefRequestContext> CefRequestContext::CreateContext(const CefRequestContextSettings& settings,
                                                              CefRefPtr<CefRequestContextHandler>) {
  const cef_string_t& path = settings.cache_path;
  // A null string gives an empty path; the length is used, so the text need not be terminated.
  return RequestContextImpl::MakeOwn(path.str ? std::wstring(path.str, path.length) : std::wstring()).get();
}

// With no engine this is false, so every preference call fails.
bool RequestContextImpl::OnEngineUiThread() {
  EngineContext* engine = EngineContext::Get();
  return engine && engine->OnUiThread();
}

// The "proxy" default is an empty dictionary, whose empty mode makes ProxyFor go direct. The
// language default comes from the engine settings, or is empty without an engine.
CefRefPtr<CefValue> RequestContextImpl::DefaultFor(const std::wstring& name) {
  CefRefPtr<CefValue> v = CefValue::Create();
  if (name == kProxyPref) {
    v->SetDictionary(CefDictionaryValue::Create());
  } else if (name == kAcceptLanguagesPref) {
    EngineContext* engine = EngineContext::Get();
    v->SetString(engine ? engine->Settings().acceptLanguage : std::wstring());
  }
  return v;
}

// The cached proxy fields are cleared too, so ProxyFor goes direct until "proxy" is set again.
void RequestContextImpl::ResetPreferences() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_prefs.clear();
  m_proxyMode.clear();
  m_proxyServers.clear();
}

// The caller must hold m_lock. The fields are cleared first, so a removed or non-dictionary value
// leaves a direct connection.
void RequestContextImpl::UpdateProxy() {
  m_proxyMode.clear();
  m_proxyServers.clear();
  auto it = m_prefs.find(kProxyPref);
  if (it == m_prefs.end()) return;
  CefRefPtr<CefDictionaryValue> dict = it->second->GetDictionary();
  if (!dict) return;
  m_proxyMode = dict->GetString("mode").ToWString();
  m_proxyServers = dict->GetString("server").ToWString();
}

ProxyServer RequestContextImpl::ProxyFor(const std::wstring& scheme) {
  std::lock_guard<std::mutex> guard(m_lock);
  // Any mode other than exactly "fixed_servers" means direct.
  if (m_proxyMode != L"fixed_servers") return ProxyServer();
  return ParseProxyServers(m_proxyServers, scheme);
}

bool RequestContextImpl::IsSame(CefRefPtr<CefRequestContext> other) {
  return other.get() == this;
}

bool RequestContextImpl::IsSharingWith(CefRefPtr<CefRequestContext> other) {
  return other.get() == this;
}

CefString RequestContextImpl::GetCachePath() {
  if (!m_global) return m_cachePath;
  EngineContext* engine = EngineContext::Get();
  return engine ? engine->Settings().cachePath : std::wstring();
}

CefRefPtr<CefCookieManager> RequestContextImpl::GetDefaultCookieManager(
    CefRefPtr<CefCompletionCallback> callback) {
  // Contexts of their own return null here without calling the callback.
  if (!m_global) return nullptr;
  return CefCookieManager::GetGlobalManager(callback);
}

bool RequestContextImpl::HasPreference(const CefString& name) {
  return OnEngineUiThread() && IsKnown(name.ToWString());
}

CefRefPtr<CefValue> RequestContextImpl::GetPreference(const CefString& name) {
  std::wstring key = name.ToWString();
  if (!OnEngineUiThread() || !IsKnown(key)) return nullptr;
  std::lock_guard<std::mutex> guard(m_lock);
  auto it = m_prefs.find(key);
  // A copy is returned, so a caller's edits do not reach the stored value.
  return it != m_prefs.end() ? it->second->Copy() : DefaultFor(key);
}

CefRefPtr<CefDictionaryValue> RequestContextImpl::GetAllPreferences(bool include_defaults) {
  if (!OnEngineUiThread()) return nullptr;
  CefRefPtr<CefDictionaryValue> all = CefDictionaryValue::Create();
  std::lock_guard<std::mutex> guard(m_lock);
  // Fixed order over both known names; stored values take precedence over defaults.
  for (const wchar_t* name : {kProxyPref, kAcceptLanguagesPref}) {
    auto it = m_prefs.find(name);
    if (it != m_prefs.end())
      all->SetValue(name, it->second);
    else if (include_defaults)
      all->SetValue(name, DefaultFor(name));
  }
  return all;
}

bool RequestContextImpl::CanSetPreference(const CefString& name) {
  return OnEngineUiThread() && IsKnown(name.ToWString());
}

bool RequestContextImpl::SetPreference(const CefString& name, CefRefPtr<CefValue> value, CefString& error) {
  std::wstring key = name.ToWString();
  if (!OnEngineUiThread()) {
    error = "Preferences can only be set on the engine's UI thread";
    return false;
  }
  if (!IsKnown(key)) {
    error = "Trying to modify an unregistered preference";
    return false;
  }
  std::lock_guard<std::mutex> guard(m_lock);
  // A null value or VTYPE_NULL removes the stored value, restoring the default, and skips the type
  // check.
  if (!value || value->GetType() == VTYPE_NULL) {
    m_prefs.erase(key);
  } else if (value->GetType() != TypeOf(key)) {
    error = "Trying to set a preference of the wrong type";
    return false;
  } else {
    m_prefs[key] = value->Copy();
  }
  // Runs on removal too, so deleting "proxy" also clears the cached mode and servers.
  if (key == kProxyPref) UpdateProxy();
  return true;
}

// The callback runs synchronously on the calling thread.
void RequestContextImpl::CloseAllConnections(CefRefPtr<CefCompletionCallback> callback) {
  // Connections are not pooled: every request opens its own.
  if (callback) callback->OnComplete();
}
