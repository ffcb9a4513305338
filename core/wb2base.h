#pragma once

#include <windows.h>

#include <exdisp.h>
#include <exdispid.h>

#include <optional>
#include <string>

#include "core/browserurl.h"
#include "core/ibodybar.h"
#include "platform/atl/atlcom.h"
#include "platform/atl/atldispevent.h"
#include "platform/atl/atlhost.h"
#include "platform/atl/atlwin.h"
#include "platform/duilib/uidefine.h"

class Page;

// A window that hosts the Internet Explorer WebBrowser control
// ("Shell.Explorer.2") through a MyAxHostWindowEx site, and receives the
// control's DWebBrowserEvents2 through its sink map. The event handlers do
// nothing here; TabIeBody gives them their effect.
//
// The window makes the control when it is created and lets it go when it is
// destroyed: the sink is unadvised and the control released on WM_DESTROY,
// and the host (kept in GWLP_USERDATA) on WM_NCDESTROY. Main thread only.
class CWebBrowser : public CWindowImpl<CWebBrowser, CAxWindow>,
                    public IDispEventImpl<1, CWebBrowser, &DIID_DWebBrowserEvents2> {
 public:
  CWebBrowser() = default;
  // Destroys the window when it is still there.
  ~CWebBrowser() override;

  BEGIN_MSG_MAP(CWebBrowser)
  MESSAGE_HANDLER(WM_CREATE, OnCreate)
  MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
  MESSAGE_HANDLER(WM_NCDESTROY, OnNcDestroy)
  MESSAGE_HANDLER(WM_TIMER, OnTimer)
  END_MSG_MAP()

  // clang-format off
  BEGIN_SINK_MAP(CWebBrowser)
  SINK_ENTRY_EX(1, DIID_DWebBrowserEvents2, DISPID_DOCUMENTCOMPLETE, DocumentComplete)
  SINK_ENTRY_EX(1, DIID_DWebBrowserEvents2, DISPID_BEFORENAVIGATE2, BeforeNavigate2)
  SINK_ENTRY_EX(1, DIID_DWebBrowserEvents2, DISPID_NAVIGATECOMPLETE2, NavigateComplete2)
  SINK_ENTRY_EX(1, DIID_DWebBrowserEvents2, DISPID_NAVIGATECOMPLETE, OldNavigateComplete)
  SINK_ENTRY_EX(1, DIID_DWebBrowserEvents2, DISPID_STATUSTEXTCHANGE, StatusTextChange)
  SINK_ENTRY_EX(1, DIID_DWebBrowserEvents2, DISPID_TITLECHANGE, TitleChange)
  SINK_ENTRY_EX(1, DIID_DWebBrowserEvents2, DISPID_NEWWINDOW2, NewWindow2)
  SINK_ENTRY_EX(1, DIID_DWebBrowserEvents2, DISPID_NEWWINDOW3, NewWindow3)
  SINK_ENTRY_EX(1, DIID_DWebBrowserEvents2, DISPID_COMMANDSTATECHANGE, CommandStateChange)
  SINK_ENTRY_EX(1, DIID_DWebBrowserEvents2, DISPID_NAVIGATEERROR, NavigateError)
  END_SINK_MAP()
  // clang-format on

  // The hosted control; null before the window exists and after it is gone.
  IWebBrowser2* GetWebBrowser() const { return m_pWebBrowser; }

 protected:
  // The events, as DWebBrowserEvents2 delivers them.
  virtual void DocumentComplete(IDispatch* pDisp, VARIANT* URL) {}
  virtual void BeforeNavigate2(IDispatch* pDisp, VARIANT* URL, VARIANT* Flags, VARIANT* TargetFrameName,
                               VARIANT* PostData, VARIANT* Headers, VARIANT_BOOL* Cancel) {}
  virtual void NavigateComplete2(IDispatch* pDisp, VARIANT* URL) {}
  // The older interface's dispatch id 101 (NavigateComplete).
  virtual void OldNavigateComplete() {}
  virtual void StatusTextChange(BSTR Text) {}
  virtual void TitleChange(BSTR Text) {}
  virtual void NewWindow2(IDispatch** ppDisp, VARIANT_BOOL* Cancel) {}
  virtual void NewWindow3(IDispatch** ppDisp, VARIANT_BOOL* Cancel, DWORD dwFlags, BSTR bstrUrlContext,
                          BSTR bstrUrl) {}
  virtual void CommandStateChange(long Command, VARIANT_BOOL Enable) {}
  virtual void NavigateError(IDispatch* pDisp, VARIANT* URL, VARIANT* Frame, VARIANT* StatusCode,
                             VARIANT_BOOL* Cancel) {}

  // The window and the control are made: the result becomes WM_CREATE's.
  virtual LRESULT OnBrowserCreated() { return 0; }
  virtual void OnBrowserDestroy() {}
  virtual void OnBrowserNcDestroy() {}
  virtual void OnBrowserTimer(UINT_PTR id) {}

  // Whether an event's dispatch pointer is the hosted control itself (the
  // top-level frame) rather than one of its frames.
  bool IsTopFrame(IDispatch* pDisp) const;

  CComPtr<IWebBrowser2> m_pWebBrowser;

 private:
  LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  LRESULT OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  LRESULT OnNcDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  LRESULT OnTimer(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
};

// The body of an IE tab (bank sites and mirrored addresses): a CWebBrowser
// window in the body bar that reports the control's events to its page and
// the toolbar, opens the windows a page asks for as new IE tabs, and sees
// the main window's keys first while it is registered there
// (WM_ADD_IE_ACCELERATOR / WM_REMOVE_IE_ACCELERATOR).
//
// The page owns its IE body: Page::Close calls Close, then the page deletes
// the body. Main thread only.
class TabIeBody : public CWebBrowser, public IBodyBar, public ITranslateAccelerator {
 public:
  TabIeBody() = default;
  // Closes the body when Close has not.
  ~TabIeBody() override;

  // IBodyBar
  HWND GetHWND() override { return m_hWnd; }
  // Loads |url| into the top-level frame; the other texts are not used.
  // -1 when there is no control or it refuses the address.
  int Navigate(const std::wstring& url, const std::wstring&, const std::wstring&) override;
  // -1 when there is no control.
  int Reload() override;
  int Stop() override;
  // IE tabs have no zoom and no find: these do nothing.
  int ZoomIn() override { return 0; }
  int ZoomOut() override { return 0; }
  int Find(const std::wstring&) override { return 0; }
  void SetVisible(bool visible) override;
  void SetActive(bool active) override { SetVisible(active); }

  void SetPage(Page* page) { m_page = page; }
  Page* GetPage() const { return m_page; }
  // The control's dispatch interface (no reference added); null without one.
  IDispatch* GetDispatch() const { return m_pWebBrowser; }

  // Unregisters the body from the main window's keys (sent, so it is done
  // when this returns), stops the control, hides the body and destroys its
  // window, which lets the control and its host go.
  void Close();

  // ITranslateAccelerator: hands a key meant for this body's window to the
  // control. F5 is the main window's reload (ID_RELOAD, once, on key-up) and
  // never reaches the control; F11's key-up also asks the main window for
  // full screen. S_OK when the key was used, S_FALSE when it was not for
  // this body, E_NOTIMPL without a control.
  LRESULT TranslateAccelerator(MSG* pMsg) override;

 protected:
  void DocumentComplete(IDispatch* pDisp, VARIANT* URL) override;
  void BeforeNavigate2(IDispatch* pDisp, VARIANT* URL, VARIANT* Flags, VARIANT* TargetFrameName,
                       VARIANT* PostData, VARIANT* Headers, VARIANT_BOOL* Cancel) override;
  void NavigateComplete2(IDispatch* pDisp, VARIANT* URL) override;
  void TitleChange(BSTR Text) override;
  void NewWindow3(IDispatch** ppDisp, VARIANT_BOOL* Cancel, DWORD dwFlags, BSTR bstrUrlContext,
                  BSTR bstrUrl) override;
  void NavigateError(IDispatch* pDisp, VARIANT* URL, VARIANT* Frame, VARIANT* StatusCode,
                     VARIANT_BOOL* Cancel) override;
  void OnBrowserTimer(UINT_PTR id) override;

 private:
  // A navigation the control was turned away from, to be sent to another
  // address with its own post data and headers.
  struct Redirect {
    std::wstring url;
    CComVariant postData;
    CComVariant headers;
  };

  // A top-level navigation to |url| whose address resolves to another real
  // address (a source with a mirror): the redirect is noted and sent on
  // once the control's event has returned. False for any other address.
  bool RedirectToRealAddress(const std::wstring& url, const VARIANT* postData, const VARIANT* headers);
  // The page's loading state changed: the toolbar shows it.
  void SetLoading(bool loading);
  // Whether the keyboard focus is in this body's window.
  bool HasFocus() const;

  Page* m_page = nullptr;
  std::optional<Redirect> m_redirect;
};

// Opens a new IE tab as a child of |parent| (the body bar): its page is made,
// selected and shown at once, and |url| is recorded and loaded. An empty
// |url| leaves the control un-navigated and the page's list empty, for the
// page the control itself loads into it (a new window it was asked for).
// |known|, when it is the resolution of |url|, is taken instead of asking
// again, by the address recorded now and by the one the control commits.
// Null when the tab could not be made.
TabIeBody* CreateIeTab(HWND parent, const std::wstring& url,
                       const std::optional<ResolvedUrl>& known = std::nullopt);
