/*
 * Hosts an ActiveX control inside a window. AtlAxWinInit registers two private messages and the
 * window class whose procedure makes a CAxHostWindow for each window, creates the control named in
 * the window text if any, and keeps the host's reference in GWLP_USERDATA until WM_NCDESTROY.
 * ActivateControl subclasses the window, makes the host the control's client site, loads or
 * initializes the control and activates it in place. The subclass procedure then passes on size
 * and focus changes and tears the control down on WM_DESTROY. CAxWindow reaches a window's host or
 * control by sending the registered messages.
 */
#include "platform/atl/atlhost.h"

#include <commctrl.h>

// Both are zero until AtlAxWinInit registers them; the class procedure and CAxWindow check for
// zero before using them.
UINT WM_ATLGETHOST = 0;
UINT WM_ATLGETCONTROL = 0;

namespace {

// The host of an "AtlAxWin" window is kept in its GWLP_USERDATA.
LRESULT CALLBACK AxWinWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Once a control runs here its host answers this itself.
  if (WM_ATLGETHOST && message == WM_ATLGETHOST) return ::GetWindowLongPtrW(window, GWLP_USERDATA);
  switch (message) {
    case WM_CREATE: {
      const CREATESTRUCTW* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      CComObject<CAxHostWindow>* object = nullptr;
      // Returning -1 from WM_CREATE makes the window's creation fail.
      if (FAILED(CComObject<CAxHostWindow>::CreateInstance(&object))) return -1;
      // CreateInstance hands the object out with no reference; this holder takes one, which is
      // detached into the user data below.
      CComPtr<IAxWinHostWindow> host(object);
      // A window without a name hosts nothing until a control is attached.
      if (create->lpszName && *create->lpszName &&
          FAILED(host->CreateControl(create->lpszName, window, nullptr)))
        return -1;
      ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(host.Detach()));
      return 0;
    }
    case WM_NCDESTROY: {
      // Reading and clearing the user data in one step drops the reference taken at WM_CREATE; an
      // attached host's subclass procedure still holds its own one until it returns.
      auto* host = reinterpret_cast<IAxWinHostWindow*>(::SetWindowLongPtrW(window, GWLP_USERDATA, 0));
      if (host) host->Release();
      break;
    }
    default:
      break;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

// The control's class from a ProgID or a "{CLSID}" text.
HRESULT ControlClass(LPCOLESTR name, CLSID* clsid) {
  // A leading brace selects the "{CLSID}" text form; anything else is looked up as a ProgID. The
  // caller has already rejected null and empty names.
  if (name[0] == L'{') return ::CLSIDFromString(const_cast<LPOLESTR>(name), clsid);
  return ::CLSIDFromProgID(name, clsid);
}

}  // namespace

BOOL AtlAxWinInit() {
  // RegisterWindowMessageW gives the same id for the same text, so repeated calls are harmless; 0
  // means it failed.
  if (!WM_ATLGETHOST) WM_ATLGETHOST = ::RegisterWindowMessageW(L"ZRBrowser.AxWinGetHost");
  if (!WM_ATLGETCONTROL) WM_ATLGETCONTROL = ::RegisterWindowMessageW(L"ZRBrowser.AxWinGetControl");
  HINSTANCE instance = _Module.GetModuleInstance();
  WNDCLASSEXW existing = {};
  existing.cbSize = sizeof(existing);
  // The class is registered once per instance; later calls find it and skip straight to the check.
  if (!::GetClassInfoExW(instance, CAxWindow::GetWndClassName(), &existing)) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = AxWinWindowProc;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // COLOR_WINDOW + 1 is how a system color is given as a class brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = CAxWindow::GetWndClassName();
    if (!::RegisterClassExW(&wc)) return FALSE;
  }
  // Success needs both messages, not only the class.
  return WM_ATLGETHOST && WM_ATLGETCONTROL;
}

// ---- CAxHostWindow: the control ----

void CAxHostWindow::FinalRelease() {
  // The control is closed while m_hWnd is still set, so site calls made during its teardown, such
  // as GetWindow, still see the window.
  ReleaseControl();
  Unsubclass();
}

HRESULT CAxHostWindow::CreateControl(LPCOLESTR lpTricsData, HWND hWnd, IStream* pStream) {
  return CreateControlEx(lpTricsData, hWnd, pStream, nullptr, IID_NULL, nullptr);
}

HRESULT CAxHostWindow::CreateControlEx(LPCOLESTR lpTricsData, HWND hWnd, IStream* pStream, IUnknown** ppUnk,
                                       REFIID riidAdvise, IUnknown* punkAdvise) {
  if (ppUnk) *ppUnk = nullptr;
  if (!lpTricsData || !*lpTricsData || !::IsWindow(hWnd)) return E_INVALIDARG;
  if (punkAdvise || !::InlineIsEqualGUID(riidAdvise, IID_NULL)) return E_NOTIMPL;
  CLSID clsid;
  HRESULT hr = ControlClass(lpTricsData, &clsid);
  if (FAILED(hr)) return hr;
  CComPtr<IUnknown> control;
  hr = control.CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER);
  if (FAILED(hr)) return hr;
  hr = ActivateControl(control, hWnd, pStream);
  if (FAILED(hr)) return hr;
  // The caller gets a reference of its own only on success; the host keeps its own one in
  // m_spUnknown.
  if (ppUnk) *ppUnk = control.Detach();
  return S_OK;
}

HRESULT CAxHostWindow::AttachControl(IUnknown* pControl, HWND hWnd) {
  if (!pControl || !::IsWindow(hWnd)) return E_INVALIDARG;
  // With no stream, a control that has IPersistStreamInit gets InitNew even though it was made
  // elsewhere.
  return ActivateControl(pControl, hWnd, nullptr);
}

HRESULT CAxHostWindow::QueryControl(REFIID riid, void** ppvObject) {
  if (!ppvObject) return E_POINTER;
  *ppvObject = nullptr;
  if (!m_spUnknown) return E_NOINTERFACE;
  return m_spUnknown->QueryInterface(riid, ppvObject);
}

HRESULT CAxHostWindow::ActivateControl(IUnknown* control, HWND window, IStream* stream) {
  if (m_spUnknown || m_hWnd) return E_UNEXPECTED;  // one control per host
  // Registers the messages the subclass procedure answers, also for hosts made without the window
  // class.
  if (!AtlAxWinInit()) return E_FAIL;
  // The host's address is the subclass data that HostWindowProc reads back; it carries no COM
  // reference.
  if (!::SetWindowSubclass(window, HostWindowProc, 0, reinterpret_cast<DWORD_PTR>(this))) return E_FAIL;
  m_subclassed = true;
  m_hWnd = window;
  m_spUnknown = control;
  m_spOleObject = CComQIPtr<IOleObject>(control);

  HRESULT hr = S_OK;
  DWORD misc = 0;
  // The status says whether the control wants its client site before or after loading; with misc
  // at 0 the site is set after.
  if (m_spOleObject) m_spOleObject->GetMiscStatus(DVASPECT_CONTENT, &misc);
  IOleClientSite* site = static_cast<IOleClientSite*>(this);
  if (m_spOleObject && (misc & OLEMISC_SETCLIENTSITEFIRST)) hr = m_spOleObject->SetClientSite(site);
  CComQIPtr<IPersistStreamInit> persist(control);
  if (SUCCEEDED(hr) && persist) hr = stream ? persist->Load(stream) : persist->InitNew();
  if (SUCCEEDED(hr) && m_spOleObject && !(misc & OLEMISC_SETCLIENTSITEFIRST))
    hr = m_spOleObject->SetClientSite(site);
  if (SUCCEEDED(hr) && m_spOleObject) {
    RECT rect = {};
    ::GetClientRect(window, &rect);
    // The whole client area is given as the control's position.
    hr = m_spOleObject->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site, 0, window, &rect);
  }
  // Undoing every step clears m_spUnknown and m_hWnd, so the check above lets the host take
  // another control later.
  if (FAILED(hr)) {
    ReleaseControl();
    Unsubclass();
    return hr;
  }
  // Kept only after success, so ResizeControl and OnPosRectChange do nothing before then.
  m_spInPlaceObject = CComQIPtr<IOleInPlaceObject>(control);
  return S_OK;
}

void CAxHostWindow::ReleaseControl() {
  // The control holds this site until it is closed and told to let go; only
  // then do both sides' references end.
  CComPtr<IOleInPlaceObject> inPlace = m_spInPlaceObject;
  CComPtr<IOleObject> ole = m_spOleObject;
  // The members are emptied before the control is called, so callbacks during teardown find no
  // control to resize.
  m_spInPlaceObject.Release();
  m_spOleObject.Release();
  // Deactivation is asked only if the control reported activation through OnInPlaceActivate or
  // OnUIActivate.
  if (inPlace && m_inPlaceActive) inPlace->InPlaceDeactivate();
  if (ole) {
    ole->Close(OLECLOSE_NOSAVE);
    ole->SetClientSite(nullptr);
  }
  m_inPlaceActive = false;
  m_spUnknown.Release();
}

void CAxHostWindow::Unsubclass() {
  // RemoveWindowSubclass needs the same procedure and id 0 that SetWindowSubclass was given.
  if (m_subclassed && m_hWnd) ::RemoveWindowSubclass(m_hWnd, HostWindowProc, 0);
  m_subclassed = false;
  m_hWnd = nullptr;
}

void CAxHostWindow::ResizeControl(int width, int height) {
  if (!m_spInPlaceObject) return;
  RECT rect = {0, 0, width, height};
  // One rectangle serves for position and clipping, with its origin at the window's top-left
  // corner.
  m_spInPlaceObject->SetObjectRects(&rect, &rect);
}

LRESULT CALLBACK CAxHostWindow::HostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                               UINT_PTR, DWORD_PTR data) {
  CAxHostWindow* host = reinterpret_cast<CAxHostWindow*>(data);
  // Returned without AddRef; QueryHost gets the caller's own reference through QueryInterface.
  if (message == WM_ATLGETHOST) return reinterpret_cast<LRESULT>(static_cast<IAxWinHostWindow*>(host));
  if (message == WM_ATLGETCONTROL) return reinterpret_cast<LRESULT>(host->m_spUnknown.p);
  switch (message) {
    case WM_SIZE:
      // WM_SIZE carries the new client width and height in the low and high words of lParam.
      host->ResizeControl(LOWORD(lParam), HIWORD(lParam));
      break;
    case WM_SETFOCUS: {
      // The window handles the focus first; then a control that is active in place is
      // UI-activated.
      LRESULT result = ::DefSubclassProc(window, message, wParam, lParam);
      if (host->m_spOleObject && host->m_inPlaceActive) {
        RECT rect = {};
        ::GetClientRect(window, &rect);
        host->m_spOleObject->DoVerb(OLEIVERB_UIACTIVATE, nullptr, static_cast<IOleClientSite*>(host), 0,
                                    window, &rect);
      }
      return result;
    }
    case WM_DESTROY: {
      // The window's own handler runs first, while the control is there.
      CComPtr<IAxWinHostWindow> keep(host);
      LRESULT result = ::DefSubclassProc(window, message, wParam, lParam);
      host->ReleaseControl();
      return result;
    }
    case WM_NCDESTROY: {
      // The window's own handler may release the host's last reference.
      CComPtr<IAxWinHostWindow> keep(host);
      // The subclass is removed before the window's own handler drops the host's reference in
      // AxWinWindowProc; keep delays any deletion until this procedure returns.
      host->Unsubclass();
      return ::DefSubclassProc(window, message, wParam, lParam);
    }
    default:
      break;
  }
  return ::DefSubclassProc(window, message, wParam, lParam);
}

// ---- CAxHostWindow: the site ----

HRESULT CAxHostWindow::GetMoniker(DWORD, DWORD, IMoniker** ppmk) {
  if (ppmk) *ppmk = nullptr;
  return E_NOTIMPL;
}

HRESULT CAxHostWindow::GetContainer(IOleContainer** ppContainer) {
  if (!ppContainer) return E_POINTER;
  *ppContainer = nullptr;
  // E_NOINTERFACE tells the control that no container is offered.
  return E_NOINTERFACE;
}

HRESULT CAxHostWindow::GetWindow(HWND* phwnd) {
  if (!phwnd) return E_POINTER;
  *phwnd = m_hWnd;
  // Before activation and after teardown there is no window, reported as E_FAIL.
  return m_hWnd ? S_OK : E_FAIL;
}

HRESULT CAxHostWindow::OnInPlaceActivate() {
  m_inPlaceActive = true;
  return S_OK;
}

HRESULT CAxHostWindow::OnUIActivate() {
  // UI activation includes in-place activation, so both set the same flag.
  m_inPlaceActive = true;
  return S_OK;
}

HRESULT CAxHostWindow::GetWindowContext(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc,
                                        LPRECT lprcPosRect, LPRECT lprcClipRect,
                                        LPOLEINPLACEFRAMEINFO lpFrameInfo) {
  if (ppFrame) *ppFrame = nullptr;
  if (ppDoc) *ppDoc = nullptr;
  // The outputs are nulled first so that a failure leaves no stale pointers; a null document
  // window tells the control that frame and document are the same.
  if (!ppFrame || !ppDoc || !lprcPosRect || !lprcClipRect) return E_POINTER;
  *ppFrame = static_cast<IOleInPlaceFrame*>(this);
  (*ppFrame)->AddRef();
  ::GetClientRect(m_hWnd, lprcPosRect);
  *lprcClipRect = *lprcPosRect;
  if (lpFrameInfo) {
    lpFrameInfo->cb = sizeof(OLEINPLACEFRAMEINFO);
    lpFrameInfo->fMDIApp = FALSE;
    // The top-level ancestor stands in as the frame window.
    lpFrameInfo->hwndFrame = ::GetAncestor(m_hWnd, GA_ROOT);
    lpFrameInfo->haccel = nullptr;
    // No accelerator table is shared with the control.
    lpFrameInfo->cAccelEntries = 0;
  }
  return S_OK;
}

HRESULT CAxHostWindow::OnUIDeactivate(BOOL) {
  return S_OK;
}

HRESULT CAxHostWindow::OnInPlaceDeactivate() {
  m_inPlaceActive = false;
  return S_OK;
}

HRESULT CAxHostWindow::OnPosRectChange(LPCRECT lprcPosRect) {
  if (!lprcPosRect) return E_POINTER;
  // A control asking for a new position gets it at once; the host window itself is not resized.
  if (m_spInPlaceObject) m_spInPlaceObject->SetObjectRects(lprcPosRect, lprcPosRect);
  return S_OK;
}

// ---- CAxHostWindow: the document host ----

HRESULT CAxHostWindow::GetHostInfo(DOCHOSTUIINFO* pInfo) {
  if (!pInfo) return E_POINTER;
  pInfo->cbSize = sizeof(DOCHOSTUIINFO);
  // No optional flags are asked for, so the document keeps its default behaviour.
  pInfo->dwFlags = 0;
  pInfo->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
  return S_OK;
}

HRESULT CAxHostWindow::GetOptionKeyPath(LPOLESTR* pchKey, DWORD) {
  if (pchKey) *pchKey = nullptr;
  // S_FALSE tells the document to use its default option settings.
  return S_FALSE;
}

HRESULT CAxHostWindow::GetDropTarget(IDropTarget*, IDropTarget** ppDropTarget) {
  if (ppDropTarget) *ppDropTarget = nullptr;
  // E_NOTIMPL leaves the document with its own drop target.
  return E_NOTIMPL;
}

HRESULT CAxHostWindow::GetExternal(IDispatch** ppDispatch) {
  if (!ppDispatch) return E_POINTER;
  *ppDispatch = nullptr;
  // No external object is offered to the page's script.
  return S_FALSE;
}

HRESULT CAxHostWindow::TranslateUrl(DWORD, LPWSTR, LPWSTR* ppchURLOut) {
  if (ppchURLOut) *ppchURLOut = nullptr;
  // S_FALSE leaves the address untranslated.
  return S_FALSE;
}

HRESULT CAxHostWindow::FilterDataObject(IDataObject*, IDataObject** ppDORet) {
  if (ppDORet) *ppDORet = nullptr;
  // S_FALSE leaves the data object unfiltered.
  return S_FALSE;
}

// ---- CAxWindow ----

HRESULT CAxWindow::QueryHost(REFIID iid, void** ppvObject) const {
  if (!ppvObject) return E_POINTER;
  *ppvObject = nullptr;
  if (!WM_ATLGETHOST || !IsWindow()) return E_FAIL;
  // The subclass procedure answers once a control is attached, and the class procedure answers
  // from user data before then; other windows return 0. The pointer comes without a reference.
  auto* host = reinterpret_cast<IUnknown*>(SendMessage(WM_ATLGETHOST));
  return host ? host->QueryInterface(iid, ppvObject) : E_FAIL;
}

HRESULT CAxWindow::QueryControl(REFIID iid, void** ppvObject) const {
  if (!ppvObject) return E_POINTER;
  *ppvObject = nullptr;
  if (!WM_ATLGETCONTROL || !IsWindow()) return E_FAIL;
  auto* control = reinterpret_cast<IUnknown*>(SendMessage(WM_ATLGETCONTROL));
  // A host with no control, or a window that does not know the message, answers 0, which gives
  // E_NOINTERFACE.
  return control ? control->QueryInterface(iid, ppvObject) : E_NOINTERFACE;
}
