#pragma once

#include <windows.h>

#include <string>

#include "platform/duilib/UIlib.h"

// Draws a Windows icon stretched into the control's rectangle less an inset:
// the icon handle its owner sets, else the .ico file of the "icon"
// attribute, else the program's blank favicon. Nothing else is painted. The
// owner's handle stays the owner's; a file is loaded for each paint and let
// go after it.
//
// Attributes: icon="file.ico", inset="l,t,r,b" (four integers, each
// separated by one character; any other text leaves the inset as it was).
class CIconUI : public CControlUI {
 public:
  CIconUI();
  ~CIconUI() override;

  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;
  void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
  // Paints the icon; nothing when the area left inside the inset is empty.
  bool DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl) override;

  // The icon to draw (the owner keeps it and destroys it); null: the file.
  void SetIcon(HICON icon);
  HICON GetIcon() const { return m_icon; }
  void SetInset(int left, int top, int right, int bottom);
  RECT GetIconInset() const { return m_inset; }

 private:
  std::wstring m_iconFile;
  RECT m_inset = {0, 0, 0, 0};
  HICON m_icon = nullptr;
};
