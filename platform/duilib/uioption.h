#pragma once

#include "platform/duilib/uibutton.h"

// A button with a selected state: a check box, or one of a group of which
// only one is selected. A click sends "click" first and then changes the
// selection; a change sends "selectchanged".
class COptionUI : public CButtonUI {
 public:
  ~COptionUI() override;
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;
  void SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit = true) override;
  bool Activate() override;

  CDuiString GetGroup() const { return m_sGroupName; }
  void SetGroup(LPCTSTR pStrGroupName);
  bool IsSelected() const { return m_bSelected; }
  virtual void Selected(bool bSelected, bool bTriggerEvent = true);

  void SetSelectedImage(LPCTSTR pStrImage);
  CDuiString GetSelectedImage() const { return m_sSelectedImage; }
  void SetSelectedHotImage(LPCTSTR pStrImage);
  void SetSelectedTextColor(DWORD dwTextColor);
  void SetSelectedBkColor(DWORD dwBkColor);
  void SetForeImage(LPCTSTR pStrImage);

  void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
  void PaintBkColor(HDC hDC) override;
  void PaintStatusImage(HDC hDC) override;
  void PaintText(HDC hDC) override;

 protected:
  bool m_bSelected = false;
  CDuiString m_sGroupName;
  CDuiString m_sSelectedImage;
  CDuiString m_sSelectedHotImage;
  CDuiString m_sForeImage;
  DWORD m_dwSelectedTextColor = 0;
  DWORD m_dwSelectedBkColor = 0;
};
