#pragma once

#include <string>

class NavigationList;

// What a page's navigation list tells the toolbar after each recorded
// navigation: the current entry's addresses and whether back and forward
// are possible.
struct TabWndListenData {
  std::wstring url;      // the address shown
  std::wstring realurl;  // the address loaded
  bool canGoBack = false;
  bool canGoForward = false;
};

// A listener of one navigation list at a time. The lists and their
// listeners belong to the main thread.
template <typename T>
class IListener {
 public:
  // One recorded navigation of the list listened to.
  virtual void OnListen(const T& data) = 0;

  // Stops listening to the current list (if any) and starts listening to
  // |list| (none when null).
  void Listen(NavigationList* list);
  // The list listened to, or null.
  NavigationList* GetPublisher() const { return m_publisher; }

  // Called by a list that goes away while listened to: there is nothing left
  // to stop listening to.
  void ForgetPublisher(const NavigationList* list) {
    if (m_publisher == list) m_publisher = nullptr;
  }

 protected:
  IListener() = default;
  // A listener that goes leaves its list, which would otherwise call it.
  ~IListener();
  IListener(const IListener&) = delete;
  IListener& operator=(const IListener&) = delete;

 private:
  NavigationList* m_publisher = nullptr;
};

// Defined beside NavigationList (core/navigationlist.cpp).
extern template class IListener<TabWndListenData>;
