// The rename window: what it hands to the store and back for each way of
// leaving it, and a name the store refuses.
#include <string>
#include <vector>

#include "base/languagemanager.h"
#include "tests/views/dialog_fixture.h"
#include "views/dialogs.h"

namespace {

// A dialog fixture that also calls UseLanguages in SetUp. Edit and FocusEdit give the scripted
// steps the rename window's edit box once it is on show.
class RenameWndTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    UseLanguages();
  }
  // Finds the edit by name through Shown and asks it for its Edit interface. It returns null while
  // the window is not on show, so a step built on it can report false instead of touching null.
  CEditUI* Edit() const {
    CControlUI* edit = Shown(L"rename/rename_edit");
    return edit ? static_cast<CEditUI*>(edit->GetInterface(L"Edit")) : nullptr;
  }
  // Focuses the edit box (it opens its native window) once it is on show.
  bool FocusEdit() const {
    CEditUI* edit = Edit();
    if (!edit) return false;
    edit->SetFocus();
    // The step counts as done only once focus has given the edit its native window.
    return edit->GetNativeWindow() != nullptr;
  }
};

TEST_F(RenameWndTest, TheWindowHandsBackTheEditedTitleOnlyThroughOk) {
  // Each case is a script of steps run against the shown window, plus the title ShowRenameWnd must
  // return for it.
  struct Case {
    const char* what;
    std::vector<LoopScript::Step> steps;
    std::wstring result;
  };
  // Every case opens on the same original title. Only the two cases that type and then click OK
  // expect the typed title back. Cancel, Escape, WM_QUIT, OK without editing and OK over emptied
  // text all expect the original title.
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
          // Posted rather than sent, so the key reaches the dialog through its message loop after
          // this step returns.
          return true;
        }},
       L"新闻"},
      {"a WM_QUIT",
       {[this] { return Edit() != nullptr; },
        [] {
          ::PostQuitMessage(0);
          // A quit posted to the thread must also end the window, and the result is still the
          // original title.
          return true;
        }},
       L"新闻"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh script per case. It is built before ShowRenameWnd runs and checked with Done after
    // it returns, so its steps run while the window is up.
    LoopScript script(c.steps);
    std::vector<std::wstring> stored;
    // The store callback records every name it receives and accepts it. A name therefore appears
    // in stored only if the window tried to save it.
    EXPECT_EQ(c.result, ShowRenameWnd(nullptr, L"新闻", POINT{700, 100}, [&](const std::wstring& name) {
                stored.push_back(name);
                return true;
              }));
    EXPECT_TRUE(script.Done());
    // Whichever way the window was left, it must be gone once the call returns.
    EXPECT_FALSE(::IsWindow(DialogHwnd()));
    // Only a new name reaches the store, once.
    EXPECT_EQ(stored,
              c.result == L"新闻" ? std::vector<std::wstring>{} : std::vector<std::wstring>{c.result});
    LoopScript::DrainStallQuit();
  }
}

TEST_F(RenameWndTest, ANameTheStoreRefusesIsSaidAndStaysToBeTriedAgain) {
  struct Case {
    const char* what;
    const wchar_t* second;  // the button clicked after the refusal
    std::wstring result;
    // The names the store must have seen, in order: the refused first attempt, then for OK the
    // same name again.
    std::vector<std::wstring> stored;
  };
  const Case cases[] = {
      {"tried again with OK", L"rename/okbtn", L"头条", {L"头条", L"头条"}},
      {"given up with Cancel", L"rename/ccbtn", L"新闻", {L"头条"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::wstring> stored;
    // rename keeps the rename window's handle from before the box opens. Later steps compare
    // DialogHwnd against it to tell which dialog is current.
    HWND rename = nullptr, box = nullptr, boxOwner = nullptr;
    std::wstring said, keptAfterBox;
    LoopScript script({[this] { return FocusEdit(); },
                       [this, &rename] {
                         rename = DialogHwnd();
                         return Type(Edit(), L"头条", false);
                       },
                       // Posted: the box runs its loop once the step is over.
                       [this] { return PostClickControl(Shown(L"rename/okbtn")); },
                       // The skinned box, over the rename window.
                       [&] {
                         // Not ready while DialogHwnd still names the rename window or the current
                         // dialog has no message control.
                         if (DialogHwnd() == rename || !Shown(L"message")) return false;
                         box = DialogHwnd();
                         // Checked later to equal the rename window, so the box must be owned by
                         // it.
                         boxOwner = ::GetWindow(box, GW_OWNER);
                         said = Shown(L"message")->GetText();
                         return Click(L"ensure_btn");
                       },
                       [&] {
                         // Waits for the rename window to be the dialog again, then records its
                         // edit text to show that the refused name was kept.
                         if (DialogHwnd() != rename || !Edit()) return false;
                         keptAfterBox = Edit()->GetText();
                         return Click(c.second);
                       }});
    std::wstring result = ShowRenameWnd(nullptr, L"新闻", POINT{700, 100}, [&](const std::wstring& name) {
      stored.push_back(name);
      // The store refuses the first attempt only.
      return stored.size() > 1;
    });
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(c.result, result);
    EXPECT_EQ(c.stored, stored);
    EXPECT_EQ(boxOwner, rename);
    EXPECT_EQ(said, LanguageManager::Instance()->GetString(L"favor/renamefailed"));
    EXPECT_FALSE(said.empty());
    EXPECT_EQ(keptAfterBox, L"头条");
    // Both ways out close the rename window, so the remembered handle no longer names a window.
    EXPECT_FALSE(::IsWindow(rename));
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
  // A title with quotes checks that the edit shows the text unaltered.
  ShowRenameWnd(nullptr, L"say \"hi\"", POINT{700, 100}, [](const std::wstring&) { return true; });
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(L"say \"hi\"", text);
  // The given point becomes the window's top-right corner: right edge at x 700, top at y 100.
  EXPECT_EQ(700, place.right);
  EXPECT_EQ(100, place.top);
  // Both pictures must be the paths LangPicPath gives for the current language.
  EXPECT_EQ(LanguageManager::Instance()->LangPicPath(L"rename_btn01.png"), okImage);
  EXPECT_EQ(LanguageManager::Instance()->LangPicPath(L"rename_title.png"), titleImage);
}

}  // namespace
