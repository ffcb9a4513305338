#pragma once

#include <windows.h>

#include <string>

#include "core/tabstrip.h"

class CBodyBar;
class CBodyBarUI;
class CContainerUI;
class CControlUI;
class COptionUI;
class IBodyBar;
class Page;

// The controller of the main window's tab strip and toolbar. It is not a
// window: it holds the strip's container and the toolbar's controls (found
// by name in the main window's layout and handed over once) and keeps them
// in step with the active page. The pages ask it to insert, remove and
// select tabs; the engine's reports and the main window ask it to refresh
// the toolbar for a page; and the active page's navigation list tells it of
// every recorded navigation (OnListen).
//
// Main thread only, like the controls it holds: the engine's reports reach
// it there, through the engine client's events. A toolbar refresh for a page
// that is not the active one changes nothing, so the toolbar never shows
// another tab's state.
class TabWnd : public ITabStrip {
 public:
  // The process-wide controller, created empty on first use and kept until
  // the process ends.
  static TabWnd* GetInstance();

  TabWnd();
  virtual ~TabWnd();
  TabWnd(const TabWnd&) = delete;
  TabWnd& operator=(const TabWnd&) = delete;

  // ---- The controls, each handed over once by the main window ----
  // The container of the tabs ("browser_tabhead").
  void SetTabBar(CControlUI* bar);
  void SetBodyBar(CControlUI* bodyBar);    // "body_bar", a CBodyBarUI
  void SetAddBtn(CControlUI* button);      // "browser_tabadd"
  void SetHomeBtn(CControlUI* button);     // "home_go"
  void SetBackBtn(CControlUI* button);     // "back_btn"
  void SetForwardBtn(CControlUI* button);  // "forward_btn"
  void SetRefreshBtn(CControlUI* button);  // "refresh_btn"
  void SetStopBtn(CControlUI* button);     // "stop_btn"
  void SetProtectBtn(CControlUI* button);  // "protect_btn"
  void SetProtectIcon(CControlUI* icon);   // "protect_icon"
  void SetHttpsIcon(CControlUI* icon);     // "https_icon"
  void SetUrlEdit(CControlUI* edit);       // "AddressEdit"
  void SetFavorBtn(CControlUI* button);    // "favor_btn", an option

  CBodyBarUI* GetBodyBar() const { return m_bodybar2; }
  CControlUI* GetAddBtn() const { return m_addbtn; }
  CControlUI* GetHomeBtn() const { return m_homebtn; }
  CControlUI* GetBackBtn() const { return m_backbtn; }
  CControlUI* GetForwardBtn() const { return m_forwardbtn; }
  CControlUI* GetRefreshBtn() const { return m_refreshbtn; }
  CControlUI* GetStopBtn() const { return m_stopbtn; }
  CControlUI* GetProtectBtn() const { return m_protectbtn; }
  CControlUI* GetProtectIcon() const { return m_protecticon; }
  CControlUI* GetHttpsIcon() const { return m_httpsicon; }
  CControlUI* GetAddressEdit() const { return m_urledit; }
  COptionUI* GetFavorBtn() const { return m_favorbtn; }

  // ---- ITabStrip ----
  // A new tab control (components/tabcontrols.h).
  ITab* CreateTab() override;
  // Puts the page's tab in front of the add button (found as the add button
  // itself, wherever it stands); an index past it, or negative, means there.
  // A drag in progress is cancelled first, so its tabs go back to their
  // places before the strip changes.
  void InsertTab(Page* page, int index) override;
  // Takes the page's tab out of the strip (destroying it) and makes the body
  // bar forget the page's body. 0.
  int RemoveTab(Page* page) override;
  // Shows the page's tab as selected (its four parts), its body in the body
  // bar, and the page in the toolbar. Null does nothing.
  void SelectTab(Page* page) override;
  CContainerUI* GetTabBar() override { return m_tabbar; }
  // The body bar's window: the parent of every engine view.
  HWND GetBodyBarWindow() override;
  // The body bar adopts the window, and shows it when |body| waits for it.
  void OnBodyWindowCreated(HWND window, IBodyBar* body) override;
  void OnBodyWindowClosed(HWND window) override;
  // Brings the toolbar in step with |page|; nothing happens unless it is the
  // active page.
  void UpdateToolbar(Page* page) override;

  // The parts of the page's tab lose their selection.
  void DeselectTab(Page* page);
  // Adopts the body's window and shows it.
  void AttachBody(IBodyBar* body);

  // ---- The toolbar ----
  // A navigation recorded by the list listened to (the active page's).
  void OnListen(const TabWndListenData& data) override;
  // The favourites bar shows only on the new-tab page (an empty address)
  // and only when there are top-level favourites; the main window is told
  // with a command.
  void UpdateFavorBarVisibility(const std::wstring& url);

 private:
  bool IsActive(Page* page) const;
  void CancelDrags();
  CBodyBar* BodyBar() const;

  void SetEnabledAttribute(CControlUI* control, bool enabled);
  // Shown while both the address shown and the address loaded are https.
  void ShowHttpsIcon(const std::wstring& shown, const std::wstring& loaded);
  void ShowFavorite(const std::wstring& url);

  CContainerUI* m_tabbar = nullptr;
  CBodyBarUI* m_bodybar2 = nullptr;
  CControlUI* m_addbtn = nullptr;
  CControlUI* m_homebtn = nullptr;
  CControlUI* m_backbtn = nullptr;
  CControlUI* m_forwardbtn = nullptr;
  CControlUI* m_refreshbtn = nullptr;
  CControlUI* m_stopbtn = nullptr;
  CControlUI* m_protectbtn = nullptr;
  CControlUI* m_protecticon = nullptr;
  CControlUI* m_httpsicon = nullptr;
  CControlUI* m_urledit = nullptr;
  COptionUI* m_favorbtn = nullptr;

  // The page whose body was last handed to the body bar, and that body: the
  // bar may keep it waiting for its window, and must forget it when the page
  // goes, even once the page itself has let go of the body.
  Page* m_selectedPage = nullptr;
  IBodyBar* m_selectedBody = nullptr;
};
