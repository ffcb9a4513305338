#include "tests/views/mainwnd_fixture.h"

#include "base/config.h"
#include "data/database.h"
#include "tests/support/core/browser_process.h"

bool FakePages::Contains(Page* page) {
  for (FakePage* held : pages) {
    if (AsPage(held) == page) return true;
  }
  return false;
}

Page* FakePages::Find(const std::vector<std::pair<CControlUI*, FakePage*>>& map, CControlUI* control) {
  for (const auto& entry : map) {
    if (entry.first == control) return AsPage(entry.second);
  }
  return nullptr;
}

MainWndTest::MainWndTest() {
  std::wstring bin = TestProgramFolder();
  CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
  CPaintManagerUI::SetResourcePath(CPaintManagerUI::GetInstancePath().c_str());
  CPaintManagerUI::SetResourceZip(L"skin/normal.dat", false);

  Config* config = Config::Instance();
  std::wstring data = m_dir.Path() + L"VexloBrowser\\";
  CreateDirectoryW(data.c_str(), nullptr);
  for (const wchar_t* sub : {L"Cookie\\", L"Cache\\", L"Log\\"})
    CreateDirectoryW((data + sub).c_str(), nullptr);
  config->Set(L"app/brand", L"维洛浏览器");
  config->Set(L"app/lang", bin + L"lang\\");
  config->Set(L"usercenter/http", L"vexlo://");
  // Nothing here talks to a web service; the addresses only have to differ.
  config->Set(L"app/apiurl", L"http://127.0.0.1:9/");
  config->Set(L"app/apiurl_dev", L"http://127.0.0.1:8/");
  config->Set(L"appdata/path", data);
  config->Set(L"appdata/cookie", data + L"Cookie\\");
  config->Set(L"appdata/cache", data + L"Cache\\");
  config->Set(L"appdata/log", data + L"Log\\");
  config->Set(L"newpage", L"file:///C:/zr/home.html");
  config->Set(L"homepage", L"file:///C:/zr/home.html");
  Database* db = Database::Instance();
  EXPECT_EQ(db->Open(data + L"zr.dat"), 0);
  EXPECT_EQ(db->Migrate(), 0);

  MainWndParts parts;
  m_pages = new FakePages(&m_log);
  m_windows = new FakeWindows(&m_log);
  m_services = new FakeServices(&m_log);
  parts.pages.reset(m_pages);
  parts.windows.reset(m_windows);
  parts.services.reset(m_services);
  m_wnd = std::make_unique<TestMainWnd>(std::move(parts));
}

MainWndTest::~MainWndTest() {
  if (m_wnd && IsWindow(m_wnd->GetHWND())) DestroyWindow(m_wnd->GetHWND());
  PumpPending();
  m_wnd.reset();
}

void MainWndTest::CreateWindowAndWait() {
  m_wnd->CreateFrame();
  ASSERT_TRUE(IsWindow(Hwnd()));
  // "windowinit" comes with the first paint.
  ASSERT_TRUE(PumpUntil([this] { return m_windows->firstWndFlag; }));
  m_log.clear();
}

bool MainWndTest::PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  for (;;) {
    PumpPending();
    if (done()) return true;
    if (GetTickCount() - start > timeoutMs) return false;
    Sleep(5);
  }
}

void MainWndTest::PumpPending() {
  MSG msg;
  // As the kit's modal loop does, less the accelerators and the idle hook.
  // Bounded, so a window that keeps posting to itself fails its test
  // instead of holding it here.
  for (int i = 0; i < 5000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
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
  MapWindowPoints(Hwnd(), nullptr, reinterpret_cast<POINT*>(&rc), 2);
  return rc;
}

FakePage* MainWndTest::AddPage(const std::wstring& name, const std::wstring& displayUrl) {
  m_ownedPages.push_back(std::make_unique<FakePage>());
  FakePage* page = m_ownedPages.back().get();
  page->name = name;
  page->title = L"Title of " + name;
  page->displayUrl = displayUrl;
  m_pages->pages.push_back(page);
  m_pages->active = page;
  return page;
}
