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
#include "net/httprequest.h"
#include "platform/atl/atlimage.h"

namespace {

// What travels with one icon download.
struct IconDownloadTask {
  std::wstring iconUrl;   // the address requested
  std::wstring pngPath;   // the cache file
  std::wstring tempBase;  // this download's own temporary files, without extension
  IconManager* manager;
};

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
  task->iconUrl = iconUrl;
  task->pngPath = pngPath;
  // Two downloads for one host never share a temporary file.
  task->tempBase = pngPath.substr(0, pngPath.size() - 4) + L"." + std::to_wstring(GetCurrentProcessId()) +
                   L"-" + std::to_wstring(++m_serial);
  task->manager = this;
  ++m_inFlight;
  HANDLE handle = CreateThread(nullptr, 0, FetchThread, task.get(), 0, nullptr);
  if (!handle) {
    --m_inFlight;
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
  bool ok = HttpDownload(icoPath, iconUrl) == 0;
  if (ok) {
    CImage image;
    ok = SUCCEEDED(image.Load(icoPath.c_str()));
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
  --manager->m_inFlight;
}
