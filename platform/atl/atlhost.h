#pragma once

// Hosting an ActiveX control (such as the WebBrowser control) in a window.
// CAxHostWindow is the control's site: its client site, in-place site and
// frame, and document host. IAxWinHostWindow::CreateControlEx creates the
// control by name in a given window, which the host then serves: it sizes
// the control with the window, hands it the focus and closes it when the
// window is destroyed. CAxWindow is a window that reaches its host and
// control; AtlAxWinInit also registers the window class "AtlAxWin", whose
// window hosts the control named by its window text.

#include <windows.h>

#include <docobj.h>
#include <mshtmhst.h>
#include <ocidl.h>
#include <oleidl.h>

#include "platform/atl/atlcom.h"
#include "platform/atl/atlwin.h"

struct IAxWinHostWindow : public IUnknown {
  // Creates the control named lpTricsData (a ProgID or "{CLSID}") in hWnd,
  // initialised from pStream when given, else as new.
  virtual HRESULT STDMETHODCALLTYPE CreateControl(LPCOLESTR lpTricsData, HWND hWnd, IStream* pStream) = 0;
  // The same, and hands out the control's IUnknown in *ppUnk when asked.
  // Advising a sink here is not supported (riidAdvise must be IID_NULL and
  // punkAdvise null); the caller advises its own sink.
  virtual HRESULT STDMETHODCALLTYPE CreateControlEx(LPCOLESTR lpTricsData, HWND hWnd, IStream* pStream,
                                                    IUnknown** ppUnk, REFIID riidAdvise,
                                                    IUnknown* punkAdvise) = 0;
  // Hosts a control made elsewhere in hWnd.
  virtual HRESULT STDMETHODCALLTYPE AttachControl(IUnknown* pControl, HWND hWnd) = 0;
  virtual HRESULT STDMETHODCALLTYPE QueryControl(REFIID riid, void** ppvObject) = 0;
};
__CRT_UUID_DECL(IAxWinHostWindow, 0xb6ea2050, 0x048a, 0x11d1, 0x82, 0xb9, 0x00, 0xc0, 0x4f, 0xb9, 0x94, 0x2e)

// Messages a host window answers: its host's IAxWinHostWindow and its
// control's IUnknown, as pointers without an added reference (0 when none).
// Registered by AtlAxWinInit.
extern UINT WM_ATLGETHOST;
extern UINT WM_ATLGETCONTROL;

// Registers the host messages and the "AtlAxWin" window class; true when
// both are there (also on later calls).
BOOL AtlAxWinInit();

class CAxHostWindow : public CComObjectRootEx<CComSingleThreadModel>,
                      public IAxWinHostWindow,
                      public IOleClientSite,
                      public IOleInPlaceSite,
                      public IOleInPlaceFrame,
                      public IDocHostUIHandler {
 public:
  CAxHostWindow() = default;
  virtual ~CAxHostWindow() = default;
  CAxHostWindow(const CAxHostWindow&) = delete;
  CAxHostWindow& operator=(const CAxHostWindow&) = delete;

  BEGIN_COM_MAP(CAxHostWindow)
  COM_INTERFACE_ENTRY(IAxWinHostWindow)
  COM_INTERFACE_ENTRY(IOleClientSite)
  COM_INTERFACE_ENTRY(IOleInPlaceSite)
  COM_INTERFACE_ENTRY2(IOleWindow, IOleInPlaceSite)
  COM_INTERFACE_ENTRY(IOleInPlaceFrame)
  COM_INTERFACE_ENTRY(IOleInPlaceUIWindow)
  COM_INTERFACE_ENTRY(IDocHostUIHandler)
  END_COM_MAP()

  // Lets go of the control and of the window before the host goes.
  void FinalRelease();

  // The window the control lives in; null before and after.
  HWND GetHostWindow() const { return m_hWnd; }

  // IAxWinHostWindow
  STDMETHOD(CreateControl)(LPCOLESTR lpTricsData, HWND hWnd, IStream* pStream) override;
  STDMETHOD(CreateControlEx)
  (LPCOLESTR lpTricsData, HWND hWnd, IStream* pStream, IUnknown** ppUnk, REFIID riidAdvise,
   IUnknown* punkAdvise) override;
  STDMETHOD(AttachControl)(IUnknown* pControl, HWND hWnd) override;
  STDMETHOD(QueryControl)(REFIID riid, void** ppvObject) override;

  // IOleClientSite
  STDMETHOD(SaveObject)() override { return E_NOTIMPL; }
  STDMETHOD(GetMoniker)(DWORD, DWORD, IMoniker** ppmk) override;
  STDMETHOD(GetContainer)(IOleContainer** ppContainer) override;
  STDMETHOD(ShowObject)() override { return S_OK; }
  STDMETHOD(OnShowWindow)(BOOL) override { return S_OK; }
  STDMETHOD(RequestNewObjectLayout)() override { return E_NOTIMPL; }

  // IOleWindow (of the in-place site and of the frame)
  STDMETHOD(GetWindow)(HWND* phwnd) override;
  STDMETHOD(ContextSensitiveHelp)(BOOL) override { return E_NOTIMPL; }

  // IOleInPlaceSite
  STDMETHOD(CanInPlaceActivate)() override { return S_OK; }
  STDMETHOD(OnInPlaceActivate)() override;
  STDMETHOD(OnUIActivate)() override;
  STDMETHOD(GetWindowContext)
  (IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc, LPRECT lprcPosRect, LPRECT lprcClipRect,
   LPOLEINPLACEFRAMEINFO lpFrameInfo) override;
  STDMETHOD(Scroll)(SIZE) override { return E_NOTIMPL; }
  STDMETHOD(OnUIDeactivate)(BOOL) override;
  STDMETHOD(OnInPlaceDeactivate)() override;
  STDMETHOD(DiscardUndoState)() override { return E_NOTIMPL; }
  STDMETHOD(DeactivateAndUndo)() override { return E_NOTIMPL; }
  STDMETHOD(OnPosRectChange)(LPCRECT lprcPosRect) override;

  // IOleInPlaceUIWindow and IOleInPlaceFrame: the frame keeps no tools,
  // menus or status bar of the control's.
  STDMETHOD(GetBorder)(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHOD(RequestBorderSpace)(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHOD(SetBorderSpace)(LPCBORDERWIDTHS) override { return S_OK; }
  STDMETHOD(SetActiveObject)(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
  STDMETHOD(InsertMenus)(HMENU, LPOLEMENUGROUPWIDTHS) override { return S_OK; }
  STDMETHOD(SetMenu)(HMENU, HOLEMENU, HWND) override { return S_OK; }
  STDMETHOD(RemoveMenus)(HMENU) override { return S_OK; }
  STDMETHOD(SetStatusText)(LPCOLESTR) override { return S_OK; }
  STDMETHOD(EnableModeless)(BOOL) override { return S_OK; }
  STDMETHOD(TranslateAccelerator)(LPMSG, WORD) override { return S_FALSE; }

  // IDocHostUIHandler: the document's own menus, interface and keys.
  STDMETHOD(ShowContextMenu)(DWORD, POINT*, IUnknown*, IDispatch*) override { return S_FALSE; }
  STDMETHOD(GetHostInfo)(DOCHOSTUIINFO* pInfo) override;
  STDMETHOD(ShowUI)
  (DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*, IOleInPlaceUIWindow*) override {
    return S_FALSE;
  }
  STDMETHOD(HideUI)() override { return S_OK; }
  STDMETHOD(UpdateUI)() override { return S_OK; }
  STDMETHOD(OnDocWindowActivate)(BOOL) override { return S_OK; }
  STDMETHOD(OnFrameWindowActivate)(BOOL) override { return S_OK; }
  STDMETHOD(ResizeBorder)(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
  STDMETHOD(TranslateAccelerator)(LPMSG, const GUID*, DWORD) override { return S_FALSE; }
  STDMETHOD(GetOptionKeyPath)(LPOLESTR* pchKey, DWORD) override;
  STDMETHOD(GetDropTarget)(IDropTarget*, IDropTarget** ppDropTarget) override;
  STDMETHOD(GetExternal)(IDispatch** ppDispatch) override;
  STDMETHOD(TranslateUrl)(DWORD, LPWSTR, LPWSTR* ppchURLOut) override;
  STDMETHOD(FilterDataObject)(IDataObject*, IDataObject** ppDORet) override;

 private:
  static LRESULT CALLBACK HostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                         DWORD_PTR data);
  // Site, initialisation and in-place activation of control in window.
  HRESULT ActivateControl(IUnknown* control, HWND window, IStream* stream);
  // Deactivates and closes the control and forgets it.
  void ReleaseControl();
  void Unsubclass();
  void ResizeControl(int width, int height);

  HWND m_hWnd = nullptr;
  bool m_subclassed = false;
  bool m_inPlaceActive = false;
  CComPtr<IUnknown> m_spUnknown;
  CComPtr<IOleObject> m_spOleObject;
  CComPtr<IOleInPlaceObject> m_spInPlaceObject;
};

// A window that hosts a control: reaches its host and its control.
class CAxWindow : public CWindow {
 public:
  CAxWindow(HWND window = nullptr) : CWindow(window) {}

  static LPCWSTR GetWndClassName() { return L"AtlAxWin"; }

  HRESULT QueryHost(REFIID iid, void** ppvObject) const;
  template <class Q>
  HRESULT QueryHost(Q** pp) const {
    return QueryHost(__uuidof(Q), reinterpret_cast<void**>(pp));
  }
  HRESULT QueryControl(REFIID iid, void** ppvObject) const;
  template <class Q>
  HRESULT QueryControl(Q** pp) const {
    return QueryControl(__uuidof(Q), reinterpret_cast<void**>(pp));
  }
};
