// The main window's control notifications and the dialogs they open.

#include "base/config.h"
#include "base/debuglog.h"
#include "base/windowmessages.h"
#include "components/tabbarui.h"
#include "data/database.h"
#include "views/mainduiwnd.h"

// Dispatches on the notification type, then on the sender's name. A null sender gives an empty
// name, which matches no branch. Every notification, handled or not, ends in
// WindowImplBase::Notify.
void MainDuiWnd::Notify(TNotifyUI& msg) {
  CControlUI* sender = msg.pSender;
  CDuiString name = sender ? sender->GetName() : CDuiString();
  if (msg.sType == L"click") {
    // Read once, before the branch. The navigation buttons do nothing while no page is active.
    Page* page = ActivePage();
    if (name == L"browser_tabadd") {
      m_parts.pages->Open(Config::Instance()->Get(L"newpage"));
      // Asks for the active page again, because Open has just changed it and the earlier value is
      // stale.
      m_parts.pages->UpdateToolbar(ActivePage());
    } else if (name == L"TabClose") {
      Page* closing = m_parts.pages->FindByCloseButton(sender);
      if (closing) m_parts.pages->Close(closing);
    } else if (name == L"TabOption") {
      Page* chosen = m_parts.pages->FindByOption(sender);
      if (chosen) m_parts.pages->Activate(chosen);
      // The toolbar is refreshed even when no tab owns the option and nothing was activated.
      m_parts.pages->UpdateToolbar(ActivePage());
    } else if (name == L"home_go") {
      if (page) m_parts.pages->GoHome(page);
    } else if (name == L"back_btn") {
      if (page) m_parts.pages->GoBack(page);
    } else if (name == L"forward_btn") {
      if (page) m_parts.pages->GoForward(page);
    } else if (name == L"refresh_btn") {
      if (page) m_parts.pages->Reload(page);
    } else if (name == L"stop_btn") {
      if (page) m_parts.pages->Stop(page);
    } else if (name == L"favor_btn") {
      OnFavoriteClick(sender);
    } else if (name == L"se_btn") {
      OnSearchEngineClick(sender);
    } else if (name == L"search_btn") {
      // When the layout has no SearchEdit, the search still runs, with empty text.
      CControlUI* edit = m_PaintManager.FindControl(L"SearchEdit");
      DoSearch(edit ? edit->GetText() : std::wstring());
    } else if (name == L"protect_btn") {
      OnProtectClick();
    } else if (name == L"empty_btn") {
      ShowHistoryWnd();
    } else if (name == L"download_btn") {
      ShowDownloadWnd(false);
    } else if (name == L"logo_btn") {
      ShowMainMenu();
    }
  } else if (msg.sType == L"setfocus") {
    if (name == L"AddressEdit") sender->SetMouseEnabled(true);
  } else if (msg.sType == L"textchanged") {
    // Posted rather than handled here, so the change is dealt with later from the message queue.
    if (name == L"SearchEdit") PostMessage(WM_SEARCH_EDIT_CHANGED);
  } else if (msg.sType == L"return") {
    if (name == L"SearchEdit") DoSearch(sender->GetText());
  } else if (msg.sType == L"rightclick") {
    if (name == L"protect_btn") OnProtectRightClick();
  } else if (msg.sType == L"windowinit") {
    OnWindowInit();
  }
  WindowImplBase::Notify(msg);
}

// Tag names are compared case-insensitively. Any other tag returns null.
CControlUI* MainDuiWnd::CreateControl(LPCTSTR pstrClass) {
  if (_wcsicmp(pstrClass, L"FavorBar") == 0) {
    CControlUI* bar = m_parts.windows->CreateFavorBar(&m_PaintManager);
    // A failed bar leaves m_favorBar as it was.
    if (!bar) return nullptr;
    m_favorBar = bar;
    INotifyUI* notifier = m_parts.windows->FavorBarNotifier(bar);
    // Registering the bar's receiver lets it see the paint manager's notifications alongside this
    // window.
    if (notifier) m_PaintManager.AddNotifier(notifier);
    return bar;
  }
  if (_wcsicmp(pstrClass, L"AddressEdit") == 0) return m_parts.windows->CreateAddressEdit();
  if (_wcsicmp(pstrClass, L"BodyBar") == 0) return m_parts.windows->CreateBodyBar();
  if (_wcsicmp(pstrClass, L"TabBar") == 0) return new TabBarUI();
  if (_wcsicmp(pstrClass, L"RightClickButton") == 0) return new CButtonUI();
  return nullptr;
}

// Runs on "windowinit". It sets the search icon, refreshes the protection button, syncs the mirror
// list and sets the tooltips. It then starts the topic timer, and only after that tells the
// splash.
void MainDuiWnd::OnWindowInit() {
  CControlUI* searchmini_btn = m_PaintManager.FindControl(L"searchmini_btn");
  DUI_ASSERT(searchmini_btn != 0);
  if (searchmini_btn) searchmini_btn->SetBkImage(Database::Instance()->SearchEngineIcon().c_str());
  UpdateProtectButton();
  SyncMirrorList();
  ApplyTooltips();
  Config* config = Config::Instance();
  // A configured API address equal to the dev address swaps in the dev logo.
  if (config->Get(L"app/apiurl") == config->Get(L"app/apiurl_dev")) {
    auto* logo = static_cast<CButtonUI*>(m_PaintManager.FindControl(L"logo_btn"));
    if (logo && logo->GetInterface(L"Button")) logo->SetNormalImage(L"Toolbar\\logo_dev.png");
  }
  ::SetTimer(m_hWnd, kTopicTimerId, kTopicTimerMs, nullptr);
  // Called last, once the timer runs and the toolbar is set.
  m_parts.windows->SetFirstWndCloseFlag();
}

void MainDuiWnd::OnFavoriteClick(CControlUI* button) {
  // Null when the button is not an option; the selection is then left alone.
  auto* option = static_cast<COptionUI*>(button->GetInterface(L"Option"));
  CControlUI* edit = m_PaintManager.FindControl(L"AddressEdit");
  std::wstring url = edit ? edit->GetText() : std::wstring();
  Database* db = Database::Instance();
  // The option toggles its own selection right after this notification, so
  // every state set here ends reversed: selected exactly when the address
  // is a favourite.
  if (db->FavoriteIdByUrl(url) != 0) {
    db->DeleteFavoriteByUrl(url.c_str());
    if (option) option->Selected(true, true);
    return;
  }
  // The add-favourite window's right edge sits at the button's right, and its top 10 pixels below
  // the button.
  RECT rc = ScreenRectOf(button->GetName().c_str());
  Page* page = ActivePage();
  std::wstring title = page ? m_parts.pages->GetTitle(page) : std::wstring();
  m_parts.windows->ShowFavorWnd(m_hWnd, title, url, POINT{rc.right, rc.bottom + 10});
  // The favourite is looked up again after the dialog closes. If it was added, the id is nonzero
  // and false is set, which the toggle turns to selected. If the dialog was cancelled, true is
  // set, which the toggle turns to unselected.
  if (option) option->Selected(db->FavoriteIdByUrl(url) == 0, true);
}

void MainDuiWnd::OnSearchEngineClick(CControlUI* button) {
  RECT rc = ScreenRectOf(button->GetName().c_str());
  // A negative result returns before the icon is touched. For example, 2 stores "sogou". A result
  // of 4 or more keeps the engine but still redraws the icon.
  int result = m_parts.windows->ShowSearchEngineWnd(POINT{rc.left, rc.bottom + 3});
  DebugLog(L"msg pass:%d\n", result);
  if (result < 0) return;
  static const wchar_t* const kEngines[] = {L"baidu", L"so", L"sogou", L"google"};
  if (result < 4) Database::Instance()->SetSearchEngine(kEngines[result]);
  CControlUI* seminibtn = m_PaintManager.FindControl(L"searchmini_btn");
  DUI_ASSERT(seminibtn != 0);
  if (seminibtn) seminibtn->SetBkImage(Database::Instance()->SearchEngineIcon().c_str());
}

void MainDuiWnd::DoSearch(std::wstring text) {
  Database* db = Database::Instance();
  // The text is recorded even when it is empty or no address comes back.
  db->AddSearchText(text);
  std::wstring url = db->SearchUrl(text);
  // No engine row means no address to open; an empty tab would help nobody.
  if (!url.empty()) m_parts.pages->Open(url);
}

// Right-aligned under download_btn. autoClose is true only when a download starts.
void MainDuiWnd::ShowDownloadWnd(bool autoClose) {
  RECT rc = ScreenRectOf(L"download_btn");
  m_parts.windows->ShowDownloadWnd(POINT{rc.right, rc.bottom}, autoClose);
}

void MainDuiWnd::OnDownloadStarted() {
  ShowDownloadWnd(true);
}

void MainDuiWnd::ShowHistoryWnd() {
  RECT rc = ScreenRectOf(L"empty_btn");
  m_parts.windows->ShowHistoryWnd(POINT{rc.right, rc.bottom});
}

void MainDuiWnd::ShowLoginWnd() {
  m_parts.windows->ShowLoginWnd(m_hWnd);
  // The login may change the session, so the protection button is read again.
  UpdateProtectButton();
}

void MainDuiWnd::ShowMainMenu() {
  // The client area's top-left corner in screen coordinates, where the menu opens.
  POINT origin = {0, 0};
  ClientToScreen(m_hWnd, &origin);
  m_parts.windows->ShowMainMenu(m_hWnd, origin);
  // The menu may sign in or out, so the protection button is refreshed.
  UpdateProtectButton();
}

void MainDuiWnd::SyncMirrorList() {
  // Passes through to the services part unchanged.
  m_parts.services->SyncMirrorList();
}
