#pragma once

#include <windows.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/inotifyicon.h"

class CImage;

// The favicons that tabs show: one PNG per host in the cache folder, named by
// FaviconCachePath (so the favourites find the same files). A request the
// cache answers is passed to the listeners at once; any other downloads the
// icon on a thread of its own, converts it to PNG and stores it, and the
// listeners hear of it on the main thread (work posted with PostToMainThread
// that calls NotifyListeners), so only pages that still exist are told. While a
// VPN connection is up, icons are never fetched directly: only cached ones
// are shown.
//
// What an icon may cost is bounded: at most one download per host and
// kMaxDownloads in all run at once (a request beyond that starts nothing; a
// later one tries again), a download ends kIconDeadlineMs after it started
// whatever its host still sends (its slot is free from then on), a body
// longer than kMaxIconBytes is cut there and refused, and a picture whose
// header gives a side longer than kMaxIconSide, or whose pictures (the
// frames of a GIF) come to more than kMaxIconArea pixels in all, is refused
// before it is decoded. A refused icon is an undecodable one: no PNG, no
// notification.
//
// Listeners are added, removed and told on the main thread; the list has a
// lock of its own all the same, never held while a listener runs.
class IconManager {
 public:
  static constexpr long long kMaxIconBytes = 1024 * 1024;
  static constexpr long long kMaxIconSide = 256;
  // Eight pictures of the largest size.
  static constexpr long long kMaxIconArea = 8 * kMaxIconSide * kMaxIconSide;
  static constexpr size_t kMaxDownloads = 4;
  static constexpr DWORD kIconDeadlineMs = 20000;

  static IconManager* GetInstance();

  IconManager() = default;
  IconManager(const IconManager&) = delete;
  IconManager& operator=(const IconManager&) = delete;

  void AddListener(INotifyIcon* listener);
  // Removes every occurrence of |listener|.
  void RemoveListener(INotifyIcon* listener);
  // Answers from the cache, or starts a download of |iconUrl| when the
  // bounds above allow one.
  void Request(std::wstring iconUrl);
  // Tells every listener, in order of registration, that |iconUrl| is ready
  // as |pngPath|; a listener removed meanwhile is skipped.
  void NotifyListeners(const std::wstring& iconUrl, const std::wstring& pngPath);

  // The width and height the header of a picture file gives (PNG, ICO or
  // CUR, BMP, GIF or JPEG; for an icon file or a GIF, the largest of its
  // pictures), read as the decoder reads the file, and the |area| in pixels
  // the decoder fills (for a GIF, every frame at that size); false when
  // |bytes| starts no such header, the header is cut short, or the decoder
  // could find a picture elsewhere than this reading does.
  static bool PictureSize(const std::string& bytes, long long* width, long long* height, long long* area);

  // Icon downloads whose threads are still running.
  int InFlightForTesting() const { return m_threads.load(); }
  // The deadline of the downloads started from now on (0: kIconDeadlineMs).
  void SetDeadlineForTesting(DWORD milliseconds);
  // Pictures handed to the decoder so far.
  int DecodedForTesting() const { return m_decoded.load(); }

 private:
  // The body of a download's thread: |parameter| is its task, freed there.
  static DWORD WINAPI FetchThread(LPVOID parameter);
  static void Fetch(IconManager* manager, std::wstring iconUrl, std::wstring pngPath, std::wstring tempBase,
                    ULONGLONG deadline);
  // Downloads |iconUrl| into |path|, at most kMaxIconBytes of it, ending by
  // |deadline| (GetTickCount64); false for a failed download, a longer body
  // and one the deadline ended.
  static bool DownloadBounded(const std::wstring& iconUrl, const std::wstring& path, ULONGLONG deadline);
  // Reads |icoPath| into |image| when its header gives a picture within
  // kMaxIconSide and kMaxIconArea.
  bool Decode(const std::wstring& icoPath, CImage* image);
  bool IsListening(INotifyIcon* listener);
  // Takes a download slot for the cache file |pngPath| until |deadline|, for
  // the download |serial|; false when its host already has one or every
  // slot is taken. Slots past their deadline are free.
  bool TakeSlot(const std::wstring& pngPath, unsigned serial, ULONGLONG deadline);
  // Frees the slot of |pngPath| when it is still the download |serial|'s.
  void ReleaseSlot(const std::wstring& pngPath, unsigned serial);

  struct Slot {
    unsigned serial;
    ULONGLONG deadline;
  };

  std::mutex m_lock;
  std::vector<INotifyIcon*> m_listeners;
  std::mutex m_slotLock;
  std::map<std::wstring, Slot> m_running;  // by the cache files of running downloads; under m_slotLock
  std::atomic<int> m_threads{0};
  std::atomic<int> m_decoded{0};
  std::atomic<unsigned> m_serial{0};
  std::atomic<DWORD> m_deadlineMs{kIconDeadlineMs};
};
