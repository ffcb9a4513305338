// What the browser window offers: readable text, zoom, find, the context
// menu with its built-in commands, and downloads.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "include/cef_browser.h"
#include "include/cef_task.h"
#include "tests/platform/cef_test_fixture.h"
#include "tests/support/platform/mini_http_server.h"
#include "tests/support/platform/private_desktop.h"

namespace {

// Find counts depend on this markup: the body has "alpha" twice in lower case and once as "Alpha",
// so a case-sensitive search finds 2 and a case-insensitive one finds 3.
const char kPage[] =
    "<html><head><title>View</title><style>p{color:red}</style><script>var x = 1;</script></head><body>"
    "<h1>Heading</h1><p>alpha beta alpha <b>Alpha</b></p>"
    "<p><a href=\"/next\">link text</a> and <img src=\"/pic.png\" alt=\"picture\"></p>"
    "<p><input type=\"text\" value=\"field value\"></p><ul><li>first</li><li>second &amp; third</li></ul>"
    "</body></html>";

class ViewTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Only /file.bin gets the 100000-byte binary body. Every other path, /view, /next and /pic.png
    // among them, gets this same page, so following the link loads the page again while CountPath
    // can still tell that /next was asked for.
    m_server.reset(new MiniHttpServer([](const MiniHttpRequest& r) {
      if (r.Path() == "/file.bin") {
        MiniHttpResponse bin;
        bin.headers.emplace_back("Content-Type", "application/octet-stream");
        bin.body = std::string(100000, 'z');
        return bin;
      }
      return MiniHttpResponse::Html(kPage);
    }));
    ASSERT_TRUE(m_server->Start());
    m_browser = Open(m_server->WUrl("/view"));
    ASSERT_TRUE(WaitLoaded(m_browser));
  }
  void TearDown() override {
    // The browser reference is dropped before EngineTest::TearDown and the server stops only after
    // it, so the engine shuts down while the page's server still answers.
    m_browser = nullptr;
    EngineTest::TearDown();
    m_server->Stop();
  }
  // The client keeps its events per browser identifier, so every Count, Has and Events call below
  // is keyed by this value.
  int Id() { return m_browser->GetIdentifier(); }

  std::unique_ptr<MiniHttpServer> m_server;
  CefRefPtr<CefBrowser> m_browser;
};

TEST_F(ViewTest, PageShowsAsReadableText) {
  // Styles and scripts are not shown; lists, images and fields are.
  EXPECT_EQ(Text(m_browser),
            L"Heading\n\nalpha beta alpha Alpha\n\nlink text and\n\nfield value\n\n\x2022 first\n\x2022 "
            L"second & third");
}

TEST_F(ViewTest, ZoomIsKeptPerBrowserAndReadOnTheEngineThread) {
  m_browser->GetHost()->SetZoomLevel(1.5);
  double level = -1;
  // level starts at -1, so it can only equal 1.5 if the read inside OnUiThread actually ran.
  OnUiThread([&]() { level = m_browser->GetHost()->GetZoomLevel(); });
  EXPECT_DOUBLE_EQ(level, 1.5);
  // Off the engine's thread the level cannot be read.
  EXPECT_DOUBLE_EQ(m_browser->GetHost()->GetZoomLevel(), 0.0);
  // The page still answers clicks after the layout changed.
  ASSERT_TRUE(Click(m_browser, L"link text"));
  // The 2 asks for the load that follows the one SetUp already waited for.
  ASSERT_TRUE(WaitLoaded(m_browser, 2));
  EXPECT_EQ(m_server->CountPath("/next"), 1);
}

TEST_F(ViewTest, FindCountsMatchesAndMovesThroughThem) {
  // With match case the first search activates hit 1 of 2. findNext moves to 2, then wraps back to
  // 1, and going backward from 1 lands on 2. Without match case "Alpha" counts too, giving 3.
  struct Step {
    const wchar_t* text;
    bool forward, matchCase, findNext;
    std::string expected;  // find:<count>:<active ordinal>
  } steps[] = {
      {L"alpha", true, true, false, "find:2:1"},  {L"alpha", true, true, true, "find:2:2"},
      {L"alpha", true, true, true, "find:2:1"},                                                // wraps around
      {L"alpha", false, true, true, "find:2:2"},  {L"alpha", true, false, false, "find:3:1"},  // any case
      {L"absent", true, true, false, "find:0:0"},
  };
  int n = 0;
  for (const Step& s : steps) {
    m_browser->GetHost()->Find(0, s.text, s.forward, s.matchCase, s.findNext);
    // ++n never yields zero, so the wait rests only on the client having recorded the expected
    // find event for this browser.
    ASSERT_TRUE(WaitUntil([&]() { return m_client->Count(Id(), s.expected) > 0 && ++n; })) << s.expected;
  }
}

TEST_F(ViewTest, ContextMenuDescribesWhatWasClicked) {
  // With runMenuOurselves set, the test waits for lastMenuCallback and ends each menu itself
  // through it.
  m_client->runMenuOurselves = true;
  struct Case {
    const wchar_t* text;
    int flags;
  } cases[] = {
      {L"link text", CM_TYPEFLAG_PAGE | CM_TYPEFLAG_LINK},
      {L"[picture]", CM_TYPEFLAG_PAGE | CM_TYPEFLAG_MEDIA},
      {L"field value", CM_TYPEFLAG_PAGE | CM_TYPEFLAG_EDITABLE},
      {L"beta", CM_TYPEFLAG_PAGE},
  };
  for (const Case& c : cases) {
    // The flags are carried as a number; with CEF's flag values a link gives "menu:5", which is
    // page 1 plus link 4.
    std::string expected = "menu:" + std::to_string(c.flags);
    ASSERT_TRUE(Click(m_browser, c.text, true));
    ASSERT_TRUE(WaitEvent(m_browser, expected)) << ::testing::PrintToString(m_client->Events(Id()));
    ASSERT_TRUE(WaitUntil([&]() { return m_client->lastMenuCallback != nullptr; }));
    CefRefPtr<CefContextMenuParams> params = m_client->lastMenuParams;
    if (c.flags & CM_TYPEFLAG_LINK) {
      EXPECT_EQ(params->GetLinkUrl().ToString(), m_server->Url("/next"));
    }
    if (c.flags & CM_TYPEFLAG_MEDIA) {
      EXPECT_EQ(params->GetSourceUrl().ToString(), m_server->Url("/pic.png"));
      EXPECT_TRUE(params->HasImageContents());
      EXPECT_EQ(params->GetMediaType(), CM_MEDIATYPE_IMAGE);
    }
    EXPECT_EQ(params->GetPageUrl().ToString(), m_server->Url("/view"));
    // Cancel closes this menu, and clearing the pointer makes the next case's wait see only its
    // own menu's callback.
    m_client->lastMenuCallback->Cancel();
    m_client->lastMenuCallback = nullptr;
  }
}

TEST_F(ViewTest, MenuCommandsGoToTheClientFirstAndCopyToTheClipboard) {
  m_client->runMenuOurselves = true;
  // The client's own command is handled by the client; a built-in one that
  // the client leaves alone is carried out by the engine.
  m_client->handleCommand = [](int id) { return id == MENU_ID_USER_FIRST + 1; };
  ASSERT_TRUE(Click(m_browser, L"beta", true));
  ASSERT_TRUE(WaitUntil([&]() { return m_client->lastMenuCallback != nullptr; }));
  // The chosen id is the one handleCommand answers true for, so the command event must appear
  // although the engine has no built-in action for it.
  m_client->lastMenuCallback->Continue(MENU_ID_USER_FIRST + 1, EVENTFLAG_NONE);
  ASSERT_TRUE(WaitEvent(m_browser, "command:26501"));
  m_client->lastMenuCallback = nullptr;

  ASSERT_TRUE(Click(m_browser, L"beta", true));
  ASSERT_TRUE(WaitUntil([&]() { return m_client->lastMenuCallback != nullptr; }));
  // handleCommand leaves this id alone, so the engine carries it out; the next menu then reports a
  // selection.
  m_client->lastMenuCallback->Continue(MENU_ID_SELECT_ALL, EVENTFLAG_NONE);
  ASSERT_TRUE(WaitEvent(m_browser, "command:116"));
  m_client->lastMenuCallback = nullptr;

  // With everything selected the menu reports a selection, and copy fills the clipboard.
  ASSERT_TRUE(Click(m_browser, L"beta", true));
  ASSERT_TRUE(WaitUntil([&]() { return m_client->lastMenuCallback != nullptr; }));
  EXPECT_TRUE(m_client->lastMenuParams->GetTypeFlags() & CM_TYPEFLAG_SELECTION);
  m_client->lastMenuCallback->Continue(MENU_ID_COPY, EVENTFLAG_NONE);
  ASSERT_TRUE(WaitEvent(m_browser, "command:113"));
  std::wstring copied;
  // Each poll opens the clipboard afresh, so a clipboard that is not yet filled or cannot be
  // opened just retries. The wait ends only once the copied text holds the last list item.
  ASSERT_TRUE(WaitUntil([&]() {
    if (!OpenClipboard(nullptr)) return false;
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    // The comma expression copies the locked text into copied before GlobalUnlock releases it.
    if (data) copied = static_cast<const wchar_t*>(GlobalLock(data)), GlobalUnlock(data);
    CloseClipboard();
    return copied.find(L"second & third") != std::wstring::npos;
  })) << Narrow(copied);
  EXPECT_EQ(copied.find(L"View"), 0u);  // the title line is part of the page shown
}

TEST_F(ViewTest, DownloadsGoToThePathTheClientChose) {
  // downloadPath is where the client saves the next download; the event carries the byte count,
  // 100000 here, matching the body SetUp serves.
  m_client->downloadPath = m_dir.File(L"saved.bin");
  m_browser->GetHost()->StartDownload(m_server->Url("/file.bin"));
  ASSERT_TRUE(WaitEvent(m_browser, "download_complete:100000"))
      << ::testing::PrintToString(m_client->Events(Id()));
  EXPECT_TRUE(m_client->Has(Id(), "download:file.bin"));
  EXPECT_EQ(ReadFileBytes(m_dir.File(L"saved.bin")), std::string(100000, 'z'));

  // A navigation to something that is not a page becomes a download too.
  m_client->downloadPath = m_dir.File(L"nav.bin");
  m_browser->GetMainFrame()->LoadURL(m_server->Url("/file.bin"));
  // The count must reach 2 because the first download already left one download_complete:100000
  // event.
  ASSERT_TRUE(WaitUntil([&]() { return m_client->Count(Id(), "download_complete:100000") == 2; }));
  EXPECT_TRUE(FileExists(m_dir.File(L"nav.bin")));
  EXPECT_EQ(Text(m_browser).find(L"Heading"), 0u);  // the page stays
}

// The engine started by a thread that works on a desktop of its own.
class OwnDesktopTest : public EngineTest {
 protected:
  void SetUp() override {
    // UsePrivateDesktop runs before EngineTest::SetUp, so the engine is started only after the
    // desktop is set.
    ASSERT_TRUE(UsePrivateDesktop());
    EngineTest::SetUp();
  }
};

TEST_F(OwnDesktopTest, BrowserWindowsAreChildrenOnTheDesktopOfTheThreadThatStartedTheEngine) {
  MiniHttpServer server(
      [](const MiniHttpRequest&) { return MiniHttpResponse::Html("<p>on its desktop</p>"); });
  ASSERT_TRUE(server.Start());
  CefRefPtr<CefBrowser> browser = Open(server.WUrl("/"));
  ASSERT_NE(browser, nullptr);
  HWND window = browser->GetHost()->GetWindowHandle();
  // m_parent comes from the fixture. The browser window must be its child and run on a thread
  // whose desktop is the test thread's.
  EXPECT_EQ(GetParent(window), m_parent);
  EXPECT_EQ(GetThreadDesktop(GetWindowThreadProcessId(window, nullptr)),
            GetThreadDesktop(GetCurrentThreadId()));
  EXPECT_TRUE(WaitLoaded(browser));
  EXPECT_EQ(Text(browser), L"on its desktop");
  browser = nullptr;
  // The reference is dropped before CloseAll, and the local server is stopped last.
  CloseAll();
  server.Stop();
}

}  // namespace
