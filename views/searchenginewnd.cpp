// The search-engine chooser (layout "searchengine.xml"), reached through
// ShowSearchEngineWnd (views/dialogs.h): a popup below the toolbar's engine
// button with the four engines. The answer is the clicked engine's index
// (0 Baidu, 1 360, 2 Sogou, 3 Google); leaving it any other way (the cancel
// button, Escape, a click elsewhere, a WM_QUIT) answers -1. The caller stores
// the choice.

#include "base/languagemanager.h"
#include "platform/duilib/UIlib.h"
#include "views/dialogs.h"

class SearchEngineWnd : public WindowImplBase {
 public:
  SearchEngineWnd() = default;
  ~SearchEngineWnd() override;

  // The clicked engine's index, -1 when none was clicked.
  int GetChoice() const { return m_choice; }

 protected:
  LPCTSTR GetWindowClassName() const override { return L"ZRSearchEngineWnd"; }
  CDuiString GetSkinFolder() override { return CDuiString(); }
  CDuiString GetSkinFile() override { return L"searchengine.xml"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void Notify(TNotifyUI& msg) override;

 private:
  int m_choice = -1;
};

namespace {

// The engines in answer order: their buttons.
const wchar_t* const kEngineButtons[] = {L"baidu_btn", L"so_btn", L"sogou_btn", L"google_btn"};
// The labels, each showing the text of the language key it is named after.
const wchar_t* const kEngineLabels[] = {L"search/baidu", L"search/360", L"search/sogou", L"search/google"};

}  // namespace

int ShowSearchEngineWnd(POINT leftTop) {
  SearchEngineWnd wnd;
  if (!wnd.Create(nullptr, L"search_engine", WS_OVERLAPPEDWINDOW, WS_EX_WINDOWEDGE)) return -1;
  PlaceDialog(wnd.GetHWND(), leftTop, DialogCorner::kTopLeft);
  RunDialog(&wnd);
  // Only a click chooses: the loop's own result also comes from Escape or a
  // WM_QUIT.
  return wnd.GetChoice();
}

SearchEngineWnd::~SearchEngineWnd() {
  if (::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

void SearchEngineWnd::Notify(TNotifyUI& msg) {
  if (msg.sType == L"windowinit") {
    LanguageManager* lang = LanguageManager::Instance();
    for (const wchar_t* key : kEngineLabels) {
      CControlUI* label = m_PaintManager.FindControl(key);
      if (label) label->SetText(lang->GetString(key).c_str());
    }
  } else if (msg.sType == L"click" && msg.pSender) {
    CDuiString name = msg.pSender->GetName();
    for (int i = 0; i < 4; ++i) {
      if (name == kEngineButtons[i]) {
        m_choice = i;
        Close(static_cast<UINT>(i));
      }
    }
    if (name == L"cancel_btn") Close(static_cast<UINT>(-1));
  }
  WindowImplBase::Notify(msg);
}

LRESULT SearchEngineWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  LRESULT lRes = WindowImplBase::HandleMessage(uMsg, wParam, lParam);
  // A click elsewhere closes the popup without a choice.
  if (uMsg == WM_KILLFOCUS) Close(static_cast<UINT>(-1));
  return lRes;
}
