// Every window of the browser in every language of the main menu, as the
// user sees it: the main window, the main menu (signed out and signed in),
// the downloads, add-favourite, rename, clear-data and search-engine
// windows, the login window's three pages, the protection panel with its
// node list, and the message box. Each is pictured into the build's
// artefacts ("screen_<language>_<window>.png"), and outside Chinese none of
// the texts our layouts show on screen is Chinese.

#include <json/json.h>

#include <functional>
#include <string>
#include <vector>

#include "base/languagemanager.h"
#include "base/strconv.h"
#include "core/page.h"
#include "net/accountsession.h"
#include "tests/support/components/window_capture.h"
#include "tests/views/menuwnd_fixture.h"
#include "views/dialogs.h"

namespace {

const wchar_t* const kLanguages[] = {L"china", L"usa", L"thailand", L"vietnam"};

bool IsChinese(wchar_t c) {
  return (c >= 0x3000 && c <= 0x303F) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xFF00 && c <= 0xFFEF);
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

  void ShootDialogs() {
    Shot("mainwnd", [this] { return std::vector<HWND>{Hwnd(), m_pageWindow}; })();
    ShootMenu("menu");
    RunWith({WaitFor(L"ZRMessageBox", L"ensure_btn"), ShotOfDialog("messagebox"), CloseDialog()}, [this] {
      ShowMessageBox(Hwnd(), LanguageManager::Instance()->GetString(L"download/file_exists_cover"), true);
    });
    RunWith({WaitFor(L"ZRDownloadWnd", L"cancel_btn"), ShotOfDialog("downloads"), CloseDialog()},
            [this] { ShowDownloadWnd(Below(L"download_btn"), false); });
    RunWith({WaitFor(L"ZRFavorWnd", L"favor/okbtn"), ShotOfDialog("addfavorite"), CloseDialog()}, [this] {
      ShowFavorWnd(Hwnd(), L"Example Domain", L"http://example.com/", Below(L"download_btn"));
    });
    RunWith({WaitFor(L"ZRRenameWnd", L"rename/okbtn"), ShotOfDialog("rename"), CloseDialog()},
            [this] { ShowRenameWnd(Hwnd(), L"Example Domain", Below(L"download_btn")); });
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
  // The window of the main window's page.
  HWND m_pageWindow = nullptr;
};

TEST_F(WindowScreenshotsTest, EveryWindowInEveryLanguage) {
  // A tab with a page in the main window.
  Page* page = OpenPage("Example");
  ASSERT_NE(nullptr, page);
  m_pageWindow = page->GetBodyHwnd();
  for (const wchar_t* id : kLanguages) {
    UseLanguage(id);
    ShootMenu("menu_signedout");
  }
  SignIn();
  ASSERT_GE(AccountSession::Instance()->FetchNodeList(), 0);
  for (const wchar_t* id : kLanguages) {
    UseLanguage(id);
    ShootDialogs();
  }
  EXPECT_EQ(m_pictures.size(), 4u + 4u * 13u);
}

}  // namespace
