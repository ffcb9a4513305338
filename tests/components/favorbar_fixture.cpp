/*
 * Builds a favourites bar inside a real host window and reads its state back for the tests. SetUp
 * prepares, in order, the desktop, the paint manager's skin archive, the language and cache paths,
 * a migrated database in the temporary folder, the message bus, and a page collection whose page
 * is the recording body. ShowBar makes the window; its layout's FavorBar tag is built through
 * NewBar, so m_bar is always the bar the host currently holds, and ReplaceBar swaps it as a
 * refresh would. The other helpers turn items, running menus, bus messages and stored rows into
 * pointers or strings, and TearDown releases the window, pages and database file.
 */
#include "tests/components/favorbar_fixture.h"

#include "base/config.h"
#include "base/sysutils.h"
#include "base/wstrbuf.h"
#include "data/database.h"
#include "tests/components/menu_test_support.h"
#include "tests/support/components/running_menu.h"
#include "tests/support/platform/private_desktop.h"

namespace {

// The bar is the first child of client_region, which is the index ReplaceBar puts a new bar back
// at; the body control takes the rest of the window.
const wchar_t kHostLayout[] =
    LR"(<Window size="900,120">
  <VerticalLayout name="client_region" bkcolor="#FFFFFFFF">
    <FavorBar name="favor_bar" height="31"/>
    <Control name="body"/>
  </VerticalLayout>
</Window>)";

// The text of a menu row's caption (the last label of its content row).
std::wstring RowText(CControlUI* row) {
  // A menu row is a container whose first item is another container holding the row's pieces; if
  // any level is missing, the result is empty, and MenuRows reads that as a separator line.
  auto* outer = static_cast<CContainerUI*>(row->GetInterface(L"Container"));
  CControlUI* content = outer ? outer->GetItemAt(0) : nullptr;
  auto* inner = content ? static_cast<CContainerUI*>(content->GetInterface(L"Container")) : nullptr;
  if (!inner) return std::wstring();
  // Scanning from the last piece backwards returns the rightmost piece with text, so pieces
  // without text and earlier labels are passed over.
  for (int i = inner->GetCount() - 1; i >= 0; --i) {
    if (!inner->GetItemAt(i)->GetText().empty()) return inner->GetItemAt(i)->GetText();
  }
  return std::wstring();
}

}  // namespace

void FavorBarTest::SetUp() {
  // Every window in the test is made on this desktop, so a failure stops the test before anything
  // else is set up.
  ASSERT_TRUE(UsePrivateDesktop());
  CPaintManagerUI::SetInstance(::GetModuleHandleW(nullptr));
  CPaintManagerUI::SetResourcePath(CPaintManagerUI::GetInstancePath().c_str());
  CPaintManagerUI::SetResourceZip(L"skin/normal.dat", false);
  Config* config = Config::Instance();
  config->Set(L"app/lang", GetExeFolder() + L"lang\\");
  ::CreateDirectoryW(m_dir.File(L"Cache").c_str(), nullptr);
  config->Set(L"appdata/cache", m_dir.File(L"Cache\\"));
  // Each test gets its own database file in the temporary folder, migrated to the current schema;
  // a non-zero result stops the test.
  ASSERT_EQ(0, Database::Instance()->Open(m_dir.File(L"zr.dat")));
  ASSERT_EQ(0, Database::Instance()->Migrate());
  ASSERT_EQ(0, InitMessageBus());
  m_pages.reset(new Pages());
  // The fixture keeps ownership of the body and deletes it in TearDown, after the page collection
  // that was given it is gone.
  m_body = new RecordingCefBody();
  m_pages->CreateCefPage(m_body);
}

void FavorBarTest::TearDown() {
  // Pending loop-script work is drained before the window and bar it may touch are destroyed.
  LoopScript::DrainStallQuit();
  if (m_host) {
    m_host->Destroy();
    delete m_host;
  }
  // The pages go before the body they were created with, so no page is left pointing at a deleted
  // body.
  m_pages.reset();
  delete m_body;
  // Reopening on an in-memory database releases the file in the temporary folder before m_dir
  // goes.
  Database::Instance()->Open(L":memory:");
}

FavorBar* FavorBarTest::NewBar() {
  // The question goes to the test, which answers it.
  auto box = [this](HWND, const std::wstring& text, bool showCancel) {
    if (!showCancel) {
      m_told.push_back(text);
      return true;
    }
    m_questions.push_back(text);
    return m_answer;
  };
  m_bar = new CountedFavorBar(box, &m_barsDeleted);
  // The bar uses the host's paint manager and is registered as its notifier, so NewBar needs
  // m_host to exist already.
  m_bar->SetPaintManager(&m_host->Manager());
  m_host->Manager().AddNotifier(m_bar);
  return m_bar;
}

void FavorBarTest::ShowBar() {
  m_host = new UiHostWnd(kHostLayout);
  // Every custom tag of the layout comes here; only FavorBar gets a control.
  m_host->createControl = [this](const std::wstring& tag) -> CControlUI* {
    return tag == L"FavorBar" ? NewBar() : nullptr;
  };
  ASSERT_NE(nullptr, m_host->CreateShown(900, 120));
  ::SetForegroundWindow(m_host->GetHWND());
  // Layout gives the items their positions, which Click relies on; the foreground check makes sure
  // mouse and focus messages go to this window.
  m_host->Layout();
  ASSERT_EQ(m_host->GetHWND(), ::GetForegroundWindow());
}

void FavorBarTest::ReplaceBar() {
  auto* region = static_cast<CContainerUI*>(m_host->Find(L"client_region"));
  // The old bar stops being a notifier before it leaves the tree; the new one is inserted at index
  // 0, and Layout positions its items.
  m_host->Manager().RemoveNotifier(m_bar);
  region->Remove(m_bar);
  region->AddAt(NewBar(), 0);
  m_host->Layout();
}

std::vector<CControlUI*> FavorBarTest::Items() const {
  std::vector<CControlUI*> items;
  for (int i = 0; i < m_bar->GetCount(); ++i) {
    // The blank area is a child of the bar just like the items, so it is left out by identity.
    if (m_bar->GetItemAt(i) != BlankArea()) items.push_back(m_bar->GetItemAt(i));
  }
  return items;
}

CButtonUI* FavorBarTest::ButtonOf(int id) const {
  for (CControlUI* item : Items()) {
    auto* row = static_cast<CContainerUI*>(item->GetInterface(L"Container"));
    CControlUI* button = row ? row->GetItemAt(0) : nullptr;
    // The first child of an item row is its button, whose tag holds the favourite's id.
    if (button && static_cast<int>(button->GetTag()) == id) return static_cast<CButtonUI*>(button);
  }
  return nullptr;
}

CControlUI* FavorBarTest::BlankArea() const {
  // The search is limited to the bar's own subtree, so a control of the same name elsewhere is not
  // returned.
  return m_host->Manager().FindSubControlByName(m_bar, L"__white_space__");
}

void FavorBarTest::Click(CControlUI* control) {
  const RECT& rc = control->GetPos();
  // GetPos is in the host's client coordinates, so the centre is computed there. A menu opened by
  // the press runs inside these calls, which is why tests create their LoopScript before clicking.
  LPARAM at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  ::SendMessageW(m_host->GetHWND(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::SendMessageW(m_host->GetHWND(), WM_LBUTTONUP, 0, at);
}

void FavorBarTest::RightClick(CControlUI* control) {
  const RECT& rc = control->GetPos();
  LPARAM at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  ::SendMessageW(m_host->GetHWND(), WM_RBUTTONDOWN, MK_RBUTTON, at);
  ::SendMessageW(m_host->GetHWND(), WM_RBUTTONUP, 0, at);
}

std::vector<std::wstring> FavorBarTest::MenuRows(const wchar_t* name) const {
  std::vector<std::wstring> rows;
  // Without a running menu, or without the named menu, the result is empty.
  CDuiMenu* menu = CDuiMenu::GetRunningForTesting();
  CMenuUI* popup = menu ? (name ? menu->FindMenu(name) : menu->GetMajorMenu()) : nullptr;
  for (int i = 0; popup && i < popup->GetCount(); ++i) {
    CControlUI* row = popup->GetItemAt(i);
    auto* item = static_cast<CMenuElementUI*>(row->GetInterface(L"MenuItem"));
    std::wstring text = RowText(row);
    if (item)
      rows.push_back(L"item " + item->GetCommand() + L" " + text);
    else if (text.empty())
      rows.push_back(L"line");
    else
      rows.push_back(L"grey " + text);
  }
  return rows;
}

bool FavorBarTest::ClickCommand(const std::wstring& command) const {
  return ClickRunningMenuItem(command);
}

bool FavorBarTest::HoverCommand(const std::wstring& command) const {
  return HoverRunningMenuItem(command);
}

std::vector<std::wstring> FavorBarTest::PoppedTexts(const wchar_t* topic) {
  std::vector<std::wstring> texts;
  while (void* payload = PopBusMessage(topic)) {
    auto* buf = static_cast<WStrBuf*>(payload);
    // A zero capacity stands for an empty text. Every buffer is freed once read, and the loop ends
    // when the topic has no payload left.
    texts.push_back(buf->capacity ? std::wstring(buf->text, buf->length) : std::wstring());
    WStrBufFree(buf);
  }
  return texts;
}

std::vector<BusUrlList> FavorBarTest::PoppedLists(const wchar_t* topic) {
  std::vector<BusUrlList> lists;
  while (void* payload = PopBusMessage(topic)) {
    // The list payload is taken over by unique_ptr, copied out, and deleted at the end of each
    // pass.
    std::unique_ptr<BusUrlList> list(static_cast<BusUrlList*>(payload));
    lists.push_back(*list);
  }
  return lists;
}

std::vector<intptr_t> FavorBarTest::PoppedInts(const wchar_t* topic) {
  std::vector<intptr_t> values;
  while (void* payload = PopBusMessage(topic)) values.push_back(BusPayloadToInt(payload));
  return values;
}

std::vector<std::wstring> FavorBarTest::Rows() const {
  std::vector<std::wstring> rows;
  // Only ids 1 to 99 are probed, so a favourite with a higher id is not listed; ids with no row
  // are skipped.
  for (int id = 1; id < 100; ++id) {
    std::unique_ptr<CUrlData> row(Database::Instance()->GetFavorite(id));
    if (row) {
      rows.push_back(std::to_wstring(row->GetId()) + L":" + std::to_wstring(row->GetParentId()) + L":" +
                     row->GetTitle());
    }
  }
  return rows;
}
