#include "tests/views/tabwnd_fixture.h"

#include "base/aescipher.h"
#include "base/config.h"
#include "base/mainwndmsg.h"
#include "base/strconv.h"
#include "base/urlutils.h"
#include "base/windowmessages.h"
#include "components/cautocompleditui.h"
#include "components/cbodybarui.h"
#include "core/page.h"
#include "core/pages.h"
#include "data/database.h"
#include "data/favoritenode.h"
#include "data/urldata.h"
#include "net/domainlistitem.h"
#include "net/domainlistmanager.h"

// One address serves as both the new-tab page and the home page.
const wchar_t kTabWndNewPage[] = L"file:///C:/zrbrowser/home.html";

// SetUp finds each named control here by name. BodyBar and AddressEdit are the custom tags
// host.createControl builds. back_btn and forward_btn start disabled, and stop_btn and both icons
// start hidden.
const wchar_t kTabWndLayout[] =
    LR"(<Window size="900,400">
  <Font id="1" name="Arial" size="14"/>
  <VerticalLayout name="main_root">
    <Control name="browser_tabhead_top" height="10"/>
    <HorizontalLayout name="caption_bar" height="32">
      <Button name="logo_btn" width="30"/>
      <HorizontalLayout name="browser_tabhead">
        <Button name="browser_tabadd" width="28"/>
      </HorizontalLayout>
      <Button name="sys_btn" width="30"/>
    </HorizontalLayout>
    <HorizontalLayout name="toolbar" height="40">
      <Button name="back_btn" width="30" enabled="false"/>
      <Button name="forward_btn" width="30" enabled="false"/>
      <Button name="refresh_btn" width="30"/>
      <Button name="stop_btn" width="30" visible="false"/>
      <Button name="home_go" width="30"/>
      <Control name="https_icon" width="16" visible="false"/>
      <Control name="protect_icon" width="16" visible="false"/>
      <AddressEdit name="AddressEdit" font="1"/>
      <Option name="favor_btn" width="28"/>
      <Button name="protect_btn" width="30"/>
    </HorizontalLayout>
    <VerticalLayout name="client_region">
      <BodyBar name="body_bar"/>
    </VerticalLayout>
  </VerticalLayout>
</Window>)";

namespace {

// Set in SetUp and cleared in TearDown. TestMainWindow hands it out through the provider
// registered with SetMainWindowProvider.
HWND g_mainWindow = nullptr;

HWND TestMainWindow() {
  return g_mainWindow;
}

// Encrypts with a default-constructed AesCipher and widens the result from UTF-8, the form the
// domain list items receive URLs and domains in.
std::wstring Seal(const std::string& plain) {
  std::string sealed;
  AesCipher().Encrypt(&sealed, plain);
  return Utf8ToWide(sealed);
}

}  // namespace

// The IsWindow check lets the destructor run after the window has already been destroyed.
TabWndTestIeBody::~TabWndTestIeBody() {
  if (::IsWindow(m_window)) ::DestroyWindow(m_window);
}

void TabWndTest::SetUp() {
  Config* config = Config::Instance();
  config->Set(L"newpage", kTabWndNewPage);
  config->Set(L"homepage", kTabWndNewPage);
  config->Set(L"usercenter/http", L"vexlo://");
  config->Set(L"cipher/key", L"plumtree_harbor1");
  config->Set(L"cipher/iv", L"lantern_mosaic42");
  UseShippedLanguages();
  // The database file lives in the test folder. TearDown reopens an in-memory database to release
  // the file.
  ASSERT_EQ(0, Database::Instance()->Open(dir.Path() + L"zr.dat"));
  ASSERT_EQ(0, Database::Instance()->Migrate());

  // Only the two custom tags of kTabWndLayout get controls here. The CBodyBarUI is bound to the
  // fixture's bodyBar, whose window the strip must later report.
  host.createControl = [this](const std::wstring& tag) -> CControlUI* {
    if (tag == L"BodyBar") return new CBodyBarUI(&bodyBar);
    if (tag == L"AddressEdit") return new CAddressEditUI();
    return nullptr;
  };
  ASSERT_NE(nullptr, host.CreateShown(900, 400));
  // Recorded before the provider is registered, so the provider returns the host while it lives.
  g_mainWindow = host.GetHWND();
  SetMainWindowProvider(&TestMainWindow);

  // As the main window hands its controls over.
  strip.SetTabBar(host.Find(L"browser_tabhead"));
  strip.SetAddBtn(host.Find(L"browser_tabadd"));
  strip.SetHomeBtn(host.Find(L"home_go"));
  strip.SetBackBtn(host.Find(L"back_btn"));
  strip.SetForwardBtn(host.Find(L"forward_btn"));
  strip.SetRefreshBtn(host.Find(L"refresh_btn"));
  strip.SetStopBtn(host.Find(L"stop_btn"));
  strip.SetUrlEdit(host.Find(L"AddressEdit"));
  strip.SetFavorBtn(host.Find(L"favor_btn"));
  strip.SetProtectBtn(host.Find(L"protect_btn"));
  strip.SetProtectIcon(host.Find(L"protect_icon"));
  strip.SetHttpsIcon(host.Find(L"https_icon"));
  strip.SetBodyBar(host.Find(L"body_bar"));
  bar = strip.GetTabBar();
  addressEdit = static_cast<CAddressEditUI*>(strip.GetAddressEdit()->GetInterface(L"AutoComplEdit"));
  ASSERT_NE(nullptr, bar);
  ASSERT_NE(nullptr, addressEdit);
  ASSERT_NE(nullptr, strip.GetFavorBtn());
  // Confirms the strip reached the same body bar window that the layout control wraps.
  ASSERT_EQ(bodyBar.GetHWND(), strip.GetBodyBarWindow());

  // Created only after the strip holds all its controls, and deleted first in TearDown.
  pages = new Pages();
  pages->SetTabWnd(&strip);
}

void TabWndTest::TearDown() {
  delete pages;
  pages = nullptr;
  host.Destroy();
  g_mainWindow = nullptr;
  // Lets go of the file, so that the folder can go.
  Database::Instance()->Open(L":memory:");
}

Page* TabWndTest::OpenPage() {
  // Engines make their windows visible children of the body bar.
  HWND window = ::CreateWindowExW(0, L"STATIC", L"page", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20,
                                  bodyBar.GetHWND(), nullptr, nullptr, nullptr);
  // TabWndTestIeBody destroys this window in its destructor if the window still exists. The page
  // is also kept in opened.
  Page* page = pages->CreateIePage(new TabWndTestIeBody(window));
  opened.push_back(page);
  return page;
}

void TabWndTest::Visit(Page* page, const std::wstring& url) {
  // Sets the page's address with the given false flag, then asks the strip to refresh its toolbar
  // from that page.
  page->SetAddress(url, false);
  strip.UpdateToolbar(page);
}

// Inserts one mirror from source to target. The entry id, source id and target id all come from
// id, so id 3 gives "3" in all three. Both statuses are "1", and the URLs and their registrable
// domains are sealed.
void TabWndTest::AddMirror(int id, const std::string& source, const std::string& target) {
  CDomainListItem item;
  item.SetAction(CDomainListItem::kInsert);
  item.SetId(std::to_wstring(id));
  item.SetSourceId(std::to_wstring(id));
  item.SetSourceStatus(L"1");
  item.SetSourceUrl(Seal(source));
  item.SetSourceDomain(Seal(WideToUtf8(RegistrableDomain(Utf8ToWide(source)))));
  item.SetTargetId(std::to_wstring(id));
  item.SetTargetStatus(L"1");
  item.SetTargetUrl(Seal(target));
  item.SetTargetDomain(Seal(WideToUtf8(RegistrableDomain(Utf8ToWide(target)))));
  // Any negative result from ApplyCopy fails the test.
  ASSERT_GE(DomainListManager::Instance()->ApplyCopy({item}), 0);
}

void TabWndTest::SetMirrorSwitch(bool on) {
  ASSERT_EQ(0, DomainListManager::Instance()->SetEnabled(on));
}

void TabWndTest::AddFavorite(const std::wstring& url) {
  CUrlData data;
  data.SetUrl(url.c_str());
  data.SetTitle(L"favourite");
  // unique_ptr takes the returned node and deletes it; a null node fails the test.
  std::unique_ptr<FavoriteNode> node(Database::Instance()->AddFavorite(0, &data));
  ASSERT_NE(nullptr, node);
}

// Pumps first so posted commands reach host.posted. It then keeps only WM_COMMANDs whose high word
// is COMMAND_NOTIFY_CODE and whose id shows or hides the favourites bar, in the order MessagesOf
// returns them.
std::vector<UINT> TabWndTest::FavorBarCommands() {
  PumpPendingMessages();
  std::vector<UINT> out;
  for (const PostedMessage& m : MessagesOf(host.posted, WM_COMMAND)) {
    UINT id = LOWORD(m.wParam);
    if (HIWORD(m.wParam) == COMMAND_NOTIFY_CODE && (id == ID_SHOW_FAVOR_BAR || id == ID_HIDE_FAVOR_BAR)) {
      out.push_back(id);
    }
  }
  return out;
}

std::wstring TabWndTest::AddressText() {
  return addressEdit->GetText();
}

bool TabWndTest::Enabled(const wchar_t* name) {
  return host.Find(name)->IsEnabled();
}

bool TabWndTest::Visible(const wchar_t* name) {
  return host.Find(name)->IsVisible();
}

// Reads the style bit rather than calling IsWindowVisible, so a body counts as shown even while a
// parent is hidden.
bool TabWndTest::Shown(HWND window) {
  return (::GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE) != 0;
}

HWND TabWndTest::BodyWindow(Page* page) {
  return page->GetBody() ? page->GetBody()->GetHWND() : nullptr;
}

// Lists, in the pages collection's order, only pages whose body has a window with WS_VISIBLE set.
std::vector<HWND> TabWndTest::ShownBodies() {
  std::vector<HWND> out;
  for (int i = 0; i < pages->Count(); ++i) {
    HWND window = BodyWindow(pages->GetAt(i));
    if (window && Shown(window)) out.push_back(window);
  }
  return out;
}

// Walks the tab bar's items in order and, for each, searches every page for the one whose tab
// control is that item. Items with no page are skipped, so the result is pages in tab order. If
// two pages matched one item, the later page would win.
std::vector<Page*> TabWndTest::BarPages() {
  std::vector<Page*> out;
  for (int i = 0; i < bar->GetCount(); ++i) {
    Page* found = nullptr;
    for (int k = 0; k < pages->Count(); ++k) {
      Page* page = pages->GetAt(k);
      if (page->GetTab() && page->GetTab()->GetControl() == bar->GetItemAt(i)) found = page;
    }
    if (found) out.push_back(found);
  }
  return out;
}
