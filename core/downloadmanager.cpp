// The list of DownloadManager: loading, the items' changes, removal and the
// listener. The engine's side is in downloadmanager_engine.cpp, the files'
// side in downloadmanager_files.cpp.

#include "core/downloadmanager.h"

#include <algorithm>

#include "data/database.h"

// The lambda runs only on the first call, as a function-local static is initialised once, so the
// stored rows are loaded before any caller gets the manager.
DownloadManager* DownloadManager::GetInstance() {
  static DownloadManager* instance = [] {
    DownloadManager* manager = new DownloadManager();
    manager->LoadAll();
    return manager;
  }();
  return instance;
}

DownloadManager::DownloadManager() = default;

DownloadManager::~DownloadManager() {
  // The list owns its items; they are deleted here and by RemoveLocked, nowhere else.
  for (DownloadItem* item : m_items) delete item;
}

void DownloadManager::SetDelegate(DownloadDelegate* delegate) {
  m_delegate = delegate;
}

// The rows are read before the lock is taken, so the database read never holds up the list. The
// result is 0 whatever the read gives; an empty or failed read adds nothing.
int DownloadManager::LoadAll() {
  std::vector<DownloadItem*> loaded;
  Database::Instance()->LoadDownloads(&loaded);
  std::lock_guard<std::mutex> hold(m_lock);
  for (DownloadItem* item : loaded) {
    // No engine download belongs to a stored row: one that was running,
    // paused or waiting when the browser ended is over.
    if (item->status != DOWNLOAD_COMPLETE && item->status != DOWNLOAD_CANCELLED) {
      item->status = DOWNLOAD_CANCELLED;
      item->speed = 0;
      Database::Instance()->UpdateDownload(item);
    }
    m_items.push_back(item);
  }
  // The listener is told even when no row loaded.
  NotifyLocked();
  return 0;
}

// Copies, so the caller reads them after the lock is let go while the engine thread keeps changing
// the originals.
std::vector<DownloadItem> DownloadManager::Items() {
  std::lock_guard<std::mutex> hold(m_lock);
  std::vector<DownloadItem> out;
  out.reserve(m_items.size());
  for (const DownloadItem* item : m_items) out.push_back(*item);
  return out;
}

void DownloadManager::SetListener(DownloadListener* listener) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_listener = listener;
  // This call runs with the lock held, as every notification does.
  NotifyLocked();
}

// Taking the lock waits for any notification running now, since each one runs under this lock;
// that is what makes the promise in the header hold.
void DownloadManager::ClearListener(DownloadListener* listener) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_listener == listener) m_listener = nullptr;
}

void DownloadManager::NotifyListener() {
  std::lock_guard<std::mutex> hold(m_lock);
  NotifyLocked();
}

void DownloadManager::NotifyLocked() {
  if (m_listener) m_listener->OnDownloadsChanged();
}

DownloadItem* DownloadManager::FindByIdLocked(int64_t id) {
  for (DownloadItem* item : m_items)
    if (item->id == id) return item;
  return nullptr;
}

DownloadItem* DownloadManager::FindByUrlLocked(const std::wstring& url) {
  for (DownloadItem* item : m_items)
    if (item->url == url) return item;
  return nullptr;
}

// The first item whose id or address matches is reused in place. Say an entry has id 5 and the
// same address comes back as engine download 9: entry 5 becomes id 9, its counts go back to zero,
// and its row is updated, not saved again.
int DownloadManager::Start(int64_t id, const std::wstring& url, const std::wstring& tempPath,
                           const std::wstring& finalPath, const std::wstring& name) {
  std::lock_guard<std::mutex> hold(m_lock);
  DownloadItem* item = nullptr;
  for (DownloadItem* candidate : m_items) {
    if (candidate->id == id || candidate->url == url) {
      item = candidate;
      break;
    }
  }
  bool added = !item;
  if (added) {
    item = new DownloadItem();
    m_items.push_back(item);
  }
  item->id = id;
  item->url = url;
  item->path = tempPath;
  item->finalPath = finalPath;
  item->name = name;
  item->status = DOWNLOAD_RUNNING;
  item->speed = 0;
  item->received = 0;
  item->total = 0;
  if (added)
    Database::Instance()->SaveDownload(item);
  else
    Database::Instance()->UpdateDownload(item);
  NotifyLocked();
  return 0;
}

int DownloadManager::Update(int64_t id, int status, const std::wstring& url, int64_t speed, int64_t received,
                            int64_t total) {
  std::lock_guard<std::mutex> hold(m_lock);
  for (DownloadItem* item : m_items) {
    // Both must match: a report whose id was reused for another address changes nothing.
    if (item->id == id && item->url == url) {
      UpdateLocked(item, status, speed, received, total);
      return 0;
    }
  }
  return -1;
}

void DownloadManager::UpdateLocked(DownloadItem* item, int status, int64_t speed, int64_t received,
                                   int64_t total) {
  // A finished download stays as it finished.
  if (item->status == DOWNLOAD_COMPLETE) return;
  // Only a running download shows a speed; a paused or ended one shows 0.
  item->speed = status == DOWNLOAD_RUNNING ? speed : 0;
  item->received = received;
  item->total = total;
  // When the move into place fails, the item is stored as cancelled and keeps its ".tmp" path.
  if (status == DOWNLOAD_COMPLETE && !FinishFileLocked(item)) status = DOWNLOAD_CANCELLED;
  item->status = status;
  Database::Instance()->UpdateDownload(item);
  NotifyLocked();
}

CefRefPtr<CefDownloadItemCallback> DownloadManager::RemoveLocked(int64_t id) {
  auto it = std::find_if(m_items.begin(), m_items.end(), [id](DownloadItem* item) { return item->id == id; });
  if (it == m_items.end()) return nullptr;
  DownloadItem* item = *it;
  CefRefPtr<CefDownloadItemCallback> control;
  auto engine = m_engine.find(id);
  if (engine != m_engine.end()) {
    // A complete download has nothing left to cancel, so no callback is handed back for it.
    if (item->status != DOWNLOAD_COMPLETE) control = engine->second.control;
    m_engine.erase(engine);
  }
  Database::Instance()->DeleteDownload(item);
  m_items.erase(it);
  delete item;
  return control;
}

// Returns 0 even when no item has this id.
int DownloadManager::RemoveById(int64_t id) {
  CefRefPtr<CefDownloadItemCallback> control;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    control = RemoveLocked(id);
    NotifyLocked();
  }
  // A download that goes from the list goes from the engine as well.
  if (control) control->Cancel();
  return 0;
}

int DownloadManager::RemoveCompleted() {
  std::lock_guard<std::mutex> hold(m_lock);
  std::vector<int64_t> complete;
  // The ids are gathered first because RemoveLocked erases from m_items, which would break this
  // loop.
  for (const DownloadItem* item : m_items)
    if (item->status == DOWNLOAD_COMPLETE) complete.push_back(item->id);
  // A complete item hands back no callback, so there is nothing to cancel here.
  for (int64_t id : complete) RemoveLocked(id);
  NotifyLocked();
  return 0;
}

std::vector<std::wstring> DownloadManager::ClearFinished(bool deleteFiles) {
  std::vector<std::wstring> undeleted;
  std::vector<CefRefPtr<CefDownloadItemCallback>> controls;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<int64_t> finished;
    // Running, paused and resume-requested entries are never touched here.
    for (const DownloadItem* item : m_items) {
      if (item->status != DOWNLOAD_COMPLETE && item->status != DOWNLOAD_CANCELLED) continue;
      // Only a complete download has a file of its own: a cancelled one's
      // temporary file went with it, and whatever has that name now is not
      // the download's. A file that cannot be deleted keeps its entry.
      if (deleteFiles && item->status == DOWNLOAD_COMPLETE && !item->path.empty() &&
          !DeleteFileOrGone(item->path)) {
        undeleted.push_back(item->path);
        continue;
      }
      finished.push_back(item->id);
    }
    for (int64_t id : finished) {
      // A cancel still on its way to the engine is sent again.
      if (CefRefPtr<CefDownloadItemCallback> control = RemoveLocked(id)) controls.push_back(control);
    }
    NotifyLocked();
  }
  // The cancels collected above are sent only after the lock is let go.
  for (auto& control : controls) control->Cancel();
  return undeleted;
}
