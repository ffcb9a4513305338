/*
 * Adapts the browser's page collection and its process-wide tab strip and body bar to the main
 * window's MainWndPages interface. Collection calls go to the Pages object made in the
 * constructor, per-page actions to the Page itself, toolbar updates to the TabWnd singleton, and
 * IE-tab and body-window work to the CBodyBar singleton. AttachFrame wires every frame control
 * into TabWnd first and only then gives that strip to Pages.
 */
#include "views/browsermainwndpages.h"

#include "components/cbodybar.h"
#include "core/page.h"
#include "core/pages.h"
#include "core/wb2base.h"
#include "views/tabwnd.h"

BrowserMainWndPages::BrowserMainWndPages() : m_pages(new Pages()) {}

BrowserMainWndPages::~BrowserMainWndPages() = default;

// The strip is given all of the frame's controls before SetTabWnd, so Pages receives a strip that
// is already wired.
void BrowserMainWndPages::AttachFrame(const MainWndFrameControls& controls) {
  TabWnd* strip = TabWnd::GetInstance();
  strip->SetTabBar(controls.tabBar);
  strip->SetAddBtn(controls.addButton);
  strip->SetHomeBtn(controls.homeButton);
  strip->SetBackBtn(controls.backButton);
  strip->SetForwardBtn(controls.forwardButton);
  strip->SetRefreshBtn(controls.refreshButton);
  strip->SetStopBtn(controls.stopButton);
  strip->SetUrlEdit(controls.addressEdit);
  strip->SetFavorBtn(controls.favorButton);
  strip->SetProtectBtn(controls.protectButton);
  strip->SetProtectIcon(controls.protectIcon);
  strip->SetHttpsIcon(controls.httpsIcon);
  strip->SetBodyBar(controls.bodyBar);
  m_pages->SetTabWnd(strip);
}

void BrowserMainWndPages::Open(const std::wstring& url) {
  m_pages->Open(url);
}

Page* BrowserMainWndPages::GetActive() {
  return m_pages->GetActive();
}

bool BrowserMainWndPages::Contains(Page* page) {
  return m_pages->Contains(page);
}

void BrowserMainWndPages::Activate(Page* page) {
  m_pages->Activate(page);
}

void BrowserMainWndPages::Move(int from, int to) {
  m_pages->Move(from, to);
}

void BrowserMainWndPages::Close(Page* page) {
  m_pages->Close(page);
}

void BrowserMainWndPages::CloseAll() {
  m_pages->CloseAll();
}

int BrowserMainWndPages::Count() {
  return m_pages->Count();
}

Page* BrowserMainWndPages::GetAt(int index) {
  return m_pages->GetAt(index);
}

Page* BrowserMainWndPages::FindByOption(CControlUI* option) {
  return m_pages->FindByOption(option);
}

Page* BrowserMainWndPages::FindByCloseButton(CControlUI* button) {
  return m_pages->FindByCloseButton(button);
}

// Each per-page action does nothing when page is null, and each getter then returns an empty
// string or a null window, so callers may pass GetActive() with no tab open.
void BrowserMainWndPages::Navigate(Page* page, const std::wstring& url) {
  if (page) page->Navigate(url);
}

void BrowserMainWndPages::GoHome(Page* page) {
  if (page) page->GoHome();
}

void BrowserMainWndPages::GoBack(Page* page) {
  if (page) page->GoBack();
}

void BrowserMainWndPages::GoForward(Page* page) {
  if (page) page->GoForward();
}

void BrowserMainWndPages::Reload(Page* page) {
  if (page) page->Reload();
}

void BrowserMainWndPages::Stop(Page* page) {
  if (page) page->Stop();
}

void BrowserMainWndPages::ZoomIn(Page* page) {
  if (page) page->ZoomIn();
}

void BrowserMainWndPages::ZoomOut(Page* page) {
  if (page) page->ZoomOut();
}

std::wstring BrowserMainWndPages::GetTitle(Page* page) {
  return page ? page->GetTitle() : std::wstring();
}

std::wstring BrowserMainWndPages::GetDisplayUrl(Page* page) {
  return page ? page->GetDisplayUrl() : std::wstring();
}

HWND BrowserMainWndPages::GetBodyHwnd(Page* page) {
  return page ? page->GetBodyHwnd() : nullptr;
}

void BrowserMainWndPages::UpdateToolbar(Page* page) {
  TabWnd::GetInstance()->UpdateToolbar(page);
}

// The IE tab is created under the body bar's window, not through m_pages.
void BrowserMainWndPages::OpenIeTab(const std::wstring& url) {
  CreateIeTab(CBodyBar::GetInstance()->GetHWND(), url);
}

// Scans every page by index and compares its IE body with body seen as an IBodyBar. With three
// pages whose second holds body, the loop returns true at i = 1. A null body is never matched.
bool BrowserMainWndPages::IsIeBodyOpen(TabIeBody* body) {
  if (!body) return false;
  for (int i = 0; i < m_pages->Count(); ++i) {
    Page* page = m_pages->GetAt(i);
    if (page && page->GetIeBody() == static_cast<IBodyBar*>(body)) return true;
  }
  return false;
}

// Always null, whatever body is given.
ITranslateAccelerator* BrowserMainWndPages::IeBodyAccelerator(TabIeBody*) {
  return nullptr;
}

void BrowserMainWndPages::RemoveBodyWindow(HWND browserWindow) {
  CBodyBar::GetInstance()->RemoveWindow(browserWindow);
}
