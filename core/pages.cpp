#include "core/pages.h"

#include <algorithm>

#include "core/browserurl.h"
#include "core/page.h"
#include "core/processend.h"
#include "core/tabstrip.h"
#include "core/wb2base.h"
#include "core/webclient.h"
#include "platform/duilib/UIlib.h"

namespace {

Pages* g_instance = nullptr;

// How long the main window's close waits for the engine to let go of its
// browsers before the process ends anyway.
const DWORD kEngineShutdownWaitMs = 10000;

template <typename Map>
void EraseValue(Map* map, Page* page) {
  for (auto it = map->begin(); it != map->end();) {
    if (it->second == page)
      it = map->erase(it);
    else
      ++it;
  }
}

}  // namespace

Pages::Pages() {
  g_instance = this;
}

Pages::~Pages() {
  if (g_instance == this) g_instance = nullptr;
  if (m_tabWnd) m_tabWnd->Listen(nullptr);
  for (Page* page : m_tabs) delete page;
}

Pages* Pages::GetInstance() {
  return g_instance;
}

int Pages::WrapIndex(int i) const {
  int n = Count();
  if (n == 0) return -1;
  int r = i % n;
  return r < 0 ? r + n : r;
}

Page* Pages::GetAt(int i) const {
  int index = WrapIndex(i);
  return index < 0 ? nullptr : m_tabs[index];
}

Page* Pages::GetLast() const {
  return m_tabs.empty() ? nullptr : m_tabs.back();
}

Page* Pages::GetActive() const {
  return m_history.empty() ? nullptr : m_history.back();
}

bool Pages::Contains(const Page* page) const {
  return page && std::find(m_tabs.begin(), m_tabs.end(), page) != m_tabs.end();
}

Page* Pages::FindByOption(CControlUI* option) const {
  auto it = m_options.find(option);
  return it == m_options.end() ? nullptr : it->second;
}

Page* Pages::FindByCloseButton(CControlUI* button) const {
  auto it = m_closeButtons.find(button);
  return it == m_closeButtons.end() ? nullptr : it->second;
}

HWND Pages::BodyBarWindow() const {
  return m_tabWnd ? m_tabWnd->GetBodyBarWindow() : nullptr;
}

void Pages::Open(const std::wstring& url) {
  CBrowserUrl* urls = CBrowserUrl::GetInstance();
  ResolvedUrl typed = urls->ResolveUnlessKnown(url, std::nullopt);
  std::wstring target = typed.item.IsMap() ? typed.item.GetRealUrl() : url;
  // The mirror address is another address, resolved on its own; anything
  // else keeps the one resolution for the whole navigation.
  ResolvedUrl loaded = urls->ResolveUnlessKnown(target, typed);
  if (urls->GetEngineKind(loaded) == ENGINE_IE)
    CreateIeTab(BodyBarWindow(), target, loaded);
  else
    CreateCefBrowser(BodyBarWindow(), target, loaded);
}

Page* Pages::CreateCefPage(TabCefBody* body) {
  Page* page = new Page(m_tabWnd ? m_tabWnd->CreateTab() : nullptr, body);
  Add(page, -1);
  return page;
}

Page* Pages::CreateIePage(TabIeBody* body) {
  Page* page = new Page(m_tabWnd ? m_tabWnd->CreateTab() : nullptr, body);
  Add(page, -1);
  return page;
}

void Pages::Add(Page* page, int index) {
  if (!page || Contains(page)) return;
  Insert(page, index);
  Follow(page);
}

void Pages::Insert(Page* page, int index) {
  if (!page || Contains(page)) return;
  if (index < 0 || index >= Count())
    m_tabs.push_back(page);
  else
    m_tabs.insert(m_tabs.begin() + index, page);
  m_history.push_back(page);
  if (ITab* tab = page->GetTab()) {
    m_options[tab->GetOption()] = page;
    m_closeButtons[tab->GetCloseBtn()] = page;
  }
  // The tab always goes to the end of the strip, in front of the add button.
  if (m_tabWnd) m_tabWnd->InsertTab(page, -1);
}

void Pages::Activate(Page* page) {
  if (!Contains(page)) return;
  Follow(page);
  m_history.push_back(page);
}

void Pages::ActivateAt(int i) {
  Activate(GetAt(i));
}

void Pages::Follow(Page* page) {
  if (!m_tabWnd) return;
  m_tabWnd->SelectTab(page);
  m_tabWnd->Listen(page ? page->GetNavigationList() : nullptr);
}

void Pages::Move(int from, int to) {
  int f = WrapIndex(from);
  int t = WrapIndex(to);
  if (f < 0 || t < 0) return;
  Page* page = m_tabs[f];
  m_tabs.erase(m_tabs.begin() + f);
  m_tabs.insert(m_tabs.begin() + t, page);

  ITab* tab = page->GetTab();
  if (!tab) return;
  CContainerUI* bar = m_tabWnd ? m_tabWnd->GetTabBar() : nullptr;
  CControlUI* control = tab->GetControl();
  // The tab is found by identity: during a drag the bar also holds the
  // floating copy of the dragged tab, and a tab may have been opened since.
  if (bar && control && bar->GetItemIndex(control) >= 0 && bar->GetItemIndex(control) != t) {
    bar->Remove(control, true);
    bar->AddAt(control, t);
  }
  if (COptionUI* option = tab->GetOption()) option->Selected(true, true);
}

void Pages::Remove(Page* page) {
  EraseValue(&m_closeButtons, page);
  EraseValue(&m_options, page);
  // The tab bar destroys the tab: its parts are no keys any more.
  if (m_tabWnd) m_tabWnd->RemoveTab(page);
  m_history.erase(std::remove(m_history.begin(), m_history.end(), page), m_history.end());
  m_tabs.erase(std::remove(m_tabs.begin(), m_tabs.end(), page), m_tabs.end());
}

int Pages::Close(Page* page) {
  if (!Contains(page)) return 0;
  page->Close();
  Remove(page);
  Page* next = GetActive();
  if (next) {
    // The page active before this one (or the active page itself, when a
    // background page closed) is shown again.
    Follow(next);
  } else {
    Follow(nullptr);
    m_saves.EndAll();
    // The closed page has asked the engine to close its browser; the engine
    // may only be shut down once it has, and on this thread, the one that
    // started it. The quit message then ends this thread's loop.
    WebClient::GetInstance()->ShutdownWhenClosed([]() { PostQuitMessage(0); });
  }
  delete page;
  return 0;
}

int Pages::CloseAt(int i) {
  return Close(GetAt(i));
}

int Pages::CloseAll() {
  m_saves.EndAll();
  while (!m_tabs.empty()) {
    Page* page = m_tabs.front();
    page->Close();
    Remove(page);
    // The process ends below; the pages are not worth deleting.
    m_closed.emplace_back(page);
  }
  if (m_tabWnd) m_tabWnd->Listen(nullptr);
  // The engine holds its cookie, cache and log files until it has shut
  // down, so the clean-up the user asked for runs after that.
  WebClient::GetInstance()->ShutdownAndWait(kEngineShutdownWaitMs);
  RunEndSteps();
  TerminateBrowserProcess();
  return 0;
}
