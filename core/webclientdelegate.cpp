#include "core/webclientdelegate.h"

#include <atomic>

namespace {

// Stands in until the program wires in its parts: no main window, no pages,
// no VPN; every address belongs to the Chromium engine.
class DetachedDelegate : public WebClientDelegate {
 public:
  bool PostToMainWindow(UINT, WPARAM, LPARAM) override { return false; }
  bool PostBusText(const wchar_t*, const std::wstring&) override { return false; }
  int GetEngineKind(const std::wstring&) override { return 1; }
  HWND GetBodyBarWindow() override { return nullptr; }
  HOOKPROC GetKeyboardHook() override { return nullptr; }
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

DetachedDelegate g_detached;
std::atomic<WebClientDelegate*> g_delegate{nullptr};

}  // namespace

WebClientDelegate* GetWebClientDelegate() {
  WebClientDelegate* delegate = g_delegate.load();
  return delegate ? delegate : &g_detached;
}

void SetWebClientDelegate(WebClientDelegate* delegate) {
  g_delegate.store(delegate);
}
