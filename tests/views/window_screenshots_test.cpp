// Every window of the browser in every language of the main menu, as the
// user sees it: the main window, a toolbar button's tooltip, the main menu
// (signed out and signed in), the downloads window with a running, a
// paused, a finished and a cancelled download, the add-favourite, rename,
// clear-data and search-engine windows, the login window's three pages, the
// protection panel with its node list, the message box, the start page and
// the engine's error page for a long address. Each is pictured into the
// build's artefacts ("screen_<language>_<window>.png"); outside Chinese none
// of the texts our layouts and the start page show on screen is Chinese, and
// the error page keeps its address within the page.

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>
#include <json/json.h>

#include <functional>
#include <string>
#include <vector>

#include "base/config.h"
#include "base/languagemanager.h"
#include "base/strconv.h"
#include "base/urlutils.h"
#include "core/downloadmanager.h"
#include "core/page.h"
#include "core/pages.h"
#include "core/tabcefbody.h"
#include "net/accountsession.h"
#include "platform/cef/engine/engine_testing.h"
#include "tests/support/components/window_capture.h"
#include "tests/support/platform/mini_http_server.h"
#include "tests/support/platform/temp_dir.h"
#include "tests/views/menuwnd_fixture.h"
#include "views/dialogs.h"

namespace {

const wchar_t* const kLanguages[] = {L"china", L"usa", L"thailand", L"vietnam"};

bool IsChinese(wchar_t c) {
  return (c >= 0x3000 && c <= 0x303F) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

bool HasChinese(const std::wstring& text) {
  for (wchar_t c : text)
    if (IsChinese(c)) return true;
  return false;
}

// The shown tooltip window of this thread; null when none is shown.
HWND ShownTooltip() {
  HWND found = nullptr;
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND window, LPARAM param) -> BOOL {
        wchar_t name[64] = {};
        if (!::IsWindowVisible(window) || !::GetClassNameW(window, name, 64) ||
            _wcsicmp(name, L"tooltips_class32") != 0)
          return TRUE;
        *reinterpret_cast<HWND*>(param) = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

CControlUI* CALLBACK CollectChinese(CControlUI* control, LPVOID data) {
  auto* found = static_cast<std::vector<std::string>*>(data);
  for (const std::wstring& text : {std::wstring(control->GetText()), std::wstring(control->GetToolTip())}) {
    for (wchar_t c : text) {
      if (!IsChinese(c)) continue;
      found->push_back(WideToUtf8(std::wstring(control->GetName()) + L": " + text));
      break;
    }
  }
  return nullptr;
}

class WindowScreenshotsTest : public MenuWndTest {
 protected:
  using Steps = MenuWndTest::Steps;

  void SetUp() override {
    MenuWndTest::SetUp();
    if (HasFatalFailure()) return;
    // A user who chooses nodes, and nodes whose names are no text of ours.
    Json::Value user;
    user["username"] = "tester";
    user["password"] = "secret123";
    user["id"] = 1001;
    user["user_group"] = "内部用户";
    user["select_permission"] = true;
    user["name"] = "tester";
    user["sex"] = "1";
    user["status"] = "1";
    user["vpn_access"] = true;
    user["minutes_left"] = 600;
    Json::Value state;
    state["users"].append(user);
    state["nodes"].append(Node(11, 1, "Thailand", "Bangkok", 18011));
    state["nodes"].append(Node(12, 1, "Thailand", "Chiang Mai", 18012));
    state["nodes"].append(Node(21, 2, "Vietnam", "Hanoi", 18021));
    ASSERT_TRUE(m_service.SetState(state));
    // The shipped start page, as the browser opens it.
    Config::Instance()->Set(L"newpage", HomePageUrl());
    Config::Instance()->Set(L"homepage", HomePageUrl());
    AddDownloads();
  }

  // A download in each state the downloads window shows: running, paused,
  // finished (its file in place) and cancelled.
  void AddDownloads() {
    DownloadManager* downloads = DownloadManager::GetInstance();
    auto start = [&](int64_t id, const std::wstring& name) {
      std::wstring url = L"http://127.0.0.1:9/files/" + name;
      std::wstring path = m_dir.File(name);
      ASSERT_EQ(0, downloads->Start(id, url, path + L".tmp", path, name));
      ASSERT_EQ(0, downloads->Update(id, DOWNLOAD_RUNNING, url, 640 * 1024, 3 << 20, 8 << 20));
    };
    start(1, L"setup-2.4.1.exe");
    start(2, L"holiday-photos-2024.zip");
    ASSERT_EQ(0, downloads->TogglePause(2));
    ASSERT_TRUE(WriteFileBytes(m_dir.File(L"annual-report.pdf.tmp"), std::string(1024, 'r')));
    start(3, L"annual-report.pdf");
    ASSERT_EQ(0, downloads->Update(3, DOWNLOAD_COMPLETE, L"http://127.0.0.1:9/files/annual-report.pdf", 0,
                                   1024, 1024));
    start(4, L"video-lecture.mp4");
    ASSERT_EQ(0, downloads->Cancel(4));
  }

  static Json::Value Node(int id, int countryId, const char* country, const char* area, int port) {
    Json::Value node;
    node["id"] = id;
    node["country_id"] = countryId;
    node["country"] = country;
    node["ip"] = "127.0.0.1";
    node["area"] = area;
    node["port"] = port;
    node["status"] = 1;
    return node;
  }

  void UseLanguage(const wchar_t* id) {
    ASSERT_EQ(0, LanguageManager::Instance()->SetLanguage(id));
    m_language = id;
    m_wnd->ApplyTooltips();
  }

  // A step that pictures |windows()| as "screen_<language>_<what>.png" and,
  // outside Chinese, notes the Chinese texts of the running dialog.
  LoopScript::Step Shot(const std::string& what, std::function<std::vector<HWND>()> windows) {
    return [this, what, windows] {
      WindowPicture picture;
      std::wstring name = L"screen_" + m_language + L"_" + Utf8ToWide(what) + L".png";
      if (!CaptureWindows(windows(), &picture) || !SavePng(picture, ArtifactPath(name))) {
        ADD_FAILURE() << "no picture of " << WideToUtf8(name);
      }
      m_pictures.push_back(WideToUtf8(name));
      if (m_language != L"china" && m_dialog.Dialog()) {
        std::vector<std::string> chinese;
        m_dialog.Dialog()->GetManager()->GetRoot()->FindControl(CollectChinese, &chinese, UIFIND_VISIBLE);
        for (const std::string& text : chinese)
          ADD_FAILURE() << WideToUtf8(m_language) << " " << what << " shows Chinese: " << text;
      }
      return true;
    };
  }
  // A step that pictures the running dialog.
  LoopScript::Step ShotOfDialog(const std::string& what) {
    return Shot(what, [this] { return std::vector<HWND>{m_dialog.DialogHwnd()}; });
  }
  // Waits until a dialog of |className| shows |control|.
  LoopScript::Step WaitFor(const wchar_t* className, const wchar_t* control) {
    return [this, className, control] { return RunningClass() == className && m_dialog.Shown(control); };
  }
  LoopScript::Step CloseDialog() {
    return [this] {
      m_dialog.Dialog()->Close(IDCANCEL);
      return true;
    };
  }
  // Runs |open|, which runs a dialog, with |steps| acting inside it.
  void RunWith(const Steps& steps, const std::function<void()>& open) {
    LoopScript script(steps);
    open();
    EXPECT_TRUE(script.Done()) << WideToUtf8(m_language);
    EXPECT_FALSE(script.Stalled()) << WideToUtf8(m_language);
    LoopScript::DrainStallQuit();
  }
  POINT Below(const wchar_t* control) {
    return DialogCornerBelow(ScreenRect(control), DialogCorner::kTopRight, 3);
  }

  void ShootMenu(const std::string& what) {
    EXPECT_TRUE(RunMenu({WaitFor(L"ZRMenuWnd", L"menu/history"), ShotOfDialog(what), CloseDialog()}))
        << WideToUtf8(m_language);
  }

  // The tooltip of the protection button (the longest the toolbar shows),
  // as the mouse resting on the button brings it.
  void ShootTooltip() {
    RECT rc = Control(L"protect_btn")->GetPos();
    LPARAM at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    ::SendMessageW(Hwnd(), WM_MOUSEMOVE, 0, at);
    ::SendMessageW(Hwnd(), WM_MOUSEHOVER, 0, at);
    HWND tip = ShownTooltip();
    if (!tip) {
      ADD_FAILURE() << WideToUtf8(m_language) << ": no tooltip shown";
      return;
    }
    // The button's own text in the language, just below the pointer.
    wchar_t shown[512] = {};
    TOOLINFOW tool = {};
    tool.cbSize = sizeof(tool);
    tool.hwnd = Hwnd();
    tool.uId = reinterpret_cast<UINT_PTR>(Hwnd());
    tool.lpszText = shown;
    ::SendMessageW(tip, TTM_GETTEXTW, 512, reinterpret_cast<LPARAM>(&tool));
    // A signed-in user who chooses nodes, protection off.
    std::wstring expected = LanguageManager::Instance()->GetString(L"protect/btntip_leftopen_right");
    EXPECT_EQ(WideToUtf8(expected), WideToUtf8(shown)) << WideToUtf8(m_language);
    RECT button = ScreenRect(L"protect_btn");
    RECT placed = {};
    ::GetWindowRect(tip, &placed);
    EXPECT_GE(placed.top, (button.top + button.bottom) / 2) << WideToUtf8(m_language);
    EXPECT_LE(placed.top, button.bottom + 40) << WideToUtf8(m_language);
    Shot("tooltip", [this, tip] { return std::vector<HWND>{Hwnd(), m_pageWindow, tip}; })();
    ::SendMessageW(Hwnd(), WM_MOUSELEAVE, 0, 0);
  }

  // Opens |url| in a new tab and waits until its page shows |shows| and has
  // loaded; the page, or null.
  Page* OpenShowing(const std::wstring& url, const std::wstring& shows) {
    int before = AllPages()->Count();
    AllPages()->Open(url);
    if (!PumpUntil([&] { return AllPages()->Count() == before + 1; })) return nullptr;
    Page* page = AllPages()->GetActive();
    bool shown = PumpUntil([&] {
      return AllPages()->Contains(page) && page->GetCefBody() && !page->IsLoading() &&
             Drawn(page).find(shows) != std::wstring::npos;
    });
    return shown ? page : nullptr;
  }
  static std::wstring Drawn(Page* page, int* right = nullptr) {
    CefRefPtr<CefBrowser> browser = page->GetCefBody()->GetBrowser();
    return browser ? EngineDrawnTextForTesting(browser, right) : std::wstring();
  }
  // Pictures |page| in the main window as |what|, then closes it.
  void ShootPage(Page* page, const std::string& what) {
    HWND body = page->GetBodyHwnd();
    Shot(what, [this, body] { return std::vector<HWND>{Hwnd(), body}; })();
    AllPages()->Close(page);
    AllPages()->Activate(m_page);
  }

  // The start page: the tab says "new tab" in the language, and the page
  // itself nothing in Chinese outside Chinese.
  void ShootStartPage() {
    Page* page = OpenShowing(Config::Instance()->Get(L"newpage"), L"VEXLO");
    ASSERT_NE(nullptr, page) << WideToUtf8(m_language);
    EXPECT_EQ(LanguageManager::Instance()->GetString(L"tab/new"), page->GetTitle()) << WideToUtf8(m_language);
    std::wstring drawn = Drawn(page);
    if (m_language != L"china") {
      EXPECT_FALSE(HasChinese(drawn)) << WideToUtf8(m_language) << ": " << WideToUtf8(drawn);
    }
    ShootPage(page, "startpage");
  }

  // The error page of an address longer than the page is wide: every line
  // of it within the page.
  void ShootErrorPage() {
    MiniHttpServer closed(nullptr);
    ASSERT_TRUE(closed.Start());
    std::string path = "/downloads/releases/2024/stable/windows/x86_64/";
    for (int i = 0; i < 6; ++i)
      path += "browser-setup-full-offline-installer-part-" + std::to_string(i) + "/";
    std::wstring address = closed.WUrl(path + "setup.exe?token=0123456789abcdef0123456789abcdef");
    closed.Stop();
    Page* page = OpenShowing(address, L"ERR_CONNECTION_REFUSED");
    ASSERT_NE(nullptr, page) << WideToUtf8(m_language);
    RECT client = {};
    ASSERT_TRUE(::GetClientRect(page->GetBodyHwnd(), &client));
    int right = 0;
    std::wstring drawn = Drawn(page, &right);
    EXPECT_LE(right, client.right) << WideToUtf8(m_language) << ": " << WideToUtf8(drawn);
    ShootPage(page, "errorpage");
  }

  void ShootDialogs() {
    Shot("mainwnd", [this] { return std::vector<HWND>{Hwnd(), m_pageWindow}; })();
    ShootTooltip();
    ShootStartPage();
    ShootErrorPage();
    ShootMenu("menu");
    RunWith({WaitFor(L"ZRMessageBox", L"ensure_btn"), ShotOfDialog("messagebox"), CloseDialog()}, [this] {
      ShowMessageBox(Hwnd(), LanguageManager::Instance()->GetString(L"download/file_exists_cover"), true);
    });
    RunWith({WaitFor(L"ZRDownloadWnd", L"cancel_btn"), NextTurn(), ShotOfDialog("downloads"), CloseDialog()},
            [this] { ShowDownloadWnd(Below(L"download_btn"), false); });
    RunWith({WaitFor(L"ZRFavorWnd", L"favor/okbtn"), ShotOfDialog("addfavorite"), CloseDialog()}, [this] {
      ShowFavorWnd(Hwnd(), L"Example Domain", L"http://example.com/", Below(L"download_btn"));
    });
    RunWith({WaitFor(L"ZRRenameWnd", L"rename/okbtn"), ShotOfDialog("rename"), CloseDialog()}, [this] {
      ShowRenameWnd(Hwnd(), L"Example Domain", Below(L"download_btn"),
                    [](const std::wstring&) { return true; });
    });
    RunWith({WaitFor(L"ZRHistoryWnd", L"cancel_btn"), ShotOfDialog("cleardata"), CloseDialog()},
            [this] { ShowHistoryWnd(Hwnd(), Below(L"empty_btn")); });
    RunWith({WaitFor(L"ZRSearchEngineWnd", L"search/baidu"), ShotOfDialog("searchengine"), CloseDialog()},
            [this] {
              ShowSearchEngineWnd(POINT{200, 120});
            });
    // The login page with both hints (nothing typed), then the company and
    // the personal registration pages.
    auto page = [this](int index) {
      return [this, index] {
        static_cast<CTabLayoutUI*>(Find(L"login_tab")->GetInterface(L"TabLayout"))->SelectItem(index, true);
        return true;
      };
    };
    RunWith(
        {WaitFor(L"ZRLoginWnd", L"login/loginbtn"), [this] { return m_dialog.Click(L"login/loginbtn"); },
         WaitFor(L"ZRLoginWnd", L"p1_pwd_bad"), ShotOfDialog("login"), page(1), NextTurn(),
         ShotOfDialog("login_company"), page(2), NextTurn(), ShotOfDialog("login_personal"), CloseDialog()},
        [this] { ShowLoginWnd(Hwnd()); });
    // The protection panel, then its node list over it.
    HWND panel = nullptr;
    RunWith({WaitFor(L"ZRProtectWnd", L"protect/countryprompt"),
             [this, &panel] {
               panel = m_dialog.DialogHwnd();
               return true;
             },
             ShotOfDialog("protect"), [this] { return PostClick(L"country_cb_btn"); },
             WaitFor(L"ZRVNodeListWnd", L"list_layout"),
             Shot("protect_nodelist",
                  [this, &panel] {
                    return std::vector<HWND>{panel, m_dialog.DialogHwnd()};
                  }),
             CloseDialog(), WaitFor(L"ZRProtectWnd", L"protect/protect"), CloseDialog()},
            [this] { ShowProtectWnd(Hwnd(), Below(L"protect_btn"), 0); });
  }

  std::wstring m_language;
  std::vector<std::string> m_pictures;
  // The main window's page and its window.
  Page* m_page = nullptr;
  HWND m_pageWindow = nullptr;
};

TEST_F(WindowScreenshotsTest, EveryWindowInEveryLanguage) {
  // A tab with a page in the main window.
  m_page = OpenPage("Example");
  ASSERT_NE(nullptr, m_page);
  m_pageWindow = m_page->GetBodyHwnd();
  for (const wchar_t* id : kLanguages) {
    UseLanguage(id);
    ShootMenu("menu_signedout");
  }
  SignIn();
  m_wnd->UpdateProtectButton();
  ASSERT_GE(AccountSession::Instance()->FetchNodeList(), 0);
  for (const wchar_t* id : kLanguages) {
    UseLanguage(id);
    ShootDialogs();
  }
  EXPECT_EQ(m_pictures.size(), 4u + 4u * 16u);
}

}  // namespace
