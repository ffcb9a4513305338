/*
 * Draws a label with a foreground image over the part of its rectangle that the value covers. The
 * setters keep the value clamped to [min, max] and repaint.
 */
#include "platform/duilib/uiprogress.h"

#include "platform/duilib/uiimage.h"
#include "platform/duilib/uirender.h"
#include "platform/duilib/uiutil.h"

LPCTSTR CProgressUI::GetClass() const {
  return L"ProgressUI";
}

LPVOID CProgressUI::GetInterface(LPCTSTR pstrName) {
  if (pstrName && _wcsicmp(pstrName, L"Progress") == 0) return this;
  return CLabelUI::GetInterface(pstrName);
}

// Changing either bound clamps the current value again to the new range.
void CProgressUI::SetMinValue(int nMin) {
  m_nMin = nMin;
  SetValue(m_nValue);
}

void CProgressUI::SetMaxValue(int nMax) {
  m_nMax = nMax;
  SetValue(m_nValue);
}

void CProgressUI::SetValue(int nValue) {
  if (nValue < m_nMin) nValue = m_nMin;
  if (nValue > m_nMax) nValue = m_nMax;
  m_nValue = nValue;
  Invalidate();
}

void CProgressUI::SetForeImage(LPCTSTR pStrImage) {
  m_sForeImage = pStrImage ? pStrImage : L"";
  Invalidate();
}

void CProgressUI::SetHorizontal(bool bHorizontal) {
  m_bHorizontal = bHorizontal;
  Invalidate();
}

void CProgressUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) {
  std::wstring name = pstrName ? pstrName : L"";
  if (name == L"min")
    SetMinValue(_wtoi(pstrValue));
  else if (name == L"max")
    SetMaxValue(_wtoi(pstrValue));
  else if (name == L"value")
    SetValue(_wtoi(pstrValue));
  else if (name == L"foreimage")
    SetForeImage(pstrValue);
  else if (name == L"hor")
    SetHorizontal(ParseBool(pstrValue ? pstrValue : L""));
  else
    CLabelUI::SetAttribute(pstrName, pstrValue);
}

void CProgressUI::PaintStatusImage(HDC hDC) {
  // An empty or inverted range (max <= min) or a missing image draws no bar.
  if (m_nMax <= m_nMin || m_sForeImage.empty()) return;
  RECT rc = m_rcItem;
  // 64-bit arithmetic keeps size times done from overflowing int. Example: a width of 200 with min
  // 0, max 50 and value 20 gives right = left + 200*20/50 = left + 80. The vertical bar fills from
  // the bottom up in the same way.
  long long span = m_nMax - m_nMin;
  long long done = m_nValue - m_nMin;
  if (m_bHorizontal)
    rc.right = rc.left + static_cast<LONG>((rc.right - rc.left) * done / span);
  else
    rc.top = rc.bottom - static_cast<LONG>((rc.bottom - rc.top) * done / span);
  if (RectIsEmpty(rc)) return;
  RECT clip;
  // Only the part of the bar inside the current paint rectangle is handed to the image drawer.
  if (IntersectRect(&clip, &rc, &m_rcPaint)) DrawImageAttribute(hDC, rc, clip, m_sForeImage);
}
