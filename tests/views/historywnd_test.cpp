// The clear-browsing-data window in its real modal loop, against a real
// profile in a temporary data folder: history and typed searches in a SQLite
// file, download rows, the engine's cookie store with its cookie file, and
// files in the cache and log folders. The window's steps run on its own
// 500 ms timer; the tests count its ticks, never the time.

#include <windows.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/config.h"
#include "base/languagemanager.h"
#include "core/downloadmanager.h"
#include "core/mainframe.h"
#include "core/zrbrowserapp.h"
#include "data/database.h"
#include "include/cef_cookie.h"
#include "tests/support/components/window_capture.h"
#include "tests/support/core/no_frame.h"
#include "tests/views/dialog_fixture.h"
#include "tests/views/timer_ticks.h"
#include "views/dialogs.h"
#include "views/historywnd.h"

namespace {

const wchar_t* const kBoxes[] = {L"cb_rec", L"cb_dl", L"cb_file", L"cb_cookie", L"cb_pwd", L"cb_form"};
// The pictures of words: the line above the boxes, each box's label and the
// exit-clean box's.
const wchar_t* const kLabels[] = {L"history/descript", L"history/browselist",   L"history/downloadlist",
                                  L"history/pics",     L"history/cookie",       L"history/password",
                                  L"history/form",     L"history/exitautoclear"};

class CookieCounter : public CefCookieVisitor {
 public:
  int count = 0;
  bool Visit(const CefCookie&, int, int, bool&) override {
    ++count;
    return true;
  }
  IMPLEMENT_REFCOUNTING(CookieCounter);
};

// What the profile holds of each kind of browsing data.
struct Profile {
  int history = 0;
  int searches = 0;
  std::vector<int> downloads;  // statuses of the rows, newest first
  std::vector<int> listed;     // statuses in the downloads list
  int engineCookies = 0;
  int cookieFiles = 0;
  int cacheFiles = 0;
  int logFiles = 0;
};

// Counts through the "\\?\" form, which reaches paths of any length.
int FilesBelow(const std::wstring& folder) {
  int count = 0;
  WIN32_FIND_DATAW found;
  HANDLE find = ::FindFirstFileW((L"\\\\?\\" + folder + L"*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return 0;
  do {
    std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      count += FilesBelow(folder + name + L"\\");
    else
      ++count;
  } while (::FindNextFileW(find, &found));
  ::FindClose(find);
  return count;
}

class HistoryWndTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    UseLanguages();
    ASSERT_TRUE(m_other.Create(nullptr, L"other", WS_POPUP, 0, 600, 300, 200, 200));
    // The window that owns the dialog, as the main window does.
    ASSERT_TRUE(m_main.Create(nullptr, L"main", WS_POPUP | WS_VISIBLE, 0, 0, 0, 800, 600));
  }

  void TearDown() override {
    // The engine's store lets go of the cookie file.
    CefCookieManager::GetGlobalManager(nullptr)->SetStoragePath(CefString(), false, nullptr);
    DialogTest::TearDown();
  }

  static std::wstring Folder(const wchar_t* key) { return Config::Instance()->Get(key); }

  // A new data folder with its database and its cookie, cache and log
  // folders, holding some of everything: two visits, two typed searches,
  // downloads in every state, a signed-in site's cookies in the engine (kept
  // in its cookie folder), and files in the cache and log folders.
  void FreshProfile() {
    std::wstring data = m_dir.File(L"profile" + std::to_wstring(++m_profiles) + L"\\");
    ASSERT_TRUE(::CreateDirectoryW(data.c_str(), nullptr));
    Config* config = Config::Instance();
    config->Set(L"appdata/path", data);
    for (const wchar_t* kind : {L"Cookie", L"Cache", L"Log"}) {
      std::wstring folder = data + kind + L"\\";
      ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
      std::wstring key = std::wstring(L"appdata/") + kind;
      std::transform(key.begin(), key.end(), key.begin(), ::towlower);
      config->Set(key, folder);
    }
    // The downloads list of the last profile goes with it.
    DownloadManager* downloads = DownloadManager::GetInstance();
    for (const DownloadItem& item : downloads->Items()) downloads->RemoveById(item.id);
    Database* db = Database::Instance();
    ASSERT_EQ(0, db->Open(data + L"zr.dat"));
    ASSERT_EQ(0, db->Migrate());
    ASSERT_EQ(0, db->AddHistoryUrl(L"http://visited.example/a"));
    ASSERT_EQ(0, db->AddHistoryUrl(L"http://visited.example/b"));
    ASSERT_EQ(0, db->AddSearchText(L"weather"));
    ASSERT_EQ(0, db->AddSearchText(L"news"));
    // Downloads of earlier runs, as the downloads list loads them at start,
    // then a running and a paused one of this run.
    int stored[] = {DOWNLOAD_COMPLETE, DOWNLOAD_CANCELLED, DOWNLOAD_COMPLETE};
    for (int i = 0; i < 3; ++i) {
      DownloadItem item;
      item.url = L"http://files.example/" + std::to_wstring(i);
      item.path = data + L"file" + std::to_wstring(i);
      item.name = L"file" + std::to_wstring(i);
      item.status = stored[i];
      ASSERT_EQ(0, db->SaveDownload(&item));
    }
    ASSERT_EQ(0, downloads->LoadAll());
    for (int id : {1, 2}) {
      std::wstring url = L"http://files.example/live" + std::to_wstring(id);
      std::wstring file = data + L"live" + std::to_wstring(id);
      ASSERT_EQ(0, downloads->Start(id, url, file + L".tmp", file, L"live"));
      if (id == 2) {
        ASSERT_EQ(0, downloads->Update(id, DOWNLOAD_PAUSED, url, 0, 10, 100));
      }
    }
    CefRefPtr<CefCookieManager> cookies = CefCookieManager::GetGlobalManager(nullptr);
    ASSERT_TRUE(cookies->SetStoragePath(Folder(L"appdata/cookie"), true, nullptr));
    for (const char* name : {"sid", "remember"}) {
      CefCookie cookie;
      CefString(&cookie.name).FromASCII(name);
      CefString(&cookie.value).FromASCII("signed-in");
      ASSERT_TRUE(cookies->SetCookie("http://signin.example/", cookie, nullptr));
    }
    std::wstring cache = Folder(L"appdata/cache");
    ASSERT_TRUE(::CreateDirectoryW((cache + L"index\\").c_str(), nullptr));
    ASSERT_TRUE(WriteFileBytes(cache + L"data_0", "cached"));
    ASSERT_TRUE(WriteFileBytes(cache + L"index\\f_1", "cached"));
    // The engine nests its cache deeply: a file under a path of 300
    // characters.
    std::wstring deep = cache;
    for (wchar_t n = L'a'; deep.size() < 300; ++n) {
      deep += std::wstring(60, n) + L"\\";
      ASSERT_TRUE(::CreateDirectoryW((L"\\\\?\\" + deep).c_str(), nullptr));
    }
    ASSERT_TRUE(WriteFileBytes(L"\\\\?\\" + deep + L"f_2", "cached"));
    ASSERT_TRUE(WriteFileBytes(Folder(L"appdata/log") + L"chromium.log", "log"));
  }

  Profile Take() {
    Profile p;
    Database* db = Database::Instance();
    p.history = db->CountHistory();
    p.searches = db->CountRows("searchtext");
    std::vector<DownloadItem*> items;
    db->LoadDownloads(&items);
    for (DownloadItem* item : items) {
      p.downloads.push_back(item->status);
      delete item;
    }
    for (const DownloadItem& item : DownloadManager::GetInstance()->Items()) p.listed.push_back(item.status);
    CefRefPtr<CookieCounter> counter = new CookieCounter();
    CefCookieManager::GetGlobalManager(nullptr)->VisitAllCookies(counter);
    p.engineCookies = counter->count;
    p.cookieFiles = FilesBelow(Folder(L"appdata/cookie"));
    p.cacheFiles = FilesBelow(Folder(L"appdata/cache"));
    p.logFiles = FilesBelow(Folder(L"appdata/log"));
    return p;
  }

  COptionUI* Box(const wchar_t* name) const {
    CControlUI* control = Shown(name);
    return control ? static_cast<COptionUI*>(control->GetInterface(L"Option")) : nullptr;
  }
  bool Ticked(const wchar_t* name) const {
    COptionUI* box = Box(name);
    return box && box->IsSelected();
  }

  // Once the window shows: ticks exactly the boxes of |ticked| by clicking
  // them, then the clear button.
  std::vector<LoopScript::Step> TickAndClear(std::set<std::wstring> ticked) {
    return {[this] { return Shown(L"history/clearbtn") != nullptr; },
            [this, ticked] {
              for (const wchar_t* name : kBoxes) {
                COptionUI* box = Box(name);
                if (box && box->IsSelected() != (ticked.count(name) > 0)) ClickControl(box);
              }
              for (const wchar_t* name : kBoxes) EXPECT_EQ(Ticked(name), ticked.count(name) > 0);
              return Click(L"history/clearbtn");
            }};
  }

  // Puts the other window in front, as a click elsewhere does.
  void FocusElsewhere() {
    ::ShowWindow(m_other.GetHWND(), SW_SHOW);
    ::SetForegroundWindow(m_other.GetHWND());
  }

  const POINT m_at = {500, 80};
  PlainTestWnd m_other;
  PlainTestWnd m_main;
  int m_profiles = 0;
};

TEST_F(HistoryWndTest, EachBoxClearsItsKindAndNothingElse) {
  enum Kind { kRecords, kDownloads, kCookies, kCache };
  struct Case {
    const wchar_t* box;
    Kind kind;
  } cases[] = {
      {L"cb_rec", kRecords},    {L"cb_dl", kDownloads}, {L"cb_file", kCache},
      {L"cb_cookie", kCookies}, {L"cb_pwd", kCache},    {L"cb_form", kCache},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "box " << std::string(c.box, c.box + wcslen(c.box)));
    FreshProfile();
    Profile before = Take();
    ASSERT_EQ(2, before.history);
    ASSERT_EQ(2, before.searches);
    ASSERT_EQ(5u, before.downloads.size());
    ASSERT_EQ(5u, before.listed.size());
    ASSERT_EQ(2, before.engineCookies);
    ASSERT_EQ(1, before.cookieFiles);
    ASSERT_EQ(3, before.cacheFiles);
    TimerTicks ticks(L"ZRHistoryWnd", HistoryWnd::kClearTimerId);
    LoopScript script(TickAndClear({c.box}));

    ShowHistoryWnd(m_main.GetHWND(), m_at);

    EXPECT_TRUE(script.Done());
    EXPECT_FALSE(script.Stalled());
    EXPECT_FALSE(::IsWindow(DialogHwnd()));
    // One step for the kind, one that finds nothing left and closes.
    EXPECT_EQ(2, ticks.Count());
    Profile after = Take();
    Profile expected = before;
    if (c.kind == kRecords) expected.history = expected.searches = 0;
    // Running, paused and cancelled downloads stay.
    if (c.kind == kDownloads) {
      expected.downloads = {DOWNLOAD_PAUSED, DOWNLOAD_RUNNING, DOWNLOAD_CANCELLED};
      expected.listed = {DOWNLOAD_CANCELLED, DOWNLOAD_RUNNING, DOWNLOAD_PAUSED};
    }
    if (c.kind == kCookies) expected.engineCookies = expected.cookieFiles = 0;
    if (c.kind == kCache) expected.cacheFiles = 0;
    EXPECT_EQ(expected.history, after.history);
    EXPECT_EQ(expected.searches, after.searches);
    EXPECT_EQ(expected.downloads, after.downloads);
    EXPECT_EQ(expected.listed, after.listed);
    EXPECT_EQ(expected.engineCookies, after.engineCookies);
    EXPECT_EQ(expected.cookieFiles, after.cookieFiles);
    EXPECT_EQ(expected.cacheFiles, after.cacheFiles);
    EXPECT_EQ(1, after.logFiles);
    // The folders themselves stay.
    DWORD attributes = ::GetFileAttributesW((Folder(L"appdata/cache") + L"index").c_str());
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));
  }
}

TEST_F(HistoryWndTest, AllKindsAtOnceLeaveAnEmptyProfile) {
  FreshProfile();
  TimerTicks ticks(L"ZRHistoryWnd", HistoryWnd::kClearTimerId);
  LoopScript script(TickAndClear({L"cb_rec", L"cb_dl", L"cb_file", L"cb_cookie", L"cb_pwd", L"cb_form"}));

  ShowHistoryWnd(m_main.GetHWND(), m_at);

  EXPECT_TRUE(script.Done());
  EXPECT_EQ(7, ticks.Count());
  Profile after = Take();
  EXPECT_EQ(0, after.history);
  EXPECT_EQ(0, after.searches);
  EXPECT_EQ((std::vector<int>{DOWNLOAD_PAUSED, DOWNLOAD_RUNNING, DOWNLOAD_CANCELLED}), after.downloads);
  EXPECT_EQ((std::vector<int>{DOWNLOAD_CANCELLED, DOWNLOAD_RUNNING, DOWNLOAD_PAUSED}), after.listed);
  EXPECT_EQ(0, after.engineCookies);
  EXPECT_EQ(0, after.cookieFiles);
  EXPECT_EQ(0, after.cacheFiles);
  // The log is cleared only at exit.
  EXPECT_EQ(1, after.logFiles);
}

TEST_F(HistoryWndTest, OpensUnderItsPointWithTheBoxesTheSettingAndTheLanguagesPictures) {
  UseLanguages(L"usa");
  FreshProfile();
  ASSERT_EQ(0, Database::Instance()->SetExitClean(true));
  Profile before = Take();
  RECT place = {};
  std::vector<bool> ticked, enabled;
  bool exitClean = false;
  std::wstring background, button, hot;
  LoopScript script({[this] { return Shown(L"history/clearbtn") != nullptr; },
                     [&] {
                       ::GetWindowRect(DialogHwnd(), &place);
                       for (const wchar_t* name : kBoxes) {
                         ticked.push_back(Ticked(name));
                         enabled.push_back(Box(name)->IsEnabled());
                       }
                       exitClean = Ticked(L"exitclean_chk");
                       CPaintManagerUI* manager = Dialog()->GetManager();
                       background = manager->FindControl(L"history/exitautoclear")->GetBkImage();
                       auto* clear = static_cast<CButtonUI*>(
                           manager->FindControl(L"history/clearbtn")->GetInterface(L"Button"));
                       button = clear->GetNormalImage();
                       hot = clear->GetHotImage();
                       return Click(L"cancel_btn");
                     }});

  ShowHistoryWnd(m_main.GetHWND(), m_at);

  EXPECT_TRUE(script.Done());
  EXPECT_EQ(m_at.x, place.right);
  EXPECT_EQ(m_at.y, place.top);
  // Records and downloads are ticked to start with; every box can be
  // ticked.
  EXPECT_EQ((std::vector<bool>{true, true, false, false, false, false}), ticked);
  EXPECT_EQ((std::vector<bool>{true, true, true, true, true, true}), enabled);
  EXPECT_TRUE(exitClean);
  EXPECT_EQ(L"LangPic\\EN\\clear_08.png", background);
  EXPECT_EQ(L"LangPic\\EN\\clear_btn01.png", button);
  EXPECT_EQ(L"LangPic\\EN\\clear_btn01_hover.png", hot);
  // Cancel clears nothing, whatever is ticked.
  Profile after = Take();
  EXPECT_EQ(before.history, after.history);
  EXPECT_EQ(before.downloads, after.downloads);
  EXPECT_TRUE(Database::Instance()->GetExitClean());
}

TEST_F(HistoryWndTest, AKindThatCannotBeClearedKeepsItsBoxUntickedAndTheWindowOpen) {
  TempDir outside;
  HANDLE held = INVALID_HANDLE_VALUE;
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::set<std::wstring> ticked;
    const wchar_t* failing;
    // What goes all the same.
    std::function<void(const Profile&)> check;
  };
  const Case cases[] = {
      {"the typed searches' table is gone",
       [] { ASSERT_GE(Database::Instance()->Exec(L"drop table searchtext;"), 0); },
       {L"cb_rec", L"cb_cookie"},
       L"cb_rec",
       [](const Profile& p) {
         EXPECT_EQ(0, p.history);
         EXPECT_EQ(0, p.engineCookies);
       }},
      {"the download table is gone",
       [] { ASSERT_GE(Database::Instance()->Exec(L"drop table download;"), 0); },
       {L"cb_dl", L"cb_form"},
       L"cb_dl",
       [](const Profile& p) { EXPECT_EQ(0, p.cacheFiles); }},
      {"the cookie folder lies outside the data folder",
       [&] {
         ASSERT_TRUE(WriteFileBytes(outside.File(L"Cookies"), "kept"));
         Config::Instance()->Set(L"appdata/cookie", outside.Path());
       },
       {L"cb_cookie", L"cb_pwd"},
       L"cb_cookie",
       [&](const Profile& p) {
         // The engine forgets its cookies; the foreign folder is not touched.
         EXPECT_EQ(0, p.engineCookies);
         EXPECT_TRUE(FileExists(outside.File(L"Cookies")));
       }},
      {"a cache file is held open without shared delete",
       [&] {
         held = ::CreateFileW((Folder(L"appdata/cache") + L"index\\f_1").c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
         ASSERT_NE(held, INVALID_HANDLE_VALUE);
       },
       {L"cb_rec", L"cb_pwd"},
       L"cb_pwd",
       [&](const Profile& p) {
         EXPECT_EQ(0, p.history);
         // The other cache file went all the same.
         EXPECT_EQ(1, p.cacheFiles);
         EXPECT_FALSE(FileExists(Folder(L"appdata/cache") + L"data_0"));
       }},
      {"the cache folder lies outside the data folder",
       [&] {
         ASSERT_TRUE(WriteFileBytes(outside.File(L"data_0"), "kept"));
         Config::Instance()->Set(L"appdata/cache", outside.Path());
       },
       {L"cb_rec", L"cb_form"},
       L"cb_form",
       [&](const Profile& p) {
         EXPECT_EQ(0, p.history);
         EXPECT_EQ(0, p.searches);
         EXPECT_TRUE(FileExists(outside.File(L"data_0")));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreshProfile();
    c.arrange();
    TimerTicks ticks(L"ZRHistoryWnd", HistoryWnd::kClearTimerId);
    int steps = static_cast<int>(c.ticked.size());
    std::vector<bool> after;
    bool open = false;
    std::vector<LoopScript::Step> script = TickAndClear(c.ticked);
    // The run ends on the tick after its last kind; the window stays.
    script.push_back([&] { return ticks.Count() == steps + 1; });
    script.push_back([&] {
      for (const wchar_t* name : kBoxes) after.push_back(Ticked(name));
      open = ::IsWindowVisible(DialogHwnd()) != FALSE;
      return Click(L"cancel_btn");
    });
    LoopScript run(script);

    ShowHistoryWnd(m_main.GetHWND(), m_at);

    EXPECT_TRUE(run.Done());
    EXPECT_TRUE(open);
    EXPECT_EQ(steps + 1, ticks.Count());
    ASSERT_EQ(6u, after.size());
    for (size_t i = 0; i < 6; ++i) {
      bool done = c.ticked.count(kBoxes[i]) > 0 && std::wstring(kBoxes[i]) != c.failing;
      EXPECT_EQ(done, after[i]) << std::string(kBoxes[i], kBoxes[i] + wcslen(kBoxes[i]));
    }
    c.check(Take());
    if (held != INVALID_HANDLE_VALUE) ::CloseHandle(held);
    held = INVALID_HANDLE_VALUE;
  }
}

TEST_F(HistoryWndTest, AKindThatFailedRunsAgainWithTheNextClickAndTheWindowClosesOnlyWhenItWent) {
  FreshProfile();
  std::wstring cache = Folder(L"appdata/cache");
  // Another program holds a cache file open.
  HANDLE held = ::CreateFileW((cache + L"data_0").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  TimerTicks ticks(L"ZRHistoryWnd", HistoryWnd::kClearTimerId);
  struct Seen {
    bool open = false;
    bool records = false;
    bool cache = true;
    int cacheFiles = -1;
  } first, second;
  auto look = [this, &cache](Seen* seen) {
    seen->open = ::IsWindowVisible(DialogHwnd()) != FALSE;
    seen->records = Ticked(L"cb_rec");
    seen->cache = Ticked(L"cb_pwd");
    seen->cacheFiles = FilesBelow(cache);
  };
  std::vector<LoopScript::Step> steps = TickAndClear({L"cb_rec", L"cb_pwd"});
  // The first run: records go, the cache does not; the window stays.
  steps.push_back([&] { return ticks.Count() == 3; });
  steps.push_back([&] {
    look(&first);
    // Clear again, nothing ticked by hand: the records' box is ticked as
    // done, the cache's is not, and the file is still held.
    return Click(L"history/clearbtn");
  });
  steps.push_back([&] { return ticks.Count() == 6; });
  steps.push_back([&] {
    look(&second);
    // The other program lets go; Clear once more.
    ::CloseHandle(held);
    held = INVALID_HANDLE_VALUE;
    return Click(L"history/clearbtn");
  });
  LoopScript script(steps);

  ShowHistoryWnd(m_main.GetHWND(), m_at);

  EXPECT_TRUE(script.Done());
  EXPECT_FALSE(script.Stalled());
  if (held != INVALID_HANDLE_VALUE) ::CloseHandle(held);
  for (const Seen* seen : {&first, &second}) {
    EXPECT_TRUE(seen->open);
    EXPECT_TRUE(seen->records);
    EXPECT_FALSE(seen->cache);
    EXPECT_EQ(1, seen->cacheFiles);
  }
  // The third run cleared the records and the cache, then closed the window.
  EXPECT_FALSE(::IsWindow(DialogHwnd()));
  EXPECT_EQ(9, ticks.Count());
  Profile after = Take();
  EXPECT_EQ(0, after.cacheFiles);
  EXPECT_EQ(0, after.history);
}

TEST_F(HistoryWndTest, AMissingFolderAndNamesEndingInADotCountAsCleared) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    const wchar_t* box;
  };
  const Case cases[] = {
      {"the cookie folder is not there",
       [] {
         // The engine lets go of its file, which goes with its folder.
         CefCookieManager::GetGlobalManager(nullptr)->SetStoragePath(CefString(), false, nullptr);
         std::wstring cookie = Folder(L"appdata/cookie");
         ASSERT_TRUE(::DeleteFileW((cookie + L"Cookies").c_str()));
         ASSERT_TRUE(::RemoveDirectoryW(cookie.c_str()));
       },
       L"cb_cookie"},
      {"cache files named with a trailing dot and space",
       [] {
         // Made, like the engine makes them, through the "\\?\" form.
         std::wstring cache = L"\\\\?\\" + Folder(L"appdata/cache");
         ASSERT_TRUE(WriteFileBytes(cache + L"a.", "cached"));
         ASSERT_TRUE(WriteFileBytes(cache + L"index\\b ", "cached"));
         ASSERT_EQ(5, FilesBelow(Folder(L"appdata/cache")));
       },
       L"cb_pwd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreshProfile();
    c.arrange();
    TimerTicks ticks(L"ZRHistoryWnd", HistoryWnd::kClearTimerId);
    std::vector<LoopScript::Step> steps = TickAndClear({c.box});
    // A window still open after the run, its box unticked, failed the kind:
    // it is closed by hand.
    bool leftOpen = false;
    steps.push_back([&] {
      if (ticks.Count() < 2) return false;
      if (::IsWindow(DialogHwnd()) && !Ticked(c.box)) {
        leftOpen = true;
        Click(L"cancel_btn");
      }
      return true;
    });
    LoopScript script(steps);

    ShowHistoryWnd(m_main.GetHWND(), m_at);

    EXPECT_FALSE(script.Stalled());
    EXPECT_FALSE(leftOpen);
    // The kind's step and the end of the run, which closed the window: the
    // kind went.
    EXPECT_FALSE(::IsWindow(DialogHwnd()));
    EXPECT_EQ(2, ticks.Count());
    Profile after = Take();
    if (std::wstring(c.box) == L"cb_pwd") {
      EXPECT_EQ(0, after.cacheFiles);
    } else {
      EXPECT_EQ(0, after.engineCookies);
      EXPECT_EQ(0, after.cookieFiles);
      // Not made again by the clearing.
      EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(Folder(L"appdata/cookie").c_str()));
    }
  }
}

TEST_F(HistoryWndTest, ARunGoesOnToItsEndThroughAFocusLossAndASecondClick) {
  FreshProfile();
  TimerTicks ticks(L"ZRHistoryWnd", HistoryWnd::kClearTimerId);
  std::vector<LoopScript::Step> steps = TickAndClear({L"cb_rec", L"cb_cookie"});
  steps.push_back([this] {
    // While the run waits for its first step: the downloads ticked and the
    // clear button clicked again, then the focus taken elsewhere.
    EXPECT_TRUE(ClickControl(Box(L"cb_dl")));
    EXPECT_TRUE(Click(L"history/clearbtn"));
    FocusElsewhere();
    return true;
  });
  LoopScript script(steps);

  ShowHistoryWnd(m_main.GetHWND(), m_at);

  EXPECT_TRUE(script.Done());
  EXPECT_FALSE(::IsWindow(DialogHwnd()));
  // The first run's two kinds, then its end: the window closed itself.
  EXPECT_EQ(3, ticks.Count());
  Profile after = Take();
  EXPECT_EQ(0, after.history);
  EXPECT_EQ(0, after.engineCookies);
  EXPECT_EQ(5u, after.downloads.size());
  EXPECT_EQ(5u, after.listed.size());
}

TEST_F(HistoryWndTest, IdleItClosesWhenItLosesTheFocusAndClearsNothing) {
  FreshProfile();
  Profile before = Take();
  TimerTicks ticks(L"ZRHistoryWnd", HistoryWnd::kClearTimerId);
  LoopScript script({[this] { return Shown(L"history/clearbtn") != nullptr; },
                     [this] {
                       FocusElsewhere();
                       return true;
                     }});

  ShowHistoryWnd(m_main.GetHWND(), m_at);

  EXPECT_TRUE(script.Done());
  EXPECT_FALSE(script.Stalled());
  EXPECT_EQ(0, ticks.Count());
  Profile after = Take();
  EXPECT_EQ(before.history, after.history);
  EXPECT_EQ(before.engineCookies, after.engineCookies);
  EXPECT_EQ(before.downloads, after.downloads);
}

TEST_F(HistoryWndTest, TheExitCleanBoxSwitchesTheCleanUpOfTheNextExit) {
  struct Case {
    const char* what;
    bool stored;
    bool storable;
    // The box and the setting after one click on the box.
    bool after;
  } cases[] = {
      {"switched on", false, true, true},
      {"switched off", true, true, false},
      // The setting's table is gone: the box shows what is stored.
      {"not storable", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreshProfile();
    ASSERT_EQ(0, Database::Instance()->SetExitClean(c.stored));
    if (!c.storable) {
      ASSERT_GE(Database::Instance()->Exec(L"drop table info;"), 0);
    }
    bool shown = !c.stored, clicked = !c.after, storedAtOnce = !c.after;
    LoopScript script({[this] { return Shown(L"exitclean_chk") != nullptr; },
                       [&] {
                         shown = Ticked(L"exitclean_chk");
                         return ClickControl(Box(L"exitclean_chk"));
                       },
                       [&] {
                         clicked = Ticked(L"exitclean_chk");
                         storedAtOnce = Database::Instance()->GetExitClean();
                         return Click(L"cancel_btn");
                       }});

    ShowHistoryWnd(m_main.GetHWND(), m_at);

    EXPECT_TRUE(script.Done());
    EXPECT_EQ(c.storable && c.stored, shown);
    EXPECT_EQ(c.after, clicked);
    EXPECT_EQ(c.after, storedAtOnce);

    // The next exit, through the application's real shutdown.
    CZRBrowserApp app(std::make_shared<NoFrame>());
    EXPECT_EQ(0, app.Shutdown());
    Profile after = Take();
    EXPECT_EQ(c.after ? 0 : 2, after.history);
    EXPECT_EQ(c.after ? 0 : 2, after.searches);
    EXPECT_EQ(c.after ? 0 : 1, after.cookieFiles);
    EXPECT_EQ(c.after ? 0 : 3, after.cacheFiles);
    EXPECT_EQ(c.after ? 0 : 1, after.logFiles);
  }
}

TEST_F(HistoryWndTest, TheWindowInChineseIsKeptAsAPicture) {
  UseLanguages(L"china");
  WindowPicture picture;
  bool captured = false;
  std::wstring titleImage;
  RECT title = {}, button = {};
  std::vector<RECT> labels;
  LoopScript script({[this] { return Shown(L"history/clearbtn") != nullptr; },
                     [&] {
                       ::UpdateWindow(DialogHwnd());
                       CPaintManagerUI* manager = Dialog()->GetManager();
                       auto place = [&](const wchar_t* name) {
                         RECT rc = manager->FindControl(name)->GetPos();
                         ::MapWindowPoints(DialogHwnd(), nullptr, reinterpret_cast<POINT*>(&rc), 2);
                         return rc;
                       };
                       titleImage = manager->FindControl(L"history/history")->GetBkImage();
                       title = place(L"history/history");
                       button = place(L"history/clearbtn");
                       for (const wchar_t* name : kLabels) labels.push_back(place(name));
                       captured = CaptureWindows({DialogHwnd()}, &picture);
                       return Click(L"cancel_btn");
                     }});

  ShowHistoryWnd(m_main.GetHWND(), m_at);

  EXPECT_TRUE(script.Done());
  ASSERT_TRUE(captured);
  EXPECT_TRUE(SavePng(picture, ArtifactPath(L"clear_data_window.png")));
  EXPECT_EQ(L"LangPic\\CN\\clear_title.png", titleImage);
  // Every picture shows its words: dark on the title and the labels, white
  // on the blue button.
  EXPECT_GT(picture.Count(title, IsDark), 60);
  for (const RECT& label : labels) EXPECT_GT(picture.Count(label, IsDark), 20);
  EXPECT_GT(picture.Count(button,
                          [](uint32_t p) {
                            return ((p >> 16) & 0xFF) > 220 && ((p >> 8) & 0xFF) > 220 && (p & 0xFF) > 220;
                          }),
            30);
}

}  // namespace
