// DownloadManager and the engine: the download handler's two calls, the
// questions asked on the main thread before a download goes on, and the
// user's pause, resume and cancel carried to the engine.

#include "base/languagemanager.h"
#include "base/mainwndmsg.h"
#include "base/windowmessages.h"
#include "core/downloadmanager.h"
#include "data/database.h"
#include "platform/cef/suggested_download_name.h"

void DownloadManager::OnBeforeDownload(CefRefPtr<CefDownloadItem> item, const CefString& suggestedName,
                                       CefRefPtr<CefBeforeDownloadCallback> callback) {
  if (!item || !callback) return;
  Offer offer;
  offer.id = static_cast<int64_t>(item->GetId());
  // A download is known by the address it began with: a link that
  // redirects to a new signed address each time is still the same download.
  offer.url = item->GetOriginalUrl().ToWString();
  offer.suggestedName = suggestedName.ToWString();
  offer.callback = callback;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_offers.push_back(offer);
  }
  // The questions are asked on the main thread. Without a main window to
  // run them the offer is dropped, and the engine, never told to go on,
  // drops the download.
  if (!PostToMainThread([this] { AskOfferedDownloads(); })) {
    std::lock_guard<std::mutex> hold(m_lock);
    for (auto it = m_offers.begin(); it != m_offers.end(); ++it) {
      if (it->id == offer.id) {
        m_offers.erase(it);
        break;
      }
    }
  }
}

void DownloadManager::AskOfferedDownloads() {
  // The questions run modal loops, in which the next offer's post may run:
  // the call that is already asking takes its offer.
  if (m_asking) return;
  m_asking = true;
  for (;;) {
    Offer offer;
    {
      std::lock_guard<std::mutex> hold(m_lock);
      if (m_offers.empty()) break;
      offer = m_offers.front();
      m_offers.pop_front();
    }
    Ask(offer);
  }
  m_asking = false;
}

size_t DownloadManager::WaitingOffersForTesting() {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_offers.size();
}

void DownloadManager::Ask(const Offer& offer) {
  // An older entry of the same address.
  int64_t olderId = 0;
  int olderStatus = DOWNLOAD_RUNNING;
  bool older = false;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    DownloadItem* item = FindByUrlLocked(offer.url);
    if (item && item->id != offer.id) {
      older = true;
      olderId = item->id;
      olderStatus = item->status;
    }
  }
  LanguageManager* texts = LanguageManager::Instance();
  if (older && olderStatus == DOWNLOAD_COMPLETE) {
    if (!Confirm(texts->GetString(L"download/file_exists_cover"), true)) return;
  } else if (older && olderStatus == DOWNLOAD_RUNNING) {
    Confirm(texts->GetString(L"download/file_downloading"), false);
    return;
  }
  if (older) RemoveById(olderId);

  std::wstring chosen = ChooseTarget(SuggestedDownloadName(offer.suggestedName));
  if (chosen.empty()) return;
  // Never a file that is already there: the engine creates this one.
  std::wstring tempPath = FreeTemporaryPath(chosen);
  if (tempPath.empty()) return;
  // The user agreed to replace a file already there when choosing it; a
  // file that appears there afterwards is never replaced.
  bool mayReplace = GetFileAttributesW(chosen.c_str()) != INVALID_FILE_ATTRIBUTES;
  size_t slash = chosen.find_last_of(L'\\');
  std::wstring name = slash == std::wstring::npos ? chosen : chosen.substr(slash + 1);
  {
    std::lock_guard<std::mutex> hold(m_lock);
    EngineDownload& engine = m_engine[offer.id];
    engine = EngineDownload();
    engine.mayReplace = mayReplace;
  }
  Start(offer.id, offer.url, tempPath, chosen, name);
  offer.callback->Continue(tempPath, false);
  PostToMainWindow(WM_DOWNLOAD_STARTED, 0, 0);
}

void DownloadManager::OnDownloadUpdated(CefRefPtr<CefDownloadItem> item,
                                        CefRefPtr<CefDownloadItemCallback> callback) {
  if (!item || !callback) return;
  int64_t id = static_cast<int64_t>(item->GetId());
  int request = DOWNLOAD_RUNNING;
  // The whole file of a download nobody wants any more.
  std::wstring unwanted;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    DownloadItem* known = FindByIdLocked(id);
    if (!known) {
      for (const Offer& offer : m_offers)
        if (offer.id == id) return;  // still waiting for the user's answer
      // A download the manager does not know (its entry was removed) ends;
      // one that completed as its entry went leaves no file.
      request = DOWNLOAD_CANCELLED;
      if (item->IsComplete()) unwanted = item->GetFullPath().ToWString();
    } else if (known->status == DOWNLOAD_CANCELLED && item->IsComplete()) {
      // The user's cancel came as the engine completed the download: the
      // cancel holds, and the file the engine finished goes.
      unwanted = item->GetFullPath().ToWString();
      m_engine.erase(id);
    } else if (known->status != DOWNLOAD_COMPLETE) {
      EngineDownload& engine = m_engine[id];
      engine.control = callback;
      // A request made before the engine's first report goes with this one.
      request = engine.pending;
      engine.pending = DOWNLOAD_RUNNING;
      int status = request == DOWNLOAD_RESUME_REQUESTED ? DOWNLOAD_RUNNING : known->status;
      // Completion and the end are the engine's word: a download it no
      // longer runs without completing it (cancelled, or ended by a failed
      // transfer) is cancelled. Otherwise the item keeps the state the user
      // asked for.
      bool ended = item->IsComplete() || item->IsCanceled() || item->IsInterrupted() || !item->IsInProgress();
      if (item->IsComplete())
        status = DOWNLOAD_COMPLETE;
      else if (ended)
        status = DOWNLOAD_CANCELLED;
      UpdateLocked(known, status, item->GetCurrentSpeed(), item->GetReceivedBytes(), item->GetTotalBytes());
      // An ended download holds on to nothing of the engine's (its browser
      // and page included); its entry stays listed.
      if (ended) m_engine.erase(id);
    }
  }
  if (!unwanted.empty()) DeleteFileW(unwanted.c_str());
  if (request == DOWNLOAD_CANCELLED) callback->Cancel();
  if (request == DOWNLOAD_PAUSED) callback->Pause();
  if (request == DOWNLOAD_RESUME_REQUESTED) callback->Resume();
}

int DownloadManager::TogglePause(int64_t id) {
  CefRefPtr<CefDownloadItemCallback> control;
  bool pause = false;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    DownloadItem* item = FindByIdLocked(id);
    if (!item) return -1;
    if (item->status == DOWNLOAD_RUNNING || item->status == DOWNLOAD_RESUME_REQUESTED)
      pause = true;
    else if (item->status != DOWNLOAD_PAUSED)
      return 0;
    auto engine = m_engine.find(id);
    if (engine != m_engine.end() && engine->second.control) {
      // The engine hears of it at once: a paused download sends no report
      // that could carry the request.
      control = engine->second.control;
      item->status = pause ? DOWNLOAD_PAUSED : DOWNLOAD_RUNNING;
    } else {
      item->status = pause ? DOWNLOAD_PAUSED : DOWNLOAD_RESUME_REQUESTED;
      if (engine != m_engine.end()) engine->second.pending = item->status;
    }
    item->speed = 0;
    Database::Instance()->UpdateDownload(item);
    NotifyLocked();
  }
  if (control && pause) control->Pause();
  if (control && !pause) control->Resume();
  return 0;
}

int DownloadManager::Cancel(int64_t id) {
  CefRefPtr<CefDownloadItemCallback> control;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    DownloadItem* item = FindByIdLocked(id);
    if (!item) return -1;
    if (item->status != DOWNLOAD_COMPLETE) {
      item->status = DOWNLOAD_CANCELLED;
      item->speed = 0;
      auto engine = m_engine.find(id);
      if (engine != m_engine.end()) {
        control = engine->second.control;
        // A download the engine has not reported yet hears of it at its
        // first report; one it has reported lets go of it now.
        if (control)
          m_engine.erase(engine);
        else
          engine->second.pending = DOWNLOAD_CANCELLED;
      }
      Database::Instance()->UpdateDownload(item);
    }
    NotifyLocked();
  }
  if (control) control->Cancel();
  return 0;
}
