#include "core/webclientdelegate.h"

#include <atomic>

#include "base/mainwndmsg.h"
#include "base/messagebus.h"
#include "net/accountsession.h"

namespace {

// The browser's own parts, as far as they exist: the main window's channels
// and key hook, and the VPN connection; no pages yet, and every address
// belongs to the Chromium engine.
class BrowserDelegate : public WebClientDelegate {
 public:
  bool PostToMainWindow(UINT message, WPARAM wParam, LPARAM lParam) override {
    return ::PostToMainWindow(message, wParam, lParam);
  }
  bool PostBusText(const wchar_t* topic, const std::wstring& text) override {
    return ::PostBusText(topic, text.c_str()) == 0;
  }
  int GetEngineKind(const std::wstring&) override { return 1; }
  HWND GetBodyBarWindow() override { return nullptr; }
  HOOKPROC GetKeyboardHook() override { return KeyboardHookProc; }
  bool IsVpnConnected() override { return AccountSession::Instance()->IsConnected(); }
  bool IsInWhiteList(const std::wstring& url) override {
    return AccountSession::Instance()->IsInWhiteList(url);
  }
  std::wstring GetNodeIp() override { return AccountSession::Instance()->GetNodeIp(); }
  std::wstring GetNodePort() override { return AccountSession::Instance()->GetNodePort(); }
  bool RestoreLogin() override { return AccountSession::Instance()->RestoreLogin(); }
  std::wstring GetUsername() override { return AccountSession::Instance()->GetUsername(); }
  std::wstring GetProxyToken() override { return AccountSession::Instance()->GetProxyToken(); }
  void OnProxySwitched(bool connect, bool succeeded) override {
    // The engine did not take the node's proxy, so its traffic may go
    // direct: the connection stops counting as protected (and the engine
    // is asked once more to drop whatever proxy it still has).
    if (connect && !succeeded) AccountSession::Instance()->RemoveProxy();
  }
  Page* CreateCefPage(TabCefBody*) override { return nullptr; }
  void AttachBody(HWND, TabCefBody*) override {}
  void RemoveBodyWindow(HWND) override {}
  void ClearCefBody(Page*) override {}
  void ClosePage(Page*) override {}
  Page* GetActivePage() override { return nullptr; }
  void SetAddress(Page*, const std::wstring&, bool) override {}
  void SetFavicon(Page*, const std::wstring&) override {}
  void SetTitle(Page*, const std::wstring&) override {}
  void SetLoading(Page*, bool) override {}
  void UpdateToolbar(Page*) override {}
};

BrowserDelegate g_browser;
std::atomic<WebClientDelegate*> g_delegate{nullptr};

}  // namespace

WebClientDelegate* GetWebClientDelegate() {
  WebClientDelegate* delegate = g_delegate.load();
  return delegate ? delegate : &g_browser;
}

void SetWebClientDelegate(WebClientDelegate* delegate) {
  g_delegate.store(delegate);
}
