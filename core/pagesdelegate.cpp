#include "core/pagesdelegate.h"

#include "core/wb2base.h"
#include "core/webclient.h"
#include "net/accountsession.h"

namespace {

// The browser's own parts.
class BrowserPagesDelegate : public PagesDelegate {
 public:
  void CreateCefBrowser(HWND parent, const std::wstring& url) override { ::CreateCefBrowser(parent, url); }
  TabIeBody* CreateIeTab(HWND parent, const std::wstring& url) override { return ::CreateIeTab(parent, url); }

  // No favicon manager yet: tabs keep their default icon.
  void AddIconListener(INotifyIcon*) override {}
  void RemoveIconListener(INotifyIcon*) override {}
  void RequestIcon(const std::wstring&) override {}

  void ShutdownAndQuit() override {
    // The closed pages have asked the engine to close their browsers; the
    // engine may only be shut down once it has, and on this thread, the one
    // that started it. The quit message then ends this thread's loop.
    WebClient::GetInstance()->ShutdownWhenClosed([]() { PostQuitMessage(0); });
  }

  void EndProcess() override {
    AccountSession* account = AccountSession::Instance();
    if (account->IsConnected()) {
      if (account->RestoreLogin())
        account->CancelConnection();
      else
        account->CancelAnonymousConnection();
    }
    TerminateProcess(GetCurrentProcess(), 0);
  }
};

BrowserPagesDelegate g_browser;
PagesDelegate* g_delegate = nullptr;

}  // namespace

PagesDelegate* GetPagesDelegate() {
  return g_delegate ? g_delegate : &g_browser;
}

void SetPagesDelegate(PagesDelegate* delegate) {
  g_delegate = delegate;
}
