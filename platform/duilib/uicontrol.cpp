/*
 * Implements the base windowless control. When only a control's look changes, its setters store
 * the value and repaint it with Invalidate; when size, place or visibility may change, they call
 * NeedParentUpdate so the parent lays out again. Invalidate clips the item rectangle through every
 * ancestor before handing it to the paint manager, and NeedUpdate flags the control and wakes the
 * manager. DoEvent handles focus, cursor and timer events and passes the rest up the parent chain.
 * SetAttribute maps layout attribute names onto the setters, and DoPaint draws background color,
 * background image, status image, text and border in that order.
 */
#include "platform/duilib/uicontrol.h"

#include "platform/duilib/uimanager.h"
#include "platform/duilib/uirender.h"
#include "platform/duilib/uiutil.h"

CControlUI::CControlUI() = default;

CControlUI::~CControlUI() {
  // Only a control that was attached to a manager reports its destruction, and the manager
  // receives the pointer while the object is still being torn down.
  if (m_pManager) m_pManager->ReapObjects(this);
}

CDuiString CControlUI::GetName() const {
  return m_sName;
}

void CControlUI::SetName(LPCTSTR pstrName) {
  // A null name is stored as an empty string; the text, image, tooltip and user data setters
  // follow the same rule.
  m_sName = pstrName ? pstrName : L"";
}

LPCTSTR CControlUI::GetClass() const {
  return L"ControlUI";
}

LPVOID CControlUI::GetInterface(LPCTSTR pstrName) {
  // The match ignores case; any other name, or null, gives null.
  if (pstrName && _wcsicmp(pstrName, L"Control") == 0) return this;
  return nullptr;
}

UINT CControlUI::GetControlFlags() const {
  return 0;
}

bool CControlUI::Activate() {
  return IsVisible() && IsEnabled();
}

CPaintManagerUI* CControlUI::GetManager() const {
  return m_pManager;
}

void CControlUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit) {
  m_pManager = pManager;
  m_pParent = pParent;
  if (bInit) Init();
}

CControlUI* CControlUI::GetParent() const {
  return m_pParent;
}

CDuiString CControlUI::GetText() const {
  return m_sText;
}

void CControlUI::SetText(LPCTSTR pstrText) {
  CDuiString text = pstrText ? pstrText : L"";
  // Unchanged text returns before Invalidate, so setting the same text again causes no repaint.
  if (m_sText == text) return;
  m_sText = text;
  Invalidate();
}

void CControlUI::SetBkColor(DWORD dwBackColor) {
  m_dwBackColor = dwBackColor;
  Invalidate();
}

void CControlUI::SetBkImage(LPCTSTR pStrImage) {
  m_sBkImage = pStrImage ? pStrImage : L"";
  Invalidate();
}

void CControlUI::SetBorderColor(DWORD dwBorderColor) {
  m_dwBorderColor = dwBorderColor;
  Invalidate();
}

void CControlUI::SetBorderSize(int nSize) {
  m_nBorderSize = nSize < 0 ? 0 : nSize;
  Invalidate();
}

const RECT& CControlUI::GetPos() const {
  return m_rcItem;
}

void CControlUI::SetPos(RECT rc, bool bNeedInvalidate) {
  rc = NormalizeRect(rc);
  // Example: with the parent at {100,50,...} and rc {10,20,110,60}, the control stores float XY
  // (10,20) and fixed size 100x40, and its item rect becomes {110,70,210,110} in client
  // coordinates.
  if (m_bFloat && m_pParent) {
    // Relative to the parent; remembered as the control's float position.
    const RECT& parent = m_pParent->GetPos();
    m_cXY.cx = rc.left;
    m_cXY.cy = rc.top;
    m_cxyFixed.cx = rc.right - rc.left;
    m_cxyFixed.cy = rc.bottom - rc.top;
    OffsetRect(&rc, parent.left, parent.top);
  }
  // Invalidating both before and after the assignment repaints the old area and the new area.
  if (bNeedInvalidate) Invalidate();
  m_rcItem = rc;
  m_bUpdateNeeded = false;
  if (bNeedInvalidate) Invalidate();
}

RECT CControlUI::GetPadding() const {
  return m_rcPadding;
}

void CControlUI::SetPadding(RECT rcPadding) {
  m_rcPadding = rcPadding;
  // Padding changes how the parent places this control, so the parent lays out again instead of
  // this control only repainting.
  NeedParentUpdate();
}

SIZE CControlUI::GetFixedXY() const {
  return m_cXY;
}

void CControlUI::SetFixedXY(SIZE szXY) {
  m_cXY = szXY;
  NeedParentUpdate();
}

int CControlUI::GetFixedWidth() const {
  return m_cxyFixed.cx;
}

void CControlUI::SetFixedWidth(int cx) {
  m_cxyFixed.cx = cx < 0 ? 0 : cx;
  NeedParentUpdate();
}

int CControlUI::GetFixedHeight() const {
  return m_cxyFixed.cy;
}

void CControlUI::SetFixedHeight(int cy) {
  m_cxyFixed.cy = cy < 0 ? 0 : cy;
  NeedParentUpdate();
}

void CControlUI::SetMinWidth(int cx) {
  m_cxyMin.cx = cx < 0 ? 0 : cx;
  NeedParentUpdate();
}

void CControlUI::SetMaxWidth(int cx) {
  m_cxyMax.cx = cx < 0 ? 0 : cx;
  NeedParentUpdate();
}

void CControlUI::SetMinHeight(int cy) {
  m_cxyMin.cy = cy < 0 ? 0 : cy;
  NeedParentUpdate();
}

void CControlUI::SetMaxHeight(int cy) {
  m_cxyMax.cy = cy < 0 ? 0 : cy;
  NeedParentUpdate();
}

// Ignores the available size and reports the fixed size, which is 0x0 unless width, height or pos
// was set.
SIZE CControlUI::EstimateSize(SIZE) {
  return m_cxyFixed;
}

CDuiString CControlUI::GetToolTip() const {
  return m_sToolTip;
}

void CControlUI::SetToolTip(LPCTSTR pstrText) {
  m_sToolTip = pstrText ? pstrText : L"";
}

CDuiString CControlUI::GetUserData() const {
  return m_sUserData;
}

void CControlUI::SetUserData(LPCTSTR pstrText) {
  m_sUserData = pstrText ? pstrText : L"";
}

UINT_PTR CControlUI::GetTag() const {
  return m_uTag;
}

void CControlUI::SetTag(UINT_PTR pTag) {
  m_uTag = pTag;
}

bool CControlUI::IsVisible() const {
  return m_bVisible && m_bInternVisible;
}

void CControlUI::SetVisible(bool bVisible) {
  if (m_bVisible == bVisible) return;
  bool wasVisible = IsVisible();
  m_bVisible = bVisible;
  if (m_bFocused && !bVisible && m_pManager) m_pManager->SetFocus(nullptr);
  // Layout is redone only when the effective visibility changes: a control hidden by its parent
  // can toggle m_bVisible without causing any update.
  if (wasVisible != IsVisible()) NeedParentUpdate();
}

// Unlike SetVisible, this has no early return and asks for no relayout; it only drops focus when
// hiding.
void CControlUI::SetInternVisible(bool bVisible) {
  m_bInternVisible = bVisible;
  if (!bVisible && m_bFocused && m_pManager) m_pManager->SetFocus(nullptr);
}

bool CControlUI::IsEnabled() const {
  return m_bEnabled;
}

void CControlUI::SetEnabled(bool bEnable) {
  if (m_bEnabled == bEnable) return;
  m_bEnabled = bEnable;
  Invalidate();
}

bool CControlUI::IsMouseEnabled() const {
  return m_bMouseEnabled;
}

void CControlUI::SetMouseEnabled(bool bEnable) {
  m_bMouseEnabled = bEnable;
}

bool CControlUI::IsKeyboardEnabled() const {
  return m_bKeyboardEnabled;
}

void CControlUI::SetKeyboardEnabled(bool bEnable) {
  m_bKeyboardEnabled = bEnable;
}

bool CControlUI::IsFocused() const {
  return m_bFocused;
}

void CControlUI::SetFocus() {
  if (m_pManager) m_pManager->SetFocus(this);
}

bool CControlUI::IsFloat() const {
  return m_bFloat;
}

void CControlUI::SetFloat(bool bFloat) {
  if (m_bFloat == bFloat) return;
  m_bFloat = bFloat;
  NeedParentUpdate();
}

CControlUI* CControlUI::FindControl(FINDCONTROLPROC Proc, LPVOID pData, UINT uFlags) {
  // The filters run before Proc, and any filter that fails returns null without calling Proc. With
  // UIFIND_HITTEST, pData must point to a POINT in client coordinates.
  if ((uFlags & UIFIND_VISIBLE) && !IsVisible()) return nullptr;
  if ((uFlags & UIFIND_ENABLED) && !IsEnabled()) return nullptr;
  if ((uFlags & UIFIND_HITTEST) &&
      (!m_bMouseEnabled || !PointInRect(m_rcItem, *static_cast<const POINT*>(pData)))) {
    return nullptr;
  }
  return Proc(this, pData);
}

void CControlUI::Invalidate() {
  if (!IsVisible() || !m_pManager) return;
  RECT rc = m_rcItem;
  // Also clip to every ancestor so scrolled-out parts do not repaint.
  for (CControlUI* p = m_pParent; p; p = p->GetParent()) {
    RECT parent = p->GetPos();
    // An ancestor that does not overlap ends the call with nothing invalidated. Example: item
    // {0,100,50,150} under a parent at {0,0,200,120} invalidates {0,100,50,120}.
    if (!IntersectRect(&rc, &rc, &parent)) return;
  }
  m_pManager->Invalidate(rc);
}

void CControlUI::NeedUpdate() {
  // Hidden controls are not flagged; showing one later goes through NeedParentUpdate in
  // SetVisible.
  if (!IsVisible()) return;
  m_bUpdateNeeded = true;
  Invalidate();
  if (m_pManager) m_pManager->NeedUpdate();
}

void CControlUI::NeedParentUpdate() {
  if (m_pParent) {
    m_pParent->NeedUpdate();
    m_pParent->Invalidate();
  } else {
    NeedUpdate();
  }
  if (m_pManager) m_pManager->NeedUpdate();
}

void CControlUI::Init() {
  // Subclasses override DoInit, which SetManager reaches through Init when bInit is true.
  DoInit();
}

void CControlUI::DoInit() {}

void CControlUI::Event(TEventUI& event) {
  DoEvent(event);
}

void CControlUI::DoEvent(TEventUI& event) {
  // The types handled here return at once, and only the others fall through to the parent. A timer
  // event becomes a "timer" notification carrying the event's wParam and lParam.
  switch (event.Type) {
    case UIEVENT_SETCURSOR:
      ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
      return;
    case UIEVENT_SETFOCUS:
      m_bFocused = true;
      Invalidate();
      return;
    case UIEVENT_KILLFOCUS:
      m_bFocused = false;
      Invalidate();
      return;
    case UIEVENT_TIMER:
      if (m_pManager) m_pManager->SendNotify(this, L"timer", event.wParam, event.lParam);
      return;
    default:
      break;
  }
  // Unused input goes to the parent (a wheel over an item scrolls its list).
  if (m_pParent) m_pParent->DoEvent(event);
}

void CControlUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  std::wstring name = pstrName ? pstrName : L"";
  std::wstring value = pstrValue ? pstrValue : L"";
  // Names are compared case-sensitively and unknown names are ignored, unlike the case-insensitive
  // match in GetInterface.
  if (name == L"pos") {
    RECT rc = ParseRect(value);
    // The pos attribute only records float XY and fixed size and asks the parent to lay out again;
    // it does not call SetPos. A rect {10,20,5,60} gives XY (10,20) and width 0, because the
    // inverted width is clamped.
    m_cXY.cx = rc.left;
    m_cXY.cy = rc.top;
    m_cxyFixed.cx = rc.right - rc.left < 0 ? 0 : rc.right - rc.left;
    m_cxyFixed.cy = rc.bottom - rc.top < 0 ? 0 : rc.bottom - rc.top;
    NeedParentUpdate();
  } else if (name == L"padding") {
    SetPadding(ParseRect(value));
  } else if (name == L"bkcolor") {
    SetBkColor(ParseColor(value));
  } else if (name == L"bordercolor") {
    SetBorderColor(ParseColor(value));
  } else if (name == L"bordersize") {
    // _wtoi yields 0 for non-numeric text, and the size setters clamp negative values to 0.
    SetBorderSize(_wtoi(value.c_str()));
  } else if (name == L"bkimage") {
    SetBkImage(value.c_str());
  } else if (name == L"width") {
    SetFixedWidth(_wtoi(value.c_str()));
  } else if (name == L"height") {
    SetFixedHeight(_wtoi(value.c_str()));
  } else if (name == L"minwidth") {
    SetMinWidth(_wtoi(value.c_str()));
  } else if (name == L"minheight") {
    SetMinHeight(_wtoi(value.c_str()));
  } else if (name == L"maxwidth") {
    SetMaxWidth(_wtoi(value.c_str()));
  } else if (name == L"maxheight") {
    SetMaxHeight(_wtoi(value.c_str()));
  } else if (name == L"name") {
    SetName(value.c_str());
  } else if (name == L"text") {
    SetText(value.c_str());
  } else if (name == L"tooltip") {
    SetToolTip(value.c_str());
  } else if (name == L"userdata") {
    SetUserData(value.c_str());
  } else if (name == L"tag") {
    SetTag(static_cast<UINT_PTR>(_wtoi64(value.c_str())));
  } else if (name == L"enabled") {
    SetEnabled(ParseBool(value));
  } else if (name == L"mouse") {
    SetMouseEnabled(ParseBool(value));
  } else if (name == L"keyboard") {
    SetKeyboardEnabled(ParseBool(value));
  } else if (name == L"visible") {
    SetVisible(ParseBool(value));
  } else if (name == L"float") {
    SetFloat(ParseBool(value));
  }
}

CControlUI* CControlUI::ApplyAttributeList(LPCTSTR pstrList) {
  // Pairs are applied in list order, so a later duplicate name overrides an earlier one; returning
  // this allows calls to be chained.
  for (const auto& kv : ParseAttributeList(pstrList ? pstrList : L"")) {
    SetAttribute(kv.first.c_str(), kv.second.c_str());
  }
  return this;
}

bool CControlUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl) {
  // Reaching pStopControl returns false to halt the painting walk; no overlap returns true so the
  // walk continues.
  if (pStopControl == this) return false;
  // m_rcPaint keeps the overlap, and DrawImage clips images to it.
  if (!IntersectRect(&m_rcPaint, &rcPaint, &m_rcItem)) return true;
  PaintBkColor(hDC);
  PaintBkImage(hDC);
  PaintStatusImage(hDC);
  PaintText(hDC);
  PaintBorder(hDC);
  return true;
}

void CControlUI::PaintBkColor(HDC hDC) {
  DuiFillColor(hDC, m_rcItem, m_dwBackColor);
}

void CControlUI::PaintBkImage(HDC hDC) {
  if (!m_sBkImage.empty()) DrawImage(hDC, m_sBkImage);
}

void CControlUI::PaintStatusImage(HDC) {}

void CControlUI::PaintText(HDC) {}

void CControlUI::PaintBorder(HDC hDC) {
  // A border is drawn only when the size is positive and the color is nonzero.
  if (m_nBorderSize > 0 && m_dwBorderColor) DuiDrawBorder(hDC, m_rcItem, m_nBorderSize, m_dwBorderColor);
}

bool CControlUI::DrawImage(HDC hDC, const CDuiString& image) {
  // Uses m_rcPaint from the latest DoPaint, so the clip is the area of the last paint.
  return DrawImageAttribute(hDC, m_rcItem, m_rcPaint, image);
}
