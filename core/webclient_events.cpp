// The main thread's half of WebClient: the events the handlers posted,
// applied to the pages and, through the pages' tab strip, to the body bar
// and the toolbar.

#include <memory>

#include "core/browserevent.h"
#include "core/page.h"
#include "core/pages.h"
#include "core/tabcefbody.h"
#include "core/tabstrip.h"
#include "core/webclient.h"

namespace {

ITabStrip* TabStrip() {
  Pages* pages = Pages::GetInstance();
  return pages ? pages->GetTabWnd() : nullptr;
}

}  // namespace

TabCefBody* WebClient::FindBody(int browserId) {
  base::AutoLock hold(m_lock);
  auto it = m_browsers.find(browserId);
  return it == m_browsers.end() ? nullptr : it->second.body;
}

TabCefBody* WebClient::TakeClosedBody(int browserId) {
  base::AutoLock hold(m_lock);
  auto it = m_closed.find(browserId);
  if (it == m_closed.end()) return nullptr;
  TabCefBody* body = it->second;
  m_closed.erase(it);
  return body;
}

Page* WebClient::FindPage(int browserId) {
  // Bodies are deleted only on this thread, so the body found stays valid
  // after the lock is let go.
  TabCefBody* body = FindBody(browserId);
  return body ? body->GetPage() : nullptr;
}

void WebClient::HandleBrowserEvent(WPARAM, LPARAM lParam) {
  std::unique_ptr<BrowserEvent> event(reinterpret_cast<BrowserEvent*>(lParam));
  if (event) GetInstance()->OnEvent(event.get());
}

void WebClient::OnEvent(BrowserEvent* event) {
  Pages* pages = Pages::GetInstance();
  ITabStrip* strip = TabStrip();
  switch (event->kind) {
    case BrowserEvent::kCreated: {
      // A browser closed meanwhile is not found; its kClosed event follows.
      TabCefBody* body = FindBody(event->browserId);
      if (!body || m_shutdownPending) return;
      Page* page = pages ? pages->CreateCefPage(body) : nullptr;
      body->SetPage(page);
      if (page && event->resolved) page->ShowStartedAddress(event->resolved->address, event->resolved->item);
      if (strip) strip->OnBodyWindowCreated(event->window, body);
      return;
    }
    case BrowserEvent::kAddress: {
      Page* page = FindPage(event->browserId);
      if (!page) return;
      if (event->flag)
        page->CommitInDocument(event->text);
      else
        page->Commit(event->text, false, event->resolved);
      return;
    }
    case BrowserEvent::kFailed: {
      Page* page = FindPage(event->browserId);
      if (page) page->ShowFailedLoad(event->text, event->resolved);
      return;
    }
    case BrowserEvent::kEnded: {
      Page* page = FindPage(event->browserId);
      if (page) page->EndNavigation();
      return;
    }
    case BrowserEvent::kTitle: {
      Page* page = FindPage(event->browserId);
      if (page && !event->text.empty()) page->SetTitle(event->text);
      return;
    }
    case BrowserEvent::kFavicons: {
      Page* page = FindPage(event->browserId);
      if (!page) return;
      for (const std::wstring& url : event->texts) page->SetFavicon(url);
      return;
    }
    case BrowserEvent::kLoading: {
      Page* page = FindPage(event->browserId);
      if (!page) return;
      page->SetLoading(event->flag);
      if (strip) strip->UpdateToolbar(page);
      return;
    }
    case BrowserEvent::kClosed: {
      TabCefBody* body = TakeClosedBody(event->browserId);
      if (!body) return;
      if (Page* page = body->GetPage()) {
        // The browser closed by itself (a script closed its window) while its
        // tab was open: the page lets go of the body, so that closing it does
        // not close the browser again, and then closes.
        body->SetPage(nullptr);
        page->ClearCefBody();
        if (pages) pages->Close(page);
      }
      // The body bar forgets the window before the body it shows goes.
      if (strip) strip->OnBodyWindowClosed(event->window);
      delete body;
      return;
    }
    case BrowserEvent::kEngineIdle:
      RunShutdown();
      return;
  }
}
