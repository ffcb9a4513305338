#pragma once

#include <windows.h>

#include <functional>
#include <string>

class CWindowWnd;
class MainDuiWnd;
class Pages;

// The windows the browser opens, one function each; each is defined in its
// window's own file, so callers never depend on a window's class. Points are
// screen coordinates. Every dialog is created, placed as its caller says, run
// through RunDialog and destroyed before its function returns.

// Which top corner of a dialog lies at the point it is placed at.
enum class DialogCorner { kTopLeft, kTopRight };
// The point |gap| pixels below |anchor|, a control's rectangle in screen
// coordinates, at its left or right edge as |corner| says: where a dialog
// opened from that control puts that corner.
POINT DialogCornerBelow(const RECT& anchor, DialogCorner corner, int gap);
// Moves |dialog|, keeping its size, so that its |corner| lies at |at|, as
// far as the work area of the monitor it opens on allows: that of its owner
// (the main window), else that of |at|. So a dialog under a button that full
// screen puts above the monitor lies wholly on the monitor all the same.
void PlaceDialog(HWND dialog, POINT at, DialogCorner corner);

// The downloads window, no parent, placed as PlaceDialog places it with its
// right edge at |rightTop|.x and its top at |rightTop|.y; |topmost| opens it
// in the topmost band, in front of a full-screen main window. |autoClose| is
// the window that opens by itself on a started download: it closes itself,
// and it shows without taking the focus, so that a question or a Save dialog
// open meanwhile keeps the keyboard (a click on it activates it as usual).
// Otherwise it takes the focus.
void ShowDownloadWnd(POINT rightTop, bool autoClose, bool topmost = false);
// The clear-browsing-data window, owned by |mainWnd|, placed as the
// downloads window.
void ShowHistoryWnd(HWND mainWnd, POINT rightTop);
// The login and registration window, owned by |mainWnd|, centred on it.
void ShowLoginWnd(HWND mainWnd);
// The main menu, no parent but told |main|'s window, its top-left corner at
// |topLeft|; it acts on |main| and on its page collection |pages|.
void ShowMainMenu(MainDuiWnd& main, Pages& pages, POINT topLeft);
// The protection panel, owned by |mainWnd|, placed as the downloads window.
// |nodeListResult| is that of the node list fetch made for it (0, or
// AccountSession::FetchNodeList's failure): a list that could not be
// fetched, or is empty, is said in the panel, which then offers no Connect.
void ShowProtectWnd(HWND mainWnd, POINT rightTop, int nodeListResult);
// The node list drop-down of the protection panel, no owner, placed as the
// downloads window: the countries (|mode| 1) or the areas of the selected
// country (|mode| 2) of the account session's node list. The chosen
// country's or node's id; empty when none was chosen, or when the list is
// empty (no window opens then).
std::wstring ShowVNodeListWnd(int mode, POINT rightTop);
// The add-favourite window, owned by |mainWnd|, starting with |title| and
// |url|, placed as the downloads window.
void ShowFavorWnd(HWND mainWnd, const std::wstring& title, const std::wstring& url, POINT rightTop);
// The rename window, owned by |mainWnd|, starting with |title|, placed as the
// downloads window. OK hands a new name (neither empty nor |title|) to
// |store| and closes once it took it; a name |store| refuses is said in the
// skinned message box and the window stays open with it, to be tried again
// or given up. The name stored; |title| when none was.
std::wstring ShowRenameWnd(HWND mainWnd, const std::wstring& title, POINT rightTop,
                           const std::function<bool(const std::wstring& name)>& store);
// The search-engine chooser, no parent, its top-left corner at |leftTop|; the
// chosen engine's index (0 to 3), negative when none was chosen.
int ShowSearchEngineWnd(POINT leftTop);
// The skinned message box; true only for its confirm button.
bool ShowMessageBox(HWND parent, const std::wstring& text, bool showCancel);
// The start-up splash, no parent, centred on its screen; it closes itself
// once SetFirstWndCloseFlag has been called.
void ShowFirstWnd();
// Tells the start-up splash that the main window is ready.
void SetFirstWndCloseFlag();
// The suggestion popup that lists addresses or search texts under an edit
// box, created hidden on first use. It never takes the activation; it is
// driven by its WM_TIPBOX_* messages (base/windowmessages.h), and a click on
// a row posts WM_NAVIGATE_URL or WM_DO_SEARCH to the main window.
HWND GetSuggestionPopup();

// Runs |dialog|'s modal loop (ShowModal, taking the focus when |takeFocus|,
// else shown without activation) and returns its result.
UINT RunDialog(CWindowWnd* dialog, bool takeFocus = true);
// Every dialog run through RunDialog goes to |runner|, with its take-focus
// flag, instead of its modal loop; null restores the loop.
void SetDialogRunnerForTesting(std::function<UINT(CWindowWnd*, bool takeFocus)> runner);
