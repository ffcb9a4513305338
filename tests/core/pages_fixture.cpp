/*
 * Test doubles and a fixture for the page model. `FakeTab` and `FakeTabStrip` build real UI-kit
 * controls. The strip logs every call the pages make and keeps a map from tab controls to pages,
 * so the bar's order can be read back as pages. The engine bodies only log the commands they get.
 * `ResolveCounter` gathers resolved addresses into a mutex-guarded global through a process-wide
 * observer. `PageModelTest::SetUp` seeds settings and opens a database file in the temp folder;
 * `AddMirror` and `HistoryRows` need that database open.
 */
#include "tests/core/pages_fixture.h"

#include <mutex>

#include "base/aescipher.h"
#include "base/config.h"
#include "base/strconv.h"
#include "base/sysutils.h"
#include "base/urlutils.h"
#include "core/browserurl.h"
#include "data/database.h"
#include "net/domainlistitem.h"
#include "net/domainlistmanager.h"

// Used for both the "newpage" and "homepage" settings.
const wchar_t kTestNewPage[] = L"file:///C:/Program%20Files/ZRBrowser/home.html";
const wchar_t kDefaultIcon[] = L"file='Tabbar\\favicon_tab.png'";
const wchar_t kDefaultSelectedIcon[] = L"file='Tabbar\\favicon_selectedtab.png'";

// ---- FakeTab ----

FakeTab::FakeTab()
    : m_option(new COptionUI), m_icon(new COptionUI), m_label(new COptionUI), m_close(new COptionUI) {
  // Every tab's option shares one group, so selecting one tab's option clears the others. The
  // icon, label and close button each use a group of their own.
  m_option->ApplyAttributeList(L"name=\"TabOption\" group=\"tabGroup\"");
  m_icon->ApplyAttributeList(L"name=\"TabIcon\" group=\"tabiconGroup\"");
  m_label->ApplyAttributeList(L"name=\"TabLabel\" group=\"tablblGroup\"");
  m_close->ApplyAttributeList(L"name=\"TabClose\" group=\"tabcloseGroup\"");
  SetDefaultIcon();
  // The constructor's own reset is not counted, so the counter shows only resets the page model
  // asked for.
  defaultIconResets = 0;
  Add(m_option);
  Add(m_icon);
  Add(m_label);
  Add(m_close);
}

void FakeTab::SetDefaultIcon() {
  m_icon->SetNormalImage(kDefaultIcon);
  m_icon->SetSelectedImage(kDefaultSelectedIcon);
  ++defaultIconResets;
}

// ---- FakeTabStrip ----

FakeTabStrip::FakeTabStrip(HWND parent)
    : m_bar(new CHorizontalLayoutUI), m_add(new CButtonUI), m_thread(GetCurrentThreadId()) {
  m_add->SetName(L"browser_tabadd");
  m_bar->Add(m_add);
  // The bar becomes the paint manager's root, so the tab controls inserted into it belong to a
  // manager.
  m_manager.AttachDialog(m_bar);
  // With a parent, the body bar is a visible 800x600 child. Without one, it is a hidden 100x100
  // popup, since `WS_VISIBLE` is not set.
  if (parent) {
    m_bodyBar = CreateWindowExW(0, L"STATIC", L"bodyBar", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 800,
                                600, parent, nullptr, nullptr, nullptr);
  } else {
    m_bodyBar = CreateWindowExW(0, L"STATIC", L"bodyBar", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                                nullptr);
  }
}

void FakeTabStrip::CheckThread() const {
  // Non-fatal, so a call from the wrong thread is reported but the recording still happens.
  EXPECT_EQ(GetCurrentThreadId(), m_thread) << "the tab strip was called off the main thread";
}

void FakeTabStrip::OnListen(const TabWndListenData& data) {
  CheckThread();
  heard.push_back(data);
}

void FakeTabStrip::OnBodyWindowCreated(HWND window, IBodyBar* body) {
  CheckThread();
  createdWindows.push_back(window);
  RECT rc = {};
  // A new body window is sized to the body bar's client area.
  GetClientRect(m_bodyBar, &rc);
  MoveWindow(window, 0, 0, rc.right, rc.bottom, TRUE);
  if (body) body->SetVisible(true);
}

void FakeTabStrip::OnBodyWindowClosed(HWND window) {
  CheckThread();
  closedWindows.push_back(window);
}

void FakeTabStrip::UpdateToolbar(Page* page) {
  CheckThread();
  // A null page leaves no toolbar record.
  if (page) toolbar.push_back({page, page->GetShownUrl(), page->IsLoading()});
}

// Counts transitions from loading to not loading for `page` alone. For example, the states true,
// false, true, false give 2, and a leading false counts nothing.
int FakeTabStrip::LoadEnds(const Page* page) const {
  int ends = 0;
  bool loading = false;
  for (const ToolbarUpdate& update : toolbar) {
    if (update.page != page) continue;
    if (loading && !update.loading) ++ends;
    loading = update.loading;
  }
  return ends;
}

int FakeTabStrip::ToolbarUpdates(const Page* page) const {
  int count = 0;
  for (const ToolbarUpdate& update : toolbar) count += update.page == page ? 1 : 0;
  return count;
}

FakeTabStrip::~FakeTabStrip() {
  if (m_bodyBar) DestroyWindow(m_bodyBar);
}

void FakeTabStrip::InsertTab(Page* page, int index) {
  CheckThread();
  calls.emplace_back(L"insert", page);
  // In front of the add button, wherever it is: during a drag the bar also
  // holds the dragged tab's floating copy after it.
  int addAt = m_bar->GetItemIndex(m_add);
  // Out-of-range indexes go just before the add button. With tabs a, b, the add button at 2 and a
  // drag copy at 3, both index 5 and index -1 become 2, so a new tab never lands after the add
  // button.
  if (index < 0 || index > addAt) index = addAt;
  m_bar->AddAt(page->GetTab()->GetControl(), index);
  // This is the map that `BarPages` reads to turn bar items back into pages.
  m_tabPages[page->GetTab()->GetControl()] = page;
}

int FakeTabStrip::RemoveTab(Page* page) {
  CheckThread();
  calls.emplace_back(L"remove", page);
  // The map entry goes away together with the bar item, so `BarPages` never returns a closed page.
  // The return value is always 0.
  m_tabPages.erase(page->GetTab()->GetControl());
  m_bar->Remove(page->GetTab()->GetControl());
  return 0;
}

void FakeTabStrip::SelectTab(Page* page) {
  CheckThread();
  calls.emplace_back(L"select", page);
  // A null page is still logged, as the "select nothing" call the tests check for.
  if (!page) return;
  ITab* tab = page->GetTab();
  // All four parts are marked selected. Through the option group, the other tabs' options become
  // unselected.
  for (COptionUI* part : {tab->GetOption(), tab->GetIcon(), tab->GetLabel(), tab->GetCloseBtn()})
    part->SetAttribute(L"selected", L"true");
}

std::vector<Page*> FakeTabStrip::BarPages() const {
  // Only the pages whose tabs are in the bar now: a closed page is gone and
  // is never asked for its tab.
  std::vector<Page*> pages;
  for (int i = 0; i < m_bar->GetCount(); ++i) {
    // The add button and any drag copy have no map entry, so they are skipped.
    auto found = m_tabPages.find(m_bar->GetItemAt(i));
    if (found != m_tabPages.end()) pages.push_back(found->second);
  }
  return pages;
}

// ---- Bodies ----

int FakeCefBody::Navigate(const std::wstring& url, const std::wstring&, const std::wstring&) {
  // Each fake body returns 0 and appends one text entry that the tests compare.
  log.push_back(L"navigate " + url);
  return 0;
}

int FakeCefBody::Reload() {
  log.push_back(L"reload");
  return 0;
}

int FakeCefBody::Stop() {
  log.push_back(L"stop");
  return 0;
}

int FakeCefBody::ZoomIn() {
  log.push_back(L"zoomin");
  return 0;
}

int FakeCefBody::ZoomOut() {
  log.push_back(L"zoomout");
  return 0;
}

int FakeCefBody::Find(const std::wstring& text) {
  log.push_back(L"find " + text);
  return 0;
}

void FakeCefBody::SetActive(bool active) {
  log.push_back(active ? L"active" : L"inactive");
}

FakeIeBody::~FakeIeBody() {
  // The counter is optional; without one, deletion is not reported.
  if (m_deletions) ++*m_deletions;
}

int FakeIeBody::Navigate(const std::wstring& url, const std::wstring&, const std::wstring&) {
  log.push_back(L"navigate " + url);
  return 0;
}

int FakeIeBody::Reload() {
  log.push_back(L"reload");
  return 0;
}

int FakeIeBody::Stop() {
  log.push_back(L"stop");
  return 0;
}

int FakeIeBody::Find(const std::wstring& text) {
  log.push_back(L"find " + text);
  return 0;
}

void FakeIeBody::SetActive(bool active) {
  log.push_back(active ? L"active" : L"inactive");
}

// ---- PageModelTest ----

namespace {

// Guards `g_resolved`, since the observer may be called from any thread.
std::mutex g_resolvedLock;
std::vector<std::wstring> g_resolved;

void NoteResolve(const std::wstring& url) {
  std::lock_guard<std::mutex> hold(g_resolvedLock);
  g_resolved.push_back(url);
}

}  // namespace

ResolveCounter::ResolveCounter() {
  // Discards anything left over from an earlier counter before observing again.
  Take();
  CBrowserUrl::SetResolveObserverForTesting(&NoteResolve);
}

ResolveCounter::~ResolveCounter() {
  // Unhooks the observer, so later resolves are no longer noted.
  CBrowserUrl::SetResolveObserverForTesting(nullptr);
}

std::vector<std::wstring> ResolveCounter::Take() {
  std::lock_guard<std::mutex> hold(g_resolvedLock);
  std::vector<std::wstring> taken;
  // The swap empties the global, so the next `Take` returns only newer addresses.
  taken.swap(g_resolved);
  return taken;
}

void PageModelTest::SetUp() {
  Config* config = Config::Instance();
  config->Set(L"newpage", kTestNewPage);
  config->Set(L"homepage", kTestNewPage);
  config->Set(L"usercenter/http", L"vexlo://");
  config->Set(L"cipher/key", L"plumtree_harbor1");
  config->Set(L"cipher/iv", L"lantern_mosaic42");
  config->Set(L"app/lang", GetExeFolder() + L"lang\\");
  // A failed `ASSERT` here ends only `SetUp`, so subclasses check `HasFatalFailure` before going
  // on.
  ASSERT_EQ(0, Database::Instance()->Open(dir.File(L"zr.dat")));
  ASSERT_EQ(0, Database::Instance()->Migrate());
}

void PageModelTest::TearDown() {
  // Lets go of the file, so that the folder can go.
  Database::Instance()->Open(L":memory:");
}

namespace {

std::wstring Seal(const std::string& plain) {
  std::string sealed;
  // Each field is encrypted before it is stored, and the encrypted bytes are then converted to a
  // wide string.
  AesCipher().Encrypt(&sealed, plain);
  return Utf8ToWide(sealed);
}

}  // namespace

void PageModelTest::AddMirror(int id, const std::string& source, const std::string& target) {
  // The registrable domains come from the plain addresses, before encryption.
  std::string sourceDomain = WideToUtf8(RegistrableDomain(Utf8ToWide(source)));
  std::string targetDomain = WideToUtf8(RegistrableDomain(Utf8ToWide(target)));
  CDomainListItem item;
  // One id serves as the row id, the source id and the target id. Status "1" makes both sides
  // usable.
  item.SetAction(CDomainListItem::kInsert);
  item.SetId(std::to_wstring(id));
  item.SetSourceId(std::to_wstring(id));
  item.SetSourceStatus(L"1");
  item.SetSourceUrl(Seal(source));
  item.SetSourceDomain(Seal(sourceDomain));
  item.SetTargetId(std::to_wstring(id));
  item.SetTargetStatus(L"1");
  item.SetTargetUrl(Seal(target));
  item.SetTargetDomain(Seal(targetDomain));
  std::vector<CDomainListItem> items{item};
  // Inside a `void` helper, a failed `ASSERT` only returns from the helper, and the test carries
  // on.
  ASSERT_GE(DomainListManager::Instance()->Apply(items), 0);
}

void PageModelTest::SetMirrorSwitch(bool on) {
  ASSERT_EQ(0, DomainListManager::Instance()->SetEnabled(on));
}

std::vector<std::wstring> PageModelTest::HistoryRows() {
  std::vector<std::wstring> rows;
  Database::Instance()->Query(
      "SELECT url, realurl, is_map FROM history ORDER BY id;",
      [](int nrow, int ncol, char** table, void* user) {
        auto* out = static_cast<std::vector<std::wstring>*>(user);
        for (int row = 1; row <= nrow; ++row) {
          char** v = table + row * ncol;
          out->push_back(Utf8ToWide(v[0] ? v[0] : "<null>") + L"|" + Utf8ToWide(v[1] ? v[1] : "<null>") +
                         L"|" + Utf8ToWide(v[2] ? v[2] : "<null>"));
        }
      },
      &rows);
  return rows;
}
