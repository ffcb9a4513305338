#include "core/proxytasks.h"

#include <string>

#include "base/strconv.h"
#include "core/webclient.h"
#include "core/webclientdelegate.h"
#include "include/cef_request_context.h"
#include "include/cef_values.h"
#include "net/accountsession.h"

namespace {

// Writes the "proxy" preference through |browser|'s request context; true
// when the engine took it (it refuses off its UI thread).
bool SetProxyPreference(CefRefPtr<CefBrowser> browser, const std::string& mode, const std::string& server) {
  CefRefPtr<CefValue> value = CefValue::Create();
  CefRefPtr<CefDictionaryValue> dictionary = CefDictionaryValue::Create();
  dictionary->SetString("server", server);
  dictionary->SetString("mode", mode);
  value->SetDictionary(dictionary);
  if (!browser) return false;
  CefRefPtr<CefBrowserHost> host = browser->GetHost();
  CefRefPtr<CefRequestContext> context = host ? host->GetRequestContext() : nullptr;
  if (!context) return false;
  CefString error;
  return context->SetPreference("proxy", value, error);
}

}  // namespace

void ConnectVpn::Execute() {
  WebClientDelegate* delegate = GetWebClientDelegate();
  std::string server = WideToUtf8(delegate->GetNodeIp() + L":" + delegate->GetNodePort());
  bool ok = SetProxyPreference(m_browser, "fixed_servers", server);
  m_browser = nullptr;
  delegate->OnProxySwitched(true, ok);
}

void DisconnectVpn::Execute() {
  bool ok = SetProxyPreference(m_browser, std::string(), std::string());
  m_browser = nullptr;
  GetWebClientDelegate()->OnProxySwitched(false, ok);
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
