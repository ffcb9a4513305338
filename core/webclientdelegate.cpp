#include "core/webclientdelegate.h"

#include <atomic>

#include "base/mainwndmsg.h"
#include "base/messagebus.h"

namespace {

// The browser's own parts, as far as they exist: the main window's channels
// and key hook; no pages and no VPN yet, and every address belongs to the
// Chromium engine.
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
  bool IsVpnConnected() override { return false; }
  bool IsInWhiteList(const std::wstring&) override { return true; }
  std::wstring GetNodeIp() override { return std::wstring(); }
  std::wstring GetNodePort() override { return std::wstring(); }
  bool RestoreLogin() override { return false; }
  std::wstring GetUsername() override { return std::wstring(); }
  std::wstring GetProxyToken() override { return std::wstring(); }
  void OnProxySwitched(bool, bool) override {}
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
