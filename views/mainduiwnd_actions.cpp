// The main window's action table and its actions: what a toolbar button, a
// command id (an accelerator key, a menu) or a private message asks for, and
// the dialogs these actions open.

#include <memory>
#include <utility>

#include "base/config.h"
#include "base/debuglog.h"
#include "base/languagemanager.h"
#include "base/mainwndmsg.h"
#include "base/savefiledialog.h"
#include "base/windowmessages.h"
#include "core/browserevent.h"
#include "core/page.h"
#include "core/pages.h"
#include "core/wb2base.h"
#include "core/webclient.h"
#include "data/database.h"
#include "net/domainlistmanager.h"
#include "views/addresshandoff.h"
#include "views/dialogs.h"
#include "views/mainduiwnd.h"
#include "views/tabwnd.h"

const std::vector<MainDuiWnd::Action>& MainDuiWnd::Actions() {
  using W = MainDuiWnd;
  using R = const Request&;
  // Ctrl+F, Ctrl+Shift+Delete and Ctrl+Shift+N have no row: the accelerator
  // table has them, and they do nothing (there is no private window to open
  // for Ctrl+Shift+N). WM_ADDRESS_EDIT_CHANGED and
  // WM_SEARCH_EDIT_CHANGED have none either: they have no effect.
  // clang-format off
  static const std::vector<Action> kActions = {
      // notification, control       command id                message
      {L"click", L"browser_tabadd",  0,                        0,                        [](W& w, R) { w.OpenNewTab(); }},
      {L"click", L"TabOption",       0,                        0,                        [](W& w, R r) { w.OnTabOptionClick(r.sender); }},
      {L"click", L"TabClose",        0,                        0,                        [](W& w, R r) { w.OnTabCloseClick(r.sender); }},
      {nullptr, nullptr,             ID_CLOSE_TAB,             0,                        [](W& w, R) { w.CloseActiveTab(); }},
      {L"click", L"home_go",         0,                        0,                        [](W& w, R) { w.OnActivePage(&Page::GoHome); }},
      {L"click", L"back_btn",        0,                        0,                        [](W& w, R) { w.OnActivePage(&Page::GoBack); }},
      {L"click", L"forward_btn",     0,                        0,                        [](W& w, R) { w.OnActivePage(&Page::GoForward); }},
      {L"click", L"refresh_btn",     ID_RELOAD,                0,                        [](W& w, R) { w.OnActivePage(&Page::Reload); }},
      {L"click", L"stop_btn",        0,                        0,                        [](W& w, R) { w.OnActivePage(&Page::Stop); }},
      {nullptr, nullptr,             ID_ZOOM_IN,               0,                        [](W& w, R) { w.OnActivePage(&Page::ZoomIn); }},
      {nullptr, nullptr,             ID_ZOOM_OUT,              0,                        [](W& w, R) { w.OnActivePage(&Page::ZoomOut); }},
      {nullptr, nullptr,             0,                        WM_MOVE_TAB,              [](W& w, R r) { w.OnMoveTab(r); }},
      {nullptr, nullptr,             0,                        WM_NAVIGATE_URL,          [](W& w, R r) { w.OnNavigateUrl(r); }},
      {nullptr, nullptr,             0,                        WM_OPEN_IE_URL,           [](W& w, R r) { w.OnOpenIeUrl(r); }},
      {nullptr, nullptr,             0,                        WM_ADD_IE_ACCELERATOR,    [](W& w, R r) { w.OnAddIeAccelerator(r); }},
      {nullptr, nullptr,             0,                        WM_REMOVE_IE_ACCELERATOR, [](W& w, R r) { w.OnRemoveIeAccelerator(r); }},
      {nullptr, nullptr,             0,                        WM_CEF_BODY_CLOSED,       [](W& w, R r) { w.m_tabWnd->OnBodyWindowClosed(reinterpret_cast<HWND>(r.wParam)); }},
      // What the engine client's handlers did on the engine's thread; the
      // event is ours and the client deletes it.
      {nullptr, nullptr,             0,                        WM_CEF_BROWSER_EVENT,     [](W&, R r) { WebClient::HandleBrowserEvent(r.wParam, r.lParam); }},
      // Work handed to the main thread (PostToMainThread), run and deleted.
      {nullptr, nullptr,             0,                        WM_RUN_POSTED_WORK,       [](W&, R r) { RunPostedWork(r.lParam); }},
      {nullptr, nullptr,             ID_TOGGLE_FULLSCREEN,     0,                        [](W& w, R) { w.ToggleFullScreen(); }},
      {nullptr, nullptr,             ID_SHOW_FAVOR_BAR,        0,                        [](W& w, R) { w.ShowFavorBar(); }},
      {nullptr, nullptr,             ID_HIDE_FAVOR_BAR,        0,                        [](W& w, R) { w.HideFavorBar(); }},
      {nullptr, nullptr,             ID_NEW_WINDOW,            0,                        [](W& w, R) { w.StartNewWindow(); }},
      {L"click", L"favor_btn",       0,                        0,                        [](W& w, R) { w.OnFavoriteClick(); }},
      {L"click", L"se_btn",          0,                        0,                        [](W& w, R) { w.OnSearchEngineClick(); }},
      {L"click", L"search_btn",      0,                        0,                        [](W& w, R) { w.SearchFromSearchBox(); }},
      {L"return", L"SearchEdit",     0,                        0,                        [](W& w, R) { w.SearchFromSearchBox(); }},
      {L"textchanged", L"SearchEdit", 0,                       0,                        [](W& w, R) { w.PostMessage(WM_SEARCH_EDIT_CHANGED); }},
      {nullptr, nullptr,             0,                        WM_DO_SEARCH,             [](W& w, R r) { w.OnDoSearch(r); }},
      {L"setfocus", L"AddressEdit",  0,                        0,                        [](W&, R r) { r.sender->SetMouseEnabled(true); }},
      {L"click", L"protect_btn",     0,                        0,                        [](W& w, R) { w.OnProtectClick(); }},
      {L"rightclick", L"protect_btn", 0,                       0,                        [](W& w, R) { w.OnProtectRightClick(); }},
      {L"click", L"empty_btn",       ID_SHOW_HISTORY_WND,      WM_SHOW_HISTORY_WND,      [](W& w, R) { w.ShowHistoryWnd(); }},
      {L"click", L"download_btn",    0,                        WM_SHOW_DOWNLOAD_WND,     [](W& w, R) { w.ShowDownloadWnd(false); }},
      {nullptr, nullptr,             0,                        WM_DOWNLOAD_STARTED,      [](W& w, R) { w.OnDownloadStarted(); }},
      {nullptr, nullptr,             0,                        WM_SHOW_LOGIN_WND,        [](W& w, R) { w.ShowLoginWnd(); }},
      {L"click", L"logo_btn",        0,                        WM_SHOW_MAIN_MENU,        [](W& w, R) { w.ShowMainMenu(); }},
  };
  // clang-format on
  return kActions;
}

const MainDuiWnd::Action* MainDuiWnd::FindNotification(const std::wstring& type,
                                                       const std::wstring& control) {
  for (const Action& action : Actions()) {
    if (action.notification && type == action.notification && control == action.control) return &action;
  }
  return nullptr;
}

const MainDuiWnd::Action* MainDuiWnd::FindCommand(UINT id) {
  for (const Action& action : Actions()) {
    if (action.command != 0 && action.command == id) return &action;
  }
  return nullptr;
}

const MainDuiWnd::Action* MainDuiWnd::FindMessage(UINT message) {
  for (const Action& action : Actions()) {
    if (action.message != 0 && action.message == message) return &action;
  }
  return nullptr;
}

void MainDuiWnd::Notify(TNotifyUI& msg) {
  CControlUI* sender = msg.pSender;
  if (msg.sType == L"windowinit") {
    OnWindowInit();
  } else if (sender) {
    const Action* action = FindNotification(std::wstring(msg.sType), std::wstring(sender->GetName()));
    if (action) action->run(*this, Request{sender, 0, 0});
  }
  WindowImplBase::Notify(msg);
}

void MainDuiWnd::OnWindowInit() {
  CControlUI* searchmini_btn = m_PaintManager.FindControl(L"searchmini_btn");
  DUI_ASSERT(searchmini_btn != 0);
  if (searchmini_btn) searchmini_btn->SetBkImage(Database::Instance()->SearchEngineIcon().c_str());
  UpdateProtectButton();
  SyncMirrorList();
  ApplyTooltips();
  Config* config = Config::Instance();
  if (config->Get(L"app/apiurl") == config->Get(L"app/apiurl_dev")) {
    auto* logo = static_cast<CButtonUI*>(m_PaintManager.FindControl(L"logo_btn"));
    if (logo && logo->GetInterface(L"Button")) logo->SetNormalImage(L"Toolbar\\logo_dev.png");
  }
  ::SetTimer(m_hWnd, kTopicTimerId, kTopicTimerMs, nullptr);
  SetFirstWndCloseFlag();
}

// ---- Tabs and pages ----

void MainDuiWnd::OpenNewTab() {
  m_pages->Open(Config::Instance()->Get(L"newpage"));
  m_tabWnd->UpdateToolbar(ActivePage());
}

void MainDuiWnd::CloseActiveTab() {
  Page* page = ActivePage();
  if (page) m_pages->Close(page);
}

void MainDuiWnd::OnTabOptionClick(CControlUI* option) {
  Page* chosen = m_pages->FindByOption(option);
  if (chosen) m_pages->Activate(chosen);
  m_tabWnd->UpdateToolbar(ActivePage());
}

void MainDuiWnd::OnTabCloseClick(CControlUI* button) {
  Page* closing = m_pages->FindByCloseButton(button);
  if (closing) m_pages->Close(closing);
}

void MainDuiWnd::OnMoveTab(const Request& request) {
  int from = static_cast<int>(request.wParam), to = static_cast<int>(request.lParam);
  if (from != to) {
    m_pages->Move(from, to);
    return;
  }
  Page* page = ActivePage();
  if (page) m_pages->Activate(page);
}

void MainDuiWnd::OnNavigateUrl(const Request& request) {
  // The address is ours from the moment it was posted, whatever happens to
  // the page meanwhile.
  std::unique_ptr<std::wstring> url(reinterpret_cast<std::wstring*>(request.lParam));
  Page* page = request.wParam ? reinterpret_cast<Page*>(request.wParam) : ActivePage();
  // A page closed since the post is gone: the address is dropped.
  if (page && url && m_pages->Contains(page)) page->Navigate(*url);
}

void MainDuiWnd::OnDoSearch(const Request& request) {
  std::unique_ptr<std::wstring> text(reinterpret_cast<std::wstring*>(request.lParam));
  if (text) DoSearch(*text);
}

void MainDuiWnd::OnOpenIeUrl(const Request& request) {
  std::unique_ptr<std::wstring> url(reinterpret_cast<std::wstring*>(request.wParam));
  if (url) CreateIeTab(m_tabWnd->GetBodyBarWindow(), *url);
}

void MainDuiWnd::OnAddIeAccelerator(const Request& request) {
  auto* body = reinterpret_cast<TabIeBody*>(request.wParam);
  if (!body) return;
  // Posted: the tab may have closed before it arrives, and a closed body
  // must never be registered.
  for (int i = 0; i < m_pages->Count(); ++i) {
    if (m_pages->GetAt(i)->GetIeBody() != static_cast<IBodyBar*>(body)) continue;
    m_PaintManager.AddTranslateAccelerator(body);
    return;
  }
}

void MainDuiWnd::OnRemoveIeAccelerator(const Request& request) {
  // Sent while the tab closes: the body still exists.
  auto* body = reinterpret_cast<TabIeBody*>(request.wParam);
  if (body) m_PaintManager.RemoveTranslateAccelerator(body);
}

void MainDuiWnd::StartNewWindow() {
  StartNewInstance(std::wstring());
}

// ---- Favourites and search ----

void MainDuiWnd::OnFavoriteClick() {
  CControlUI* edit = m_PaintManager.FindControl(L"AddressEdit");
  std::wstring url = edit ? edit->GetText() : std::wstring();
  Database* db = Database::Instance();
  if (db->FavoriteIdByUrl(url) != 0) {
    // A refused delete leaves the favourite, and the user is told.
    if (db->DeleteFavoriteByUrl(url.c_str()) != 0 || db->FavoriteIdByUrl(url) != 0)
      ShowMessageBox(m_hWnd, LanguageManager::Instance()->GetString(L"favor/removefailed"), false);
  } else {
    Page* page = ActivePage();
    std::wstring title = page ? page->GetTitle() : std::wstring();
    ShowFavorWnd(m_hWnd, title, url,
                 DialogCornerBelow(ScreenRectOf(L"favor_btn"), DialogCorner::kTopRight, 10));
  }
  // The star toggles itself once this notification is over: the state it
  // ends in (lit exactly when the address is a favourite) is set now, after
  // the box or window closed, whatever a page update set meanwhile.
  ShowFavorites(url, true);
}

void MainDuiWnd::ShowFavorites(const std::wstring& url, bool starClicked) {
  bool favorite = Database::Instance()->FavoriteIdByUrl(url) != 0;
  CControlUI* button = m_PaintManager.FindControl(L"favor_btn");
  auto* star = button ? static_cast<COptionUI*>(button->GetInterface(L"Option")) : nullptr;
  if (star) star->Selected(starClicked ? !favorite : favorite, true);
  // A bar on show gets the favourites as they are now; a hidden one stays
  // hidden.
  if (m_favorBar) ShowFavorBar();
}

void MainDuiWnd::OnSearchEngineClick() {
  int result = ShowSearchEngineWnd(DialogCornerBelow(ScreenRectOf(L"se_btn"), DialogCorner::kTopLeft, 3));
  DebugLog(L"msg pass:%d\n", result);
  if (result < 0) return;
  static const wchar_t* const kEngines[] = {L"baidu", L"so", L"sogou", L"google"};
  if (result < 4) Database::Instance()->SetSearchEngine(kEngines[result]);
  CControlUI* seminibtn = m_PaintManager.FindControl(L"searchmini_btn");
  DUI_ASSERT(seminibtn != 0);
  if (seminibtn) seminibtn->SetBkImage(Database::Instance()->SearchEngineIcon().c_str());
}

void MainDuiWnd::SearchFromSearchBox() {
  CControlUI* edit = m_PaintManager.FindControl(L"SearchEdit");
  DoSearch(edit ? std::wstring(edit->GetText()) : std::wstring());
}

void MainDuiWnd::DoSearch(std::wstring text) {
  Database* db = Database::Instance();
  db->AddSearchText(text);
  std::wstring url = db->SearchUrl(text);
  // No engine row means no address to open; an empty tab would help nobody.
  if (!url.empty()) m_pages->Open(url);
}

// ---- Dialogs ----

void MainDuiWnd::ShowDownloadWnd(bool autoClose) {
  // Full screen makes the main window topmost: the downloads window opens in
  // front of it.
  ::ShowDownloadWnd(DialogCornerBelow(ScreenRectOf(L"download_btn"), DialogCorner::kTopRight, 0), autoClose,
                    m_fullScreen);
}

void MainDuiWnd::OnDownloadStarted() {
  // Opened by itself: it closes itself again, and a question or a Save
  // dialog of the next download keeps the keyboard.
  ShowDownloadWnd(true);
}

std::wstring MainDuiWnd::ChooseTarget(const std::wstring& suggestedName) {
  SaveFileRequest request;
  request.owner = m_hWnd;
  request.suggestedName = suggestedName;
  request.filter = L"All Files\0*.*\0";
  request.flags = OFN_OVERWRITEPROMPT;
  return ChooseSaveFile(request);
}

bool MainDuiWnd::Confirm(const std::wstring& text, bool showCancel) {
  return ShowMessageBox(m_hWnd, text, showCancel);
}

void MainDuiWnd::ShowHistoryWnd() {
  ::ShowHistoryWnd(m_hWnd, DialogCornerBelow(ScreenRectOf(L"empty_btn"), DialogCorner::kTopRight, 0));
}

void MainDuiWnd::ShowLoginWnd() {
  ::ShowLoginWnd(m_hWnd);
  UpdateProtectButton();
}

void MainDuiWnd::ShowMainMenu() {
  POINT origin = {0, 0};
  ClientToScreen(m_hWnd, &origin);
  ::ShowMainMenu(*this, *m_pages, origin);
  UpdateProtectButton();
}

void MainDuiWnd::SyncMirrorList() {
  DomainListManager mirrors;
  mirrors.Sync();
}
