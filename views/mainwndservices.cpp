/*
 * Passes each of the main window's service queries and actions to the AccountSession singleton and
 * returns its result as is. The bool methods report login, connection and proxy state, and the int
 * ones return the session's codes. Only the mirror-list sync goes elsewhere: each call builds its
 * own DomainListManager.
 */
#include "views/mainwndservices.h"

#include "net/accountsession.h"
#include "net/domainlistmanager.h"

bool BrowserMainWndServices::RestoreLogin() {
  return AccountSession::Instance()->RestoreLogin();
}

bool BrowserMainWndServices::CanSelectNode() {
  return AccountSession::Instance()->CanSelectNode();
}

bool BrowserMainWndServices::IsConnected() {
  return AccountSession::Instance()->IsConnected();
}

bool BrowserMainWndServices::IsProxyApplied() {
  return AccountSession::Instance()->IsProxyApplied();
}

int BrowserMainWndServices::FetchNodeList() {
  return AccountSession::Instance()->FetchNodeList();
}

int BrowserMainWndServices::ConnectFirstNode() {
  return AccountSession::Instance()->ConnectFirstNode();
}

int BrowserMainWndServices::ConnectAnonymous() {
  return AccountSession::Instance()->ConnectAnonymous();
}

int BrowserMainWndServices::CancelConnection() {
  return AccountSession::Instance()->CancelConnection();
}

int BrowserMainWndServices::CancelAnonymousConnection() {
  return AccountSession::Instance()->CancelAnonymousConnection();
}

int BrowserMainWndServices::ApplyProxy() {
  return AccountSession::Instance()->ApplyProxy();
}

int BrowserMainWndServices::RemoveProxy() {
  return AccountSession::Instance()->RemoveProxy();
}

int BrowserMainWndServices::SyncMirrorList() {
  // A new manager for each call, dropped on return; the result is whatever its Sync returns.
  DomainListManager mirrors;
  return mirrors.Sync();
}
