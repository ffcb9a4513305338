#include "core/proxytasks.h"

#include <string>

#include "base/strconv.h"
#include "core/webclient.h"
#include "include/cef_request_context.h"
#include "include/cef_values.h"
#include "net/accountsession.h"

namespace {

// Writes the "proxy" preference through |browser|'s request context.
bool SetBrowserProxyPreference(CefRefPtr<CefBrowser> browser, const std::string& mode,
                               const std::string& server) {
  if (!browser) return false;
  CefRefPtr<CefBrowserHost> host = browser->GetHost();
  return SetProxyPreference(host ? host->GetRequestContext() : nullptr, mode, server);
}

}  // namespace

bool SetProxyPreference(CefRefPtr<CefRequestContext> context, const std::string& mode,
                        const std::string& server) {
  if (!context) return false;
  CefRefPtr<CefValue> value = CefValue::Create();
  CefRefPtr<CefDictionaryValue> dictionary = CefDictionaryValue::Create();
  dictionary->SetString("server", server);
  dictionary->SetString("mode", mode);
  value->SetDictionary(dictionary);
  CefString error;
  return context->SetPreference("proxy", value, error);
}

void ConnectVpn::Execute() {
  AccountSession* session = AccountSession::Instance();
  std::wstring server;
  // No connection (a cancel came first) or no known address: nothing to
  // switch to, and the engine stays as the cancel's own switch leaves it.
  if (!session->NodeServer(&server)) {
    m_browser = nullptr;
    return;
  }
  bool ok = SetBrowserProxyPreference(m_browser, "fixed_servers", WideToUtf8(server));
  m_browser = nullptr;
  // The engine did not take the node's proxy, so its traffic may go direct:
  // the connection stops counting as protected (and the engine is asked once
  // more to drop whatever proxy it still has).
  if (!ok) session->RemoveProxy();
}

void DisconnectVpn::Execute() {
  // A refused switch leaves the engine where it was; nothing more to undo.
  SetBrowserProxyPreference(m_browser, std::string(), std::string());
  m_browser = nullptr;
}

void SwitchVpnProxyFor(CefRefPtr<CefBrowser> browser, const std::wstring& url) {
  AccountSession* session = AccountSession::Instance();
  if (!browser || !session->IsConnected()) return;
  if (session->IsInWhiteList(url)) {
    CefRefPtr<ConnectVpn> task = new ConnectVpn(browser);
    task->Execute();
  } else {
    CefRefPtr<DisconnectVpn> task = new DisconnectVpn(browser);
    task->Execute();
  }
}

bool PostConnectVpn() {
  CefRefPtr<CefBrowser> browser = WebClient::GetFirstBrowser();
  return browser && CefPostTask(TID_UI, new ConnectVpn(browser));
}

bool PostDisconnectVpn() {
  CefRefPtr<CefBrowser> browser = WebClient::GetFirstBrowser();
  return browser && CefPostTask(TID_UI, new DisconnectVpn(browser));
}

void InstallEngineProxySwitch() {
  static EngineProxySwitch proxySwitch;
  AccountSession::Instance()->SetProxySwitch(&proxySwitch);
}
