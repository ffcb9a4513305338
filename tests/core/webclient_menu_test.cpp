// The page's right-click menu as the browser builds it, its commands, and the
// scripts it runs with an image address inside.

#include <utility>

#include "core/downloadmanager.h"
#include "core/jsliteral.h"
#include "tests/core/webclient_fixture.h"
#include "tests/support/core/menu_params.h"
#include "tests/support/core/recording_download_delegate.h"
#include "tests/support/platform/download_answers.h"

namespace {

// A menu model that keeps its items in order.
class FakeMenuModel : public CefMenuModel {
 public:
  // One entry per added item, in the order it was added; separators get id -1.
  struct Item {
    int id;  // -1: separator
    std::wstring label;
    bool enabled;
  };
  std::vector<Item> items;

  // Empties the list; the test below adds a Back item first and expects it to be gone.
  bool Clear() override {
    items.clear();
    return true;
  }
  int GetCount() override { return static_cast<int>(items.size()); }
  bool AddSeparator() override {
    // Separators are stored as enabled, but Enabled leaves them out because their id is not
    // positive.
    items.push_back({-1, L"", true});
    return true;
  }
  bool AddItem(int id, const CefString& label) override {
    items.push_back({id, label.ToWString(), true});
    return true;
  }
  bool SetEnabled(int id, bool enabled) override {
    // Sets every item with that id; an unknown id changes nothing and still returns true.
    for (Item& i : items)
      if (i.id == id) i.enabled = enabled;
    return true;
  }
  bool IsEnabled(int id) override {
    // The first item with the id decides; an id not in the menu counts as disabled.
    for (Item& i : items)
      if (i.id == id) return i.enabled;
    return false;
  }
  std::vector<int> Enabled() {
    std::vector<int> out;
    // Positive ids only, in menu order; this is what the cases below compare with.
    for (Item& i : items)
      if (i.id > 0 && i.enabled) out.push_back(i.id);
    return out;
  }
  // The rest is not used by the client.
  bool AddCheckItem(int, const CefString&) override { return false; }
  // These give failure or neutral results, so a client that relied on them would not get the menus
  // the tests expect.
  bool InsertSeparatorAt(int) override { return false; }
  bool InsertItemAt(int, int, const CefString&) override { return false; }
  bool Remove(int) override { return false; }
  bool RemoveAt(int) override { return false; }
  int GetIndexOf(int) override { return -1; }
  int GetCommandIdAt(int) override { return -1; }
  bool SetCommandIdAt(int, int) override { return false; }
  CefString GetLabel(int) override { return CefString(); }
  CefString GetLabelAt(int) override { return CefString(); }
  bool SetLabel(int, const CefString&) override { return false; }
  bool SetLabelAt(int, const CefString&) override { return false; }
  MenuItemType GetType(int) override { return MENUITEMTYPE_NONE; }
  MenuItemType GetTypeAt(int) override { return MENUITEMTYPE_NONE; }
  bool IsVisible(int) override { return true; }
  bool IsVisibleAt(int) override { return true; }
  bool SetVisible(int, bool) override { return false; }
  bool SetVisibleAt(int, bool) override { return false; }
  bool IsEnabledAt(int) override { return false; }
  bool SetEnabledAt(int, bool) override { return false; }
  bool IsChecked(int) override { return false; }
  bool IsCheckedAt(int) override { return false; }
  bool SetChecked(int, bool) override { return false; }
  bool SetCheckedAt(int, bool) override { return false; }
  IMPLEMENT_REFCOUNTING(FakeMenuModel);
};

// A frame that keeps the scripts it is asked to run.
class ScriptFrame : public CefFrame {
 public:
  std::vector<std::pair<std::wstring, std::wstring>> scripts;  // code, script address
  // Only records the script and its address; nothing runs.
  void ExecuteJavaScript(const CefString& code, const CefString& url, int) override {
    scripts.emplace_back(code.ToWString(), url.ToWString());
  }
  // The fixed address that every recorded script must carry as its script address.
  CefString GetURL() override { return L"http://127.0.0.1/gallery"; }
  bool IsValid() override { return true; }
  void Undo() override {}
  void Redo() override {}
  void Cut() override {}
  void Copy() override {}
  void Paste() override {}
  void Delete() override {}
  void SelectAll() override {}
  void ViewSource() override {}
  void GetSource(CefRefPtr<CefStringVisitor>) override {}
  void GetText(CefRefPtr<CefStringVisitor>) override {}
  void LoadRequest(CefRefPtr<CefRequest>) override {}
  void LoadURL(const CefString&) override {}
  void LoadString(const CefString&, const CefString&) override {}
  bool IsMain() override { return true; }
  bool IsFocused() override { return true; }
  CefString GetName() override { return CefString(); }
  int64 GetIdentifier() override { return 1; }
  CefRefPtr<CefFrame> GetParent() override { return nullptr; }
  // No browser behind this frame; only its scripts matter.
  CefRefPtr<CefBrowser> GetBrowser() override { return nullptr; }
  IMPLEMENT_REFCOUNTING(ScriptFrame);
};

// The full page menu, with -1 for separators; every case in the next test expects exactly this
// order, so only which items are enabled changes between cases.
const std::vector<int> kLongMenu = {26501, 26502, 26503, -1,    26504, 26505, 26506, 113,
                                    -1,    26507, 26508, 26509, -1,    102,   -1,    26510};

std::vector<int> Ids(FakeMenuModel* model) {
  std::vector<int> out;
  // Takes every id, separators included, so that the layout can be compared.
  for (auto& i : model->items) out.push_back(i.id);
  return out;
}

// Each case gives the click flags, whether an image is present, the media type, and the ids that
// should be enabled in menu order.
TEST(WebClientMenu, ItemsAndTheirStateFollowWhatWasClicked) {
  struct Case {
    const char* name;
    int flags;
    bool image;
    cef_context_menu_media_type_t media;
    std::vector<int> enabled;
  } cases[] = {
      {"plain text", CM_TYPEFLAG_PAGE, false, CM_MEDIATYPE_NONE, {102}},
      {"selected text", CM_TYPEFLAG_PAGE | CM_TYPEFLAG_SELECTION, false, CM_MEDIATYPE_NONE, {113, 102}},
      {"link",
       CM_TYPEFLAG_PAGE | CM_TYPEFLAG_LINK,
       false,
       CM_MEDIATYPE_NONE,
       {26501, 26502, 26505, 26506, 102}},
      {"image",
       CM_TYPEFLAG_PAGE | CM_TYPEFLAG_MEDIA,
       true,
       CM_MEDIATYPE_IMAGE,
       {26507, 26508, 26509, 102, 26510}},
      {"broken image", CM_TYPEFLAG_PAGE | CM_TYPEFLAG_MEDIA, false, CM_MEDIATYPE_IMAGE, {102}},
      {"file", CM_TYPEFLAG_PAGE | CM_TYPEFLAG_MEDIA, false, CM_MEDIATYPE_FILE, {26504, 102}},
      {"image link",
       CM_TYPEFLAG_PAGE | CM_TYPEFLAG_LINK | CM_TYPEFLAG_MEDIA,
       true,
       CM_MEDIATYPE_IMAGE,
       {26501, 26502, 26505, 26506, 26507, 26508, 26509, 102, 26510}},
  };
  for (const Case& c : cases) {
    // A fresh model for each case, so no state carries over between cases.
    CefRefPtr<FakeMenuModel> model = new FakeMenuModel();
    // After the call, only the client's items may be left.
    model->AddItem(MENU_ID_BACK, "&Back");  // the engine's own menu goes
    CefRefPtr<MenuParams> params = new MenuParams();
    params->flags = c.flags;
    params->image = c.image;
    params->media = c.media;
    // The browser and frame are null; the menu depends only on params.
    WebClient::GetInstance()->OnBeforeContextMenu(nullptr, nullptr, params.get(), model.get());
    EXPECT_EQ(Ids(model.get()), kLongMenu) << c.name;
    // An image click without an image, as in "broken image", enables no more than plain text does,
    // while "image link" enables both the link and the image items.
    EXPECT_EQ(model->Enabled(), c.enabled) << c.name;
  }
}

TEST(WebClientMenu, LabelsOfThePageMenu) {
  // Default params: the labels do not depend on what was clicked.
  CefRefPtr<FakeMenuModel> model = new FakeMenuModel();
  CefRefPtr<MenuParams> params = new MenuParams();
  WebClient::GetInstance()->OnBeforeContextMenu(nullptr, nullptr, params.get(), model.get());
  std::vector<std::wstring> labels;
  // Twelve positive ids in kLongMenu give the twelve labels below; separators are skipped.
  for (auto& i : model->items)
    if (i.id > 0) labels.push_back(i.label);
  EXPECT_EQ(labels, (std::vector<std::wstring>{L"在新标签页中打开(T)", L"在新窗口中打开链接(W)",
                                               L"在隐身窗口中打开(G)", L"目标另存为(A)", L"添加到收藏夹(F)",
                                               L"复制链接地址(E)", L"复制", L"图片另存为(V)",
                                               L"复制图片网址(O)", L"复制图片(Y)", L"刷新(L)", L"属性(P)"}));
}

TEST(WebClientMenu, EditableFieldGetsTheSevenEditCommands) {
  CefRefPtr<FakeMenuModel> model = new FakeMenuModel();
  CefRefPtr<MenuParams> params = new MenuParams();
  // Link and selection are set too, yet an editable field gets the edit menu in place of the page
  // menu.
  params->flags = CM_TYPEFLAG_PAGE | CM_TYPEFLAG_EDITABLE | CM_TYPEFLAG_LINK | CM_TYPEFLAG_SELECTION;
  WebClient::GetInstance()->OnBeforeContextMenu(nullptr, nullptr, params.get(), model.get());
  // The seven edit items, with no separators.
  EXPECT_EQ(Ids(model.get()), (std::vector<int>{110, 111, 113, 114, 112, 115, 116}));
  EXPECT_EQ(model->Enabled(), Ids(model.get()));  // the engine decides what can run
  std::vector<std::wstring> labels;
  for (auto& i : model->items) labels.push_back(i.label);
  EXPECT_EQ(labels,
            (std::vector<std::wstring>{L"撤销", L"重做", L"复制", L"粘贴", L"剪切", L"删除", L"全选"}));
}

// Decodes the first JavaScript string literal of |script| after |marker|;
// false when there is none or it is malformed.
bool DecodeLiteralAfter(const std::wstring& script, const std::wstring& marker, std::wstring* out) {
  size_t at = script.find(marker);
  // The literal has to start right after the marker, with a double quote.
  if (at == std::wstring::npos) return false;
  at += marker.size();
  if (at >= script.size() || script[at] != L'"') return false;
  out->clear();
  for (size_t i = at + 1; i < script.size(); ++i) {
    wchar_t c = script[i];
    // The first unescaped quote ends the literal.
    if (c == L'"') return true;
    if (c == L'\n' || c == L'\r' || c == 0x2028 || c == 0x2029) return false;  // a literal cannot span lines
    if (c != L'\\') {
      *out += c;
      continue;
    }
    // A backslash as the last character leaves the escape unfinished, and so the literal is
    // malformed.
    if (++i >= script.size()) return false;
    switch (script[i]) {
      case L'n':
        *out += L'\n';
        break;
      case L'r':
        *out += L'\r';
        break;
      case L't':
        *out += L'\t';
        break;
      case L'u': {
        // Needs four characters after the u: for a u at index i, the last of them is at i + 4,
        // which must be inside the script.
        if (i + 4 >= script.size()) return false;
        *out += static_cast<wchar_t>(std::stoi(script.substr(i + 1, 4), nullptr, 16));
        // Skips the four hex digits; the loop's own step then moves past the last of them.
        i += 4;
        break;
      }
      default:
        *out += script[i];
    }
  }
  // The script ran out before the closing quote.
  return false;
}

TEST(WebClientMenu, TextsBecomeStringLiteralsThatDecodeToThemselves) {
  // The inputs cover a quote that ends the string early, backslashes, both line breaks, the two
  // Unicode separators, control characters, a closing script tag and non-ASCII text.
  const std::wstring inputs[] = {
      L"http://127.0.0.1/a.png",
      L"x\";alert(1);//",
      L"back\\slash\\\"quote",
      L"line\nbreak\r\nend",
      L"sep\u2028para\u2029",
      std::wstring(L"ctl\x01\x1f\x7f", 6),
      L"it's",
      L"</script><script>",
      L"图片",
  };
  for (const std::wstring& text : inputs) {
    std::wstring literal = JsStringLiteral(text);
    std::wstring decoded;
    // The marker puts the literal where the decoder expects it; a literal that does not decode
    // stops the test.
    ASSERT_TRUE(DecodeLiteralAfter(L"v=" + literal, L"v=", &decoded));
    EXPECT_EQ(decoded, text);
    // The outer quotes are left out: inside them, no raw control character or line separator may
    // stand, and each has to be escaped.
    for (wchar_t c : literal.substr(1, literal.size() - 2))
      EXPECT_FALSE(c < 0x20 || c == 0x2028 || c == 0x2029);
  }
  // One exact form: the quote, the backslash and the newline each become a two-character escape,
  // in double quotes.
  EXPECT_EQ(JsStringLiteral(L"a\"b\\c\n"), L"\"a\\\"b\\\\c\\n\"");
}

// The page's links and images are files of the local server; the save
// dialog answers with a file of the test's folder named as suggested.
class WebClientMenuCommandTest : public WebClientTest {
 protected:
  void SetUp() override {
    WebClientTest::SetUp();
    // Two answers, one for each save question the command test expects.
    m_questions.targets = {dir.Path(), dir.Path()};
    // Set after the base setup, and cleared only after the base teardown, so the delegate stays in
    // place while the engine shuts down.
    DownloadManager::GetInstance()->SetDelegate(&m_questions);
  }
  void TearDown() override {
    WebClientTest::TearDown();
    DownloadManager::GetInstance()->SetDelegate(nullptr);
  }
  MiniHttpResponse Serve(const MiniHttpRequest& request) override {
    // The two download addresses get download answers; every other path goes to the pages added
    // with AddPage.
    if (request.Path() == "/linked.zip") return DownloadAnswer(DownloadBody(kLinkedSize), true);
    if (request.Path() == "/pic.png") return DownloadAnswer(DownloadBody(kPictureSize), true);
    return WebClientTest::Serve(request);
  }
  std::vector<std::wstring> Suggested() { return m_questions.SuggestedNames(); }
  // Whether the manager's entry named |name| is complete.
  static bool Complete(const std::wstring& name) {
    // The first entry with that name decides; a name with no entry is not complete.
    for (const DownloadItem& item : DownloadManager::GetInstance()->Items())
      if (item.name == name) return item.status == DOWNLOAD_COMPLETE;
    return false;
  }

  static const size_t kLinkedSize = 70000;
  // The two files have different sizes, so the bytes that arrive show which file each one is.
  static const size_t kPictureSize = 3000;

 private:
  RecordingDownloadDelegate m_questions;
};

TEST_F(WebClientMenuCommandTest, CommandsReachTheirTopicsAndScripts) {
  AddPage("/gallery", "<title>gallery</title><p>pictures</p>");
  Page* page = OpenPage(Url("/gallery"));
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(WaitLoaded(page));
  CefRefPtr<CefBrowser> browser = BrowserOf(page);
  // The real browser is used together with the recording frame, so scripts are captured instead of
  // run.
  CefRefPtr<ScriptFrame> frame = new ScriptFrame();
  CefRefPtr<MenuParams> params = new MenuParams();
  params->link = Url("/linked.zip");
  // The quote and backslash in the image address have to survive the scripts' string literals.
  params->source = Url("/pic.png?a=\"1\"&b=\\2");

  typedef std::pair<std::wstring, std::wstring> Post;
  // These topics are drained after each command, so a post is matched to the command that made it.
  const wchar_t* kTopics[] = {L"mainwnd/tab/openurl", L"mainwnd/window/openurl", L"mainwnd/showfavorwnd",
                              L"clipboard/copyurl"};
  struct Case {
    int id;
    bool handled;
    std::vector<Post> posts;
  } cases[] = {
      {26501, true, {{L"mainwnd/tab/openurl", params->link}}},
      {26502, true, {{L"mainwnd/window/openurl", params->link}}},
      {26503, true, {}},  // there is no private window
      {26505, true, {{L"mainwnd/showfavorwnd", params->link}}},
      {26506, true, {{L"clipboard/copyurl", params->link}}},
      {26508, true, {{L"clipboard/copyurl", params->source}}},
      {26504, true, {}},
      {26507, true, {}},
      {26509, true, {}},
      {26510, true, {}},
      {MENU_ID_RELOAD, false, {}},
      {MENU_ID_COPY, false, {}},
      {MENU_ID_UNDO, false, {}},
  };
  for (const Case& c : cases) {
    bool handled = false;
    // The command runs on the engine's UI thread; OnUiThread waits for it, so its posts are on the
    // bus when they are read.
    OnUiThread([&]() {
      handled = WebClient::GetInstance()->OnContextMenuCommand(browser, frame.get(), params.get(), c.id,
                                                               EVENTFLAG_NONE);
    });
    EXPECT_EQ(handled, c.handled) << c.id;
    std::vector<Post> posts;
    for (const wchar_t* topic : kTopics) {
      for (const std::wstring& text : BusTexts(topic)) posts.emplace_back(topic, text);
    }
    // A command handled without a post must leave every topic empty.
    EXPECT_EQ(posts, c.posts) << c.id;
  }

  // "Save target as" and "save image as" start downloads of their
  // addresses: the user is asked where each goes, in order, and the whole
  // file arrives there under the chosen name.
  EXPECT_TRUE(Pump([]() { return Complete(L"linked.zip") && Complete(L"pic.png"); }));
  // The questions come in the order in which the two downloads started.
  EXPECT_EQ(Suggested(), (std::vector<std::wstring>{L"linked.zip", L"pic.png"}));
  EXPECT_EQ(ReadFileBytes(dir.File(L"linked.zip")), DownloadBody(kLinkedSize));
  EXPECT_EQ(ReadFileBytes(dir.File(L"pic.png")), DownloadBody(kPictureSize));
  // No temporary file is left once a download has completed.
  EXPECT_FALSE(FileExists(dir.File(L"linked.zip.tmp")));
  // Each address is fetched exactly once, by its download alone.
  EXPECT_EQ(m_server->CountPath("/linked.zip"), 1);
  EXPECT_EQ(m_server->CountPath("/pic.png"), 1);

  // The two image scripts ran in the frame, with the image address inside a
  // string literal that gives back exactly that address.
  ASSERT_EQ(frame->scripts.size(), 2u);
  for (auto& script : frame->scripts) {
    // Each script runs with the frame's own address.
    EXPECT_EQ(script.second, L"http://127.0.0.1/gallery");
    std::wstring decoded;
    ASSERT_TRUE(DecodeLiteralAfter(script.first, L"src=", &decoded)) << script.first;
    EXPECT_EQ(decoded, params->source);
  }
  // The first image script copies the image, and the second shows its size.
  EXPECT_NE(frame->scripts[0].first.find(L"document.execCommand('copy')"), std::wstring::npos);
  EXPECT_NE(frame->scripts[1].first.find(L"alert('图片尺寸：'+image.width+' x '+image.height)"),
            std::wstring::npos);
}

TEST_F(WebClientMenuCommandTest, AFileLinkOpensFromItsMenuOnlyWhenItsPageCouldOpenIt) {
  struct Case {
    const wchar_t* frame;
    const wchar_t* link;
    bool opens;
  };
  // clang-format off
  const Case cases[] = {
      {L"http://127.0.0.1/page",  L"file:///C:/secret.html",         false},
      {L"http://127.0.0.1/page",  L"file://share-host/share/x.html", false},
      {L"file:///C:/page.html",   L"file:///C:/other.html",          true},
      {L"file:///C:/page.html",   L"file:////share-host/share/x",    false},
      {L"http://127.0.0.1/page",  L"http://127.0.0.1/next",          true},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Widened character by character, which is enough for the ASCII links below.
    SCOPED_TRACE(std::string(c.link, c.link + wcslen(c.link)));
    CefRefPtr<FakeMenuModel> model = new FakeMenuModel();
    CefRefPtr<MenuParams> params = new MenuParams();
    params->flags = CM_TYPEFLAG_PAGE | CM_TYPEFLAG_LINK;
    // The frame's address decides whether the link may be opened from the menu.
    params->frame = c.frame;
    params->link = c.link;
    WebClient::GetInstance()->OnBeforeContextMenu(nullptr, nullptr, params.get(), model.get());
    std::vector<int> enabled = {26505, 26506, 102};
    // Example: an http page and a file link give {26505, 26506, 102}; a file page and a local file
    // link also get 26501 and 26502 at the front.
    if (c.opens) enabled.insert(enabled.begin(), {26501, 26502});
    EXPECT_EQ(model->Enabled(), enabled);
    // Nor does the command open it when it is run all the same.
    for (int id : {26501, 26502}) {
      bool handled = false;
      OnUiThread([&]() {
        // Null browser and frame: only params decide whether anything is posted.
        handled = WebClient::GetInstance()->OnContextMenuCommand(nullptr, nullptr, params.get(), id,
                                                                 EVENTFLAG_NONE);
      });
      // The command counts as handled even when it opens nothing.
      EXPECT_TRUE(handled);
      std::vector<std::wstring> posted =
          BusTexts(id == 26501 ? L"mainwnd/tab/openurl" : L"mainwnd/window/openurl");
      // A link that may not be opened posts nothing at all.
      EXPECT_EQ(posted, c.opens ? std::vector<std::wstring>{c.link} : std::vector<std::wstring>{}) << id;
    }
  }
}

}  // namespace
