#pragma once

// The suggestion popup (layout "tipbox.xml"), reached through
// GetSuggestionPopup (views/dialogs.h): a top-most popup that lists
// addresses or search texts, one 20-pixel row each, under an edit box of the
// main window. It never takes the activation, so typing goes on in the edit
// box while it shows. It runs no loop of its own: the main window's loop
// dispatches its messages.
//
// Its messages (base/windowmessages.h): WM_TIPBOX_SEARCH_MODE and
// WM_TIPBOX_URL_MODE choose what a click on a row does; WM_TIPBOX_SHOW_LIST
// shows the rows; WM_TIPBOX_HIDE (and losing the focus) hides it. A click on
// a row posts its text to the main window, as WM_DO_SEARCH in search mode
// and as WM_NAVIGATE_URL in address mode, and hides the popup.
#include <string>
#include <vector>

#include "platform/duilib/UIlib.h"

class Tipbox : public WindowImplBase {
 public:
  enum Mode { kAddresses = 0, kSearchTexts = 1 };

  // The process-wide popup, its window created hidden on the first call;
  // null when the window cannot be created.
  static Tipbox* Instance();

  // Shows one row per text under |editRect| (the main window's client
  // coordinates), as wide as it, without activation; hides the popup when
  // there is no text.
  void ShowList(const RECT& editRect, const std::vector<std::wstring>& texts);
  Mode GetMode() const { return m_mode; }

 protected:
  LPCTSTR GetWindowClassName() const override { return L"ZRTipbox"; }
  CDuiString GetSkinFolder() override { return CDuiString(); }
  CDuiString GetSkinFile() override { return L"tipbox.xml"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void Notify(TNotifyUI& msg) override;

 private:
  Tipbox() = default;
  void Hide();

  Mode m_mode = kAddresses;
};
