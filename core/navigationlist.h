#pragma once

#include <vector>

#include "core/historyitem.h"
#include "core/listener.h"

// The back and forward list of one page: the entries the engine reported,
// oldest first, and the position of the current one. Each recorded entry is
// also written as one row of the `history` table, and from the page's second
// entry on every change is told to the listeners (the toolbar).
//
// The list belongs to the main thread: the engine's reports reach it there
// (see WebClient), and back and forward run there.
class NavigationList {
 public:
  NavigationList() = default;
  // Tells its listeners that it is gone.
  ~NavigationList();
  NavigationList(const NavigationList&) = delete;
  NavigationList& operator=(const NavigationList&) = delete;

  // Listeners are told in the order they were added; one may be listed more
  // than once. Not owned.
  void AddListener(IListener<TabWndListenData>* listener);
  // Takes out every occurrence of |listener|.
  void RemoveListener(IListener<TabWndListenData>* listener);

  int Count() const { return static_cast<int>(m_entries.size()); }
  int Index() const { return m_index; }
  bool CanGoBack() const { return m_index > 0; }
  bool CanGoForward() const { return m_index < Count() - 1; }
  // Copies of the current and the last entry; a default item when empty.
  CHistoryItem Current() const;
  CHistoryItem Last() const;
  // Steps back or forward when possible and returns the entry stepped to;
  // otherwise a default item and no change.
  CHistoryItem Back();
  CHistoryItem Forward();

  // A committed navigation: drops the forward entries and appends |item|.
  // An address equal to the current entry's is ignored. 0 on success or
  // when nothing was to be done; -1 when the history row could not be
  // written, and then nothing changes.
  int Add(CHistoryItem item);
  // A redirect: |item| takes the place of the current entry (whose history
  // row stays) and the forward entries are dropped. Results as Add.
  int Replace(CHistoryItem item);
  // Removes the last entry and its history row; a default item when empty.
  CHistoryItem RemoveLast();

  // Tells the listeners the current state.
  void Notify();
  void NotifyListeners(const TabWndListenData& data);

  // Writes the history row of |item| and sets its id. The new-tab page's own
  // address writes nothing. 0, or -1 when the row could not be written.
  static int InsertHistory(CHistoryItem& item);

 private:
  std::vector<IListener<TabWndListenData>*> m_listeners;
  std::vector<CHistoryItem> m_entries;
  int m_index = 0;
};
