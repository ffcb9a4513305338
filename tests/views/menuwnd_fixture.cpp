/*
 * Builds the menu fixture on top of the main-window dialog fixture. SetUp points HKEY_CURRENT_USER
 * at a per-process test key and makes the browser's own key there. It then seeds the local service
 * with one user and one domain change for the user-centre address, syncs the domain list, and
 * installs hooks that record shell commands and Save-dialog requests. RunMenu arms a LoopScript
 * before clicking the logo, so its steps run inside the modal loops the click starts. The query
 * helpers inspect the innermost dialog, and TakePosted splits the main window's queue into named
 * posts and dispatched rest. TearDown removes the override only after the base fixture has gone.
 */
#include "tests/views/menuwnd_fixture.h"

#include <json/json.h>

#include <memory>

#include "base/windowmessages.h"
#include "components/menuui.h"
#include "net/accountsession.h"
#include "net/domainlistmanager.h"

namespace {

// Returns an empty string for a null handle or when the class name cannot be read; names longer
// than the 64-character buffer are truncated.
std::wstring ClassOf(HWND hwnd) {
  wchar_t name[64] = {};
  if (!hwnd || !::GetClassNameW(hwnd, name, 64)) return std::wstring();
  return name;
}

// The name of a message the menu posts to the main window; empty for any
// other.
std::string PostedName(const MSG& msg) {
  // Only the posts the tests name are mapped; an empty result tells TakePosted to dispatch the
  // message instead of returning it.
  switch (msg.message) {
    case WM_COMMAND:
      // The favourites bar's commands come from every page update as well:
      // the test sees their effect on the bar.
      if (LOWORD(msg.wParam) == ID_SHOW_FAVOR_BAR || LOWORD(msg.wParam) == ID_HIDE_FAVOR_BAR)
        return std::string();
      // Built from the command id in the low word and the notification code in the high word,
      // giving for example "command 40003 code 1".
      return "command " + std::to_string(LOWORD(msg.wParam)) + " code " + std::to_string(HIWORD(msg.wParam));
    case WM_SHOW_DOWNLOAD_WND:
      return "WM_SHOW_DOWNLOAD_WND";
    case WM_SHOW_HISTORY_WND:
      return "WM_SHOW_HISTORY_WND";
    case WM_SHOW_LOGIN_WND:
      return "WM_SHOW_LOGIN_WND";
    default:
      return std::string();
  }
}

}  // namespace

void MenuWndTest::SetUp() {
  // The process id in the key name keeps test processes that run at the same time out of each
  // other's registry data.
  m_registryKey = L"Software\\ZRBrowserTest-menu" + std::to_wstring(GetCurrentProcessId());
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, m_registryKey.c_str(), 0, nullptr, 0,
                                           KEY_ALL_ACCESS, nullptr, &m_registry, nullptr));
  // From here on, every HKEY_CURRENT_USER access in this process lands under the test key until
  // TearDown undoes the override.
  ASSERT_EQ(ERROR_SUCCESS, RegOverridePredefKey(HKEY_CURRENT_USER, m_registry));
  // The browser's own key, lasting: a writer that finds none makes it
  // volatile, and "Software" with it, under which the certificate stores
  // could make no lasting key.
  HKEY browserKey = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\ZRBrowser", 0, nullptr, 0,
                                           KEY_ALL_ACCESS, nullptr, &browserKey, nullptr));
  RegCloseKey(browserKey);
  // The base fixture, and so the main window, starts only after the override, so registry reads
  // and writes made while the window starts up also stay in the test key.
  MainWndDialogTest::SetUp();
  if (HasFatalFailure()) return;

  // The user centre comes through the mirror list, fetched again as the
  // window fetched it on its start: the service itself is its mirror.
  Json::Value change;
  change["time"] = 1700000000;
  change["id"] = 1;
  change["action"] = 1;
  change["source_id"] = 1;
  change["source_status"] = 1;
  change["source_url"] = "vexlo://usercenter";
  change["target_id"] = 1;
  change["target_status"] = 1;
  change["target_url"] = "{origin}";
  Json::Value state;
  state["domain_changes"].append(change);
  state["users"].append(ServiceUser("tester", 1001, "vip", true, true, 600));
  ASSERT_TRUE(m_service.SetState(state));
  // The sync goes through a separate DomainListManager object, while enabling goes through the
  // shared instance; both must return 0.
  ASSERT_EQ(0, DomainListManager().Sync());
  ASSERT_EQ(0, DomainListManager::Instance()->SetEnabled(true));

  m_commands.clear();
  // Each launched command is recorded with " (hidden)" or " (shown)" appended, depending on
  // whether the show state was SW_HIDE.
  m_system.onCommand = [this](const std::string& commandLine, UINT show) -> UINT {
    m_commands.push_back(commandLine + (show == SW_HIDE ? " (hidden)" : " (shown)"));
    // What a started program gives.
    return 33;
  };
  m_system.onSaveDialog = [this](OPENFILENAMEW* request) {
    SaveAsked asked;
    asked.owner = request->hwndOwner;
    asked.flags = request->Flags;
    // The filter is a list of NUL-terminated strings ended by an empty one, so "Html
    // Files(.html)\0*.html\0All Files\0*.*\0\0" becomes "Html Files(.html)|*.html|All Files|*.*".
    for (const wchar_t* text = request->lpstrFilter; text && *text; text += wcslen(text) + 1)
      asked.filter += (asked.filter.empty() ? L"" : L"|") + std::wstring(text);
    asked.extension = request->lpstrDefExt ? request->lpstrDefExt : L"";
    // True if the innermost dialog is still the menu or if any ZRMenuWnd window exists, so the
    // test can check that the dialog runs only after the menu has closed.
    asked.menuOpen = RunningClass() == L"ZRMenuWnd" || ::FindWindowW(L"ZRMenuWnd", nullptr) != nullptr;
    m_saveAsked.push_back(asked);
    // An empty answer cancels the dialog, and so does a name that leaves no room for its
    // terminating NUL in the buffer (size equal to nMaxFile or more).
    if (m_saveAnswer.empty() || m_saveAnswer.size() >= request->nMaxFile) return false;
    std::copy(m_saveAnswer.begin(), m_saveAnswer.end(), request->lpstrFile);
    request->lpstrFile[m_saveAnswer.size()] = L'\0';
    return true;
  };
}

void MenuWndTest::TearDown() {
  // The base teardown runs first, so the window is gone before HKEY_CURRENT_USER is mapped back
  // and the test key tree is deleted.
  MainWndDialogTest::TearDown();
  // The handle is null when SetUp failed before creating the key; then there is no override or key
  // to undo.
  if (m_registry) {
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    RegCloseKey(m_registry);
    RegDeleteTreeW(HKEY_CURRENT_USER, m_registryKey.c_str());
  }
}

bool MenuWndTest::RunMenu(const Steps& steps) {
  // The script is created before the click, because ClickLogo returns only once the menu has
  // closed and the steps must run inside its loop.
  LoopScript script(steps);
  ClickLogo();
  // The result is read before the stall state is drained, and DrainStallQuit runs whatever the
  // outcome.
  bool done = script.Done() && !script.Stalled();
  LoopScript::DrainStallQuit();
  return done;
}

void MenuWndTest::ClickLogo() {
  TNotifyUI msg;
  msg.sType = L"click";
  msg.pSender = Control(L"logo_btn");
  m_wnd->Notify(msg);
}

LoopScript::Step MenuWndTest::NextTurn() {
  // The counter is shared, so copies of the step keep one count: the first try sees 1 and fails,
  // the second sees 2 and passes.
  auto tries = std::make_shared<int>(0);
  return [tries] { return ++*tries > 1; };
}

MenuWndTest::Steps MenuWndTest::ClickInMenu(const wchar_t* item) {
  // The first step keeps failing until the innermost dialog is the menu and the item is on show;
  // only then does the second step click it.
  return {[this, item] { return RunningClass() == L"ZRMenuWnd" && m_dialog.Shown(item) != nullptr; },
          [this, item] { return m_dialog.Click(item); }};
}

std::wstring MenuWndTest::RunningClass() const {
  HWND hwnd = m_dialog.DialogHwnd();
  return ::IsWindow(hwnd) ? ClassOf(hwnd) : std::wstring();
}

CControlUI* MenuWndTest::Find(const wchar_t* name) const {
  // Returns null when no dialog runs or its window has already been destroyed, so callers never
  // reach a dead manager.
  if (!m_dialog.Dialog() || !::IsWindow(m_dialog.DialogHwnd())) return nullptr;
  return m_dialog.Dialog()->GetManager()->FindControl(name);
}

bool MenuWndTest::PostClick(const wchar_t* name) const {
  CControlUI* control = m_dialog.Shown(name);
  if (!control) return false;
  const RECT& rc = control->GetPos();
  // The centre of the control's rectangle, in the dialog's client coordinates; for example a
  // rectangle of 10,20,110,60 gives the point 60,40.
  LPARAM at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  HWND hwnd = m_dialog.DialogHwnd();
  ::PostMessageW(hwnd, WM_MOUSEMOVE, 0, at);
  ::PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::PostMessageW(hwnd, WM_LBUTTONUP, 0, at);
  return true;
}

std::wstring MenuWndTest::MessageBoxText() const {
  if (RunningClass() != L"ZRMessageBox") return std::wstring();
  CControlUI* message = m_dialog.Shown(L"message");
  return message ? std::wstring(message->GetText()) : std::wstring();
}

std::vector<std::string> MenuWndTest::Opened() const {
  std::vector<std::string> types;
  for (const DialogSeen& seen : m_dialogs) types.push_back(seen.type);
  return types;
}

std::vector<std::string> MenuWndTest::TakePosted() {
  std::vector<std::string> posted;
  // Only messages for the main window are taken. Named posts are kept in order without being
  // dispatched, and all others are dispatched so their effects, such as the favourites bar's, take
  // place.
  MSG msg;
  // Bounded: a window that keeps posting to itself fails its test instead
  // of holding it here.
  for (int i = 0; i < 5000 && ::PeekMessageW(&msg, Hwnd(), 0, 0, PM_REMOVE); ++i) {
    std::string name = PostedName(msg);
    if (!name.empty()) {
      posted.push_back(name);
      continue;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return posted;
}

void MenuWndTest::SignIn() {
  // Fixed credentials for the service's user; a failed login ends only this helper, and the caller
  // goes on.
  AccountSession* session = AccountSession::Instance();
  session->SetUsername(L"tester");
  session->SetPassword(L"secret123");
  ASSERT_EQ(0, session->Login());
}
