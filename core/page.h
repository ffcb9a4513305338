#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "core/browserurl.h"
#include "core/historyitem.h"
#include "core/inotifyicon.h"
#include "core/navigationlist.h"

class IBodyBar;
class ITab;
class TabCefBody;
class TabIeBody;

// The model of one browser tab: its title, favicon and loading state, the
// tab control that shows it, the engine body that renders it, its back and
// forward list and the mirror mappings it has resolved.
//
// A page's engine is fixed when it is made: an address that needs the other
// engine opens a new tab instead. The page owns its IE body; a Chromium body
// belongs to the engine client, and the tab control to the tab bar.
//
// Main thread only: the engine's reports (address, title, favicon, loading)
// reach the page there, found again by browser id, so a page closed in the
// meantime is simply not found.
class Page : public INotifyIcon {
 public:
  Page(ITab* tab, TabCefBody* body);
  Page(ITab* tab, TabIeBody* body);
  virtual ~Page();
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;

  // ---- Navigation ----
  // An address typed or chosen by the user: empty means the new-tab page,
  // and "http://" goes in front of one without a scheme of its own. Goes to
  // the mirror when there is one. The address is resolved once: the
  // navigation carries that resolution to every later step that acts on
  // the same address. 0.
  int Navigate(std::wstring url);
  // Loads an address that is already mapped into the right engine (a new IE
  // tab when this Chromium page cannot show it). 0.
  int DoNavigate(const std::wstring& url);
  // The same, taking |known| when it is the resolution of |url| or of the
  // source address whose mirror |url| is.
  int DoNavigate(const std::wstring& url, const std::optional<ResolvedUrl>& known);
  int GoBack();
  int GoForward();
  // The new-tab page.
  int GoHome();
  bool CanGoBack() const { return m_navigation.CanGoBack(); }
  bool CanGoForward() const { return m_navigation.CanGoForward(); }
  bool CanGoHome() const { return true; }
  // Reloads, unless the page has not loaded anything yet (0 then).
  int Reload();
  // The body's result; -1 when the page has no body any more. A navigation
  // the user started ends with it.
  int Stop();
  int Find(const std::wstring& text);
  int ZoomIn();
  int ZoomOut();
  // The window of the active body; null when there is none.
  HWND GetBodyHwnd();

  // ---- State the engines report ----
  // What either engine does once a main-frame address commits: the address
  // goes into the list (SetAddress), the tab's icon goes back to its default
  // images and the site's favicon is asked for, and the toolbar follows the
  // active page. |known| is the navigation's resolution; without it, the
  // resolution of the address the body was last asked to load
  // (ExpectCommit), when |url| is that address.
  void Commit(const std::wstring& url, bool replace, const std::optional<ResolvedUrl>& known = std::nullopt);
  // A jump within the document commits |url|: the list takes it, the
  // favicon stays.
  void CommitInDocument(const std::wstring& url);
  // The load of |url| failed: the engine's error page shows under that
  // address (resolved as |known|, when given) until the next commit; the
  // list and the history stay as they were.
  void ShowFailedLoad(const std::wstring& url, const std::optional<ResolvedUrl>& known);
  // A navigation the user started loads |url|, resolved as |item|: its
  // address shows until it commits, fails or ends.
  void ShowStartedAddress(const std::wstring& url, const CHistoryItem& item);
  // The navigation on its way ended without committing (stopped, cancelled,
  // a download, handed to IE): the page shows what it showed before it.
  void EndNavigation();
  // The body is about to load |target|'s address: its commit takes the
  // resolution (the IE body reports the address it committed, not the
  // navigation it belongs to).
  void ExpectCommit(ResolvedUrl target) { m_expectedCommit = std::move(target); }
  // The resolution ExpectCommit left for the next commit, if any.
  const std::optional<ResolvedUrl>& ExpectedCommit() const { return m_expectedCommit; }
  // A committed main-frame address; |replace| for a redirect. |known|, the
  // resolution of the navigation that committed |url|, is taken instead of
  // asking again; the entry keeps |url|'s text.
  void SetAddress(const std::wstring& url, bool replace,
                  const std::optional<ResolvedUrl>& known = std::nullopt);
  // The page's favicon address: the favicon manager is asked for the icon,
  // and the tab shows it once it is ready (OnIconReady).
  void SetFavicon(const std::wstring& iconUrl);
  void SetTitle(const std::wstring& title);
  void SetLoading(bool loading) { m_loading = loading; }
  // INotifyIcon: takes the icon when it is the page's current favicon.
  bool OnIconReady(std::wstring iconUrl, std::wstring pngPath) override;
  // The engine is closing the browser: the page forgets its Chromium body,
  // which must not be used again.
  void ClearCefBody();

  // ---- Mirror mappings ----
  // Remembers the host-level mapping of a resolved item.
  void AddMapping(const CHistoryItem& item);
  // A cached mapping for the host of |url| (as source or as mirror), with
  // the rest of |url| behind both hosts; false when none.
  bool FindMapping(const std::wstring& url, CHistoryItem* out) const;

  // ---- Accessors ----
  ITab* GetTab() const { return m_tab; }
  // The body every operation goes to; null once the page has none.
  IBodyBar* GetBody() const { return m_activeBody; }
  TabCefBody* GetCefBody() const { return m_cefBody; }
  // The IE body's IBodyBar part; null for a Chromium page.
  IBodyBar* GetIeBody() const;
  int GetEngineKind() const { return m_engineKind; }
  std::wstring GetTitle() const { return m_title; }
  std::wstring GetFaviconUrl() const { return m_faviconUrl; }
  bool IsLoading() const { return m_loading; }
  // The current entry's addresses; empty before the first.
  std::wstring GetCurrentRealUrl() const { return m_navigation.Current().GetRealUrl(); }
  std::wstring GetDisplayUrl() const { return m_navigation.Current().GetUrl(); }
  // The address the address bar shows: that of the navigation the user
  // started, while it is on its way; else that of a failed load's error
  // page; else the current entry's.
  std::wstring GetShownUrl() const;
  NavigationList* GetNavigationList() { return &m_navigation; }
  std::wstring GetExtraText() const { return m_extraText; }
  void ResumeNavigation() { m_navigationSuppressed = 0; }

  // The page is closing: its body is let go (a Chromium browser is asked to
  // close).
  void Close();

 private:
  // The tab's favicon goes back to its default images.
  void ResetTabIcon();
  // The list entry for committed address |url| (see SetAddress).
  CHistoryItem EntryOf(const std::wstring& url, const std::optional<ResolvedUrl>& known) const;
  // The toolbar follows this page when it is the active one.
  void RefreshToolbar();
  // Takes the page off the favicon manager's list.
  void StopListeningForIcons();

  std::wstring m_title;
  std::wstring m_faviconUrl;
  bool m_loading = false;
  ITab* m_tab = nullptr;
  TabIeBody* m_ieBody = nullptr;
  TabCefBody* m_cefBody = nullptr;
  IBodyBar* m_activeBody = nullptr;
  NavigationList m_navigation;
  std::vector<CHistoryItem> m_mappings;
  int m_engineKind = 0;
  int m_navigationSuppressed = 0;
  // The page is on the favicon manager's list of listeners.
  bool m_iconRegistered = false;
  // See ExpectCommit; the next Commit takes it away.
  std::optional<ResolvedUrl> m_expectedCommit;
  // See GetShownUrl: the address of the navigation the user started, and
  // that of the failed load's error page.
  std::optional<std::wstring> m_startedAddress;
  std::optional<std::wstring> m_failedAddress;
  std::wstring m_extraText;
};
