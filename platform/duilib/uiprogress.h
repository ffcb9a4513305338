#pragma once

#include "platform/duilib/uilabel.h"

// A bar filled from the left (or the bottom) in proportion to its value.
class CProgressUI : public CLabelUI {
 public:
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;

  int GetMinValue() const { return m_nMin; }
  void SetMinValue(int nMin);
  int GetMaxValue() const { return m_nMax; }
  void SetMaxValue(int nMax);
  int GetValue() const { return m_nValue; }
  // Clamped to [min, max].
  void SetValue(int nValue);
  void SetForeImage(LPCTSTR pStrImage);
  bool IsHorizontal() const { return m_bHorizontal; }
  void SetHorizontal(bool bHorizontal = true);

  void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
  void PaintStatusImage(HDC hDC) override;

 private:
  int m_nMin = 0;
  int m_nMax = 100;
  int m_nValue = 0;
  bool m_bHorizontal = true;
  CDuiString m_sForeImage;
};
