/*
 * Builds the program's main window inside the test process and runs its message loop by hand.
 * SetUp points the start-up configuration at settings and a data root in the test's temporary
 * folder, opens and migrates the database, loads the skin, starts the engine, then creates the
 * window and fetches the tab strip, pages and address edit. Run and PumpPending stand in for the
 * main loop; Click messages take effect only once pumped. TearDown undoes the window, database and
 * configuration overrides.
 */
#include "tests/e2e/main_window_fixture.h"

#include <json/json.h>

#include "base/strconv.h"
#include "components/cautocompleditui.h"
#include "core/enginesettings.h"
#include "core/initconfig.h"
#include "core/pages.h"
#include "core/webapp.h"
#include "data/database.h"
#include "include/cef_app.h"
#include "tests/e2e/program_copy.h"
#include "views/mainduiwnd.h"
#include "views/tabwnd.h"

namespace {

std::wstring ExeFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path);
  // Keeps the trailing backslash, e.g. C:\out\tests.exe gives C:\out\; a path with no backslash
  // gives an empty string, since npos plus one is zero.
  return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

}  // namespace

void StartQuietService(LocalService* service) {
  ASSERT_TRUE(service->Start()) << service->Error();
  // No mirror list, not even the service's default row.
  Json::Value noMirrors;
  noMirrors["domain_changes"] = Json::Value(Json::arrayValue);
  ASSERT_TRUE(service->SetState(noMirrors));
}

void MainWindowTest::SetUp() {
  StartQuietService(&service);
  if (HasFatalFailure()) return;

  // The start-up's settings, with the data folder in the test's own.
  ASSERT_TRUE(WriteProgramSettings(dir.Path() + L"settings.json", service.Url()));
  SetInitConfigSettingsFileForTesting(dir.Path() + L"settings.json");
  SetInitConfigAppDataRoot(dir.Path() + L"AppData");
  CreateDirectoryW((dir.Path() + L"AppData").c_str(), nullptr);
  // InitConfig reads the settings file and data root set just above, so those calls must come
  // first.
  ASSERT_TRUE(InitConfig());
  ASSERT_EQ(0, Database::Instance()->Open());
  ASSERT_EQ(0, Database::Instance()->Migrate());

  CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
  CPaintManagerUI::SetResourcePath(ExeFolder().c_str());
  CPaintManagerUI::SetResourceZip(L"skin/normal.dat", false);

  CefSettings engine;
  FillEngineCefSettings(&engine);
  CefRefPtr<CefApp> app = new WebApp();
  ASSERT_TRUE(CefInitialize(CefMainArgs(GetModuleHandleW(nullptr)), engine, app, nullptr));

  // The main window with the browser's own parts, as the program makes it.
  wnd.reset(new MainDuiWnd());
  wnd->CreateFrame();
  ASSERT_TRUE(IsWindow(wnd->GetHWND()));
  UpdateWindow(wnd->GetHWND());
  strip = TabWnd::GetInstance();
  pages = Pages::GetInstance();
  ASSERT_NE(nullptr, pages);
  CAddressEditUI* address =
      static_cast<CAddressEditUI*>(strip->GetAddressEdit()->GetInterface(L"AutoComplEdit"));
  ASSERT_NE(nullptr, address) << "the address bar is not the browser's own";
  edit = address->GetEditWindow();
  ASSERT_TRUE(IsWindow(edit));
}

void MainWindowTest::TearDown() {
  if (wnd && IsWindow(wnd->GetHWND())) DestroyWindow(wnd->GetHWND());
  // Reopening in memory means later database use no longer touches the test folder's file.
  Database::Instance()->Open(L":memory:");
  SetInitConfigSettingsFileForTesting(L"");
  SetInitConfigAppDataRoot(L"");
}

bool MainWindowTest::Run(const std::function<bool()>& done) {
  DWORD start = GetTickCount();
  while (!done()) {
    // Unsigned subtraction keeps the 30-second limit right even when the tick count wraps.
    if (GetTickCount() - start > 30000) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    PumpPending();
    // Once WM_QUIT has been seen nothing more is pumped, so the result is whatever done reports at
    // that moment.
    if (quit) return done();
  }
  return true;
}

void MainWindowTest::PumpPending() {
  MSG msg;
  while (!quit && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      quit = true;
      return;
    }
    // Messages the paint manager's TranslateMessage reports as handled are not translated or
    // dispatched again.
    if (!CPaintManagerUI::TranslateMessage(&msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

void MainWindowTest::ClickAt(POINT pt) {
  LPARAM at = MAKELPARAM(pt.x, pt.y);
  PostMessageW(wnd->GetHWND(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(wnd->GetHWND(), WM_LBUTTONUP, 0, at);
}

void MainWindowTest::Click(CControlUI* control) {
  ASSERT_NE(nullptr, control);
  const RECT& rc = control->GetPos();
  // The middle of the control's rectangle, e.g. 10..50 by 20..40 gives (30, 30).
  ClickAt(POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
}

void MainWindowTest::Click(const wchar_t* name) {
  CControlUI* control = wnd->GetPaintManager()->FindControl(name);
  ASSERT_NE(nullptr, control) << WideToUtf8(name);
  Click(control);
}
