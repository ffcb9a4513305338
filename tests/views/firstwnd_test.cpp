// The start-up splash in its real modal loop: it looks at its close flag on
// its own 200 ms timer, and the test counts those ticks, never the time.

#include <windows.h>

#include <string>

#include "base/languagemanager.h"
#include "tests/views/dialog_fixture.h"
#include "tests/views/timer_ticks.h"
#include "views/dialogs.h"
#include "views/firstwnd.h"

namespace {

class FirstWndTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    UseLanguages(L"usa");
  }
};

TEST_F(FirstWndTest, ClosesOnTheFirstTickAfterItsFlagIsSet) {
  struct Case {
    const char* what;
    bool flagBeforeShow;
  } cases[] = {
      {"the flag is set while it shows", false},
      {"the flag was set before it showed", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FirstWnd::GetInstance()->SetCloseFlag(0);
    if (c.flagBeforeShow) SetFirstWndCloseFlag();
    TimerTicks ticks(L"ZRFirstWnd", FirstWnd::kCloseTimerId);
    std::wstring picture;
    int ticksBeforeFlag = 0;
    std::vector<LoopScript::Step> steps = {[this] { return Shown(L"firstwnd/bglabel") != nullptr; },
                                           [&] {
                                             picture = Shown(L"firstwnd/bglabel")->GetBkImage();
                                             return true;
                                           }};
    if (!c.flagBeforeShow) {
      steps.push_back([&] { return ticks.Count() >= 2; });
      // Clicks do nothing: it is still there two ticks later.
      steps.push_back([this] { return ClickControl(Shown(L"firstwnd/bglabel")); });
      steps.push_back([&] { return ticks.Count() >= 4; });
      steps.push_back([&] {
        EXPECT_TRUE(::IsWindowVisible(DialogHwnd()));
        ticksBeforeFlag = ticks.Count();
        SetFirstWndCloseFlag();
        return true;
      });
    }
    // The splash's end ends the loop; this step only waits for it.
    steps.push_back([] { return false; });
    LoopScript script(steps);

    ShowFirstWnd();

    EXPECT_FALSE(script.Stalled());
    EXPECT_FALSE(::IsWindow(DialogHwnd()));
    EXPECT_EQ(ticksBeforeFlag + 1, ticks.Count());
    EXPECT_EQ(LanguageManager::Instance()->LangPicPath(L"first_bg.jpg"), picture);
    EXPECT_EQ(L"LangPic\\EN\\first_bg.jpg", picture);
    LoopScript::DrainStallQuit();
  }
}

}  // namespace
