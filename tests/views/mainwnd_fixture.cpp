/*
 * Builds a test fixture around a real main window. SetUp starts the local web service and points
 * the skin resources and the Config keys at a temporary data folder and that service. It also
 * opens and migrates a database, starts the engine, and sends dialogs, system message boxes and
 * shell launches to recording lambdas. Tests then create the window, drive it by pumping the
 * thread's queue until a condition holds, and query pages, zoom, visits and API calls.
 * MainWndDialogTest adds a private desktop, real modal loops and the message bus before the window
 * exists.
 */
#include "tests/views/mainwnd_fixture.h"

#include <cxxabi.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "base/config.h"
#include "base/messagebus.h"
#include "base/strconv.h"
#include "core/enginesettings.h"
#include "core/page.h"
#include "core/pages.h"
#include "core/tabcefbody.h"
#include "core/webapp.h"
#include "data/database.h"
#include "data/favoritenode.h"
#include "data/sqlquote.h"
#include "include/cef_app.h"
#include "include/cef_task.h"
#include "net/accountsession.h"
#include "platform/cef/engine/engine_testing.h"
#include "tests/support/components/loop_script.h"
#include "tests/support/core/browser_process.h"
#include "tests/support/platform/private_desktop.h"
#include "views/dialogs.h"

namespace {

// A private message that HandleMessage posts to itself to move a maximised window onto
// displayRect.
const UINT kDisplayAdjust = WM_APP + 77;

// Gets the dynamic class of the dialog through typeid and demangles it; the buffer __cxa_demangle
// mallocs is freed, and on failure the mangled name is kept. A CMessageBox dialog yields
// "CMessageBox", which the dialog runner compares against.
std::string ClassNameOf(CWindowWnd* dialog) {
  const char* mangled = typeid(*dialog).name();
  int status = 0;
  char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && plain ? plain : mangled;
  std::free(plain);
  return name;
}

// The served body puts |title| in both the title and the paragraph, so WaitLoaded can match the
// page's title against it.
Json::Value HtmlPage(const std::string& title) {
  Json::Value program;
  program["content_type"] = "text/html; charset=utf-8";
  program["body"] = "<html><head><title>" + title + "</title></head><body><p>" + title + "</p></body></html>";
  return program;
}

// Reads a browser's zoom level on the engine's thread, where it is kept.
class ZoomReadTask : public CefTask {
 public:
  ZoomReadTask(CefRefPtr<CefBrowserHost> host, double* level, std::atomic<bool>* done)
      : m_host(host), m_level(level), m_done(done) {}
  // Runs on the engine's UI thread; the level is written before |done| is set, so a thread that
  // sees |done| reads the finished value.
  void Execute() override {
    *m_level = m_host->GetZoomLevel();
    m_done->store(true);
  }

 private:
  CefRefPtr<CefBrowserHost> m_host;
  double* m_level;
  std::atomic<bool>* m_done;
  IMPLEMENT_REFCOUNTING(ZoomReadTask);
};

// The text of the skinned message box, which it sets on its first paint.
std::wstring SkinnedMessageText(CWindowWnd* dialog) {
  // WM_PRINTCLIENT into a 1x1 memory bitmap forces the paint that fills in the text without
  // drawing on screen. The GDI objects are restored and freed in reverse order, and an empty
  // string comes back when there is no "message" control.
  auto* box = static_cast<WindowImplBase*>(dialog);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 1, 1);
  HGDIOBJ old = SelectObject(dc, bitmap);
  SendMessageW(box->GetHWND(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  CControlUI* message = box->GetManager()->FindControl(L"message");
  return message ? std::wstring(message->GetText()) : std::wstring();
}

}  // namespace

// Walks down the z-order from |upper|; false when |lower| never follows it, including when both
// are the same window.
bool Above(HWND upper, HWND lower) {
  for (HWND next = ::GetWindow(upper, GW_HWNDNEXT); next; next = ::GetWindow(next, GW_HWNDNEXT)) {
    if (next == lower) return true;
  }
  return false;
}

// Posting the adjustment, rather than moving now, lets the current sizing finish first. The
// WM_SIZE after the move finds the rect equal to displayRect and posts nothing more, so it does
// not loop.
LRESULT TestMainWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_SIZE) {
    ++sizeMessages;
    RECT rc = {};
    GetWindowRect(GetHWND(), &rc);
    if (displayAdjustsMaximized && wParam == SIZE_MAXIMIZED && !EqualRect(&rc, &displayRect)) {
      ::PostMessageW(GetHWND(), kDisplayAdjust, 0, 0);
    }
  } else if (uMsg == kDisplayAdjust) {
    // The size comes from the rect: {0,0,1920,1040} gives 1920x1040. The message is answered here
    // and not passed to the base window.
    SetWindowPos(GetHWND(), nullptr, displayRect.left, displayRect.top, displayRect.right - displayRect.left,
                 displayRect.bottom - displayRect.top, SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
  }
  return MainDuiWnd::HandleMessage(uMsg, wParam, lParam);
}

void MainWndTest::SetUp() {
  ASSERT_TRUE(m_service.Start()) << m_service.Error();
  // No mirrors: every address is loaded as it is.
  Json::Value noMirrors;
  // An empty "domain_changes" list.
  noMirrors["domain_changes"] = Json::Value(Json::arrayValue);
  ASSERT_TRUE(m_service.SetState(noMirrors));

  std::wstring bin = TestProgramFolder();
  // The skin is read from the zip in the program's folder.
  CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
  CPaintManagerUI::SetResourcePath(bin.c_str());
  CPaintManagerUI::SetResourceZip(L"skin/normal.dat", false);

  Config* config = Config::Instance();
  std::wstring data = m_dir.Path() + L"VexloBrowser\\";
  // Failures of CreateDirectoryW are ignored, for instance when a folder already exists.
  CreateDirectoryW(data.c_str(), nullptr);
  for (const wchar_t* sub : {L"Cookie\\", L"Cache\\", L"Log\\", L"Picture\\"})
    CreateDirectoryW((data + sub).c_str(), nullptr);
  config->Set(L"app/brand", L"维洛浏览器");
  config->Set(L"app/version", L"5.5.2");
  config->Set(L"app/lang", bin + L"lang\\");
  config->Set(L"usercenter/http", L"vexlo://");
  config->Set(L"app/apiurl", m_service.Url());
  config->Set(L"app/apiurl_dev", m_service.Url(L"dev/"));
  config->Set(L"cipher/key", L"plumtree_harbor1");
  config->Set(L"cipher/iv", L"lantern_mosaic42");
  config->Set(L"update/publisher", L"Vexlo Software");
  config->Set(L"appdata/path", data);
  config->Set(L"appdata/cookie", data + L"Cookie\\");
  config->Set(L"appdata/cache", data + L"Cache\\");
  config->Set(L"appdata/picture", data + L"Picture\\");
  config->Set(L"appdata/log", data + L"Log\\");
  config->Set(L"appdata/log/cef.file", data + L"Log\\chromium.log");
  // New tabs and the home page both load the served "Home" page.
  config->Set(L"newpage", Serve("Home"));
  config->Set(L"homepage", Serve("Home"));

  Database* db = Database::Instance();
  ASSERT_EQ(db->Open(data + L"zr.dat"), 0);
  ASSERT_EQ(db->Migrate(), 0);
  // A search engine on the service, with the first engine's icon.
  ASSERT_GE(db->Exec(L"INSERT INTO searchengine (name, prefix, suffix, title, miniico, normalico) "
                     L"SELECT 'local', " +
                     SqlQuote(m_service.Url(L"site/search?q=")) +
                     L", '', 'Local', miniico, normalico FROM searchengine WHERE name='baidu';"),
            0);
  // Selects the row that the INSERT copied from the "baidu" row, with that row's icons.
  ASSERT_EQ(db->SetSearchEngine(L"local"), 0);

  AccountSession* session = AccountSession::Instance();
  session->SetAutoMeasurePingsForTesting(false);
  session->SetWhiteListEnabled(false);

  // Cleared before the engine starts, so the EngineFaultCount check in TearDown covers only this
  // test.
  EngineResetFaults();
  CefSettings engine;
  FillEngineCefSettings(&engine);
  CefRefPtr<CefApp> app = new WebApp();
  ASSERT_TRUE(CefInitialize(CefMainArgs(GetModuleHandleW(nullptr)), engine, app, nullptr));

  // Records the class, focus flag, owner, rect and, for CMessageBox, the text. It then either runs
  // the real modal loop through |m_dialog| or destroys the window and answers m_dialogResult.
  SetDialogRunnerForTesting([this](CWindowWnd* dialog, bool takeFocus) -> UINT {
    DialogSeen seen;
    seen.type = ClassNameOf(dialog);
    seen.takeFocus = takeFocus;
    HWND window = dialog->GetHWND();
    seen.owner = GetWindow(window, GW_OWNER);
    GetWindowRect(window, &seen.rect);
    if (seen.type == "CMessageBox") seen.text = SkinnedMessageText(dialog);
    m_dialogs.push_back(seen);
    if (m_runDialogs) return m_dialog.RunModal(dialog, takeFocus);
    DestroyWindow(window);
    return m_dialogResult;
  });
  // Records the system's message boxes the watch sees, with their rect; SetUp fails when the watch
  // is not active.
  m_systemBoxes = std::make_unique<SystemBoxWatch>([this](const SystemBoxSeen& box) {
    DialogSeen seen;
    seen.type = "MessageBox";
    seen.owner = box.owner;
    seen.rect = box.rect;
    seen.text = box.text;
    m_dialogs.push_back(seen);
  });
  ASSERT_TRUE(m_systemBoxes->IsActive());
  // A new instance is the browser's own program, opened by the shell.
  m_system.onShell = [this](const FakeSystem::ShellCall& call) {
    // Expects the browser's own program opened with "open" and SW_SHOW and no owner, and records
    // its parameters; nothing is started.
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    EXPECT_EQ(call.owner, nullptr);
    EXPECT_EQ(call.verb, L"open");
    EXPECT_EQ(call.file, program);
    EXPECT_EQ(call.show, SW_SHOW);
    m_newInstances.push_back(call.parameters);
    return true;
  };
  // Records system message boxes routed through FakeSystem, without a rect, and answers IDOK.
  m_system.onMessage = [this](const FakeSystem::Message& message) {
    DialogSeen seen;
    seen.type = "MessageBox";
    seen.owner = message.owner;
    seen.text = message.text;
    m_dialogs.push_back(seen);
    return IDOK;
  };

  // Constructed only; CreateWindowAndWait creates the window.
  m_wnd = std::make_unique<TestMainWnd>();
}

void MainWndTest::TearDown() {
  // The window is destroyed and its remaining messages pumped while the object still exists; it is
  // released only afterwards.
  if (m_wnd && IsWindow(m_wnd->GetHWND())) DestroyWindow(m_wnd->GetHWND());
  PumpPending();
  m_wnd.reset();
  EXPECT_EQ(EngineFaultCount(), 0) << EngineLastFault();
  m_systemBoxes.reset();
  SetDialogRunnerForTesting(nullptr);
  // Leaves the singleton on an in-memory database instead of the file in the temporary folder.
  Database::Instance()->Open(L":memory:");
}

void MainWndTest::CreateWindowAndWait() {
  m_wnd->CreateFrame();
  ASSERT_TRUE(IsWindow(Hwnd()));
  // "windowinit" comes with the first paint; its set-up ends with the
  // tooltips.
  ASSERT_TRUE(PumpUntil([this] { return !Control(L"minbtn")->GetToolTip().empty(); }));
}

void MainWndTest::Tick(UINT_PTR id) {
  // Sent, so the timer handler runs at once; the pump then handles what it posted.
  SendMessageW(Hwnd(), WM_TIMER, id, 0);
  PumpPending();
}

// Checks |done| after every pass. The unsigned subtraction stays right across a GetTickCount wrap,
// and each pass waits up to 10 ms for new input; returns false on timeout.
bool MainWndTest::PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  for (;;) {
    PumpPending();
    if (done()) return true;
    if (GetTickCount() - start > timeoutMs) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

void MainWndTest::PumpPending() {
  MSG msg;
  // As the kit's modal loop does, less the accelerators and the idle hook.
  // Bounded, so a window that keeps posting to itself fails its test
  // instead of holding it here.
  for (int i = 0; i < 5000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    // A WM_QUIT is dropped and does not stop the pump.
    if (msg.message == WM_QUIT) continue;
    // Messages the paint manager handles itself are not dispatched again.
    if (CPaintManagerUI::TranslateMessage(&msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

CControlUI* MainWndTest::Control(const wchar_t* name) {
  return m_wnd->GetPaintManager()->FindControl(name);
}

RECT MainWndTest::ScreenRect(const wchar_t* name) {
  RECT rc = Control(name)->GetPos();
  // GetPos is in client coordinates; both corners (two points) are mapped to the screen.
  MapWindowPoints(Hwnd(), nullptr, reinterpret_cast<POINT*>(&rc), 2);
  return rc;
}

std::wstring MainWndTest::Serve(const std::string& title) {
  EXPECT_TRUE(m_service.Program("/site/" + title, HtmlPage(title)));
  return m_service.Url(L"site/" + Utf8ToWide(title));
}

Page* MainWndTest::OpenPage(const std::string& title) {
  int before = AllPages()->Count();
  AllPages()->Open(Serve(title));
  // Waits for exactly one more page and then takes the active one; null on timeout.
  if (!PumpUntil([&] { return AllPages()->Count() == before + 1; })) return nullptr;
  Page* page = AllPages()->GetActive();
  return WaitLoaded(page, title) ? page : nullptr;
}

bool MainWndTest::WaitLoaded(Page* page, const std::string& title) {
  std::wstring url = m_service.Url(L"site/" + Utf8ToWide(title));
  return PumpUntil([&] {
    // Contains is checked first, so a page closed meanwhile is never dereferenced.
    return AllPages()->Contains(page) && page->GetCurrentRealUrl() == url && !page->IsLoading() &&
           page->GetTitle() == Utf8ToWide(title);
  });
}

int MainWndTest::Visits(const std::string& title) {
  return static_cast<int>(m_service.RequestsTo("/site/" + title).size());
}

std::wstring MainWndTest::PageList() {
  std::wstring list;
  Pages* pages = AllPages();
  for (int i = 0; i < pages->Count(); ++i) {
    Page* page = pages->GetAt(i);
    if (!list.empty()) list += L" ";
    // With "Home" and an active "A", the list is "Home *A".
    if (page == pages->GetActive()) list += L"*";
    list += page->GetTitle();
  }
  return list;
}

double MainWndTest::ZoomOf(Page* page) {
  CefRefPtr<CefBrowser> browser = page->GetCefBody() ? page->GetCefBody()->GetBrowser() : nullptr;
  // -100 stands for "no browser", and stays when the task does not finish before the timeout.
  if (!browser) return -100;
  double level = -100;
  std::atomic<bool> done{false};
  CefPostTask(TID_UI, new ZoomReadTask(browser->GetHost(), &level, &done));
  PumpUntil([&] { return done.load(); });
  return level;
}

std::vector<std::string> MainWndTest::ApiCalls() {
  return m_service.ApiCalls();
}

void MainWndDialogTest::SetUp() {
  // Before the thread and the engine have any window.
  ASSERT_TRUE(UsePrivateDesktop());
  // Set before the base SetUp, whose dialog runner reads it.
  m_runDialogs = true;
  MainWndTest::SetUp();
  // Stops when the base SetUp failed an assertion.
  if (HasFatalFailure()) return;
  ASSERT_EQ(InitMessageBus(), 0);
  CreateWindowAndWait();
  // The test relies on the window holding the foreground, which the private desktop makes
  // possible.
  SetForegroundWindow(Hwnd());
  ASSERT_EQ(Hwnd(), GetForegroundWindow());
}

void MainWndDialogTest::TearDown() {
  MainWndTest::TearDown();
  // Runs after the window and engine checks in the base TearDown.
  LoopScript::DrainStallQuit();
}

void MainWndDialogTest::ClickControl(CControlUI* control, bool right) {
  ASSERT_NE(control, nullptr);
  RECT rc = control->GetPos();
  // The control's centre in client coordinates: a rect (10,20,50,40) gives (30,30).
  LPARAM at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  // The move comes first, so the control sees the hover before the press.
  SendMessageW(Hwnd(), WM_MOUSEMOVE, 0, at);
  SendMessageW(Hwnd(), right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? MK_RBUTTON : MK_LBUTTON, at);
  SendMessageW(Hwnd(), right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, at);
  PumpPending();
}

std::vector<std::wstring> MainWndDialogTest::StoredFavorites() {
  std::vector<std::wstring> rows;
  // Only ids 1 to 99 are read; missing ids are skipped, and each returned row is owned and freed
  // here.
  for (int id = 1; id < 100; ++id) {
    std::unique_ptr<CUrlData> row(Database::Instance()->GetFavorite(id));
    if (!row) continue;
    rows.push_back(std::wstring(row->GetTitle()) + L"|" + row->GetUrl() + L"|" +
                   std::to_wstring(row->GetParentId()));
  }
  return rows;
}
