#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/page.h"
#include "core/pages.h"
#include "core/tabcefbody.h"
#include "core/webclient.h"
#include "tests/core/pages_fixture.h"
#include "tests/support/net/local_service.h"  // Base64
#include "tests/support/platform/mini_http_server.h"

// Pumps the calling thread's messages until |done| holds or |timeout_ms|
// passes; true when it held. The generous timeout only guards against hangs.
// A quit message is taken out and noted in |*quit| (when given).
bool PumpUntil(const std::function<bool()>& done, DWORD timeout_ms = 20000, bool* quit = nullptr);

// The browser around the engine client, as the program has it: the engine
// started with the browser's settings and application, the process-wide
// Pages with a recording tab strip whose body bar is a child of a real main
// window on the test's thread (the messaging functions post to it, so the
// engine's events, posted work, IE addresses and commands arrive there),
// the topic bus, a SQLite file and a local web server. TearDown closes every
// page as a user would, waits for the engine to shut down, and fails the
// test on any engine fault (such as a shutdown with browsers still open, or
// a handler on the wrong thread).
class WebClientTest : public PageModelTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The server's answer for a request; the default serves the pages added
  // with AddPage by path, else 404.
  virtual MiniHttpResponse Serve(const MiniHttpRequest& request);
  void AddPage(const std::string& path, const std::string& html);

  // Asks the engine for a browser as the pages do, and waits for its page.
  Page* OpenPage(const std::wstring& url);
  // Waits until |page|'s loading has ended |count| times.
  bool WaitLoaded(Page* page, int count = 1);
  // Pumps until |done|, noting a quit message in m_quit.
  bool Pump(const std::function<bool()>& done) { return PumpUntil(done, 20000, &m_quit); }
  // Runs the messages already in this thread's queue.
  void PumpPending();
  CefRefPtr<CefBrowser> BrowserOf(Page* page);
  // Clicks the page's text |text| in its engine window; false when the page
  // shows no such text.
  bool Click(Page* page, const std::wstring& text);
  // Runs |fn| on the engine's UI thread and waits, pumping this thread.
  void OnUiThread(std::function<void()> fn);
  std::wstring Url(const std::string& path) const { return m_server->WUrl(path); }
  // The same server under the host name "localhost": another site to the
  // browser (its bank-site table, mirror list and white list).
  std::wstring LocalhostUrl(const std::string& path) const {
    return L"http://localhost:" + std::to_wstring(m_server->Port()) + std::wstring(path.begin(), path.end());
  }
  HWND BodyBar() { return m_strip->GetBodyBarWindow(); }

  // Starts |service| and makes it the web API, as the VPN connection and
  // the account use it.
  void UseWebService(LocalService* service);

  // What reached the main window, oldest first: the addresses handed on to
  // an IE tab, the commands.
  std::vector<std::wstring> IeUrls();
  std::vector<UINT> Commands();
  // The texts posted under |topic| on the topic bus since the last call.
  std::vector<std::wstring> BusTexts(const wchar_t* topic);

  std::unique_ptr<MiniHttpServer> m_server;
  HWND m_main = nullptr;
  std::unique_ptr<FakeTabStrip> m_strip;
  Pages m_pages;
  // Set once the engine has shut down and the main loop was told to end.
  bool m_quit = false;

 private:
  static LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  std::mutex m_servedLock;
  std::vector<std::pair<std::string, std::string>> m_served;  // path, html
  std::vector<std::wstring> m_ieUrls;
  std::vector<UINT> m_commands;
};
