// The main thread's half of WebClient: the events the handlers posted,
// applied to pages, tabs and the body bar through the delegate.

#include <memory>

#include "base/urlutils.h"
#include "core/browserevent.h"
#include "core/downloadmanager.h"
#include "core/iconmanager.h"
#include "core/tabcefbody.h"
#include "core/webclient.h"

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
  WebClientDelegate* delegate = GetWebClientDelegate();
  switch (event->kind) {
    case BrowserEvent::kCreated: {
      // A browser closed meanwhile is not found; its kClosed event follows.
      TabCefBody* body = FindBody(event->browserId);
      if (!body || m_shutdownPending) return;
      Page* page = delegate->CreateCefPage(body);
      body->SetPage(page);
      delegate->AttachBody(event->window, body);
      return;
    }
    case BrowserEvent::kAddress: {
      Page* page = FindPage(event->browserId);
      if (!page) return;
      delegate->SetAddress(page, event->text, event->flag);
      delegate->SetFavicon(page, UrlHostPort(event->text) + L"/favicon.ico");
      delegate->UpdateToolbar(delegate->GetActivePage());
      return;
    }
    case BrowserEvent::kTitle: {
      Page* page = FindPage(event->browserId);
      if (page && !event->text.empty()) delegate->SetTitle(page, event->text);
      return;
    }
    case BrowserEvent::kFavicons: {
      Page* page = FindPage(event->browserId);
      if (!page) return;
      for (const std::wstring& url : event->texts) delegate->SetFavicon(page, url);
      return;
    }
    case BrowserEvent::kLoading: {
      Page* page = FindPage(event->browserId);
      if (!page) return;
      delegate->SetLoading(page, event->flag);
      delegate->UpdateToolbar(page);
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
        delegate->ClearCefBody(page);
        delegate->ClosePage(page);
      }
      // The body bar forgets the window before the body it shows goes.
      delegate->RemoveBodyWindow(event->window);
      delete body;
      return;
    }
    case BrowserEvent::kEngineIdle:
      RunShutdown();
      return;
    case BrowserEvent::kDownloadOffered:
      DownloadManager::GetInstance()->AskOfferedDownloads();
      return;
    case BrowserEvent::kIconReady:
      if (event->texts.size() == 2)
        IconManager::GetInstance()->NotifyListeners(event->texts[0], event->texts[1]);
      return;
  }
}
