#pragma once

#include <vector>

#include "platform/duilib/UIlib.h"

class Tab;

// The selection background of a tab, and the handle by which the user drags
// the active tab along the strip.
//
// A press on the selected tab starts a drag: the tab follows the mouse
// (kept between the window's left edge and the add button), a floating copy
// of it (the ghost) is drawn on top, and neighbours that the tab passes
// half-way step aside by one tab width. The release ends the drag and tells
// the window the tab's new place with WM_MOVE_TAB (wParam: index of the
// dragged tab in the strip, lParam: its target index; equal when it stays).
//
// A drag that loses the mouse capture or the window's focus before the
// release is cancelled: every item of the strip goes back where the drag
// found it and nothing is posted.
class TabOption : public COptionUI, private IMessageFilterUI {
 public:
  TabOption();
  ~TabOption() override;

  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;
  void DoEvent(TEventUI& event) override;
  // A tab that becomes the active one asks its strip to lay out again, so
  // that the strip can bring it into view.
  void Selected(bool bSelected, bool bTriggerEvent = true) override;
  // Leaving the window (or moving to another) cancels a drag in progress.
  void SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit = true) override;

  bool IsDragging() const { return m_dragging; }
  // The floating copy while dragging; null otherwise.
  Tab* GetGhost() const { return m_ghost; }
  // Ends a drag in progress without moving anything (see above).
  void CancelDrag();

 private:
  // Sees the window's messages before the kit does while a drag runs.
  LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

  void BeginDrag(POINT pt);
  void DragMove(POINT pt);
  void Drop(POINT pt);
  // Moves the dragged tab with the mouse; returns the horizontal distance
  // from the press.
  int PlaceDraggedTab(POINT pt);
  // Puts every other item back in its place and shifts the neighbours the
  // dragged tab has passed; returns the index the tab would drop at.
  int ShiftNeighbours(int dx);
  void MoveGhost();
  // The tab this option belongs to and the strip holding it; null when the
  // option is not in a strip.
  Tab* OwnTab() const;
  CContainerUI* Strip() const;
  void RemoveGhost();
  void EndDrag();

  bool m_dragging = false;
  // Set once the window's button release is on its way to the controls: the
  // capture that the release lets go of does not cancel the drag.
  bool m_releasing = false;
  POINT m_pressPoint = {0, 0};
  int m_rightLimit = 0;
  int m_ghostOffsetX = 0;
  int m_ghostOffsetY = 0;
  int m_draggedIndex = -1;
  RECT m_currentRect = {0, 0, 0, 0};
  RECT m_startRect = {0, 0, 0, 0};
  int m_tabWidth = 0;
  std::vector<RECT> m_savedRects;
  Tab* m_ghost = nullptr;  // owned by the strip from the moment it is added
  CPaintManagerUI* m_filterManager = nullptr;
};
