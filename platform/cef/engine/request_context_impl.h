#pragma once

#include <map>
#include <mutex>
#include <string>

#include "include/cef_request_context.h"

// The proxy a request goes through; an empty host means a direct connection.
struct ProxyServer {
  std::wstring host;
  int port = 0;
  bool empty() const { return host.empty(); }
  // "host:port"; empty when direct.
  std::wstring Name() const { return empty() ? std::wstring() : host + L":" + std::to_wstring(port); }
};

// A request context: the global one, or one of its own made by
// CreateContext, which keeps no cookie store. Its preferences are changed on
// the engine's UI thread only; the network side reads the resulting proxy
// under a lock.
class RequestContextImpl : public CefRequestContext {
 public:
  static CefRefPtr<RequestContextImpl> Global();
  // A context of its own whose cache folder is |cachePath|.
  static CefRefPtr<RequestContextImpl> MakeOwn(const std::wstring& cachePath);

  // Back to the defaults (engine start).
  void ResetPreferences();
  // The proxy for an address of `scheme` ("http", "https") by the current
  // "proxy" preference: "fixed_servers" with a server list gives one,
  // any other mode (including an empty one) goes direct.
  ProxyServer ProxyFor(const std::wstring& scheme);

  bool IsSame(CefRefPtr<CefRequestContext> other) override;
  bool IsSharingWith(CefRefPtr<CefRequestContext> other) override;
  bool IsGlobal() override { return m_global; }
  CefString GetCachePath() override;
  CefRefPtr<CefCookieManager> GetDefaultCookieManager(CefRefPtr<CefCompletionCallback> callback) override;
  bool HasPreference(const CefString& name) override;
  CefRefPtr<CefValue> GetPreference(const CefString& name) override;
  CefRefPtr<CefDictionaryValue> GetAllPreferences(bool include_defaults) override;
  bool CanSetPreference(const CefString& name) override;
  bool SetPreference(const CefString& name, CefRefPtr<CefValue> value, CefString& error) override;
  void CloseAllConnections(CefRefPtr<CefCompletionCallback> callback) override;

 private:
  RequestContextImpl(bool global, const std::wstring& cachePath) : m_global(global), m_cachePath(cachePath) {}
  static CefRefPtr<CefValue> DefaultFor(const std::wstring& name);
  static bool OnEngineUiThread();
  void UpdateProxy();

  const bool m_global;
  const std::wstring m_cachePath;  // of a context of its own
  std::mutex m_lock;
  std::map<std::wstring, CefRefPtr<CefValue>> m_prefs;
  std::wstring m_proxyMode;
  std::wstring m_proxyServers;
  IMPLEMENT_REFCOUNTING(RequestContextImpl);
};

// Parses a proxy server list ("host:port", "http://host:port",
// "http=host:port;https=host:port") for a scheme.
ProxyServer ParseProxyServers(const std::wstring& servers, const std::wstring& scheme);
