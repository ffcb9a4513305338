#include "core/processend.h"

#include <windows.h>

#include <atomic>

#include "net/accountsession.h"

namespace {

std::atomic<void (*)()> g_end{nullptr};

}  // namespace

void CancelVpnConnection() {
  AccountSession* session = AccountSession::Instance();
  if (!session->IsConnected()) return;
  if (session->RestoreLogin()) {
    session->CancelConnection();
  } else {
    session->CancelAnonymousConnection();
  }
}

void ExitBrowserProcess() {
  if (void (*end)() = g_end.load()) {
    end();
    return;
  }
  ExitProcess(0);
}

void TerminateBrowserProcess() {
  if (void (*end)() = g_end.load()) {
    end();
    return;
  }
  TerminateProcess(GetCurrentProcess(), 0);
}

void SetProcessEndForTesting(void (*end)()) {
  g_end.store(end);
}
