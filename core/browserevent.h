#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "core/browserurl.h"

// What the engine client's handlers hand to the main thread. The handlers run
// on the engine's UI thread, but pages, tabs and controls belong to the main
// thread: each effect travels as one posted WM_CEF_BROWSER_EVENT to the main
// window, which passes it to WebClient::HandleBrowserEvent. The event names
// its browser by id, never by page: the main thread finds the page again, and
// a page closed meanwhile is simply not found.
//
// wParam: the browser id. lParam: a BrowserEvent created with new, owned by
// the main window from the moment the post succeeds.
#ifndef WM_CEF_BROWSER_EVENT
#define WM_CEF_BROWSER_EVENT (WM_USER + 30)
#endif

struct BrowserEvent {
  enum Kind {
    kCreated,     // the browser has a body: open its tab (window)
    kAddress,     // a main-frame address commits (text, flag: within the document, resolved)
    kFailed,      // the main frame shows the error page of a failed load (text, resolved)
    kEnded,       // a main-frame navigation ended without committing
    kTitle,       // a new title (text)
    kFavicons,    // favicon addresses to load, in order (texts)
    kLoading,     // the loading state (flag)
    kClosed,      // the engine is closing the browser; its body goes (window)
    kEngineIdle,  // every browser has closed: a pending shutdown may run
  };

  BrowserEvent(Kind k, int id) : kind(k), browserId(id) {}

  Kind kind;
  int browserId;
  HWND window = nullptr;
  std::wstring text;
  std::vector<std::wstring> texts;
  bool flag = false;
  // kAddress, kFailed: the navigation's resolution, made once for it
  // (carried from the page that asked for it, or made by the engine client's
  // check); the address's text is the one the engine commits, which may
  // differ from the text that was resolved. kCreated: the resolution of the
  // address the browser was asked for, which its tab shows until it commits.
  std::optional<ResolvedUrl> resolved;
};
