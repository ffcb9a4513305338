#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "data/downloaditem.h"
#include "include/cef_download_handler.h"

// Told that the list of downloads changed: the open downloads window.
class DownloadListener {
 public:
  // Runs with the manager's lock held, on whatever thread changed the list:
  // the listener only takes note (posts itself a refresh) and never calls
  // back into the manager from here.
  virtual void OnDownloadsChanged() = 0;

 protected:
  ~DownloadListener() = default;
};

// What the download manager cannot do itself: ask the user. The main window
// answers, on the main thread, in boxes it owns.
class DownloadDelegate {
 public:
  // The file to save a download suggested as |suggestedName| to, the user
  // having agreed to replace it when it exists; empty when cancelled.
  virtual std::wstring ChooseTarget(const std::wstring& suggestedName) = 0;
  // Shows |text|, with a cancel button when |showCancel|; true only for the
  // confirm button.
  virtual bool Confirm(const std::wstring& text, bool showCancel) = 0;

 protected:
  ~DownloadDelegate() = default;
};

// The downloads of this run and of earlier ones: the list the downloads
// window shows, kept in the `download` table.
//
// The engine's download handler hands its two calls to OnBeforeDownload and
// OnDownloadUpdated (engine UI thread). Where a download goes is asked on the
// main thread: OnBeforeDownload queues the offer and makes one
// PostToMainThread, whose work asks about the queued offers in the order the
// engine offered them, through the delegate. The delegate's Save dialog
// offers the engine's suggested name made safe (SuggestedDownloadName); the
// engine writes a new file of its own, "<chosen>.tmp", or "<chosen> (n).tmp"
// with the first n free when that name is taken. Pause, resume and cancel
// reach the engine at once through the callback of the download's last
// report; completion is the engine's word, and the finished file is moved
// from its temporary name to the chosen one (never over an existing file the
// user did not agree to replace) and marked as coming from the Internet zone.
// A download the user cancelled, or whose entry went, as the engine
// completed it stays cancelled (or gone), and the engine's finished file is
// deleted. A download is known by the address it began with (the engine's
// original address, before any redirect).
// A download that ends (complete, cancelled, or ended by the engine) lets go
// of the engine's objects at once, while its entry stays listed. Opening a
// downloaded file or its folder goes through the shell (System()).
//
// One lock guards the list, the offers and the engine callbacks; it is held
// briefly (database writes and file renames included) and never while a
// question is open or the engine is called.
class DownloadManager {
 public:
  // The process-wide manager; the first call loads the stored rows.
  static DownloadManager* GetInstance();

  DownloadManager();
  ~DownloadManager();
  DownloadManager(const DownloadManager&) = delete;
  DownloadManager& operator=(const DownloadManager&) = delete;

  // Who asks the questions and shows the file-missing message (not owned;
  // alive while downloads may be offered), given once at start-up before the
  // engine starts. Without one nothing is shown and every question is
  // answered no.
  void SetDelegate(DownloadDelegate* delegate);

  // ---- The engine's download handler (engine UI thread) ----
  void OnBeforeDownload(CefRefPtr<CefDownloadItem> item, const CefString& suggestedName,
                        CefRefPtr<CefBeforeDownloadCallback> callback);
  void OnDownloadUpdated(CefRefPtr<CefDownloadItem> item, CefRefPtr<CefDownloadItemCallback> callback);

  // ---- The list ----
  // Appends the stored rows, newest first, with ids 2147483647, 2147483646
  // ...; a row stored while its download ran has no engine download any
  // more and loads (and is stored) as cancelled. Returns 0.
  int LoadAll();
  // Copies of the items, in list order.
  std::vector<DownloadItem> Items();
  // Sets the listener and tells it at once (null: none).
  void SetListener(DownloadListener* listener);
  // Clears the listener when it is still |listener|. Once this returns, no
  // call to |listener| runs.
  void ClearListener(DownloadListener* listener);
  void NotifyListener();

  // A download the user agreed to: the first item with this id or address
  // becomes it, else it is appended. 0.
  int Start(int64_t id, const std::wstring& url, const std::wstring& tempPath, const std::wstring& finalPath,
            const std::wstring& name);
  // A report for the item with this id and address: its status and byte
  // counts. DOWNLOAD_COMPLETE moves the file into place first (a failed move
  // leaves the item cancelled, its path the ".tmp" file); a complete item
  // stays as it is. 0, or -1 (nothing changes) when there is no such item.
  int Update(int64_t id, int status, const std::wstring& url, int64_t speed, int64_t received, int64_t total);

  // ---- What the downloads window asks (main thread) ----
  // Running or resume requested: pause; paused: resume. 0, -1 for no item.
  int TogglePause(int64_t id);
  // Cancels a download that is not complete. 0, -1 for no item.
  int Cancel(int64_t id);
  // Open the file, show it in its folder: each shows the file-missing
  // message instead when the file is gone. 0.
  int OpenFile(int64_t id);
  int ShowInFolder(int64_t id);
  // Deletes the file (only a complete download's) and removes the entry;
  // a file already gone shows the file-missing message and its entry goes
  // all the same. False when the file is there and could not be deleted
  // (open in another program, read-only): the file and its entry stay.
  bool DeleteDownloadedFile(int64_t id);
  // Removes the entry (its row too); a download still running is cancelled.
  int RemoveById(int64_t id);
  // Removes every complete entry. 0.
  int RemoveCompleted();
  // Removes every complete and cancelled entry, deleting the files of the
  // complete ones first when |deleteFiles| (a cancelled download has no file
  // left: what has its temporary name now is another's). A complete entry
  // whose file could not be deleted stays; the paths of those files, in
  // list order (empty when every finished entry went).
  std::vector<std::wstring> ClearFinished(bool deleteFiles);

  // The offers waiting for their questions.
  size_t WaitingOffersForTesting();

 private:
  // What the manager keeps of an engine download beside its item, from the
  // user's consent until the download ends.
  struct EngineDownload {
    CefRefPtr<CefDownloadItemCallback> control;  // of the last report
    // A request made before any report, for the next report to carry.
    int pending = DOWNLOAD_RUNNING;
    // The user agreed to replace an existing file at the chosen path.
    bool mayReplace = false;
  };
  // A download the engine offered, waiting for the user's answer.
  struct Offer {
    int64_t id = 0;
    std::wstring url;
    std::wstring suggestedName;
    CefRefPtr<CefBeforeDownloadCallback> callback;
  };

  // ---- With m_lock held ----
  DownloadItem* FindByIdLocked(int64_t id);
  DownloadItem* FindByUrlLocked(const std::wstring& url);
  void NotifyLocked();
  void UpdateLocked(DownloadItem* item, int status, int64_t speed, int64_t received, int64_t total);
  // Takes the item out of the list and the table; the engine callback of a
  // download that is not complete is handed back for cancelling.
  CefRefPtr<CefDownloadItemCallback> RemoveLocked(int64_t id);
  // Moves a finished file into place and marks it; false when it stays
  // under its temporary name.
  bool FinishFileLocked(DownloadItem* item);
  // Deletes the file at |path|; true when it is gone (deleted now, or
  // missing already), false when it is still there.
  static bool DeleteFileOrGone(const std::wstring& path);

  // ---- Main thread, without m_lock ----
  // Asks about each queued offer in turn (an older entry of the same
  // address, then the file to save to) and lets the engine go on for those
  // the user accepted. A call made while the questions of an earlier one are
  // open (their boxes run modal loops, which run posted work) returns at
  // once; the earlier one takes the rest.
  void AskOfferedDownloads();
  void Ask(const Offer& offer);
  // The delegate's answers; no without a delegate.
  bool Confirm(const std::wstring& text, bool showCancel);
  std::wstring ChooseTarget(const std::wstring& suggestedName);
  // The temporary file of a download to |chosen|: "<chosen>.tmp", or the
  // first "<chosen> (n).tmp" no file has; empty when none is free.
  static std::wstring FreeTemporaryPath(const std::wstring& chosen);
  bool Shell(const std::wstring& verb, const std::wstring& file, const std::wstring& parameters);
  // The path of an existing item's file, or empty (and the file-missing
  // message shown) when the item has none or the file is gone.
  std::wstring ExistingFile(int64_t id);

  std::mutex m_lock;
  std::vector<DownloadItem*> m_items;
  std::map<int64_t, EngineDownload> m_engine;
  std::deque<Offer> m_offers;
  DownloadListener* m_listener = nullptr;
  DownloadDelegate* m_delegate = nullptr;
  bool m_asking = false;  // main thread only
};
