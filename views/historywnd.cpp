#include "views/historywnd.h"

#include "core/browsingdata.h"
#include "data/database.h"
#include "views/dialogs.h"
#include "views/langpictures.h"

namespace {

struct Category {
  const wchar_t* box;
  bool (*clear)();
};

// In the order the boxes are cleared. Cached files are the engine's cache
// folder; so are passwords and form data, which the engine keeps there.
const Category kCategories[HistoryWnd::kCategoryCount] = {
    {L"cb_rec", &ClearBrowsingRecords}, {L"cb_dl", &ClearCompletedDownloads},
    {L"cb_file", &ClearCache},          {L"cb_cookie", &ClearCookies},
    {L"cb_pwd", &ClearCache},           {L"cb_form", &ClearCache},
};

const wchar_t kExitCleanBox[] = L"exitclean_chk";

}  // namespace

void ShowHistoryWnd(HWND mainWnd, POINT rightTop) {
  HistoryWnd wnd;
  // Owned: its loop disables the main window, so the window stays in front
  // of it and cannot be lost behind it, also when a run ends in a failure
  // after the focus went elsewhere.
  if (!wnd.Create(mainWnd, L"empty_history_list", WS_POPUP | WS_CLIPCHILDREN, WS_EX_TOOLWINDOW)) return;
  PlaceDialog(wnd.GetHWND(), rightTop, DialogCorner::kTopRight);
  RunDialog(&wnd);
}

HistoryWnd::~HistoryWnd() {
  if (::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

LRESULT HistoryWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  LRESULT lRes = WindowImplBase::HandleMessage(uMsg, wParam, lParam);
  if (uMsg == WM_KILLFOCUS && !m_running) {
    StopAndClose();
  } else if (uMsg == WM_TIMER && wParam == kClearTimerId && m_running) {
    // Only the window's own timer: the kit's controls have timers too.
    ClearStep();
  }
  return lRes;
}

void HistoryWnd::Notify(TNotifyUI& msg) {
  CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
  if (msg.sType == L"windowinit") {
    OnWindowInit();
  } else if (msg.sType == L"selectchanged" && name == kExitCleanBox) {
    OnExitCleanChanged();
  } else if (msg.sType == L"click" && name == L"cancel_btn") {
    StopAndClose();
  } else if (msg.sType == L"click" && name == L"history/clearbtn") {
    StartClearing();
  }
}

COptionUI* HistoryWnd::Box(const wchar_t* name) {
  CControlUI* control = m_PaintManager.FindControl(name);
  return control ? static_cast<COptionUI*>(control->GetInterface(L"Option")) : nullptr;
}

void HistoryWnd::OnWindowInit() {
  if (COptionUI* exitClean = Box(kExitCleanBox))
    exitClean->Selected(Database::Instance()->GetExitClean(), true);
  ApplyLanguage();
}

void HistoryWnd::OnExitCleanChanged() {
  COptionUI* box = Box(kExitCleanBox);
  if (!box) return;
  Database* db = Database::Instance();
  // A setting that could not be stored is not shown as stored.
  if (db->SetExitClean(box->IsSelected()) != 0) box->Selected(db->GetExitClean(), false);
}

void HistoryWnd::StartClearing() {
  if (m_running) return;
  for (int i = 0; i < kCategoryCount; ++i) {
    COptionUI* box = Box(kCategories[i].box);
    bool ticked = box && box->IsSelected();
    // A kind that failed before is still asked for, ticked or not.
    m_pending[i] = ticked || m_left[i];
    if (box) box->Selected(false, true);
  }
  m_running = ::SetTimer(m_hWnd, kClearTimerId, kClearStepMs, nullptr) != 0;
}

void HistoryWnd::ClearStep() {
  for (int i = 0; i < kCategoryCount; ++i) {
    if (!m_pending[i]) continue;
    m_pending[i] = false;
    bool cleared = kCategories[i].clear();
    m_left[i] = !cleared;
    // A kind that is still there keeps its box unticked.
    if (COptionUI* box = Box(kCategories[i].box)) box->Selected(cleared, true);
    return;
  }
  ::KillTimer(m_hWnd, kClearTimerId);
  m_running = false;
  // While an asked kind is left the window stays to show which.
  for (bool left : m_left) {
    if (left) return;
  }
  StopAndClose();
}

void HistoryWnd::StopAndClose() {
  if (m_running) {
    ::KillTimer(m_hWnd, kClearTimerId);
    m_running = false;
  }
  Close(1);
}

void HistoryWnd::ApplyLanguage() {
  ApplyLangPictures(&m_PaintManager, {
                                         {L"history/exitautoclear", L"clear_08.png", nullptr},
                                         {L"history/clearbtn", L"clear_btn01.png", L"clear_btn01_hover.png"},
                                         {L"history/descript", L"clear_01.png", nullptr},
                                         {L"history/history", L"clear_title.png", nullptr},
                                         {L"history/browselist", L"clear_02.png", nullptr},
                                         {L"history/downloadlist", L"clear_03.png", nullptr},
                                         {L"history/pics", L"clear_04.png", nullptr},
                                         {L"history/cookie", L"clear_05.png", nullptr},
                                         {L"history/password", L"clear_06.png", nullptr},
                                         {L"history/form", L"clear_07.png", nullptr},
                                     });
}
