#include "platform/cef/engine/download_manager_impl.h"

#include <windows.h>
// After windows.h, which they need.
#include <commdlg.h>
#include <shlobj.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "include/cef_download_handler.h"
#include "platform/cef/engine/engine_browser.h"
#include "platform/cef/engine/engine_context.h"
#include "platform/cef/engine/engine_log.h"
#include "platform/cef/engine/function_task.h"
#include "platform/cef/engine/http_fetch.h"
#include "platform/cef/engine/request_context_impl.h"
#include "platform/cef/engine/text_util.h"
#include "platform/cef/engine/url_util.h"
#include "platform/cef/suggested_download_name.h"

namespace {

std::atomic<uint32> g_nextDownloadId(1);

std::mutex g_endingHookLock;
std::function<void(uint32)> g_endingHook;  // under g_endingHookLock

}  // namespace

// The state of one download; the worker writes the counters, the UI thread
// reads them for each report.
struct Download {
  uint32 id = 0;
  std::wstring url;          // where the answer came from
  std::wstring originalUrl;  // where the download began, before any redirect
  std::wstring suggested;
  std::wstring mime;
  std::wstring disposition;
  std::wstring path;
  CefRefPtr<EngineBrowser> browser;
  std::mutex lock;
  int64 received = 0;
  int64 total = -1;
  int64 speed = 0;
  bool started = false;  // the client has continued it
  bool complete = false;
  bool canceled = false;     // by the client
  bool interrupted = false;  // ended without all of its body
  bool paused = false;
  bool cancelRequested = false;
  // The transfer has settled how it ends; a cancel from then on comes too
  // late and changes nothing.
  bool ending = false;
  bool reportQueued = false;   // a progress report waits on the UI thread
  bool finalReported = false;  // the client has heard that it completed or ended
  time_t startTime = 0;
  time_t endTime = 0;
  HANDLE resumeEvent = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  // Set once the client has continued the download or dropped it.
  HANDLE decided = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // Ends the transfer at once, also while it waits for the server or for
  // the client's answer.
  std::shared_ptr<HttpFetch::Canceller> canceller;
  HANDLE file = INVALID_HANDLE_VALUE;  // the worker's
  ~Download() {
    CloseHandle(resumeEvent);
    CloseHandle(decided);
  }
};

namespace {

class DownloadItemImpl : public CefDownloadItem {
 public:
  // A snapshot of |d|, whose lock the caller holds.
  explicit DownloadItemImpl(const Download* d) {
    m_id = d->id;
    m_url = d->url;
    m_originalUrl = d->originalUrl;
    m_suggested = d->suggested;
    m_mime = d->mime;
    m_disposition = d->disposition;
    m_path = d->path;
    m_received = d->received;
    m_total = d->total;
    m_speed = d->speed;
    m_inProgress = d->started && !d->complete && !d->canceled && !d->interrupted;
    m_complete = d->complete;
    m_canceled = d->canceled;
    m_interrupted = d->interrupted;
    m_start = d->startTime;
    m_end = d->endTime;
  }
  bool IsValid() override { return true; }
  bool IsInProgress() override { return m_inProgress; }
  bool IsComplete() override { return m_complete; }
  bool IsCanceled() override { return m_canceled; }
  bool IsInterrupted() override { return m_interrupted; }
  int64 GetCurrentSpeed() override { return m_speed; }
  int GetPercentComplete() override {
    if (m_total <= 0) return -1;
    return static_cast<int>(m_received * 100 / m_total);
  }
  int64 GetTotalBytes() override { return m_total < 0 ? 0 : m_total; }
  int64 GetReceivedBytes() override { return m_received; }
  CefTime GetStartTime() override { return CefTime(m_start); }
  CefTime GetEndTime() override { return CefTime(m_end); }
  CefString GetFullPath() override { return m_path; }
  uint32 GetId() override { return m_id; }
  CefString GetURL() override { return m_url; }
  CefString GetOriginalUrl() override { return m_originalUrl; }
  CefString GetSuggestedFileName() override { return m_suggested; }
  CefString GetContentDisposition() override { return m_disposition; }
  CefString GetMimeType() override { return m_mime; }

 private:
  uint32 m_id;
  std::wstring m_url, m_originalUrl, m_suggested, m_mime, m_disposition, m_path;
  int64 m_received, m_total, m_speed;
  bool m_inProgress, m_complete, m_canceled, m_interrupted;
  time_t m_start, m_end;
  IMPLEMENT_REFCOUNTING(DownloadItemImpl);
};

void Report(const std::shared_ptr<Download>& d);
void PostReport(const std::shared_ptr<Download>& d);

class ItemCallbackImpl : public CefDownloadItemCallback {
 public:
  explicit ItemCallbackImpl(const std::shared_ptr<Download>& d) : m_download(d) {}
  // Ends the download at once: the client hears of it now, while the
  // transfer, which may be waiting for the server, stops by itself and
  // takes its file with it.
  void Cancel() override {
    std::shared_ptr<Download>& d = m_download;
    bool started;
    {
      std::lock_guard<std::mutex> guard(d->lock);
      if (d->complete || d->canceled || d->interrupted || d->ending) return;
      d->cancelRequested = true;
      started = d->started;
      if (started) {
        d->canceled = true;
        d->speed = 0;
        d->endTime = time(nullptr);
      }
      SetEvent(d->resumeEvent);
    }
    HttpFetch::Cancel(d->canceller);
    if (started) PostReport(d);
  }
  void Pause() override {
    std::lock_guard<std::mutex> guard(m_download->lock);
    if (m_download->complete || m_download->canceled || m_download->interrupted) return;
    m_download->paused = true;
    m_download->speed = 0;
    ResetEvent(m_download->resumeEvent);
  }
  void Resume() override {
    std::lock_guard<std::mutex> guard(m_download->lock);
    m_download->paused = false;
    SetEvent(m_download->resumeEvent);
  }

 private:
  std::shared_ptr<Download> m_download;
  IMPLEMENT_REFCOUNTING(ItemCallbackImpl);
};

void PostReport(const std::shared_ptr<Download>& d) {
  if (EngineContext* engine = EngineContext::Get())
    engine->UiThread()->PostTask(MakeTask([d]() { Report(d); }));
}

// Tells the client the download's state as it is now; once it has reported
// the end (complete or cancelled), nothing more.
void Report(const std::shared_ptr<Download>& d) {
  CefRefPtr<DownloadItemImpl> item;
  {
    std::lock_guard<std::mutex> guard(d->lock);
    d->reportQueued = false;
    if (d->finalReported) return;
    d->finalReported = d->complete || d->canceled || d->interrupted;
    item = new DownloadItemImpl(d.get());
  }
  CefRefPtr<CefClient> client = d->browser->GetClient();
  CefRefPtr<CefDownloadHandler> handler = client ? client->GetDownloadHandler() : nullptr;
  if (handler) handler->OnDownloadUpdated(d->browser.get(), item.get(), new ItemCallbackImpl(d));
}

// Holds the transfer while the download is paused; false when it must stop
// (cancelled, or the engine is shutting down). A paused download reports
// nothing: its state changes only through the item's callback.
bool WaitWhilePaused(const std::shared_ptr<Download>& d) {
  while (WaitForSingleObject(d->resumeEvent, 500) == WAIT_TIMEOUT) {
    if (!EngineContext::Get()) return false;
  }
  std::lock_guard<std::mutex> guard(d->lock);
  return !d->cancelRequested;
}

// The body's pieces go into the download's file, counted for the reports.
FetchSink FileSink(const std::shared_ptr<Download>& d) {
  struct Window {
    DWORD start = GetTickCount();
    int64 bytes = 0;
  };
  auto window = std::make_shared<Window>();
  return [d, window](const char* data, size_t size, int64 total) -> bool {
    if (!WaitWhilePaused(d)) return false;
    DWORD written = 0;
    if (!WriteFile(d->file, data, static_cast<DWORD>(size), &written, nullptr) || written != size)
      return false;
    DWORD now = GetTickCount();
    window->bytes += size;
    bool report = false;
    {
      std::lock_guard<std::mutex> guard(d->lock);
      d->received += size;
      d->total = total;
      if (now - window->start >= 500) {
        d->speed = window->bytes * 1000 / (now - window->start);
        window->start = now;
        window->bytes = 0;
      }
      if (d->cancelRequested) return false;
      // At most one report waits at a time; it carries the latest counts
      // when it runs, so a transfer that stalls has its bytes reported.
      report = !d->reportQueued;
      d->reportQueued = true;
    }
    if (report) PostReport(d);
    return true;
  };
}

// The client will not continue the download: the fetch that holds its
// answer closes.
void Drop(const std::shared_ptr<Download>& d) {
  {
    std::lock_guard<std::mutex> guard(d->lock);
    if (d->started) return;
    d->cancelRequested = true;
  }
  HttpFetch::Cancel(d->canceller);
  SetEvent(d->decided);
}

// The last part of a path (either slash).
std::wstring BaseName(const std::wstring& path) {
  size_t slash = path.find_last_of(L"/\\");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring NameFromUrl(const std::wstring& href) {
  Url url = Url::Parse(href);
  return BaseName(PercentDecode(url.path));
}

// The value of `key` in a header's parameters ("; key=value" or
// "; key=\"value\""); empty when missing.
std::wstring HeaderParameter(const std::wstring& header, const std::wstring& key) {
  for (const std::wstring& part : text_util::Split(header, L';')) {
    std::wstring item = text_util::Trim(part);
    size_t eq = item.find(L'=');
    if (eq == std::wstring::npos || text_util::ToLower(text_util::Trim(item.substr(0, eq))) != key) continue;
    std::wstring value = text_util::Trim(item.substr(eq + 1));
    if (value.size() >= 2 && value.front() == L'"' && value.back() == L'"')
      value = value.substr(1, value.size() - 2);
    return value;
  }
  return std::wstring();
}

std::wstring DefaultFolder() {
  wchar_t path[MAX_PATH] = {};
  if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, path)))
    return std::wstring(path) + L"\\";
  return std::wstring();
}

class BeforeCallbackImpl : public CefBeforeDownloadCallback {
 public:
  explicit BeforeCallbackImpl(const std::shared_ptr<Download>& d) : m_download(d) {}
  // Never continued: the download goes, its answer closed.
  ~BeforeCallbackImpl() {
    if (m_download) Drop(m_download);
  }
  void Continue(const CefString& download_path, bool show_dialog) override {
    std::shared_ptr<Download> d;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      d.swap(m_download);
    }
    if (!d) return;
    std::wstring path = download_path.ToWString();
    EngineContext* engine = EngineContext::Get();
    if (!engine) {
      Drop(d);
      return;
    }
    engine->UiThread()->PostTask(MakeTask([d, path, show_dialog]() {
      std::wstring chosen = path;
      if (show_dialog) {
        wchar_t buffer[MAX_PATH] = {};
        std::wstring initial = chosen.empty() ? d->suggested : chosen;
        wcsncpy(buffer, initial.c_str(), MAX_PATH - 1);
        OPENFILENAMEW ofn = {};
        ofn.lStructSize = sizeof(ofn);
        ofn.hwndOwner = d->browser->GetWindowHandle();
        ofn.lpstrFile = buffer;
        ofn.nMaxFile = MAX_PATH;
        ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
        if (!GetSaveFileNameW(&ofn)) {
          Drop(d);
          return;
        }
        chosen = buffer;
      }
      if (chosen.empty()) chosen = DefaultFolder() + d->suggested;
      {
        std::lock_guard<std::mutex> guard(d->lock);
        if (d->cancelRequested) return;
        d->path = chosen;
        d->started = true;
        d->startTime = time(nullptr);
      }
      Report(d);
      // The worker that holds the answer goes on.
      SetEvent(d->decided);
    }));
  }

 private:
  std::mutex m_lock;
  std::shared_ptr<Download> m_download;
  IMPLEMENT_REFCOUNTING(BeforeCallbackImpl);
};

std::wstring MimeOfType(const std::wstring& contentType) {
  std::wstring lower = text_util::ToLower(text_util::Trim(contentType));
  return text_util::Trim(lower.substr(0, lower.find(L';')));
}

}  // namespace

std::wstring DispositionFileName(const std::wstring& header) {
  std::wstring extended = HeaderParameter(header, L"filename*");
  size_t quote = extended.find(L"''");
  if (quote != std::wstring::npos && text_util::StartsWithNoCase(extended, L"utf-8''")) {
    std::wstring name = BaseName(PercentDecode(extended.substr(quote + 2)));
    if (!name.empty()) return name;
  }
  return BaseName(HeaderParameter(header, L"filename"));
}

void SetDownloadEndingHookForTesting(std::function<void(uint32)> hook) {
  std::lock_guard<std::mutex> guard(g_endingHookLock);
  g_endingHook = std::move(hook);
}

DownloadTransfer::DownloadTransfer(EngineBrowser* browser, const std::wstring& url,
                                   const std::shared_ptr<HttpFetch::Canceller>& canceller,
                                   std::function<bool()> announce, const std::wstring& originalUrl)
    : m_download(std::make_shared<Download>()), m_announce(std::move(announce)) {
  m_download->id = g_nextDownloadId++;
  m_download->url = url;
  m_download->originalUrl = originalUrl.empty() ? url : originalUrl;
  m_download->browser = browser;
  m_download->canceller = canceller;
}

DownloadTransfer::~DownloadTransfer() {
  if (m_download->file != INVALID_HANDLE_VALUE) CloseHandle(m_download->file);
}

bool DownloadTransfer::Offer(const FetchResponse& head, FetchSink* sink,
                             const std::function<void()>& posted) {
  std::shared_ptr<Download> d = m_download;
  EngineContext* engine = EngineContext::Get();
  if (m_offered || !engine) return false;
  m_offered = true;
  std::wstring disposition = head.Header(L"content-disposition");
  std::wstring named = DispositionFileName(disposition);
  d->suggested = SuggestedDownloadName(named.empty() ? NameFromUrl(d->url) : named);
  d->mime = MimeOfType(head.Header(L"content-type"));
  d->disposition = disposition;
  std::function<bool()> announce = m_announce;
  engine->UiThread()->PostTask(MakeTask([d, announce]() {
    if (announce && !announce()) {
      Drop(d);
      return;
    }
    CefRefPtr<CefClient> client = d->browser->GetClient();
    CefRefPtr<CefDownloadHandler> handler = client ? client->GetDownloadHandler() : nullptr;
    if (!handler) {
      // Without a handler nobody can say where the file goes.
      engine_log::Info("Download dropped: the client has no download handler");
      Drop(d);
      return;
    }
    CefRefPtr<DownloadItemImpl> item;
    {
      std::lock_guard<std::mutex> guard(d->lock);
      item = new DownloadItemImpl(d.get());
    }
    handler->OnBeforeDownload(d->browser.get(), item.get(), d->suggested, new BeforeCallbackImpl(d));
  }));
  if (posted) posted();
  // The answer waits, unread, for the client's questions, however long they
  // take; a cancel or the engine's shutdown ends the wait.
  bool decided = HttpFetch::WaitUnlessCancelled(d->canceller, d->decided);
  {
    std::lock_guard<std::mutex> guard(d->lock);
    if (!decided || !d->started || d->cancelRequested) return false;
  }
  // Only a successful answer has the file's bytes.
  if (head.status < 200 || head.status >= 300) return false;
  // The download writes a file of its own: one already at the path is never
  // opened, so it is neither cut short nor deleted when the transfer fails.
  d->file = CreateFileW(d->path.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
  if (d->file == INVALID_HANDLE_VALUE) {
    engine_log::Info("Download ended: its file cannot be written");
    return false;
  }
  *sink = FileSink(d);
  return true;
}

void DownloadTransfer::Finish(const FetchResponse& response) {
  std::shared_ptr<Download> d = m_download;
  bool ok = d->file != INVALID_HANDLE_VALUE && response.error == 0 && !response.bodyUnread &&
            response.complete && response.status >= 200 && response.status < 300;
  // How it ends is settled at once, under the lock a cancel takes: a
  // cancel before this ends it cancelled and deletes its file below; one
  // after it comes too late and changes nothing, and the client hears how
  // the transfer ended (complete with the whole file, or interrupted).
  bool cancelled;
  {
    std::lock_guard<std::mutex> guard(d->lock);
    cancelled = d->cancelRequested;
    d->ending = true;
  }
  std::function<void(uint32)> hook;
  {
    std::lock_guard<std::mutex> guard(g_endingHookLock);
    hook = g_endingHook;
  }
  if (hook) hook(d->id);
  if (d->file != INVALID_HANDLE_VALUE) {
    // The file of a download that did not complete goes as it is closed:
    // this very file, whatever else has come to its path meanwhile.
    if (!ok || cancelled) {
      FILE_DISPOSITION_INFO dispose = {TRUE};
      SetFileInformationByHandle(d->file, FileDispositionInfo, &dispose, sizeof(dispose));
    }
    CloseHandle(d->file);
    d->file = INVALID_HANDLE_VALUE;
  }
  {
    std::lock_guard<std::mutex> guard(d->lock);
    // A download the client never continued was never its; a cancelled one
    // has been ended and reported by the cancel.
    if (!d->started || cancelled) return;
    d->endTime = time(nullptr);
    d->speed = 0;
    if (ok) {
      d->complete = true;
      d->total = d->received;
    } else {
      d->interrupted = true;
    }
  }
  if (!ok) {
    engine_log::Info("Download interrupted (" + std::to_string(response.error) + ", status " +
                     std::to_string(response.status) + (response.complete ? "" : ", body cut short") + ")");
  }
  PostReport(d);
}
