/*
 * Connects pages to the tab bar, the body bar and the toolbar controls, which it receives through
 * the setters. Tabs are inserted before the add button, selected and deselected part by part, and
 * removed only after their bodies are forgotten by the body bar. Selecting a page with a body
 * remembers that page and body, then refreshes the toolbar from the page; OnListen refreshes the
 * same controls from listened navigation data instead. GetInstance hands out a single instance
 * that is never deleted.
 */
#include "views/tabwnd.h"

#include "base/mainwndmsg.h"
#include "base/windowmessages.h"
#include "components/cbodybar.h"
#include "components/cbodybarui.h"
#include "components/tabcontrols.h"
#include "components/taboption.h"
#include "core/browserurl.h"
#include "core/ibodybar.h"
#include "core/page.h"
#include "core/pages.h"
#include "data/database.h"
#include "net/domainlistmanager.h"
#include "platform/duilib/UIlib.h"

namespace {

// Maps 0 to 3 onto option, icon, label and close button; any other number gives the close button.
CControlUI* PartOf(ITab* tab, int part) {
  switch (part) {
    case 0:
      return tab->GetOption();
    case 1:
      return tab->GetIcon();
    case 2:
      return tab->GetLabel();
    default:
      return tab->GetCloseBtn();
  }
}

// The four parts in the order they are selected: option, icon, label, close
// button. Each kind is a group of its own, so the tab selected before loses
// its selection part by part.
void SetPartsSelected(ITab* tab, bool selected) {
  // A null tab does nothing, and a part the tab lacks is passed over.
  if (!tab) return;
  for (int part = 0; part < 4; ++part) {
    if (CControlUI* control = PartOf(tab, part))
      control->SetAttribute(L"selected", selected ? L"true" : L"false");
  }
}

}  // namespace

TabWnd* TabWnd::GetInstance() {
  static TabWnd* instance = new TabWnd();  // lives until the process ends
  return instance;
}

TabWnd::TabWnd() = default;

TabWnd::~TabWnd() {
  Listen(nullptr);
}

// ---- The controls ----

void TabWnd::SetTabBar(CControlUI* bar) {
  // The bar is kept only if it answers the "Container" interface; while it is null, inserting and
  // removing tabs do nothing.
  m_tabbar = bar ? static_cast<CContainerUI*>(bar->GetInterface(L"Container")) : nullptr;
}

void TabWnd::SetBodyBar(CControlUI* bodyBar) {
  // While this is null, or its control has no body bar, BodyBar() falls back to
  // CBodyBar::GetInstance().
  m_bodybar2 = bodyBar ? static_cast<CBodyBarUI*>(bodyBar->GetInterface(L"BodyBar")) : nullptr;
}

void TabWnd::SetAddBtn(CControlUI* button) {
  m_addbtn = button;
}

void TabWnd::SetHomeBtn(CControlUI* button) {
  m_homebtn = button;
}

void TabWnd::SetBackBtn(CControlUI* button) {
  m_backbtn = button;
}

void TabWnd::SetForwardBtn(CControlUI* button) {
  m_forwardbtn = button;
}

void TabWnd::SetRefreshBtn(CControlUI* button) {
  m_refreshbtn = button;
}

void TabWnd::SetStopBtn(CControlUI* button) {
  m_stopbtn = button;
}

void TabWnd::SetProtectBtn(CControlUI* button) {
  m_protectbtn = button;
}

void TabWnd::SetProtectIcon(CControlUI* icon) {
  m_protecticon = icon;
}

void TabWnd::SetHttpsIcon(CControlUI* icon) {
  m_httpsicon = icon;
}

void TabWnd::SetUrlEdit(CControlUI* edit) {
  m_urledit = edit;
}

void TabWnd::SetFavorBtn(CControlUI* button) {
  // Kept only as an option, since ShowFavorite selects it.
  m_favorbtn = button ? static_cast<COptionUI*>(button->GetInterface(L"Option")) : nullptr;
}

CBodyBar* TabWnd::BodyBar() const {
  CBodyBar* bar = m_bodybar2 ? m_bodybar2->GetBodyBar() : nullptr;
  return bar ? bar : CBodyBar::GetInstance();
}

HWND TabWnd::GetBodyBarWindow() {
  return BodyBar()->GetHWND();
}

void TabWnd::OnBodyWindowCreated(HWND window, IBodyBar*) {
  CBodyBar* bodyBar = BodyBar();
  bodyBar->AttachWindow(window);
  bodyBar->ShowIfPending(window);
}

void TabWnd::OnBodyWindowClosed(HWND window) {
  // A body still waiting for its window was forgotten when its page closed.
  BodyBar()->RemoveWindow(window);
}

bool TabWnd::IsActive(Page* page) const {
  Pages* pages = Pages::GetInstance();
  return page && pages && pages->GetActive() == page;
}

// ---- Tabs ----

ITab* TabWnd::CreateTab() {
  return new Tab();
}

void TabWnd::CancelDrags() {
  if (!m_tabbar) return;
  for (int i = 0; i < m_tabbar->GetCount(); ++i) {
    // Items that are not tabs give null and are skipped.
    Tab* tab = static_cast<Tab*>(m_tabbar->GetItemAt(i)->GetInterface(L"Tab"));
    if (tab && tab->GetOption()->IsDragging()) tab->GetOption()->CancelDrag();
  }
}

void TabWnd::InsertTab(Page* page, int index) {
  DUI_ASSERT(m_tabbar != 0 && m_bodybar2 != 0);
  ITab* tab = page ? page->GetTab() : nullptr;
  if (!m_tabbar || !tab || !tab->GetControl()) return;
  CancelDrags();
  const int n = m_tabbar->GetCount();
  // Example: three tabs with the add button at index 3 turn an index of -1 or 7 into 3, just
  // before the add button, while 1 stays 1. Without the add button, three items cap the index at
  // 2, and an empty bar at 0.
  int addIndex = m_addbtn ? m_tabbar->GetItemIndex(m_addbtn) : -1;
  if (addIndex < 0) addIndex = n > 0 ? n - 1 : 0;
  if (index < 0 || index > addIndex) index = addIndex;
  m_tabbar->AddAt(tab->GetControl(), index);
}

int TabWnd::RemoveTab(Page* page) {
  if (!page) return 0;
  // The page goes after this; its body may go with it or soon after.
  CBodyBar* bodyBar = BodyBar();
  // The page's own body and the body last selected for it are both forgotten, and the remembered
  // selection is cleared so it never points at a removed page.
  bodyBar->ForgetBody(page->GetBody());
  if (page == m_selectedPage) {
    bodyBar->ForgetBody(m_selectedBody);
    m_selectedPage = nullptr;
    m_selectedBody = nullptr;
  }
  ITab* tab = page->GetTab();
  if (!m_tabbar || !tab || !tab->GetControl()) return 0;
  CancelDrags();
  m_tabbar->Remove(tab->GetControl());
  // Every path answers 0.
  return 0;
}

void TabWnd::SelectTab(Page* page) {
  if (!page) return;
  SetPartsSelected(page->GetTab(), true);
  IBodyBar* body = page->GetBody();
  // Without a body the tab still looks selected and the toolbar is updated, but the previous page
  // and body stay remembered.
  if (body) {
    m_selectedPage = page;
    m_selectedBody = body;
    BodyBar()->SelectBody(body);
  }
  UpdateToolbar(page);
}

void TabWnd::DeselectTab(Page* page) {
  if (page) SetPartsSelected(page->GetTab(), false);
}

void TabWnd::AttachBody(IBodyBar* body) {
  if (!body) return;
  CBodyBar* bodyBar = BodyBar();
  // The body is added and shown at once.
  bodyBar->AddBody(body);
  bodyBar->SelectBody(body);
}

// ---- The toolbar ----

void TabWnd::SetEnabledAttribute(CControlUI* control, bool enabled) {
  if (control) control->SetAttribute(L"enabled", enabled ? L"true" : L"false");
}

void TabWnd::ShowHttpsIcon(const std::wstring& shown, const std::wstring& loaded) {
  if (!m_httpsicon) return;
  auto isHttps = [](const std::wstring& url) {
    std::wstring scheme = url.substr(0, 5);
    for (wchar_t& c : scheme) {
      if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return scheme == L"https";
  };
  // A mirror shows its source's address: the icon vouches for both.
  m_httpsicon->SetVisible(isHttps(shown) && isHttps(loaded));
}

void TabWnd::ShowFavorite(const std::wstring& url) {
  // An exact match with a favourite address (the option tells its change).
  if (m_favorbtn) m_favorbtn->Selected(Database::Instance()->FavoriteIdByUrl(url) != 0, true);
}

void TabWnd::UpdateToolbar(Page* page) {
  // Only the active page drives the toolbar; calls for background pages change nothing.
  if (!page || !IsActive(page)) return;
  SetEnabledAttribute(m_homebtn, page->CanGoHome());
  SetEnabledAttribute(m_backbtn, page->CanGoBack());
  SetEnabledAttribute(m_forwardbtn, page->CanGoForward());
  const bool loading = page->IsLoading();
  // Refresh and stop take turns: exactly one shows, by the loading state.
  if (m_refreshbtn) m_refreshbtn->SetVisible(!loading);
  if (m_stopbtn) m_stopbtn->SetVisible(loading);
  // Mapped only while the mirror switch is on.
  CHistoryItem item = CBrowserUrl::GetInstance()->Resolve(page->GetCurrentRealUrl());
  if (m_protecticon) m_protecticon->SetVisible(item.IsMap());
  // What has committed, or the address of a navigation the user started.
  const std::wstring url = page->GetShownUrl();
  ShowHttpsIcon(url, page->GetCurrentRealUrl());
  if (m_urledit) m_urledit->SetText(url.c_str());
  ShowFavorite(url);
  UpdateFavorBarVisibility(url);
}

void TabWnd::OnListen(const TabWndListenData& data) {
  SetEnabledAttribute(m_backbtn, data.canGoBack);
  SetEnabledAttribute(m_forwardbtn, data.canGoForward);
  // Unlike UpdateToolbar, no address is resolved here: the icon shows while the mirror switch is
  // on and the shown address differs from the loaded one.
  if (m_protecticon)
    m_protecticon->SetVisible(DomainListManager::Instance()->IsEnabled() && data.url != data.realurl);
  ShowHttpsIcon(data.url, data.realurl);
  if (m_urledit) m_urledit->SetText(data.url.c_str());
  ShowFavorite(data.url);
  UpdateFavorBarVisibility(data.url);
}

void TabWnd::UpdateFavorBarVisibility(const std::wstring& url) {
  // The favourites bar shows only for an empty address while at least one root favourite exists;
  // any address, or no root favourites, hides it. The command is posted, so the main window acts
  // on it later.
  if (!url.empty() || Database::Instance()->CountRootFavorites() == 0) {
    PostCommandToMainWindow(ID_HIDE_FAVOR_BAR);
  } else {
    PostCommandToMainWindow(ID_SHOW_FAVOR_BAR);
  }
}
