/*
 * Gives a button a selected state: on its own it toggles like a check box, and inside a named
 * group only one member stays selected. Group membership lives in the paint manager's option-group
 * map, kept current as the manager, the group name or the object itself changes. Selected sets
 * UISTATE_SELECTED, clears the other members of the group, and sends "selectchanged". Painting
 * swaps in the selected colours and images while the option is selected.
 */
#include "platform/duilib/uioption.h"

#include "platform/duilib/uimanager.h"
#include "platform/duilib/uirender.h"
#include "platform/duilib/uiutil.h"

COptionUI::~COptionUI() {
  if (!m_sGroupName.empty() && m_pManager) m_pManager->RemoveOptionGroup(m_sGroupName.c_str(), this);
}

LPCTSTR COptionUI::GetClass() const {
  return L"OptionUI";
}

LPVOID COptionUI::GetInterface(LPCTSTR pstrName) {
  if (pstrName && (_wcsicmp(pstrName, L"Option") == 0 || _wcsicmp(pstrName, L"CheckBox") == 0)) return this;
  return CButtonUI::GetInterface(pstrName);
}

void COptionUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit) {
  // Leaves the old manager's group before moving, so that map never holds a pointer to an option
  // it no longer manages.
  if (m_pManager && m_pManager != pManager && !m_sGroupName.empty()) {
    m_pManager->RemoveOptionGroup(m_sGroupName.c_str(), this);
  }
  CButtonUI::SetManager(pManager, pParent, bInit);
  if (bInit && m_pManager && !m_sGroupName.empty()) {
    m_pManager->AddOptionGroup(m_sGroupName.c_str(), this);
    // Joining a group with an option already selected keeps one selection.
    if (m_bSelected) {
      m_bSelected = false;
      Selected(true, false);
    }
  }
}

bool COptionUI::Activate() {
  // In a group, clicking an already selected option changes nothing, because Selected returns
  // early. Without a group, each click toggles.
  if (!CButtonUI::Activate()) return false;
  // The click has been sent; the selection changes after it, on purpose.
  if (!m_sGroupName.empty())
    Selected(true);
  else
    Selected(!m_bSelected);
  return true;
}

void COptionUI::SetGroup(LPCTSTR pStrGroupName) {
  CDuiString group = pStrGroupName ? pStrGroupName : L"";
  if (group == m_sGroupName) return;
  if (m_pManager && !m_sGroupName.empty()) m_pManager->RemoveOptionGroup(m_sGroupName.c_str(), this);
  m_sGroupName = group;
  // Registers only once the option has a parent, that is, once it sits in a tree; before that,
  // SetManager with bInit adds it to the group.
  if (m_pManager && m_pParent && !m_sGroupName.empty())
    m_pManager->AddOptionGroup(m_sGroupName.c_str(), this);
}

void COptionUI::Selected(bool bSelected, bool bTriggerEvent) {
  // The early return also ends the sweep for members that are already unselected.
  if (m_bSelected == bSelected) return;
  m_bSelected = bSelected;
  if (bSelected)
    m_uButtonState |= UISTATE_SELECTED;
  else
    m_uButtonState &= ~UISTATE_SELECTED;
  Invalidate();
  CPaintManagerUI* manager = m_pManager;
  if (manager && bSelected && !m_sGroupName.empty()) {
    std::vector<CControlUI*>* group = manager->GetOptionGroup(m_sGroupName.c_str());
    if (group) {
      // The loop walks a copy, because a notification sent while unselecting a member may change
      // the group.
      std::vector<CControlUI*> others = *group;
      for (CControlUI* other : others) {
        if (other == this) continue;
        // Members that do not answer "Option" are left untouched.
        COptionUI* option = static_cast<COptionUI*>(other->GetInterface(L"Option"));
        if (option) option->Selected(false, bTriggerEvent);
      }
    }
  }
  // Both selecting and unselecting notify. Example: when B is selected while A of its group was
  // selected, A is cleared and sends its "selectchanged" first, then B sends its own.
  if (bTriggerEvent && manager) manager->SendNotify(this, L"selectchanged");
}

void COptionUI::SetSelectedImage(LPCTSTR pStrImage) {
  m_sSelectedImage = pStrImage ? pStrImage : L"";
  Invalidate();
}

void COptionUI::SetSelectedHotImage(LPCTSTR pStrImage) {
  m_sSelectedHotImage = pStrImage ? pStrImage : L"";
  Invalidate();
}

void COptionUI::SetSelectedTextColor(DWORD dwTextColor) {
  m_dwSelectedTextColor = dwTextColor;
  Invalidate();
}

void COptionUI::SetSelectedBkColor(DWORD dwBkColor) {
  m_dwSelectedBkColor = dwBkColor;
  Invalidate();
}

void COptionUI::SetForeImage(LPCTSTR pStrImage) {
  m_sForeImage = pStrImage ? pStrImage : L"";
  Invalidate();
}

void COptionUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  std::wstring name = pstrName ? pstrName : L"";
  // Setting "selected" while the layout is built (no root yet) changes state silently, but the
  // group sweep still runs.
  if (name == L"group") SetGroup(pstrValue);
  // While a layout is being built nobody listens yet: no notification then.
  else if (name == L"selected")
    Selected(ParseBool(pstrValue ? pstrValue : L""), m_pManager && m_pManager->GetRoot() != nullptr);
  else if (name == L"selectedimage")
    SetSelectedImage(pstrValue);
  else if (name == L"selectedhotimage")
    SetSelectedHotImage(pstrValue);
  else if (name == L"selectedtextcolor")
    SetSelectedTextColor(ParseColor(pstrValue ? pstrValue : L""));
  else if (name == L"selectedbkcolor")
    SetSelectedBkColor(ParseColor(pstrValue ? pstrValue : L""));
  else if (name == L"foreimage")
    SetForeImage(pstrValue);
  else
    CButtonUI::SetAttribute(pstrName, pstrValue);
}

// A selected background colour of 0 counts as unset and falls back to the button's colour.
void COptionUI::PaintBkColor(HDC hDC) {
  if (m_bSelected && m_dwSelectedBkColor)
    DuiFillColor(hDC, m_rcItem, m_dwSelectedBkColor);
  else
    CButtonUI::PaintBkColor(hDC);
}

void COptionUI::PaintStatusImage(HDC hDC) {
  if (m_bSelected) {
    // In the selected state, the hot selected image is drawn if the option is hot and that image
    // draws; otherwise the selected image is used; if neither draws, the button's normal state
    // images are used. The fore image is drawn on top in every state.
    if ((m_uButtonState & UISTATE_HOT) && !m_sSelectedHotImage.empty() &&
        DrawImage(hDC, m_sSelectedHotImage)) {
      // drawn
    } else if (m_sSelectedImage.empty() || !DrawImage(hDC, m_sSelectedImage)) {
      CButtonUI::PaintStatusImage(hDC);
    }
  } else {
    CButtonUI::PaintStatusImage(hDC);
  }
  if (!m_sForeImage.empty()) DrawImage(hDC, m_sForeImage);
}

void COptionUI::PaintText(HDC hDC) {
  if (m_bSelected && m_dwSelectedTextColor)
    PaintTextColored(hDC, m_dwSelectedTextColor);
  else
    CButtonUI::PaintText(hDC);
}
