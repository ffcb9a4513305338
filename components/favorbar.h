#pragma once

// The favourites bar: a strip under the toolbar with one button per
// top-level favourite, in the favourites tree's order. A click on an address
// loads it in the active tab; a click on a folder opens its contents as
// cascading menus; a right-click on a button, or on the bar's blank area
// (the trailing button "__white_space__"), opens a menu whose commands open,
// rename, delete or add favourites, or hide the bar.
//
// The bar builds its buttons once, from a fresh favourites tree, when it
// joins the window's controls; it never updates itself: the main window
// replaces it to show a change. What only the main window can do (opening
// tabs and windows, the add-favourite and rename windows, hiding the bar) is
// asked for with a topic of the message bus; deleting the bar does itself
// through the favourites store, asking first before a folder goes with its
// contents and saying so when the store keeps what was to go, both in the
// message box it is given. A favourite stored without a name shows its
// address as its caption.
//
// Wiring in the main window: create the bar for the layout tag "FavorBar"
// and when showing it, hand it the window's paint manager
// (SetPaintManager), register it as a notifier of that manager, and call
// CloseMenus when the window loses the focus, whether a bar is on show or
// not.
//
// A menu of the bar runs its own loop inside Notify; the bar may be replaced
// meanwhile: it is then destroyed only after the outermost loop regains
// control, and the menu's command still acts on the store and the bus.

#include <windows.h>

#include <functional>
#include <string>

#include "platform/duilib/UIlib.h"

class CDuiMenu;
class CMenuUI;
class CUrlData;
class FavoriteNode;

class FavorBar : public CHorizontalLayoutUI, public INotifyUI {
 public:
  // Shows |text| in a message box owned by |owner|, with a cancel button
  // when |showCancel| (a question); true only for its confirm button.
  using Box = std::function<bool(HWND owner, const std::wstring& text, bool showCancel)>;

  explicit FavorBar(Box box);
  ~FavorBar() override;
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;

  // The main window's paint manager: its window owns the menus and places
  // them.
  void SetPaintManager(CPaintManagerUI* manager) { m_pPaintManager = manager; }
  // Builds the buttons (again) from the favourites store.
  void DoInit() override;
  void Notify(TNotifyUI& msg) override;
  // Ends the running menu of a favourites bar without a command, also when
  // the bar that opened it has been replaced or hidden meanwhile; nothing
  // when none runs.
  static void CloseMenus();

  // The commands of the right-click menus.
  enum Command {
    kOpenInTab = 1,
    kOpenInWindow = 2,
    kOpenIncognito = 3,
    kOpenAllInTabs = 4,
    kOpenAllInWindow = 5,
    kOpenAllIncognito = 6,
    kRename = 7,
    kDelete = 8,
    kAddPage = 9,
    kAddFolder = 10,
    kSortByName = 11,
    kSortByTime = 12,
    kManage = 13,
    kHideBar = 14,
  };

 private:
  // The node of favourite |id| in |tree| (the root for 0); null when none.
  static FavoriteNode* FindFavorite(FavoriteNode* tree, int id);
  void AddItem(const FavoriteNode* node);
  void AddBlankArea();
  // The buttons of this bar carry favourites.
  bool IsOwnButton(CControlUI* control) const;
  POINT ToScreen(POINT pt) const;
  HWND OwnerWindow() const;

  void OpenInActivePage(const std::wstring& url);
  void OnFolderClick(CControlUI* button);
  void OnRightClick(CControlUI* sender, const std::wstring& name, POINT pt);

  // Menus (favorbar_menus.cpp).
  void BuildFolderPopup(CDuiMenu& menu, const FavoriteNode* folder);
  void BuildFolderMenu(CDuiMenu& menu, CMenuUI* parent, const FavoriteNode* folder);
  void BuildRightMenu(CDuiMenu& menu, const std::wstring& senderName);
  void RunCommand(int command, int id, CControlUI* sender);
  void DeleteFavorite(const FavoriteNode* node, CControlUI* sender);
  // What a favourite's button and menu entry show: its name, else (a
  // favourite stored without one) its address.
  static std::wstring CaptionOf(const CUrlData& data);

  Box m_box;
  CPaintManagerUI* m_pPaintManager = nullptr;
  // The folder popup and the right-click menu of a bar while they run.
  // Their loops are modal, so at most one runs at a time, whichever bar
  // opened it: the bars share them.
  static CDuiMenu* s_folderMenu;
  static CDuiMenu* s_rightMenu;
};
