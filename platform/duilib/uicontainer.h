/*
 * Declares IContainerUI, an abstract indexed list of child controls, and CContainerUI, a control
 * that implements it over a vector of child pointers. CContainerUI adds an inset, child padding,
 * destroy flags and vertical scrolling to the base control. Code that holds only a CControlUI
 * reaches the list by calling GetInterface with "IContainer" and casting the result, as the dialog
 * builder does before calling Add for each built child. CContainerUI also overrides the base
 * control's visibility, manager, position, event, find and paint hooks so they can reach its
 * children.
 */
#pragma once

// Containers: a control that owns an ordered list of child controls.
// Removing a child destroys it (unless told not to); while a message or
// notification is being handled the destruction waits (see uimanager.h).

#include <vector>

#include "platform/duilib/uicontrol.h"

class IContainerUI {
 public:
  virtual ~IContainerUI() = default;
  virtual CControlUI* GetItemAt(int iIndex) const = 0;
  virtual int GetItemIndex(CControlUI* pControl) const = 0;
  virtual bool SetItemIndex(CControlUI* pControl, int iIndex) = 0;
  virtual int GetCount() const = 0;
  virtual bool Add(CControlUI* pControl) = 0;
  virtual bool AddAt(CControlUI* pControl, int iIndex) = 0;
  virtual bool Remove(CControlUI* pControl, bool bDoNotDestroy = false) = 0;
  virtual bool RemoveAt(int iIndex, bool bDoNotDestroy = false) = 0;
  virtual void RemoveAll() = 0;
};

// The class has two bases, so a pointer to its IContainerUI part differs from a pointer to its
// CControlUI part. Callers static_cast the void pointer from GetInterface straight to
// IContainerUI*, so the pointer returned for the container name must already be converted to that
// base.
class CContainerUI : public CControlUI, public IContainerUI {
 public:
  CContainerUI();
  ~CContainerUI() override;

  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;

  CControlUI* GetItemAt(int iIndex) const override;
  int GetItemIndex(CControlUI* pControl) const override;
  bool SetItemIndex(CControlUI* pControl, int iIndex) override;
  int GetCount() const override;
  bool Add(CControlUI* pControl) override;
  bool AddAt(CControlUI* pControl, int iIndex) override;
  bool Remove(CControlUI* pControl, bool bDoNotDestroy = false) override;
  bool RemoveAt(int iIndex, bool bDoNotDestroy = false) override;
  void RemoveAll() override;

  virtual RECT GetInset() const { return m_rcInset; }
  virtual void SetInset(RECT rcInset);
  virtual int GetChildPadding() const { return m_iChildPadding; }
  virtual void SetChildPadding(int iPadding);
  virtual bool IsAutoDestroy() const { return m_bAutoDestroy; }
  virtual void SetAutoDestroy(bool bAuto) { m_bAutoDestroy = bAuto; }
  virtual bool IsDelayedDestroy() const { return m_bDelayedDestroy; }
  virtual void SetDelayedDestroy(bool bDelayed) { m_bDelayedDestroy = bDelayed; }
  virtual bool IsMouseChildEnabled() const { return m_bMouseChildEnabled; }
  virtual void SetMouseChildEnabled(bool bEnable = true) { m_bMouseChildEnabled = bEnable; }

  // Vertical scrolling of the content (attribute vscrollbar="true").
  bool IsVScrollEnabled() const { return m_bVScroll; }
  void EnableVScroll(bool bEnable);
  SIZE GetScrollPos() const;
  SIZE GetScrollRange() const;
  void SetScrollPos(SIZE szPos);
  void LineUp();
  void LineDown();

  void SetVisible(bool bVisible = true) override;
  void SetInternVisible(bool bVisible = true) override;
  void SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit = true) override;
  void SetPos(RECT rc, bool bNeedInvalidate = true) override;
  void DoEvent(TEventUI& event) override;
  void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
  CControlUI* FindControl(FINDCONTROLPROC Proc, LPVOID pData, UINT uFlags) override;
  bool DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl) override;

 protected:
  // Places a floating item from its float position and fixed size.
  void SetFloatPos(int iIndex);
  // The content rectangle (inside inset and scroll bar).
  RECT ContentRect() const;
  void SetScrollRange(int cy);
  void PaintScrollBar(HDC hDC);

  // These are raw pointers and the vector never deletes them, so the removal methods decide what
  // happens to each child.
  std::vector<CControlUI*> m_items;
  RECT m_rcInset = {0, 0, 0, 0};
  int m_iChildPadding = 0;
  bool m_bAutoDestroy = true;
  bool m_bDelayedDestroy = true;
  bool m_bMouseChildEnabled = true;
  bool m_bVScroll = false;
  // Each is a single int because scrolling is vertical only, as SetScrollRange taking just cy
  // shows, even though GetScrollPos and GetScrollRange return SIZE.
  int m_nScrollPos = 0;
  int m_nScrollRange = 0;
};
