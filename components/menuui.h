#pragma once

// The browser's popup menus, built on the UI kit's lists.
//
// A menu is described in XML (a layout of the skin archive, or controls
// added in code) under a <MenuContainer> root:
//
//   <MenuContainer interval="2" keyevent="true">      gap to a sub-menu, keys
//     <Menu name="main" major="true" width="200" height="60">
//       <MenuItem command="open" height="30"><Label text="Open"/></MenuItem>
//       <MenuItem extendmenu="more" height="30"><Label text="More"/></MenuItem>
//     </Menu>
//     <Menu name="more" width="200" height="30">
//       <MenuItem command="about" height="30"><Label text="About"/></MenuItem>
//       <StaticMenuItem height="4"/>                   never chosen
//     </Menu>
//   </MenuContainer>
//
// Each <Menu> is the root of its own borderless popup window (CMenuWnd) that
// never takes the focus. The major menu opens at the point given to
// TrackPopupMenu; hovering an item with "extendmenu" opens that sub-menu
// beside it (on its left when the right side has no room). Every menu stays
// inside the work area of its monitor and scrolls when it is taller than it.
//
// How a caller uses it (the main menu's language list, the favourites bar):
//
//   CDuiMenu menu(L"favormenu.xml");   // a local object
//   menu.Init();                       // builds the menus and their windows
//   ... optionally add menus in code: new CMenuUI, CreateMenuWindow(nullptr),
//       SetOwnerTree(&menu), Add to menu.GetRoot(), SetMajorMenu/SetSuperMenu,
//       CMenuElementUI::SetSubMenu ...
//   std::wstring picked = menu.TrackPopupMenu(owner, x, y);
//
// TrackPopupMenu runs a message loop of its own on the calling thread until
// an item is chosen ("command" of the item), the user presses or releases a
// mouse button outside every menu (the message still reaches the window
// under the mouse), the owner stops being the foreground window, WM_QUIT
// arrives (it is posted again for the enclosing loop), or SetCommand is
// called (from a handler running inside the loop). The result is the chosen
// item's command, "null" when nothing was chosen. Every menu and menu window
// is destroyed before TrackPopupMenu returns, whichever way the loop ended;
// a CDuiMenu that is never tracked destroys its menus with itself.
//
// With keyevent="true" the keyboard drives the menus: Up and Down move the
// hot item, Right (or Enter on an item with a sub-menu) opens the sub-menu,
// Left closes it, Enter chooses. With keyevent="false" keys go on to the
// window that has the focus.
//
// While the loop runs, controls removed from any window (the favourites bar
// replaced, say) are destroyed only after the outermost modal loop regains
// control, so the code that opened the menu may still use them.

#include <windows.h>

#include <string>

#include "platform/duilib/UIlib.h"

class CDuiMenu;
class CMenuElementUI;
class CMenuWnd;

// The root of a menu layout: it owns the menus, each the root control of its
// own window; the container itself is never shown.
class CMenuContainer : public CContainerUI {
 public:
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;
  // Keeps a menu without making itself the menu's parent.
  bool AddAt(CControlUI* pControl, int iIndex) override;
  // "interval" and "keyevent".
  void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;

  int GetInterval() const { return m_iInterval; }
  bool IsKeyEvent() const { return m_bKeyEvent; }

 private:
  int m_iInterval = 0;
  bool m_bKeyEvent = false;
};

// One popup list of items.
class CMenuUI : public CListUI, public INotifyUI {
 public:
  CMenuUI();
  // Closes the menu's window.
  ~CMenuUI() override;
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;
  // Makes itself the owner menu of every MenuItem added.
  bool AddAt(CControlUI* pControl, int iIndex) override;
  // "major", and the list's own ("name", "width", "height": the window's
  // size).
  void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
  void Notify(TNotifyUI& msg) override;

  // Called when the hot item changes: for the new hot item, and for every
  // other MenuItem of the menu.
  virtual void OnItemHot(CMenuElementUI* item);
  virtual void OnItemNormal(CMenuElementUI* item);

  bool IsMajor() const { return m_bMajor; }
  // The hidden popup window showing this menu; false when it cannot be made.
  bool CreateMenuWindow(HWND hWndParent);
  CMenuWnd* GetMenuWnd() const { return m_pWindow; }
  HWND GetMenuHwnd() const;
  void SetOwnerTree(CDuiMenu* tree) { m_pOwnerTree = tree; }
  CDuiMenu* GetOwnerTree() const { return m_pOwnerTree; }
  void SetSuperMenu(CMenuUI* menu) { m_pSuperMenu = menu; }
  CMenuUI* GetSuperMenu() const { return m_pSuperMenu; }
  CMenuElementUI* GetHotItem() const { return m_pHotItem; }
  bool HasOpenSubMenu() const { return m_bHasOpenSubMenu; }
  CMenuUI* GetOpenSubMenu() const { return m_pOpenSubMenu; }

  // Shows the window with its top-left corner at (x, y) in screen
  // coordinates, kept inside the work area, and gives it the keyboard.
  void Popup(int x, int y);
  // Hides a sub-menu (the keyboard goes back to its super menu) and closes
  // the sub-menus opened from it.
  void Hide();

  void OnItemClick(CMenuElementUI* item);
  void OnItemHover(CMenuElementUI* item);
  void OnItemLeave(CMenuElementUI* item);
  void SetHotItem(CMenuElementUI* item);
  // Makes |item| hot, closes the sub-menus of its siblings and opens its own.
  void ExpandItem(CMenuElementUI* item);
  // The MenuItem after (before) the hot item, wrapping round once; null when
  // the menu has none.
  CMenuElementUI* GetNextItem() const;
  CMenuElementUI* GetPrevItem() const;

  void OnKeyDown();
  void OnKeyUp();
  void OnKeyLeft();
  void OnKeyRight();
  void OnKeyEnter();

 private:
  friend class CMenuWnd;
  CMenuElementUI* MenuItemAt(int iIndex) const;
  // Its window went away without the menu.
  void ForgetWindow() { m_pWindow = nullptr; }

  bool m_bMajor = false;
  bool m_bHasOpenSubMenu = false;
  CMenuUI* m_pOpenSubMenu = nullptr;
  CMenuWnd* m_pWindow = nullptr;
  CDuiMenu* m_pOwnerTree = nullptr;
  CMenuElementUI* m_pHotItem = nullptr;
  CMenuUI* m_pSuperMenu = nullptr;
};

// An item that can be chosen: its "command" is the menu's result; with
// "extendmenu" it opens the sub-menu of that name instead.
class CMenuElementUI : public CListContainerElementUI {
 public:
  // The item takes the mouse for its contents ("mousechild" gives it back).
  CMenuElementUI();
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;
  // "extendmenu", "command", and the row's own.
  void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
  void DoEvent(TEventUI& event) override;

  CDuiString GetCommand() const { return m_sCommand; }
  void SetCommand(LPCTSTR pstrCommand) { m_sCommand = pstrCommand ? pstrCommand : L""; }
  CDuiString GetExtendMenuName() const { return m_sExtendMenu; }
  bool HasExtendMenu() const { return m_bHasExtendMenu; }
  CMenuUI* GetOwnerMenu() const { return m_pOwnerMenu; }
  void SetOwnerMenu(CMenuUI* menu) { m_pOwnerMenu = menu; }
  CMenuUI* GetSubMenu() const { return m_pSubMenu; }
  void SetSubMenu(CMenuUI* menu) { m_pSubMenu = menu; }
  bool IsSubMenuShown() const { return m_bSubMenuShown; }

  // Opens the sub-menu beside the item (on its left when the right side of
  // the work area has no room).
  void ShowSubMenu();
  void CloseSubMenu();

 private:
  CDuiString m_sExtendMenu;
  CDuiString m_sCommand;
  CMenuUI* m_pOwnerMenu = nullptr;
  CMenuUI* m_pSubMenu = nullptr;
  bool m_bHasExtendMenu = false;
  bool m_bSubMenuShown = false;
};

// An item that is shown but never chosen nor reached by the keyboard (a
// separator, a greyed entry).
class CStaticMenuElementUI : public CListContainerElementUI {
 public:
  CStaticMenuElementUI();
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;
  void DoEvent(TEventUI& event) override;
};

// The popup window of one menu: never activated, it hands the keyboard and
// the mouse to its menu and deletes itself when its window goes away.
class CMenuWnd : public CWindowWnd {
 public:
  explicit CMenuWnd(CMenuUI* menu);
  CPaintManagerUI* GetManager() { return &m_pm; }
  CMenuUI* GetMenu() const { return m_pMenu; }

 protected:
  LPCTSTR GetWindowClassName() const override { return L"MenuWndCls"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hWnd) override;

 private:
  // Hands a mouse button to the control under it without focusing the
  // window.
  void SendMouse(int type, LPARAM lParam);
  void ReleaseMenu();

  CPaintManagerUI m_pm;
  CMenuUI* m_pMenu;
};

// The menu controller: builds the menus, runs the loop and keeps the result.
class CDuiMenu : public IDialogBuilderCallback {
 public:
  // |xml|: a layout file of the skin archive, or the XML text itself.
  explicit CDuiMenu(std::wstring xml);
  ~CDuiMenu() override;
  CDuiMenu(const CDuiMenu&) = delete;
  CDuiMenu& operator=(const CDuiMenu&) = delete;

  // Builds the menus of |xml| (null: the constructor's) with their hidden
  // windows and links every "extendmenu" to its menu. False when the layout
  // cannot be read or its root is not a MenuContainer.
  bool Init(LPCTSTR xml = nullptr);
  // Runs the menus from (x, y) (screen coordinates) as described above; the
  // result text stays valid until this object is destroyed.
  LPCTSTR TrackPopupMenu(HWND hWndOwner, int x, int y);
  // Ends a running loop at its next turn with |command| as the result.
  void SetCommand(LPCTSTR command);
  bool IsRunning() const { return m_bRunning; }
  // The menu whose loop runs innermost; null when none.
  static CDuiMenu* GetRunningForTesting();

  CMenuContainer* GetRoot() const { return m_pRoot; }
  CMenuUI* GetMajorMenu() const { return m_pMajorMenu; }
  void SetMajorMenu(CMenuUI* menu) { m_pMajorMenu = menu; }
  // The menu that receives the keyboard.
  CMenuUI* GetKeyEventMenu() const { return m_pKeyEvent; }
  void SetKeyEventMenu(CMenuUI* menu) { m_pKeyEvent = menu; }
  // The root's Menu of that name; null when none.
  CMenuUI* FindMenu(LPCTSTR name) const;
  bool IsMenuWindow(HWND hWnd) const;
  // Deletes every menu with its window; nothing when none are built.
  void DestroyMenus();

  // The menu tags; null for every other tag (the kit's own controls).
  CControlUI* CreateControl(LPCTSTR pstrClass) override;

 private:
  // 0 when an item was chosen, else -1.
  int RunMenuLoop();

  std::wstring m_sXml;
  HWND m_hWndOwner = nullptr;
  CMenuUI* m_pMajorMenu = nullptr;
  CMenuUI* m_pKeyEvent = nullptr;
  CMenuContainer* m_pRoot = nullptr;
  bool m_bMenusExsit = false;
  bool m_bRunning = false;
  bool m_bChosen = false;
  std::wstring m_sCommand = L"null";
};
