// The search-engine chooser: only a clicked engine is an answer.
#include <string>
#include <vector>

#include "base/languagemanager.h"
#include "tests/views/dialog_fixture.h"
#include "views/dialogs.h"

namespace {

// Besides the language setup, creates a second popup without WS_VISIBLE, so one case can show it
// and move the foreground away from the chooser.
class SearchEngineWndTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    UseLanguages();
    ASSERT_TRUE(m_other.Create(nullptr, L"other", WS_POPUP, 0, 600, 300, 200, 200));
  }
  PlainTestWnd m_other;
};

TEST_F(SearchEngineWndTest, TheAnswerIsTheClickedEngineAndNothingElse) {
  struct Case {
    const char* what;
    std::vector<LoopScript::Step> steps;
    int result;
  };
  auto shown = [this] { return Shown(L"baidu_btn") != nullptr; };
  // The four engine buttons answer 0 to 3 in their order. Escape, losing the foreground and a
  // WM_QUIT all answer -1.
  const Case cases[] = {
      {"Baidu", {[this] { return Click(L"baidu_btn"); }}, 0},
      {"360", {[this] { return Click(L"so_btn"); }}, 1},
      {"Sogou", {[this] { return Click(L"sogou_btn"); }}, 2},
      {"Google", {[this] { return Click(L"google_btn"); }}, 3},
      {"Escape", {shown, [this] { return Key(VK_ESCAPE, true, true); }}, -1},
      {"a click elsewhere",
       {shown,
        [this] {
          ::ShowWindow(m_other.GetHWND(), SW_SHOW);
          ::SetForegroundWindow(m_other.GetHWND());
          // Showing and foregrounding the other window stands for a click elsewhere, and the
          // chooser must close with no answer.
          return true;
        }},
       -1},
      {"a WM_QUIT from elsewhere",
       {shown,
        [] {
          ::PostQuitMessage(0);
          return true;
        }},
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoopScript script(c.steps);
    // Every case must leave no chooser window behind.
    EXPECT_EQ(c.result, ShowSearchEngineWnd(POINT{120, 60}));
    EXPECT_TRUE(script.Done());
    EXPECT_FALSE(::IsWindow(DialogHwnd()));
    LoopScript::DrainStallQuit();
  }
}

TEST_F(SearchEngineWndTest, ThePopupOpensAtItsPointWithTheLanguagesNames) {
  std::vector<std::wstring> names;
  RECT place = {};
  LoopScript script(
      {[this] { return Shown(L"baidu_btn") != nullptr; },
       [&] {
         // Reads each engine's label by control name, to compare in order with the language's
         // strings.
         for (const wchar_t* key : {L"search/baidu", L"search/360", L"search/sogou", L"search/google"})
           names.push_back(Dialog()->GetManager()->FindControl(key)->GetText());
         ::GetWindowRect(DialogHwnd(), &place);
         return Click(L"google_btn");
       }});
  ShowSearchEngineWnd(POINT{120, 60});
  EXPECT_TRUE(script.Done());
  LanguageManager* lang = LanguageManager::Instance();
  EXPECT_EQ((std::vector<std::wstring>{lang->GetString(L"search/baidu"), lang->GetString(L"search/360"),
                                       lang->GetString(L"search/sogou"), lang->GetString(L"search/google")}),
            names);
  EXPECT_FALSE(names[0].empty());
  // Unlike the rename window, the given point is the chooser's top-left corner: left 120, top 60.
  EXPECT_EQ(120, place.left);
  EXPECT_EQ(60, place.top);
}

}  // namespace
