/*
 * Declares the browser's MainWndServices: each override hands the call to the account session,
 * except the mirror-list sync, which goes to a domain list manager.
 */
#pragma once

#include "views/mainwndhooks.h"

// The account session and the mirror list of the browser.
class BrowserMainWndServices : public MainWndServices {
 public:
  bool RestoreLogin() override;
  bool CanSelectNode() override;
  bool IsConnected() override;
  bool IsProxyApplied() override;
  int FetchNodeList() override;
  int ConnectFirstNode() override;
  int ConnectAnonymous() override;
  int CancelConnection() override;
  int CancelAnonymousConnection() override;
  int ApplyProxy() override;
  int RemoveProxy() override;
  int SyncMirrorList() override;
};
