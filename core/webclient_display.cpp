// The display and load handlers of WebClient: committed addresses, failed
// and abandoned loads, titles, favicon addresses and the loading state,
// handed to the main thread for the browser's page.

#include "core/browserevent.h"
#include "core/webclient.h"

namespace {

// Only ".ico" addresses are taken (lower case, compared exactly); the page's
// other icon kinds are left alone.
bool IsIcoAddress(const std::wstring& url) {
  return url.size() >= 4 && url.compare(url.size() - 4, 4, L".ico") == 0;
}

}  // namespace

std::optional<ResolvedUrl> WebClient::TakeNavigation(int browserId, const std::wstring& url, bool* found) {
  auto navigating = m_navigating.find(browserId);
  if (found) *found = navigating != m_navigating.end();
  if (navigating == m_navigating.end()) return std::nullopt;
  std::optional<ResolvedUrl> resolved;
  if (navigating->second.url == url) resolved = std::move(navigating->second.resolved);
  m_navigating.erase(navigating);
  return resolved;
}

void WebClient::OnAddressChange(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                const CefString& url) {
  if (!frame || !frame->IsMain()) return;
  int browserId = browser->GetIdentifier();
  std::wstring address = url.ToWString();
  auto errorPage = m_errorPages.find(browserId);
  if (errorPage != m_errorPages.end() && errorPage->second == address) {
    // The error page under the failed address, shown already.
    m_errorPages.erase(errorPage);
    return;
  }
  // A commit with no navigation on its way is a jump within the document.
  bool navigated = false;
  std::optional<ResolvedUrl> resolved = TakeNavigation(browserId, address, &navigated);
  bool inDocument = !navigated;
  if (!m_enabled || !IsKnown(browserId)) return;
  BrowserEvent* event = new BrowserEvent(BrowserEvent::kAddress, browserId);
  event->text = address;
  event->flag = inDocument;
  event->resolved = std::move(resolved);
  PostEvent(event);
}

void WebClient::OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, ErrorCode errorCode,
                            const CefString&, const CefString& failedUrl) {
  if (!frame || !frame->IsMain()) return;
  int browserId = browser->GetIdentifier();
  if (errorCode == ERR_ABORTED) {
    EndNavigation(browserId);
    return;
  }
  std::wstring address = failedUrl.ToWString();
  std::optional<ResolvedUrl> resolved = TakeNavigation(browserId, address, nullptr);
  // The engine commits its error page under this address next.
  m_errorPages[browserId] = address;
  if (!m_enabled || !IsKnown(browserId)) return;
  BrowserEvent* event = new BrowserEvent(BrowserEvent::kFailed, browserId);
  event->text = address;
  event->resolved = std::move(resolved);
  PostEvent(event);
}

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
