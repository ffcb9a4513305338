#pragma once

#include <string>

#include "include/cef_browser.h"
#include "include/cef_request_context.h"
#include "include/cef_task.h"
#include "net/vpnproxyswitch.h"

// Switching the engine's proxy to the connected VPN node and back. All
// browsers share the engine's global request context, so one switch moves
// every Chromium tab at once. The engine takes preference changes only on
// its UI thread: the tasks are posted there, or run inline by a handler that
// already runs there. A switch that fails leaves the engine's traffic where
// it was; a failed switch to the node also takes the connection's proxy off
// (AccountSession::RemoveProxy), so it is not shown as protected.

// Writes |context|'s "proxy" preference: |mode| ("fixed_servers", "direct",
// or empty for none) with |server|. True when the engine took it; it takes
// preferences on its UI thread only.
bool SetProxyPreference(CefRefPtr<CefRequestContext> context, const std::string& mode,
                        const std::string& server);

// Sets the "proxy" preference to the node's address ("fixed_servers",
// "<node ip>:<node port>", read from the VPN connection when it runs, in one
// read with the connection itself). Without a connection it changes nothing.
class ConnectVpn : public CefTask {
 public:
  explicit ConnectVpn(CefRefPtr<CefBrowser> browser) : m_browser(browser) {}
  void Execute() override;

 private:
  CefRefPtr<CefBrowser> m_browser;
  IMPLEMENT_REFCOUNTING(ConnectVpn);
};

// Clears the "proxy" preference (empty mode and server): no proxy.
class DisconnectVpn : public CefTask {
 public:
  explicit DisconnectVpn(CefRefPtr<CefBrowser> browser) : m_browser(browser) {}
  void Execute() override;

 private:
  CefRefPtr<CefBrowser> m_browser;
  IMPLEMENT_REFCOUNTING(DisconnectVpn);
};

// Runs on the engine's UI thread before a request of the engine's for |url|
// goes out, so that it goes where the VPN connection sends it: while a
// connection is up, through the node when the white list lets |url| through
// it, else directly; while none is, the proxy is left as it is. |browser|
// reaches the engine's request context (null: nothing is switched).
void SwitchVpnProxyFor(CefRefPtr<CefBrowser> browser, const std::wstring& url);

// Queue a switch on the engine's UI thread through any open browser (the
// VPN connection code calls these when it connects or disconnects). False
// when no Chromium browser is open or the engine is not running; nothing is
// switched then.
bool PostConnectVpn();
bool PostDisconnectVpn();

// The engine's side of the VPN connection's proxy switch: the connection
// code (AccountSession::ApplyProxy, RemoveProxy) reaches the tasks above
// through it.
class EngineProxySwitch : public VpnProxySwitch {
 public:
  bool PostConnect() override { return PostConnectVpn(); }
  bool PostDisconnect() override { return PostDisconnectVpn(); }
};

// Hands the process's EngineProxySwitch to the VPN connection. Called once
// the engine runs (after CefInitialize); calling it again changes nothing.
void InstallEngineProxySwitch();
