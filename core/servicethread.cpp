#include "core/servicethread.h"

#include "net/accountsession.h"
#include "net/domainlistmanager.h"
#include "net/updater.h"

namespace {

// Every step blocks only this thread: without a network the requests fail
// here, one after another, and nothing else waits for them.
class NetworkServiceSteps : public ServiceSteps {
 public:
  void LaunchLog() override { Updater().LaunchLog(); }
  void LoadWhiteList() override { AccountSession::Instance()->LoadWhiteList(); }
  void MeasureMirrors() override { DomainListManager::Instance()->MeasureTtl(); }
  void UpdateTick() override { Updater().UpdateTick(); }
  bool Pause(DWORD milliseconds) override {
    Sleep(milliseconds);
    return true;
  }
};

}  // namespace

void RunServiceSteps(ServiceSteps* steps) {
  steps->LaunchLog();
  steps->LoadWhiteList();
  steps->MeasureMirrors();
  do {
    steps->UpdateTick();
  } while (steps->Pause(kUpdateIntervalMs));
}

DWORD WINAPI ServiceThreadProc(LPVOID) {
  NetworkServiceSteps steps;
  RunServiceSteps(&steps);
  return 0;
}

bool StartServiceThread() {
  HANDLE thread = CreateThread(nullptr, 0, ServiceThreadProc, nullptr, 0, nullptr);
  if (thread == nullptr) return false;
  CloseHandle(thread);
  return true;
}
