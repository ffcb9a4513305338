#include "core/navigationlist.h"

#include <algorithm>
#include <ctime>

#include "base/config.h"
#include "data/database.h"

template <typename T>
void IListener<T>::Listen(NavigationList* list) {
  if (m_publisher) {
    m_publisher->RemoveListener(this);
    m_publisher = nullptr;
  }
  if (list) {
    list->AddListener(this);
    m_publisher = list;
  }
}

template <typename T>
IListener<T>::~IListener() {
  if (m_publisher) m_publisher->RemoveListener(this);
}

template class IListener<TabWndListenData>;

NavigationList::~NavigationList() {
  // A listener keeps pointing at its list; it must not reach back into this
  // one after it is gone (for example when the closed page was the last).
  for (IListener<TabWndListenData>* listener : m_listeners) listener->ForgetPublisher(this);
}

void NavigationList::AddListener(IListener<TabWndListenData>* listener) {
  if (listener) m_listeners.push_back(listener);
}

void NavigationList::RemoveListener(IListener<TabWndListenData>* listener) {
  m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

CHistoryItem NavigationList::Current() const {
  if (m_entries.empty()) return CHistoryItem();
  return m_entries[m_index];
}

CHistoryItem NavigationList::Last() const {
  if (m_entries.empty()) return CHistoryItem();
  return m_entries.back();
}

CHistoryItem NavigationList::Back() {
  if (!CanGoBack()) return CHistoryItem();
  --m_index;
  return m_entries[m_index];
}

CHistoryItem NavigationList::Forward() {
  if (!CanGoForward()) return CHistoryItem();
  ++m_index;
  return m_entries[m_index];
}

int NavigationList::Add(CHistoryItem item) {
  if (m_entries.empty()) {
    if (InsertHistory(item) < 0) return -1;
    m_entries.push_back(item);
    m_index = 0;
    // The page's first address is shown by the toolbar update that follows
    // the report; the list has nothing to go back or forward to yet.
    return 0;
  }
  // Back and forward load an entry that the engine then reports again.
  if (item.GetUrl() == m_entries[m_index].GetUrl()) return 0;
  if (InsertHistory(item) < 0) return -1;
  m_entries.resize(m_index + 1);
  m_entries.push_back(item);
  m_index = Count() - 1;
  Notify();
  return 0;
}

int NavigationList::Replace(CHistoryItem item) {
  if (m_entries.empty()) return Add(item);
  if (item.GetUrl() == m_entries[m_index].GetUrl()) return 0;
  if (InsertHistory(item) < 0) return -1;
  m_entries.resize(m_index);
  m_entries.push_back(item);
  m_index = Count() - 1;
  Notify();
  return 0;
}

CHistoryItem NavigationList::RemoveLast() {
  if (m_entries.empty()) return CHistoryItem();
  CHistoryItem last = m_entries.back();
  Database::Instance()->Exec(L"DELETE FROM history WHERE id=" + std::to_wstring(last.GetId()) + L";");
  m_entries.pop_back();
  if (m_index >= Count()) m_index = std::max(Count() - 1, 0);
  Notify();
  return last;
}

void NavigationList::Notify() {
  CHistoryItem current = Current();
  TabWndListenData data;
  data.url = current.GetUrl();
  data.realurl = current.GetRealUrl();
  data.canGoBack = CanGoBack();
  data.canGoForward = CanGoForward();
  NotifyListeners(data);
}

void NavigationList::NotifyListeners(const TabWndListenData& data) {
  // A listener may stop listening while it is told; the copy keeps the walk
  // valid.
  std::vector<IListener<TabWndListenData>*> listeners = m_listeners;
  for (IListener<TabWndListenData>* listener : listeners) listener->OnListen(data);
}

int NavigationList::InsertHistory(CHistoryItem& item) {
  if (item.GetUrl() == Config::Instance()->Get(L"newpage")) return 0;
  int64_t id = Database::Instance()->AddHistoryEntry(item.GetUrl(), item.GetRealUrl(), item.IsMap(),
                                                     static_cast<int64_t>(time(nullptr)));
  if (id < 0) return -1;
  item.SetId(id);
  return 0;
}
