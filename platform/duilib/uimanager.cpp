/*
 * Runs one window's control tree. A CPaintManagerUI owns the root, the fonts, the timers, the
 * listener lists and the focus, hover and click pointers. Each manager that has been through Init
 * sits in a process-wide list, so TranslateMessage can route queued messages to the manager whose
 * window or descendant receives them. Controls being dropped go through ForgetSubtree, which
 * clears the manager's pointers, timers, option-group entries and queued notifications into them.
 * Notifications are delivered at once, or queued in m_aAsyncNotify behind a posted
 * WM_DUI_ASYNCNOTIFY until ProcessAsyncNotify drains them. PaintTo lays out when needed, sends
 * "windowinit" once per attached root, and paints through an off-screen bitmap.
 */
#include "platform/duilib/uimanager.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "platform/duilib/uicontainer.h"
#include "platform/duilib/uidispatch.h"
#include "platform/duilib/uirender.h"
#include "platform/duilib/uiresource.h"
#include "platform/duilib/uiutil.h"

namespace {

// The manager's listener lists hold each listener once.
template <typename T>
bool AddOnce(std::vector<T*>& list, T* item) {
  // A null listener is refused too, returning false just like a repeat.
  if (!item || std::find(list.begin(), list.end(), item) != list.end()) return false;
  list.push_back(item);
  return true;
}

template <typename T>
bool RemoveItem(std::vector<T*>& list, T* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

std::vector<CPaintManagerUI*>& Managers() {
  // Holds every manager that has run Init; the destructor takes it out again. Being
  // function-local, the list exists before any manager first uses it.
  static std::vector<CPaintManagerUI*> managers;
  return managers;
}

bool IsLive(CPaintManagerUI* manager) {
  // Lets callers confirm a manager still exists after running code that might have destroyed it.
  return std::find(Managers().begin(), Managers().end(), manager) != Managers().end();
}

bool InSubtree(CControlUI* root, CControlUI* control) {
  // Walks up the parent chain from control, so a null control is in no subtree and root counts as
  // inside its own.
  for (CControlUI* c = control; c; c = c->GetParent()) {
    if (c == root) return true;
  }
  return false;
}

bool IsOwnWindow(CPaintManagerUI* m, HWND hwnd) {
  if (hwnd == m->GetPaintWindow()) return true;
  // Only the paint window itself, or a direct child of class "DuiEditWnd", counts; a class name
  // longer than the buffer is cut and cannot match.
  wchar_t cls[32] = {};
  ::GetClassNameW(hwnd, cls, 32);
  return ::GetParent(hwnd) == m->GetPaintWindow() && wcscmp(cls, L"DuiEditWnd") == 0;
}

CControlUI* CALLBACK CollectTabStops(CControlUI* control, LPVOID data) {
  // Gathers enabled controls carrying UIFLAG_TABSTOP into the vector passed as data, in the order
  // the walk reaches them.
  if ((control->GetControlFlags() & UIFLAG_TABSTOP) && control->IsEnabled()) {
    static_cast<std::vector<CControlUI*>*>(data)->push_back(control);
  }
  return nullptr;
}

CControlUI* CALLBACK FindByPoint(CControlUI* control, LPVOID) {
  // Accepts any control; the point passed as data is not read here.
  return control;
}

CControlUI* CALLBACK FindByName(CControlUI* control, LPVOID data) {
  return control->GetName() == static_cast<LPCTSTR>(data) ? control : nullptr;
}

HFONT MakeFont(const std::wstring& name, int size, bool bold, bool underline, bool italic) {
  LOGFONTW lf = {};
  // A negative height asks GDI for a character height of size pixels, internal leading excluded.
  lf.lfHeight = -size;
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  lf.lfUnderline = underline ? TRUE : FALSE;
  lf.lfItalic = italic ? TRUE : FALSE;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = CLEARTYPE_QUALITY;
  // lstrcpynW copies at most LF_FACESIZE - 1 characters and terminates, so long names are cut
  // instead of overrunning.
  lstrcpynW(lf.lfFaceName, name.c_str(), LF_FACESIZE);
  return ::CreateFontIndirectW(&lf);
}

void FillMetrics(HWND hwnd, TFontInfo& info) {
  // Measures on the window's DC and selects the DC's previous font back before releasing it.
  HDC dc = ::GetDC(hwnd);
  HGDIOBJ old = ::SelectObject(dc, info.hFont);
  ::GetTextMetricsW(dc, &info.tm);
  ::SelectObject(dc, old);
  ::ReleaseDC(hwnd, dc);
}

}  // namespace

CPaintManagerUI::CPaintManagerUI() {
  // The default font: the one the skin's Chinese texts are designed for.
  m_DefaultFont.sFontName = L"微软雅黑";
  m_DefaultFont.iSize = 12;
  m_DefaultFont.hFont = MakeFont(m_DefaultFont.sFontName, m_DefaultFont.iSize, false, false, false);
}

CPaintManagerUI::~CPaintManagerUI() {
  duidispatch::DiscardOf(this);
  RemoveAllTimers();
  // The root is deleted only while it still belongs to this manager.
  if (m_pRoot && m_pRoot->GetManager() == this) delete m_pRoot;
  m_pRoot = nullptr;
  for (auto& kv : m_mFonts) {
    if (kv.second.hFont) ::DeleteObject(kv.second.hFont);
  }
  if (m_DefaultFont.hFont) ::DeleteObject(m_DefaultFont.hFont);
  if (m_hwndTooltip && ::IsWindow(m_hwndTooltip)) ::DestroyWindow(m_hwndTooltip);
  if (m_hDcPaint && m_hWndPaint) ::ReleaseDC(m_hWndPaint, m_hDcPaint);
  auto& managers = Managers();
  // Once out of the list, TranslateMessage and IsLive no longer see this manager.
  managers.erase(std::remove(managers.begin(), managers.end(), this), managers.end());
}

void CPaintManagerUI::SetInstance(HINSTANCE hInst) {
  CSkinResources::SetInstance(hInst);
}
HINSTANCE CPaintManagerUI::GetInstance() {
  return CSkinResources::GetInstance();
}
CDuiString CPaintManagerUI::GetInstancePath() {
  return CSkinResources::GetInstancePath();
}
void CPaintManagerUI::SetResourcePath(LPCTSTR pStrPath) {
  CSkinResources::SetResourcePath(pStrPath ? pStrPath : L"");
}
CDuiString CPaintManagerUI::GetResourcePath() {
  return CSkinResources::GetResourcePath();
}
void CPaintManagerUI::SetResourceZip(LPCTSTR pStrZip, bool bCached) {
  CSkinResources::SetResourceZip(pStrZip ? pStrZip : L"", bCached);
}
CDuiString CPaintManagerUI::GetResourceZip() {
  return CSkinResources::GetResourceZip();
}
bool CPaintManagerUI::IsCachedResourceZip() {
  return CSkinResources::IsCachedResourceZip();
}

bool CPaintManagerUI::TranslateMessage(const LPMSG pMsg) {
  if (!pMsg || !pMsg->hwnd) return false;
  // Walks a copy because an accelerator or filter may destroy a manager; IsLive then skips it,
  // both before and after the accelerator step.
  std::vector<CPaintManagerUI*> managers = Managers();
  for (CPaintManagerUI* m : managers) {
    if (!IsLive(m) || !m->m_hWndPaint) continue;
    // Only a manager whose window is the target or an ancestor of it sees the message.
    if (pMsg->hwnd != m->m_hWndPaint && !::IsChild(m->m_hWndPaint, pMsg->hwnd)) continue;
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && m->TranslateAccelerator(pMsg))
      return true;
    if (!IsLive(m)) continue;
    // Tab moves between our controls; other child windows (page bodies)
    // keep their own Tab key.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_TAB && IsOwnWindow(m, pMsg->hwnd)) {
      // GetKeyState is negative while Shift is down, so Shift+Tab goes backward.
      m->SetNextTabControl(::GetKeyState(VK_SHIFT) >= 0);
      return true;
    }
    LRESULT lRes = 0;
    if (m->PreMessageHandler(pMsg->message, pMsg->wParam, pMsg->lParam, lRes)) return true;
  }
  return false;
}

void CPaintManagerUI::Init(HWND hWnd) {
  m_hWndPaint = hWnd;
  if (m_hDcPaint) ::ReleaseDC(hWnd, m_hDcPaint);
  m_hDcPaint = ::GetDC(hWnd);
  // A second Init replaces the cached DC, but the manager joins the live list only once.
  if (!IsLive(this)) Managers().push_back(this);
  // Default font metrics need a window DC, so they are filled here rather than in the constructor.
  FillMetrics(hWnd, m_DefaultFont);
}

SIZE CPaintManagerUI::GetClientSize() const {
  RECT rc = {};
  ::GetClientRect(m_hWndPaint, &rc);
  return SIZE{rc.right - rc.left, rc.bottom - rc.top};
}

void CPaintManagerUI::SetInitSize(int cx, int cy) {
  m_szInitWindowSize = SIZE{cx, cy};
  // The size is always stored, but the window is resized only before a root is attached and only
  // for positive sizes.
  if (!m_pRoot && m_hWndPaint && cx > 0 && cy > 0) {
    ::SetWindowPos(m_hWndPaint, nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
  }
}

void CPaintManagerUI::SetMinInfo(int cx, int cy) {
  m_szMinWindow = SIZE{cx, cy};
}

void CPaintManagerUI::SetMaxInfo(int cx, int cy) {
  m_szMaxWindow = SIZE{cx, cy};
}

HFONT CPaintManagerUI::AddFont(int id, LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline,
                               bool bItalic) {
  TFontInfo info;
  // A null name takes the default font's name, and a size of 0 or less becomes 12.
  info.sFontName = pStrFontName ? pStrFontName : m_DefaultFont.sFontName;
  info.iSize = nSize > 0 ? nSize : 12;
  info.bBold = bBold;
  info.bUnderline = bUnderline;
  info.bItalic = bItalic;
  info.hFont = MakeFont(info.sFontName, info.iSize, bBold, bUnderline, bItalic);
  // If creation fails, any font already under this id stays.
  if (!info.hFont) return nullptr;
  if (m_hWndPaint) FillMetrics(m_hWndPaint, info);
  auto it = m_mFonts.find(id);
  // Replacing an id frees its old HFONT, so handles obtained earlier from GetFont for that id stop
  // being valid.
  if (it != m_mFonts.end() && it->second.hFont) ::DeleteObject(it->second.hFont);
  m_mFonts[id] = info;
  return info.hFont;
}

HFONT CPaintManagerUI::GetFont(int id) {
  return GetFontInfo(id)->hFont;
}

TFontInfo* CPaintManagerUI::GetFontInfo(int id) {
  auto it = m_mFonts.find(id);
  // Unknown ids give the default font, so the returned pointer is never null.
  return it == m_mFonts.end() ? &m_DefaultFont : &it->second;
}

TFontInfo* CPaintManagerUI::GetDefaultFontInfo() {
  return &m_DefaultFont;
}

void CPaintManagerUI::SetDefaultFont(LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline,
                                     bool bItalic) {
  // A null name becomes an empty face name, leaving the face choice to GDI; if creation fails the
  // current default is kept.
  HFONT font =
      MakeFont(pStrFontName ? pStrFontName : L"", nSize > 0 ? nSize : 12, bBold, bUnderline, bItalic);
  if (!font) return;
  if (m_DefaultFont.hFont) ::DeleteObject(m_DefaultFont.hFont);
  m_DefaultFont.hFont = font;
  m_DefaultFont.sFontName = pStrFontName ? pStrFontName : L"";
  m_DefaultFont.iSize = nSize;
  m_DefaultFont.bBold = bBold;
  m_DefaultFont.bUnderline = bUnderline;
  m_DefaultFont.bItalic = bItalic;
  if (m_hWndPaint) FillMetrics(m_hWndPaint, m_DefaultFont);
}

void CPaintManagerUI::AddDefaultAttributeList(LPCTSTR pStrControlName, LPCTSTR pStrControlAttrList) {
  if (!pStrControlName) return;
  m_mDefaultAttrs[pStrControlName] = pStrControlAttrList ? pStrControlAttrList : L"";
}

CDuiString CPaintManagerUI::GetDefaultAttributeList(LPCTSTR pStrControlName) const {
  if (!pStrControlName) return CDuiString();
  // A linear, case-insensitive scan; among names differing only by case, the first in map order
  // wins.
  for (const auto& kv : m_mDefaultAttrs) {
    if (EqualNoCase(kv.first, pStrControlName)) return kv.second;
  }
  return CDuiString();
}

const TImageInfo* CPaintManagerUI::GetImageEx(LPCTSTR bitmap, LPCTSTR, DWORD mask) {
  // The middle argument is not read.
  return bitmap ? GetCachedImage(bitmap, mask) : nullptr;
}

bool CPaintManagerUI::AttachDialog(CControlUI* pControl) {
  if (!pControl) return false;
  // Focus is dropped first, so the old focus gets killfocus while its tree is still attached.
  SetFocus(nullptr);
  // Hover and click pointers would otherwise point into the old tree.
  m_pEventHover = m_pEventClick = m_pEventRClick = nullptr;
  if (m_pRoot && m_pRoot != pControl) {
    // The old root is cleared out of every pointer and queue, then parked with duidispatch if this
    // manager still owns it.
    ForgetSubtree(m_pRoot);
    if (m_pRoot->GetManager() == this) duidispatch::Park(m_pRoot);
  }
  m_pRoot = pControl;
  // The next PaintTo lays the new tree out and sends "windowinit".
  m_bUpdateNeeded = true;
  m_bFirstLayout = true;
  return InitControls(pControl);
}

bool CPaintManagerUI::InitControls(CControlUI* pControl, CControlUI* pParent) {
  if (!pControl) return false;
  // SetManager gets the given parent, or the control's own parent when none is given.
  pControl->SetManager(this, pParent ? pParent : pControl->GetParent(), true);
  return true;
}

void CPaintManagerUI::ReapObjects(CControlUI* pControl) {
  ForgetSubtree(pControl);
}

// Must run before a subtree goes away. Every pointer that could reach into it is cleared, its
// timers are killed, and its option-group entries and queued notifications are dropped.
void CPaintManagerUI::ForgetSubtree(CControlUI* pControl) {
  if (!pControl) return;
  if (InSubtree(pControl, m_pEventHover)) m_pEventHover = nullptr;
  if (InSubtree(pControl, m_pEventClick)) m_pEventClick = nullptr;
  if (InSubtree(pControl, m_pEventRClick)) m_pEventRClick = nullptr;
  if (InSubtree(pControl, m_pTooltipControl)) HideToolTip();
  if (InSubtree(pControl, m_pFocus)) m_pFocus = nullptr;
  for (auto it = m_aTimers.begin(); it != m_aTimers.end();) {
    if (InSubtree(pControl, it->pSender)) {
      if (m_hWndPaint) ::KillTimer(m_hWndPaint, it->uWinTimer);
      it = m_aTimers.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& group : m_mOptionGroups) {
    auto& v = group.second;
    v.erase(std::remove_if(v.begin(), v.end(), [&](CControlUI* c) { return InSubtree(pControl, c); }),
            v.end());
  }
  m_aAsyncNotify.erase(std::remove_if(m_aAsyncNotify.begin(), m_aAsyncNotify.end(),
                                      [&](const TNotifyUI& n) { return InSubtree(pControl, n.pSender); }),
                       m_aAsyncNotify.end());
}

bool CPaintManagerUI::AddOptionGroup(LPCTSTR pStrGroupName, CControlUI* pControl) {
  if (!pStrGroupName || !pControl) return false;
  auto& v = m_mOptionGroups[pStrGroupName];
  // Adding a control already in the group still succeeds; the group is created on first use.
  if (std::find(v.begin(), v.end(), pControl) == v.end()) v.push_back(pControl);
  return true;
}

std::vector<CControlUI*>* CPaintManagerUI::GetOptionGroup(LPCTSTR pStrGroupName) {
  if (!pStrGroupName) return nullptr;
  auto it = m_mOptionGroups.find(pStrGroupName);
  return it == m_mOptionGroups.end() ? nullptr : &it->second;
}

void CPaintManagerUI::RemoveOptionGroup(LPCTSTR pStrGroupName, CControlUI* pControl) {
  std::vector<CControlUI*>* v = GetOptionGroup(pStrGroupName);
  // An emptied group stays in the map.
  if (v) v->erase(std::remove(v->begin(), v->end(), pControl), v->end());
}

void CPaintManagerUI::RemoveAllOptionGroups() {
  m_mOptionGroups.clear();
}

bool CPaintManagerUI::TakesFocus() const {
  // A window that is never to be activated (a popup under a text box that
  // the user keeps typing in) is not given the focus by its clicks either:
  // the focus would activate it.
  return (::GetWindowLongPtrW(m_hWndPaint, GWL_EXSTYLE) & WS_EX_NOACTIVATE) == 0;
}

void CPaintManagerUI::SetFocus(CControlUI* pControl) {
  if (pControl == m_pFocus) return;
  // The window takes the Win32 focus first only when a control is being focused, the window lacks
  // the focus, and it may be activated.
  if (pControl && m_hWndPaint && ::GetFocus() != m_hWndPaint && TakesFocus()) ::SetFocus(m_hWndPaint);
  CControlUI* old = m_pFocus;
  // m_pFocus is cleared before killfocus goes out, so handlers that ask for the focus see none.
  m_pFocus = nullptr;
  if (old) {
    SendEvent(old, UIEVENT_KILLFOCUS, m_ptLastMousePos);
    SendNotify(old, L"killfocus");
  }
  // The new control must belong to this manager, be visible and enabled, and lie inside the
  // current root; otherwise no control keeps the focus.
  if (pControl && pControl->GetManager() == this && pControl->IsVisible() && pControl->IsEnabled() &&
      InSubtree(m_pRoot, pControl)) {
    m_pFocus = pControl;
    SendEvent(pControl, UIEVENT_SETFOCUS, m_ptLastMousePos);
    // setfocus is sent only if the SETFOCUS handler did not move the focus elsewhere.
    if (m_pFocus == pControl) SendNotify(pControl, L"setfocus");
  }
}

bool CPaintManagerUI::SetNextTabControl(bool bForward) {
  if (!m_pRoot) return false;
  std::vector<CControlUI*> stops;
  m_pRoot->FindControl(CollectTabStops, &stops, UIFIND_VISIBLE | UIFIND_ENABLED);
  if (stops.empty()) return false;
  int n = static_cast<int>(stops.size());
  int at = static_cast<int>(std::find(stops.begin(), stops.end(), m_pFocus) - stops.begin());
  // With no focused stop, forward starts at the first stop and backward at the last. Otherwise the
  // index wraps: with 4 stops, backward from 0 gives (0 + 3) % 4 = 3.
  int next = at >= n ? (bForward ? 0 : n - 1) : (at + (bForward ? 1 : n - 1)) % n;
  SetFocus(stops[next]);
  return true;
}

bool CPaintManagerUI::SetTimer(CControlUI* pControl, UINT nTimerID, UINT uElapse) {
  if (!pControl || !m_hWndPaint) return false;
  for (TimerInfo& t : m_aTimers) {
    // Re-arming an existing (control, id) pair reuses its window timer id, which restarts that
    // timer with the new interval.
    if (t.pSender == pControl && t.nLocalID == nTimerID) {
      return ::SetTimer(m_hWndPaint, t.uWinTimer, uElapse, nullptr) != 0;
    }
  }
  // Window timer ids come from a per-manager counter, so each control's timer gets its own id.
  UINT_PTR id = m_uNextTimerId++;
  if (!::SetTimer(m_hWndPaint, id, uElapse, nullptr)) return false;
  m_aTimers.push_back(TimerInfo{pControl, nTimerID, id});
  return true;
}

bool CPaintManagerUI::KillTimer(CControlUI* pControl, UINT nTimerID) {
  for (auto it = m_aTimers.begin(); it != m_aTimers.end(); ++it) {
    if (it->pSender == pControl && it->nLocalID == nTimerID) {
      if (m_hWndPaint) ::KillTimer(m_hWndPaint, it->uWinTimer);
      m_aTimers.erase(it);
      return true;
    }
  }
  return false;
}

void CPaintManagerUI::KillTimer(CControlUI* pControl) {
  for (auto it = m_aTimers.begin(); it != m_aTimers.end();) {
    if (it->pSender == pControl) {
      if (m_hWndPaint) ::KillTimer(m_hWndPaint, it->uWinTimer);
      it = m_aTimers.erase(it);
    } else {
      ++it;
    }
  }
}

void CPaintManagerUI::RemoveAllTimers() {
  for (TimerInfo& t : m_aTimers) {
    // During destruction the window may already be gone, so KillTimer is called only on a live
    // window.
    if (m_hWndPaint && ::IsWindow(m_hWndPaint)) ::KillTimer(m_hWndPaint, t.uWinTimer);
  }
  m_aTimers.clear();
}

void CPaintManagerUI::SetCapture() {
  ::SetCapture(m_hWndPaint);
}

void CPaintManagerUI::ReleaseCapture() {
  // Releases only a capture this window holds, leaving another window's capture alone.
  if (::GetCapture() == m_hWndPaint) ::ReleaseCapture();
}

bool CPaintManagerUI::IsCaptured() const {
  return ::GetCapture() == m_hWndPaint;
}

bool CPaintManagerUI::AddNotifier(INotifyUI* pNotifier) {
  return AddOnce(m_aNotifiers, pNotifier);
}

bool CPaintManagerUI::RemoveNotifier(INotifyUI* pNotifier) {
  return RemoveItem(m_aNotifiers, pNotifier);
}

void CPaintManagerUI::SendNotify(TNotifyUI& Msg, bool bAsync) {
  // Each notification is stamped with the last mouse position and the tick count at sending, even
  // when it is delivered later.
  Msg.ptMouse = m_ptLastMousePos;
  Msg.dwTimestamp = ::GetTickCount();
  if (bAsync) {
    m_aAsyncNotify.push_back(Msg);
    // Queued entries wait in m_aAsyncNotify; ForgetSubtree removes those whose sender is dropped
    // before they are delivered.
    if (m_hWndPaint) ::PostMessageW(m_hWndPaint, WM_DUI_ASYNCNOTIFY, 0, 0);
    return;
  }
  duidispatch::Scope scope;
  // A notifier may add or remove notifiers (and itself): walk a copy and
  // skip the ones that left meanwhile.
  std::vector<INotifyUI*> notifiers = m_aNotifiers;
  for (INotifyUI* n : notifiers) {
    if (std::find(m_aNotifiers.begin(), m_aNotifiers.end(), n) == m_aNotifiers.end()) continue;
    n->Notify(Msg);
  }
}

void CPaintManagerUI::SendNotify(CControlUI* pControl, LPCTSTR pstrMessage, WPARAM wParam, LPARAM lParam,
                                 bool bAsync) {
  TNotifyUI msg;
  msg.pSender = pControl;
  msg.sType = pstrMessage ? pstrMessage : L"";
  msg.wParam = wParam;
  msg.lParam = lParam;
  SendNotify(msg, bAsync);
}

void CPaintManagerUI::ProcessAsyncNotify() {
  std::vector<TNotifyUI> pending;
  // Swapping the queue out first means notifications posted during delivery wait for the next
  // round instead of growing the vector being walked.
  pending.swap(m_aAsyncNotify);
  for (TNotifyUI& msg : pending) {
    TNotifyUI copy = msg;
    duidispatch::Scope scope;
    std::vector<INotifyUI*> notifiers = m_aNotifiers;
    for (INotifyUI* n : notifiers) {
      if (std::find(m_aNotifiers.begin(), m_aNotifiers.end(), n) == m_aNotifiers.end()) continue;
      n->Notify(copy);
    }
  }
}

bool CPaintManagerUI::AddPreMessageFilter(IMessageFilterUI* pFilter) {
  return AddOnce(m_aPreMessageFilters, pFilter);
}

bool CPaintManagerUI::RemovePreMessageFilter(IMessageFilterUI* pFilter) {
  return RemoveItem(m_aPreMessageFilters, pFilter);
}

bool CPaintManagerUI::AddMessageFilter(IMessageFilterUI* pFilter) {
  return AddOnce(m_aMessageFilters, pFilter);
}

bool CPaintManagerUI::RemoveMessageFilter(IMessageFilterUI* pFilter) {
  return RemoveItem(m_aMessageFilters, pFilter);
}

bool CPaintManagerUI::AddTranslateAccelerator(ITranslateAccelerator* p) {
  return AddOnce(m_aTranslateAccelerators, p);
}

bool CPaintManagerUI::RemoveTranslateAccelerator(ITranslateAccelerator* p) {
  return RemoveItem(m_aTranslateAccelerators, p);
}

bool CPaintManagerUI::TranslateAccelerator(LPMSG pMsg) {
  // Uses the same copy-and-recheck walk as SendNotify; the first translator answering S_OK ends
  // it.
  std::vector<ITranslateAccelerator*> translators = m_aTranslateAccelerators;
  for (ITranslateAccelerator* t : translators) {
    if (std::find(m_aTranslateAccelerators.begin(), m_aTranslateAccelerators.end(), t) ==
        m_aTranslateAccelerators.end()) {
      continue;
    }
    if (t->TranslateAccelerator(pMsg) == S_OK) return true;
  }
  return false;
}

void CPaintManagerUI::AddDelayedCleanup(CControlUI* pControl) {
  if (!pControl) return;
  // The subtree is cleared out of the manager and unlinked from its parent before being parked.
  ForgetSubtree(pControl);
  pControl->SetParentLink(nullptr);
  duidispatch::Park(pControl);
  duidispatch::FlushIfIdle();
}

CControlUI* CPaintManagerUI::FindControl(POINT pt) const {
  if (!m_pRoot) return nullptr;
  return m_pRoot->FindControl(FindByPoint, &pt, UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST);
}

CControlUI* CPaintManagerUI::FindControl(LPCTSTR pstrName) const {
  if (!m_pRoot || !pstrName) return nullptr;
  // const_cast only fits the void* data parameter; FindByName reads the name without writing it.
  return m_pRoot->FindControl(FindByName, const_cast<LPTSTR>(pstrName), UIFIND_ALL);
}

CControlUI* CPaintManagerUI::FindSubControlByPoint(CControlUI* pParent, POINT pt) const {
  // A null parent searches the whole tree.
  if (!pParent) pParent = m_pRoot;
  if (!pParent) return nullptr;
  return pParent->FindControl(FindByPoint, &pt, UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST);
}

CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* pParent, LPCTSTR pstrName) const {
  if (!pParent) pParent = m_pRoot;
  if (!pParent || !pstrName) return nullptr;
  return pParent->FindControl(FindByName, const_cast<LPTSTR>(pstrName), UIFIND_ALL);
}

void CPaintManagerUI::Invalidate(const RECT& rcItem) {
  // FALSE asks for no background erase, since PaintTo fills the area itself.
  if (m_hWndPaint) ::InvalidateRect(m_hWndPaint, &rcItem, FALSE);
}

void CPaintManagerUI::NeedUpdate() {
  m_bUpdateNeeded = true;
  if (m_hWndPaint) ::InvalidateRect(m_hWndPaint, nullptr, FALSE);
}

void CPaintManagerUI::UpdateLayout() {
  if (!m_pRoot) return;
  RECT rc = {};
  ::GetClientRect(m_hWndPaint, &rc);
  // A minimized or zero-sized window keeps m_bUpdateNeeded set, so layout runs once the window has
  // a size again.
  if (RectIsEmpty(rc)) return;
  m_bUpdateNeeded = false;
  m_pRoot->SetPos(rc, false);
}

void CPaintManagerUI::PaintTo(HDC hDC, const RECT& rcPaint) {
  if (!m_pRoot) return;
  if (m_bUpdateNeeded || m_pRoot->IsUpdateNeeded()) UpdateLayout();
  // "windowinit" goes out once per AttachDialog, after the first layout. A notifier may replace or
  // drop the root, hence the null check and the second layout.
  if (m_bFirstLayout) {
    m_bFirstLayout = false;
    SendNotify(m_pRoot, L"windowinit");
    if (!m_pRoot) return;
    if (m_bUpdateNeeded || m_pRoot->IsUpdateNeeded()) UpdateLayout();
  }
  RECT rc = rcPaint;
  if (RectIsEmpty(rc)) return;
  int w = rc.right - rc.left, h = rc.bottom - rc.top;
  // Painted off screen first, then copied in one go (no flicker).
  HDC mem = ::CreateCompatibleDC(hDC);
  HBITMAP bmp = ::CreateCompatibleBitmap(hDC, w, h);
  HGDIOBJ old = ::SelectObject(mem, bmp);
  ::SetWindowOrgEx(mem, rc.left, rc.top, nullptr);
  // The area is filled before the tree paints, so gaps show a known color instead of fresh bitmap
  // contents.
  DuiFillColor(mem, rc, 0xFFFFFFFF);
  m_pRoot->DoPaint(mem, rc, nullptr);
  ::SetWindowOrgEx(mem, 0, 0, nullptr);
  ::BitBlt(hDC, rc.left, rc.top, w, h, mem, 0, 0, SRCCOPY);
  ::SelectObject(mem, old);
  ::DeleteObject(bmp);
  ::DeleteDC(mem);
}
