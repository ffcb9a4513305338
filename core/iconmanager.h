#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "core/inotifyicon.h"

// The favicons that tabs show: one PNG per host in the cache folder, named by
// FaviconCachePath (so the favourites find the same files). A request the
// cache answers is passed to the listeners at once; any other downloads the
// icon on a thread of its own, converts it to PNG and stores it, and the
// listeners hear of it on the main thread (a BrowserEvent::kIconReady that
// calls NotifyListeners), so only pages that still exist are told. While a
// VPN connection is up, icons are never fetched directly: only cached ones
// are shown.
//
// Listeners are added, removed and told on the main thread; the list has a
// lock of its own all the same, never held while a listener runs.
class IconManager {
 public:
  static IconManager* GetInstance();

  IconManager() = default;
  IconManager(const IconManager&) = delete;
  IconManager& operator=(const IconManager&) = delete;

  void AddListener(INotifyIcon* listener);
  // Removes every occurrence of |listener|.
  void RemoveListener(INotifyIcon* listener);
  // Answers from the cache, or starts a download of |iconUrl|.
  void Request(std::wstring iconUrl);
  // Tells every listener, in order of registration, that |iconUrl| is ready
  // as |pngPath|; a listener removed meanwhile is skipped.
  void NotifyListeners(const std::wstring& iconUrl, const std::wstring& pngPath);

  // Icon downloads whose threads are still running.
  int InFlightForTesting() const { return m_inFlight.load(); }

 private:
  // The body of a download's thread: |parameter| is its task, freed there.
  static DWORD WINAPI FetchThread(LPVOID parameter);
  static void Fetch(IconManager* manager, std::wstring iconUrl, std::wstring pngPath, std::wstring tempBase);
  bool IsListening(INotifyIcon* listener);

  std::mutex m_lock;
  std::vector<INotifyIcon*> m_listeners;
  std::atomic<int> m_inFlight{0};
  std::atomic<unsigned> m_serial{0};
};
