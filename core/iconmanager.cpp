#include "core/iconmanager.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shlwapi.h>

#include <algorithm>
#include <memory>

#include "base/mainwndmsg.h"
#include "base/urlutils.h"
#include "net/accountsession.h"
#include "net/httpfactory.h"
#include "platform/atl/atlimage.h"

namespace {

// What travels with one icon download.
struct IconDownloadTask {
  std::wstring iconUrl;   // the address requested
  std::wstring pngPath;   // the cache file
  std::wstring tempBase;  // this download's own temporary files, without extension
  unsigned serial;        // the slot's owner
  ULONGLONG deadline;     // GetTickCount64 by which the download has ended
  IconManager* manager;
};

// Stops a download once its body has grown past the icon's limit, or as
// soon as its announced length is past it, and once its deadline has come.
class BodyLimit : public IHttpProgress {
 public:
  explicit BodyLimit(ULONGLONG deadline) : m_deadline(deadline) {}
  void OnProgress(void*, int, double total, double received) override {
    m_over = m_over || total > IconManager::kMaxIconBytes || received > IconManager::kMaxIconBytes;
  }
  bool ShouldStop() override { return m_over || GetTickCount64() >= m_deadline; }

 private:
  bool m_over = false;
  ULONGLONG m_deadline;
};

// The first |limit| bytes of the file at |path|; empty when it cannot be read.
std::string ReadHead(const std::wstring& path, DWORD limit) {
  std::string bytes;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  bytes.resize(limit);
  DWORD read = 0;
  if (!ReadFile(file, &bytes[0], limit, &read, nullptr)) read = 0;
  bytes.resize(read);
  CloseHandle(file);
  return bytes;
}

}  // namespace

IconManager* IconManager::GetInstance() {
  static IconManager* instance = new IconManager();
  return instance;
}

void IconManager::AddListener(INotifyIcon* listener) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_listeners.push_back(listener);
}

void IconManager::RemoveListener(INotifyIcon* listener) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

bool IconManager::IsListening(INotifyIcon* listener) {
  std::lock_guard<std::mutex> hold(m_lock);
  return std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end();
}

void IconManager::NotifyListeners(const std::wstring& iconUrl, const std::wstring& pngPath) {
  std::vector<INotifyIcon*> listeners;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    listeners = m_listeners;
  }
  for (INotifyIcon* listener : listeners) {
    if (IsListening(listener)) listener->OnIconReady(iconUrl, pngPath);
  }
}

void IconManager::Request(std::wstring iconUrl) {
  std::wstring pngPath = FaviconCachePath(iconUrl);
  if (pngPath.empty()) return;
  if (PathFileExistsW(pngPath.c_str())) {
    NotifyListeners(iconUrl, pngPath);
    return;
  }
  // The node's proxy is the engine's alone: while a VPN connection is up an
  // icon would be fetched directly, so only cached ones are shown.
  if (AccountSession::Instance()->IsConnected()) return;
  auto task = std::make_unique<IconDownloadTask>();
  task->serial = ++m_serial;
  task->deadline = GetTickCount64() + m_deadlineMs.load();
  if (!TakeSlot(pngPath, task->serial, task->deadline)) return;
  task->iconUrl = iconUrl;
  task->pngPath = pngPath;
  // Two downloads for one host never share a temporary file.
  task->tempBase = pngPath.substr(0, pngPath.size() - 4) + L"." + std::to_wstring(GetCurrentProcessId()) +
                   L"-" + std::to_wstring(task->serial);
  task->manager = this;
  ++m_threads;
  HANDLE handle = CreateThread(nullptr, 0, FetchThread, task.get(), 0, nullptr);
  if (!handle) {
    --m_threads;
    ReleaseSlot(pngPath, task->serial);
    return;
  }
  task.release();
  CloseHandle(handle);
}

DWORD WINAPI IconManager::FetchThread(LPVOID parameter) {
  std::unique_ptr<IconDownloadTask> task(static_cast<IconDownloadTask*>(parameter));
  IconManager* manager = task->manager;
  Fetch(manager, task->iconUrl, task->pngPath, task->tempBase, task->deadline);
  manager->ReleaseSlot(task->pngPath, task->serial);
  --manager->m_threads;
  return 0;
}

void IconManager::Fetch(IconManager* manager, std::wstring iconUrl, std::wstring pngPath,
                        std::wstring tempBase, ULONGLONG deadline) {
  std::wstring icoPath = tempBase + L".ico";
  std::wstring tempPng = tempBase + L".png";
  // An icon that arrives after its deadline is dropped: its slot may be
  // another download's by now.
  bool ok = DownloadBounded(iconUrl, icoPath, deadline) && GetTickCount64() < deadline;
  if (ok) {
    CImage image;
    ok = manager->Decode(icoPath, &image);
    DeleteFileW(icoPath.c_str());
    // Written whole under its own name first, so that a reader never sees
    // half a file. The first download of a host to finish makes its cache
    // file; a second one (two pages of one host) leaves that file as it is.
    ok = ok && SUCCEEDED(image.Save(tempPng.c_str())) &&
         (MoveFileW(tempPng.c_str(), pngPath.c_str()) || PathFileExistsW(pngPath.c_str()));
  }
  // A failed download leaves nothing behind.
  DeleteFileW(icoPath.c_str());
  DeleteFileW(tempPng.c_str());
  // Listeners belong to the main thread and hear of it there.
  if (ok) PostToMainThread([manager, iconUrl, pngPath]() { manager->NotifyListeners(iconUrl, pngPath); });
}

bool IconManager::DownloadBounded(const std::wstring& iconUrl, const std::wstring& path, ULONGLONG deadline) {
  ULONGLONG now = GetTickCount64();
  if (now >= deadline) return false;
  IHttpBase* client = nullptr;
  if (!CreateInstance(&client, HttpClientWinHttp)) return false;
  // No single wait (connection, request, answer, a piece of the body)
  // outlasts the time left; between the pieces the deadline is checked.
  int left = static_cast<int>(deadline - now);
  static_cast<IWinHttp*>(client)->SetTimeouts(left, left, left);
  BodyLimit limit(deadline);
  client->SetProgressCallback(&limit, nullptr);
  bool ok = client->DownloadToFile(iconUrl.c_str(), path.c_str());
  client->ReleaseInstance();
  return ok && !limit.ShouldStop();
}

bool IconManager::Decode(const std::wstring& icoPath, CImage* image) {
  // An icon file's directory may point anywhere in the body, so the whole
  // of it (no more than the limit) is read for the header.
  std::string head = ReadHead(icoPath, static_cast<DWORD>(kMaxIconBytes));
  long long width = 0, height = 0, area = 0;
  if (!PictureSize(head, &width, &height, &area) || width > kMaxIconSide || height > kMaxIconSide ||
      area > kMaxIconArea)
    return false;
  ++m_decoded;
  return SUCCEEDED(image->Load(icoPath.c_str()));
}

bool IconManager::TakeSlot(const std::wstring& pngPath, unsigned serial, ULONGLONG deadline) {
  std::lock_guard<std::mutex> hold(m_slotLock);
  // A slot whose download has outlived its deadline is free again, though
  // its thread may still be on its way out.
  ULONGLONG now = GetTickCount64();
  for (auto it = m_running.begin(); it != m_running.end();) {
    if (it->second.deadline <= now)
      it = m_running.erase(it);
    else
      ++it;
  }
  if (m_running.size() >= kMaxDownloads || m_running.count(pngPath)) return false;
  m_running[pngPath] = Slot{serial, deadline};
  return true;
}

void IconManager::ReleaseSlot(const std::wstring& pngPath, unsigned serial) {
  std::lock_guard<std::mutex> hold(m_slotLock);
  auto it = m_running.find(pngPath);
  if (it != m_running.end() && it->second.serial == serial) m_running.erase(it);
}

void IconManager::SetDeadlineForTesting(DWORD milliseconds) {
  m_deadlineMs = milliseconds ? milliseconds : kIconDeadlineMs;
}
