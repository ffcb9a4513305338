// The display and load handlers of WebClient: titles, favicon addresses and
// the loading state, handed to the main thread for the browser's page.

#include "core/browserevent.h"
#include "core/webclient.h"

namespace {

// Only ".ico" addresses are taken (lower case, compared exactly); the page's
// other icon kinds are left alone.
bool IsIcoAddress(const std::wstring& url) {
  return url.size() >= 4 && url.compare(url.size() - 4, 4, L".ico") == 0;
}

}  // namespace

void WebClient::OnTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title) {
  if (!m_enabled || title.empty() || !IsKnown(browser->GetIdentifier())) return;
  BrowserEvent* event = new BrowserEvent(BrowserEvent::kTitle, browser->GetIdentifier());
  event->text = title.ToWString();
  PostEvent(event);
}

void WebClient::OnFaviconURLChange(CefRefPtr<CefBrowser> browser, const std::vector<CefString>& icon_urls) {
  if (!m_enabled || !IsKnown(browser->GetIdentifier())) return;
  BrowserEvent* event = new BrowserEvent(BrowserEvent::kFavicons, browser->GetIdentifier());
  // Every match is handed on in the list's order, so the last one stays.
  for (const CefString& url : icon_urls) {
    std::wstring text = url.ToWString();
    if (IsIcoAddress(text)) event->texts.push_back(text);
  }
  if (event->texts.empty()) {
    delete event;
    return;
  }
  PostEvent(event);
}

void WebClient::OnLoadingStateChange(CefRefPtr<CefBrowser> browser, bool isLoading, bool, bool) {
  // The back and forward flags are the page's own navigation list's business.
  if (!m_enabled || !IsKnown(browser->GetIdentifier())) return;
  BrowserEvent* event = new BrowserEvent(BrowserEvent::kLoading, browser->GetIdentifier());
  event->flag = isLoading;
  PostEvent(event);
}
