#include "core/page.h"

#include "base/config.h"
#include "base/languagemanager.h"
#include "base/strconv.h"
#include "base/urlutils.h"
#include "core/browserurl.h"
#include "core/iconmanager.h"
#include "core/pages.h"
#include "core/tabcefbody.h"
#include "core/tabstrip.h"
#include "core/wb2base.h"
#include "platform/duilib/UIlib.h"

namespace {

// A title shown as the current language's text for a new tab.
const wchar_t kNewTabTitle[] = L"新标签页";

bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix) {
  size_t n = wcslen(prefix);
  return text.size() >= n && _wcsnicmp(text.c_str(), prefix, n) == 0;
}

std::wstring NewTabPage() {
  return Config::Instance()->Get(L"newpage");
}

// Whether |url| is the new-tab page's file address, with or without its
// percent-encoding (the engine may report it either way).
bool IsNewTabAddress(const std::wstring& url) {
  std::wstring newTab = NewTabPage();
  return !newTab.empty() && (url == newTab || Utf8ToWide(UrlEncode(WideToUtf8(url))) == newTab);
}

// |url| without its query parameters named |name|; a query left empty goes
// with its '?'. The fragment stays.
std::wstring WithoutQueryParameter(const std::wstring& url, const std::wstring& name) {
  size_t query = url.find(L'?');
  if (query == std::wstring::npos) return url;
  size_t end = url.find(L'#', query);
  if (end == std::wstring::npos) end = url.size();
  std::wstring kept;
  size_t start = query + 1;
  while (start <= end) {
    size_t next = url.find(L'&', start);
    if (next == std::wstring::npos || next > end) next = end;
    std::wstring pair = url.substr(start, next - start);
    std::wstring key = pair.substr(0, pair.find(L'='));
    if (key != name && !pair.empty()) kept += (kept.empty() ? L"" : L"&") + pair;
    start = next + 1;
  }
  return url.substr(0, query) + (kept.empty() ? L"" : L"?" + kept) + url.substr(end);
}

// The list entry of committed address |url| whose navigation was resolved
// as |known|: the entry keeps the text the engine committed, which may be
// written otherwise than the text that was resolved ("http://Example.COM"
// commits as "http://example.com/").
CHistoryItem EntryFor(const std::wstring& url, const ResolvedUrl& known) {
  CHistoryItem item = known.item;
  if (known.address == url) return item;
  if (!item.IsMap()) item.SetUrl(url);
  item.SetRealUrl(url);
  return item;
}

// |known| when it resolved |url| itself, or the source address whose
// mirror |url| is; else nothing.
std::optional<ResolvedUrl> ResolutionOf(const std::wstring& url, const std::optional<ResolvedUrl>& known) {
  if (!known) return std::nullopt;
  if (known->address == url) return known;
  if (known->item.IsMap() && known->item.GetRealUrl() == url) return ResolvedUrl{url, known->item};
  return std::nullopt;
}

HWND BodyBarWindow() {
  Pages* pages = Pages::GetInstance();
  ITabStrip* strip = pages ? pages->GetTabWnd() : nullptr;
  return strip ? strip->GetBodyBarWindow() : nullptr;
}

}  // namespace

Page::Page(ITab* tab, TabCefBody* body)
    : m_tab(tab), m_cefBody(body), m_activeBody(body), m_engineKind(ENGINE_CEF) {}

Page::Page(ITab* tab, TabIeBody* body)
    : m_tab(tab), m_ieBody(body), m_activeBody(body), m_engineKind(ENGINE_IE) {}

Page::~Page() {
  StopListeningForIcons();
  delete m_ieBody;
  m_ieBody = nullptr;
}

IBodyBar* Page::GetIeBody() const {
  return m_ieBody;
}

int Page::Navigate(std::wstring url) {
  if (url.empty()) url = NewTabPage();
  url = AddressWithScheme(url);

  std::optional<ResolvedUrl> typed;
  CHistoryItem target;
  if (FindMapping(url, &target)) {
    url = target.GetRealUrl();
  } else {
    typed = CBrowserUrl::GetInstance()->ResolveUnlessKnown(url, std::nullopt);
    target = typed->item;
    if (typed->item.IsMap()) {
      url = typed->item.GetRealUrl();
      AddMapping(typed->item);
    }
  }
  // The address shows at once; the rest of the page changes when it commits.
  m_startedAddress = EntryOf(url, ResolvedUrl{url, target}).GetUrl();
  int result = DoNavigate(url, typed);
  RefreshToolbar();
  return result;
}

int Page::DoNavigate(const std::wstring& url) {
  return DoNavigate(url, std::nullopt);
}

int Page::DoNavigate(const std::wstring& url, const std::optional<ResolvedUrl>& known) {
  if (m_navigationSuppressed) return 0;
  IBodyBar* ieBody = GetIeBody();
  if (m_engineKind == ENGINE_CEF) {
    CBrowserUrl* urls = CBrowserUrl::GetInstance();
    ResolvedUrl target = urls->ResolveUnlessKnown(url, ResolutionOf(url, known));
    if (urls->GetEngineKind(target) != ENGINE_CEF) {
      // This page keeps its content, its address and its list; the address
      // opens in a tab of the other engine.
      m_startedAddress.reset();
      CreateIeTab(BodyBarWindow(), url, target);
      return 0;
    }
    if (ieBody) ieBody->SetActive(false);
    if (m_cefBody) {
      m_cefBody->SetActive(true);
      m_cefBody->Load(target);
    }
    return 0;
  }
  if (m_cefBody) m_cefBody->SetActive(false);
  if (ieBody) {
    ieBody->SetActive(true);
    // The IE body reports the address it commits, which takes the
    // navigation's resolution when it is the same.
    if (std::optional<ResolvedUrl> resolved = ResolutionOf(url, known))
      ExpectCommit(*resolved);
    else
      m_expectedCommit.reset();
    ieBody->Navigate(url, L"", L"");
  }
  return 0;
}

int Page::GoBack() {
  CHistoryItem entry = m_navigation.Back();
  if (!entry.GetRealUrl().empty()) Navigate(entry.GetRealUrl());
  return 0;
}

int Page::GoForward() {
  CHistoryItem entry = m_navigation.Forward();
  if (!entry.GetRealUrl().empty()) Navigate(entry.GetRealUrl());
  return 0;
}

int Page::GoHome() {
  return Navigate(std::wstring());
}

int Page::Reload() {
  // A failed load's error page reloads its address.
  if (m_navigation.Current().GetRealUrl().empty() && !m_failedAddress) return 0;
  return m_activeBody ? m_activeBody->Reload() : -1;
}

int Page::Stop() {
  int result = m_activeBody ? m_activeBody->Stop() : -1;
  m_loading = false;
  EndNavigation();
  return result;
}

int Page::Find(const std::wstring& text) {
  return m_activeBody ? m_activeBody->Find(text) : -1;
}

int Page::ZoomIn() {
  if (m_activeBody) m_activeBody->ZoomIn();
  return 0;
}

int Page::ZoomOut() {
  if (m_activeBody) m_activeBody->ZoomOut();
  return 0;
}

HWND Page::GetBodyHwnd() {
  return m_activeBody ? m_activeBody->GetHWND() : nullptr;
}

void Page::Commit(const std::wstring& url, bool replace, const std::optional<ResolvedUrl>& known) {
  std::optional<ResolvedUrl> expected = std::move(m_expectedCommit);
  m_expectedCommit.reset();
  m_startedAddress.reset();
  m_failedAddress.reset();
  // The IE body's expected address is taken only by its own commit.
  if (!known && expected && expected->address != url) expected.reset();
  SetAddress(url, replace, known ? known : expected);
  // The new document's favicon replaces the old one once it arrives.
  ResetTabIcon();
  SetFavicon(UrlHostPort(url) + L"/favicon.ico");
  Pages* pages = Pages::GetInstance();
  ITabStrip* strip = pages ? pages->GetTabWnd() : nullptr;
  if (strip) strip->UpdateToolbar(pages->GetActive());
}

void Page::CommitInDocument(const std::wstring& url) {
  m_startedAddress.reset();
  m_failedAddress.reset();
  SetAddress(url, false);
  RefreshToolbar();
}

void Page::ShowFailedLoad(const std::wstring& url, const std::optional<ResolvedUrl>& known) {
  m_startedAddress.reset();
  m_failedAddress = EntryOf(url, known).GetUrl();
  // The error page has no favicon; the old page's must not come back.
  m_faviconUrl.clear();
  ResetTabIcon();
  RefreshToolbar();
}

void Page::ShowStartedAddress(const std::wstring& url, const CHistoryItem& item) {
  m_startedAddress = EntryOf(url, ResolvedUrl{url, item}).GetUrl();
  RefreshToolbar();
}

void Page::EndNavigation() {
  if (!m_startedAddress) return;
  m_startedAddress.reset();
  RefreshToolbar();
}

std::wstring Page::GetShownUrl() const {
  if (m_startedAddress) return *m_startedAddress;
  if (m_failedAddress) return *m_failedAddress;
  return GetDisplayUrl();
}

void Page::RefreshToolbar() {
  Pages* pages = Pages::GetInstance();
  ITabStrip* strip = pages ? pages->GetTabWnd() : nullptr;
  if (strip) strip->UpdateToolbar(this);
}

void Page::SetAddress(const std::wstring& url, bool replace, const std::optional<ResolvedUrl>& known) {
  CHistoryItem item = EntryOf(url, known);
  if (replace)
    m_navigation.Replace(item);
  else
    m_navigation.Add(item);
}

CHistoryItem Page::EntryOf(const std::wstring& url, const std::optional<ResolvedUrl>& known) const {
  CHistoryItem item = known ? EntryFor(url, *known) : CBrowserUrl::GetInstance()->Resolve(url);
  // The list shows the new-tab page as an empty address.
  if (url == NewTabPage() || IsNewTabAddress(item.GetUrl())) {
    item.SetUrl(std::wstring());
    item.SetIsMap(true);
  }
  // The user centre's sign-in token is loaded, never shown nor kept in the
  // history.
  std::wstring userCentre = Config::Instance()->Get(L"usercenter/http");
  if (!userCentre.empty() && StartsWithNoCase(item.GetUrl(), userCentre.c_str())) {
    item.SetUrl(WithoutQueryParameter(item.GetUrl(), L"token"));
    item.SetRealUrl(WithoutQueryParameter(item.GetRealUrl(), L"token"));
  }
  return item;
}

void Page::SetFavicon(const std::wstring& iconUrl) {
  IconManager* icons = IconManager::GetInstance();
  // One place on the list is enough: every icon that becomes ready is
  // offered to each listener, which takes only its own.
  if (!m_iconRegistered) {
    icons->AddListener(this);
    m_iconRegistered = true;
  }
  m_faviconUrl = iconUrl;
  icons->Request(iconUrl);
}

bool Page::OnIconReady(std::wstring iconUrl, std::wstring pngPath) {
  if (iconUrl != m_faviconUrl) return false;
  COptionUI* icon = m_tab ? m_tab->GetIcon() : nullptr;
  if (icon) {
    icon->SetNormalImage(pngPath.c_str());
    icon->SetSelectedImage(pngPath.c_str());
    icon->Invalidate();
  }
  return true;
}

void Page::SetTitle(const std::wstring& title) {
  // The new-tab page has no title of its own: the engine names it by its
  // address.
  bool newTab = title == kNewTabTitle || IsNewTabAddress(title);
  m_title = newTab ? LanguageManager::Instance()->GetString(L"tab/new") : title;
  COptionUI* label = m_tab ? m_tab->GetLabel() : nullptr;
  if (label) label->SetAttribute(L"text", m_title.c_str());
}

void Page::ClearCefBody() {
  // Nothing may reach the body once the engine has closed its browser.
  if (m_cefBody && m_activeBody == m_cefBody) m_activeBody = GetIeBody();
  m_cefBody = nullptr;
}

void Page::AddMapping(const CHistoryItem& item) {
  CHistoryItem mapping = item;
  mapping.SetUrl(UrlHostPort(item.GetUrl()));
  mapping.SetRealUrl(UrlHostPort(item.GetRealUrl()));
  m_mappings.push_back(std::move(mapping));
}

bool Page::FindMapping(const std::wstring& url, CHistoryItem* out) const {
  std::wstring host = UrlHostPort(url);
  if (host.empty()) return false;
  // The path and the query keep their letters; only the scheme and the host
  // are compared without regard to case.
  std::wstring rest = UrlRestAsWritten(url);
  for (const CHistoryItem& entry : m_mappings) {
    if (host == entry.GetRealUrl() || host == entry.GetUrl()) {
      if (out)
        *out = CHistoryItem(entry.GetUrl() + rest, entry.GetRealUrl() + rest, entry.IsMap(), entry.GetId());
      return true;
    }
  }
  return false;
}

void Page::Close() {
  if (m_ieBody) m_ieBody->Close();
  if (m_cefBody) {
    // The engine's close report for this browser must find no page.
    m_cefBody->SetPage(nullptr);
    m_cefBody->Close();
    m_cefBody = nullptr;
  }
  // A closed page drives no body any more.
  m_activeBody = nullptr;
  StopListeningForIcons();
}

void Page::StopListeningForIcons() {
  if (!m_iconRegistered) return;
  IconManager::GetInstance()->RemoveListener(this);
  m_iconRegistered = false;
}

void Page::ResetTabIcon() {
  if (m_tab) m_tab->SetDefaultIcon();
}
