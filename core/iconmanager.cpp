#include "core/iconmanager.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shlwapi.h>

#include <algorithm>
#include <memory>

#include "base/mainwndmsg.h"
#include "base/urlutils.h"
#include "core/browserevent.h"
#include "net/accountsession.h"
#include "net/httpfactory.h"
#include "platform/atl/atlimage.h"

namespace {

// What travels with one icon download.
struct IconDownloadTask {
  std::wstring iconUrl;   // the address requested
  std::wstring pngPath;   // the cache file
  std::wstring tempBase;  // this download's own temporary files, without extension
  IconManager* manager;
};

// Stops a download once its body has grown past the icon's limit, or as
// soon as its announced length is past it.
class BodyLimit : public IHttpProgress {
 public:
  void OnProgress(void*, int, double total, double received) override {
    m_over = m_over || total > IconManager::kMaxIconBytes || received > IconManager::kMaxIconBytes;
  }
  bool ShouldStop() override { return m_over; }

 private:
  bool m_over = false;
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
  if (!TakeSlot(pngPath)) return;
  auto task = std::make_unique<IconDownloadTask>();
  task->iconUrl = iconUrl;
  task->pngPath = pngPath;
  // Two downloads for one host never share a temporary file.
  task->tempBase = pngPath.substr(0, pngPath.size() - 4) + L"." + std::to_wstring(GetCurrentProcessId()) +
                   L"-" + std::to_wstring(++m_serial);
  task->manager = this;
  HANDLE handle = CreateThread(nullptr, 0, FetchThread, task.get(), 0, nullptr);
  if (!handle) {
    ReleaseSlot(pngPath);
    return;
  }
  task.release();
  CloseHandle(handle);
}

DWORD WINAPI IconManager::FetchThread(LPVOID parameter) {
  std::unique_ptr<IconDownloadTask> task(static_cast<IconDownloadTask*>(parameter));
  Fetch(task->manager, task->iconUrl, task->pngPath, task->tempBase);
  return 0;
}

void IconManager::Fetch(IconManager* manager, std::wstring iconUrl, std::wstring pngPath,
                        std::wstring tempBase) {
  std::wstring icoPath = tempBase + L".ico";
  std::wstring tempPng = tempBase + L".png";
  bool ok = DownloadBounded(iconUrl, icoPath);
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
  if (ok) {
    auto event = std::make_unique<BrowserEvent>(BrowserEvent::kIconReady, 0);
    event->texts = {iconUrl, pngPath};
    PostObjectInLParamToMainWindow(WM_CEF_BROWSER_EVENT, 0, std::move(event));
  }
  manager->ReleaseSlot(pngPath);
}

bool IconManager::DownloadBounded(const std::wstring& iconUrl, const std::wstring& path) {
  IHttpBase* client = nullptr;
  if (!CreateInstance(&client, HttpClientWinHttp)) return false;
  BodyLimit limit;
  client->SetProgressCallback(&limit, nullptr);
  bool ok = client->DownloadToFile(iconUrl.c_str(), path.c_str());
  client->ReleaseInstance();
  return ok && !limit.ShouldStop();
}

bool IconManager::Decode(const std::wstring& icoPath, CImage* image) {
  // An icon file's directory may point anywhere in the body, so the whole
  // of it (no more than the limit) is read for the header.
  std::string head = ReadHead(icoPath, static_cast<DWORD>(kMaxIconBytes));
  long long width = 0, height = 0;
  if (!PictureSize(head, &width, &height) || width > kMaxIconSide || height > kMaxIconSide) return false;
  ++m_decoded;
  return SUCCEEDED(image->Load(icoPath.c_str()));
}

bool IconManager::TakeSlot(const std::wstring& pngPath) {
  std::lock_guard<std::mutex> hold(m_slotLock);
  if (m_running.size() >= kMaxDownloads || m_running.count(pngPath)) return false;
  m_running.insert(pngPath);
  return true;
}

void IconManager::ReleaseSlot(const std::wstring& pngPath) {
  std::lock_guard<std::mutex> hold(m_slotLock);
  m_running.erase(pngPath);
}

int IconManager::InFlightForTesting() {
  std::lock_guard<std::mutex> hold(m_slotLock);
  return static_cast<int>(m_running.size());
}
