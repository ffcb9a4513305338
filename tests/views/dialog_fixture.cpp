#include "tests/views/dialog_fixture.h"

#include "base/config.h"
#include "base/sysutils.h"
#include "data/database.h"
#include "tests/support/components/private_desktop.h"
#include "views/dialogs.h"

void DialogTest::SetUp() {
  ASSERT_TRUE(UsePrivateDesktop());
  CPaintManagerUI::SetInstance(::GetModuleHandleW(nullptr));
  CPaintManagerUI::SetResourcePath(CPaintManagerUI::GetInstancePath().c_str());
  CPaintManagerUI::SetResourceZip(L"skin/normal.dat", false);
  Config::Instance()->Set(L"appdata/cache", m_dir.Path());
  ASSERT_EQ(0, Database::Instance()->Open(m_dir.File(L"zr.dat")));
  ASSERT_EQ(0, Database::Instance()->Migrate());
  SetDialogRunnerForTesting([this](CWindowWnd* dialog) {
    ++m_dialogsRun;
    // A dialog opened from a dialog runs inside its loop; the outer one is
    // the running one again when it ends.
    WindowImplBase* outer = m_dialog;
    HWND outerHwnd = m_dialogHwnd;
    m_dialog = static_cast<WindowImplBase*>(dialog);
    m_dialogHwnd = dialog->GetHWND();
    UINT result = dialog->ShowModal(true);
    m_dialog = outer;
    m_dialogHwnd = outerHwnd;
    return result;
  });
}

void DialogTest::TearDown() {
  SetDialogRunnerForTesting(nullptr);
  LoopScript::DrainStallQuit();
  Database::Instance()->Open(L":memory:");
}

void DialogTest::UseLanguages(const wchar_t* onlyId) {
  std::wstring shipped = GetExeFolder() + L"lang\\";
  if (!onlyId) {
    Config::Instance()->Set(L"app/lang", shipped);
    return;
  }
  std::wstring folder = m_dir.File(L"lang\\");
  ::CreateDirectoryW(folder.c_str(), nullptr);
  std::wstring file = std::wstring(onlyId) + L".json";
  ASSERT_TRUE(::CopyFileW((shipped + file).c_str(), (folder + file).c_str(), FALSE));
  Config::Instance()->Set(L"app/lang", folder);
}

CControlUI* DialogTest::Shown(const wchar_t* name) const {
  if (!m_dialog || !::IsWindowVisible(m_dialogHwnd)) return nullptr;
  ::UpdateWindow(m_dialogHwnd);
  CControlUI* control = m_dialog->GetManager()->FindControl(name);
  if (!control || !control->IsVisible() || control->GetWidth() <= 0 || control->GetHeight() <= 0)
    return nullptr;
  return control;
}

bool DialogTest::Click(const wchar_t* name) const {
  return ClickControl(Shown(name));
}

bool DialogTest::ClickControl(CControlUI* control) const {
  if (!control || !m_dialog) return false;
  const RECT& rc = control->GetPos();
  LPARAM at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  ::SendMessageW(m_dialogHwnd, WM_MOUSEMOVE, 0, at);
  ::SendMessageW(m_dialogHwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::SendMessageW(m_dialogHwnd, WM_LBUTTONUP, 0, at);
  return true;
}

bool DialogTest::DoubleClickControl(CControlUI* control) const {
  if (!ClickControl(control)) return false;
  const RECT& rc = control->GetPos();
  LPARAM at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  ::SendMessageW(m_dialogHwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  ::SendMessageW(m_dialogHwnd, WM_LBUTTONUP, 0, at);
  return true;
}

bool DialogTest::Type(CEditUI* edit, const std::wstring& text, bool enter) const {
  HWND native = edit ? edit->GetNativeWindow() : nullptr;
  if (!native || ::GetFocus() != native) return false;
  ::SendMessageW(native, EM_SETSEL, 0, -1);
  ::SendMessageW(native, WM_CHAR, VK_BACK, 1);
  for (wchar_t c : text) ::SendMessageW(native, WM_CHAR, c, 1);
  if (enter) ::PostMessageW(native, WM_CHAR, VK_RETURN, 1);
  return true;
}

bool DialogTest::Key(WPARAM key, bool press, bool release) const {
  if (!m_dialog || ::GetFocus() != m_dialogHwnd) return false;
  if (press) ::PostMessageW(m_dialogHwnd, WM_KEYDOWN, key, 1);
  if (release) ::PostMessageW(m_dialogHwnd, WM_KEYUP, key, 0xC0000001);
  return true;
}
