#pragma once

#include <windows.h>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/downloadmanager.h"
#include "include/cef_client.h"
#include "tests/core/event_window.h"
#include "tests/core/webclient_fixture.h"  // PumpUntil
#include "tests/support/core/recording_download_delegate.h"
#include "tests/support/platform/download_answers.h"
#include "tests/support/platform/mini_http_server.h"
#include "tests/support/platform/temp_dir.h"

// The browser's download handler for the tests: hands both calls to the
// process-wide DownloadManager, as the engine client does, and counts the
// offers and reports. With |continueTo| set it lets downloads go on into that
// file itself, so that the manager hears of downloads it never accepted.
class ManagerClient : public CefClient, public CefLifeSpanHandler, public CefDownloadHandler {
 public:
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefDownloadHandler> GetDownloadHandler() override { return this; }

  void OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;
  void OnBeforeDownload(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> item,
                        const CefString& suggestedName,
                        CefRefPtr<CefBeforeDownloadCallback> callback) override;
  void OnDownloadUpdated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> item,
                         CefRefPtr<CefDownloadItemCallback> callback) override;

  CefRefPtr<CefBrowser> Browser();
  bool Closed();
  // With |keepCallbacks| set: the callback of the last report of download
  // |id|, which the client then no longer keeps (null when none came);
  // Forget drops them all.
  CefRefPtr<CefDownloadItemCallback> TakeLastCallback(uint32 id);
  void ForgetCallbacks();

  std::wstring continueTo;
  std::atomic<bool> keepCallbacks{false};
  std::atomic<int> offers{0};
  std::atomic<int> reports{0};
  std::atomic<bool> lastCanceled{false};

 private:
  std::mutex m_lock;
  CefRefPtr<CefBrowser> m_browser;
  bool m_closed = false;
  std::map<uint32, CefRefPtr<CefDownloadItemCallback>> m_callbacks;
  IMPLEMENT_REFCOUNTING(ManagerClient);
};

// A database of its own, the engine with one browser of the client above,
// the main window (an EventWindow), a local server of downloads, the
// shipped language texts, and the manager's questions (the message box and
// the save dialog) answered by the test through |m_questions|. The process-wide manager is first used by the
// test itself, so a test may store rows before it loads them.
//
// The server's paths: /file.bin (kSize bytes), /held.bin (the same bytes,
// stopping after kHalf until m_gate opens), /gated/<k> (the same, until
// m_gates[k] opens), /unsized.bin (the same without Content-Length, held
// like /held.bin), /named/<k> (the bytes of /file.bin as an attachment
// named by m_dispositions[k]), /dropped.bin (the connection closes without
// an answer), /page (a page), and whatever a test puts in m_routes; any
// other path is not found.
class DownloadManagerTest : public ::testing::Test {
 protected:
  static const size_t kSize = 150000;
  static const size_t kHalf = 60000;
  static std::string Body();
  // Whether the file holds exactly the server's body.
  static bool HoldsBody(const std::wstring& path);
  // The size of a file, also of one open for writing; -1 when missing.
  static int64_t FileSize(const std::wstring& path);

  void SetUp() override;
  void TearDown() override;

  // The process-wide manager, asking its questions of |m_questions|.
  DownloadManager* Manager();
  // Starts a download of |path| from the browser, as "save link as" does.
  void StartDownload(const std::string& path);
  // Navigates the browser to |path|, as a click on a link does.
  void Navigate(const std::string& path);
  // Loads the page |path| and waits until it has loaded.
  bool LoadPage(const std::string& path);
  // Serves |answer| at |path| from now on, or what |route| makes of each
  // request.
  void Answer(const std::string& path, const MiniHttpResponse& answer);
  void Route(const std::string& path, const MiniHttpServer::Handler& route);
  // Starts a download of |path| (a held one) into |chosen| and waits until
  // the server's first kHalf bytes have arrived; |item| is then its entry.
  bool StartHalfway(const std::string& path, const std::wstring& chosen, DownloadItem* item);
  std::wstring Url(const std::string& path) const { return m_server->WUrl(path); }
  // The manager's item of |url| (the last one); false when none.
  bool ItemOf(const std::wstring& url, DownloadItem* out);
  // Waits until the item of |url| satisfies |done|.
  bool WaitItem(const std::wstring& url, const std::function<bool(const DownloadItem&)>& done);
  // Runs the engine's UI thread's queued work, then the main thread's.
  void Settle();

  TempDir m_dir;
  std::unique_ptr<EventWindow> m_main;
  std::unique_ptr<MiniHttpServer> m_server;
  CefRefPtr<ManagerClient> m_client;
  HWND m_parent = nullptr;
  Gate m_gate;
  std::array<Gate, 6> m_gates;
  std::vector<std::string> m_dispositions;
  std::mutex m_routesLock;
  std::map<std::string, MiniHttpServer::Handler> m_routes;

  // The manager's questions, recorded and answered by the test.
  RecordingDownloadDelegate m_questions;
};

// The stored row of |url|; false when there is none.
bool StoredRow(const std::wstring& url, DownloadItem* out);
