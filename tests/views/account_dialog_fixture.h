#pragma once

// The protection panel, the node list and the login window as the user meets
// them: the dialog fixture with the process's account session on the local
// web service, the engine's proxy switch recorded, and the system's message
// boxes recorded and closed as they open.

#include <json/json.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/vpnproxyswitch.h"
#include "tests/support/net/local_service.h"
#include "tests/support/platform/system_box_watch.h"
#include "tests/views/dialog_fixture.h"

// Where the engine's traffic goes, as the proxy tasks set it: each switch
// takes the node's address from the account session when it runs.
class RecordedProxySwitch : public VpnProxySwitch {
 public:
  bool PostConnect() override;
  bool PostDisconnect() override;

  std::wstring proxy;  // "ip:port", empty: direct
  std::wstring log;    // "connect ip:port;" and "disconnect;", oldest first
};

class AccountDialogTest : public DialogTest {
 protected:
  static const char kInternalGroup[];
  static const char kPassword[];

  void SetUp() override;
  void TearDown() override;

  // A service account |name| with the password kPassword.
  static Json::Value User(const std::string& name, int id, const std::string& group, bool canSelect = true,
                          int minutesLeft = 600);
  // A node of the service's list.
  static Json::Value Node(Json::Int64 id, Json::Int64 countryId, const std::string& country,
                          const std::string& area, int port);
  // Replaces parts of the service's state.
  void SetServiceState(const Json::Value& parts);
  // Signs the session in as |name| (kPassword) and fetches its node list.
  void SignIn(const std::string& name);

  // The web-API calls received since the last ClearRequests, oldest first,
  // without the prefix "app/vN.N/" and without the account look-ups
  // ("user_info") that every sign-in test makes.
  std::vector<std::string> ApiCalls();
  // The node ids of the connections the service holds open.
  std::vector<std::string> OpenConnections();

  // ---- The running dialog ----
  // A control of the running dialog, shown or not; null when none.
  CControlUI* Find(const wchar_t* name) const;
  CContainerUI* FindContainer(const wchar_t* name) const;
  // The running dialog is a window of class |className|.
  bool Running(const wchar_t* className) const;
  // Clicks a shown control of the running dialog through the message queue:
  // a dialog that the click opens then runs its loop after the script's
  // step, which can go on acting inside it.
  bool PostClick(const wchar_t* name) const;
  // Every posted mouse message has been handled.
  static bool MouseQueueEmpty();
  // Has |seen| called when the running dialog's window is destroyed, with
  // its controls still there to be read; false while no dialog runs.
  bool WatchDestroy(std::function<void()> seen);

  // ---- Rows of the node list and of the panel's boxes ----
  struct RowSeen {
    std::wstring picture, name, figure;
  };
  // What the row parts at the start of |box| show; empty texts when |box|
  // holds no row.
  static RowSeen RowOf(CContainerUI* box);
  // The list's row layouts, in order.
  std::vector<CContainerUI*> ListRows() const;
  // The row button of the list offering |id|; null when none.
  CControlUI* RowButton(const std::wstring& id) const;

  LocalService m_service;
  RecordedProxySwitch m_engine;
  // The system message boxes that opened, answered with OK.
  std::vector<SystemBoxSeen> m_boxes;

 private:
  static LRESULT CALLBACK DestroyWatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                       DWORD_PTR data);
  std::unique_ptr<SystemBoxWatch> m_systemBoxes;
  std::function<void()> m_destroySeen;
};
