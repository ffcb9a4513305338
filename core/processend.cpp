/*
 * RunEndSteps chains the VPN cancel, the task queue's stop and the exit clean; the two process
 * enders differ only in their System() call, exit versus terminate.
 */
#include "core/processend.h"

#include "base/systemcalls.h"
#include "base/taskqueue.h"
#include "core/exitclean.h"
#include "net/accountsession.h"

void CancelVpnConnection() {
  AccountSession* session = AccountSession::Instance();
  if (!session->IsConnected()) return;
  if (session->RestoreLogin()) {
    session->CancelConnection();
  } else {
    session->CancelAnonymousConnection();
  }
}

void RunEndSteps() {
  CancelVpnConnection();
  TaskQueue::Instance()->Stop();
  RunExitClean();
}

void ExitBrowserProcess() {
  System().ExitCurrentProcess(0);
}

void TerminateBrowserProcess() {
  System().TerminateCurrentProcess(0);
}
