// The rename window: what it hands back for each way of leaving it.
#include <string>
#include <vector>

#include "base/languagemanager.h"
#include "tests/views/dialog_fixture.h"
#include "views/dialogs.h"

namespace {

class RenameWndTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    UseLanguages();
  }
  CEditUI* Edit() const {
    CControlUI* edit = Shown(L"rename/rename_edit");
    return edit ? static_cast<CEditUI*>(edit->GetInterface(L"Edit")) : nullptr;
  }
  // Focuses the edit box (it opens its native window) once it is on show.
  bool FocusEdit() const {
    CEditUI* edit = Edit();
    if (!edit) return false;
    edit->SetFocus();
    return edit->GetNativeWindow() != nullptr;
  }
};

TEST_F(RenameWndTest, TheWindowHandsBackTheEditedTitleOnlyThroughOk) {
  struct Case {
    const char* what;
    std::vector<LoopScript::Step> steps;
    std::wstring result;
  };
  const Case cases[] = {
      {"OK without editing", {[this] { return Click(L"rename/okbtn"); }}, L"新闻"},
      {"OK after editing",
       {[this] { return FocusEdit(); }, [this] { return Type(Edit(), L"头条", false); },
        [this] { return Click(L"rename/okbtn"); }},
       L"头条"},
      {"Enter, then OK",
       {[this] { return FocusEdit(); }, [this] { return Type(Edit(), L"头条", true); },
        [this] { return Click(L"rename/okbtn"); }},
       L"头条"},
      {"cancel without editing", {[this] { return Click(L"rename/ccbtn"); }}, L"新闻"},
      {"cancel after editing",
       {[this] { return FocusEdit(); }, [this] { return Type(Edit(), L"头条", false); },
        [this] { return Click(L"rename/ccbtn"); }},
       L"新闻"},
      {"cancel after Enter took the text",
       {[this] { return FocusEdit(); }, [this] { return Type(Edit(), L"头条", true); },
        [this] { return Edit() && Edit()->GetText() == L"头条"; }, [this] { return Click(L"rename/ccbtn"); }},
       L"新闻"},
      {"OK with an empty text changes nothing",
       {[this] { return FocusEdit(); }, [this] { return Type(Edit(), L"", false); },
        [this] { return Click(L"rename/okbtn"); }},
       L"新闻"},
      {"Escape",
       {[this] { return Edit() != nullptr; },
        [this] {
          ::PostMessageW(DialogHwnd(), WM_KEYDOWN, VK_ESCAPE, 1);
          return true;
        }},
       L"新闻"},
      {"a WM_QUIT",
       {[this] { return Edit() != nullptr; },
        [] {
          ::PostQuitMessage(0);
          return true;
        }},
       L"新闻"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoopScript script(c.steps);
    EXPECT_EQ(c.result, ShowRenameWnd(nullptr, L"新闻", POINT{700, 100}));
    EXPECT_TRUE(script.Done());
    EXPECT_FALSE(::IsWindow(DialogHwnd()));
    LoopScript::DrainStallQuit();
  }
}

TEST_F(RenameWndTest, TheWindowShowsTheTitleAndTheLanguagesPicturesBelowItsPlace) {
  std::wstring text, okImage, titleImage;
  RECT place = {};
  LoopScript script({[this] { return Edit() != nullptr; },
                     [&] {
                       text = Edit()->GetText();
                       ::GetWindowRect(DialogHwnd(), &place);
                       auto* ok = static_cast<CButtonUI*>(Shown(L"rename/okbtn")->GetInterface(L"Button"));
                       okImage = ok->GetNormalImage();
                       titleImage = Shown(L"rename/title")->GetBkImage();
                       return Click(L"rename/ccbtn");
                     }});
  ShowRenameWnd(nullptr, L"say \"hi\"", POINT{700, 100});
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(L"say \"hi\"", text);
  EXPECT_EQ(700, place.right);
  EXPECT_EQ(100, place.top);
  EXPECT_EQ(LanguageManager::Instance()->LangPicPath(L"rename_btn01.png"), okImage);
  EXPECT_EQ(LanguageManager::Instance()->LangPicPath(L"rename_title.png"), titleImage);
}

}  // namespace
