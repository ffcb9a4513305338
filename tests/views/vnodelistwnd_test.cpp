// The node list drop-down in its real modal loop against the account
// session and the local web service: its rows, its size and place, every way
// of leaving it, odd ids, long and empty lists; and the row builders of the
// protection panel.

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "base/config.h"
#include "base/languagemanager.h"
#include "base/strconv.h"
#include "base/sysutils.h"
#include "net/accountsession.h"
#include "tests/views/account_dialog_fixture.h"
#include "views/dialogs.h"
#include "views/vnodelistwnd.h"

namespace {

const POINT kCorner = {900, 100};

// Looks up a text of the loaded language, so the expectations follow the language file.
std::wstring Text(const wchar_t* key) {
  return LanguageManager::Instance()->GetString(key);
}

class VNodeListWndTest : public AccountDialogTest {
 protected:
  // The service offers |nodes|; the session is signed in with that list.
  void ServeNodes(const Json::Value& nodes) {
    Json::Value state;
    state["nodes"] = nodes;
    SetServiceState(state);
    // The state is set before signing in, so the signed-in session holds this node list.
    SignIn("tester");
  }
  // Three countries: China with two areas, the United States and Korea.
  void ServeThreeCountries() {
    // Node takes a node id and a country id first. China's nodes 11 and 12 are split by the United
    // States, so the country rows must group by country id while keeping the order in which each
    // country first appears.
    Json::Value nodes(Json::arrayValue);
    nodes.append(Node(11, 1, "中国", "北京", 18011));
    nodes.append(Node(21, 2, "美国", "纽约", 18021));
    nodes.append(Node(12, 1, "中国", "上海", 18012));
    nodes.append(Node(31, 3, "韩国", "首尔", 18031));
    ServeNodes(nodes);
  }
  // Shows the list of |mode| with |steps| acting inside its loop; its
  // choice.
  std::wstring RunList(int mode, std::vector<LoopScript::Step> steps, POINT corner = kCorner) {
    // The script's steps run inside the list's modal loop. ShowVNodeListWnd returns the choice
    // only after that loop ends, and by then every step must have run without stalling.
    LoopScript script(std::move(steps));
    std::wstring chosen = ShowVNodeListWnd(mode, corner);
    EXPECT_TRUE(script.Done());
    EXPECT_FALSE(script.Stalled());
    LoopScript::DrainStallQuit();
    return chosen;
  }
  // The list counts as shown once its window runs and list_layout is visible; the steps wait on
  // this before acting.
  bool ListShown() const { return Running(L"ZRVNodeListWnd") && Shown(L"list_layout") != nullptr; }
  RECT WindowRect() const {
    RECT rc = {};
    GetWindowRect(DialogHwnd(), &rc);
    return rc;
  }
  // Work area of the monitor nearest the point: the bounds a long list must fit.
  static RECT WorkArea(POINT at) {
    MONITORINFO mi = {};
    mi.cbSize = sizeof(mi);
    GetMonitorInfoW(MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST), &mi);
    return mi.rcWork;
  }
};

TEST_F(VNodeListWndTest, EveryCountryIsARowWithItsFlagNameAndNodeCount) {
  ServeThreeCountries();
  std::vector<AccountDialogTest::RowSeen> rows;
  RECT place = {};
  // The first step waits for the list. The second records its rows and rectangle, then leaves with
  // Escape, which gives an empty choice.
  RunList(CVNodeListWnd::kCountries, {[this] { return ListShown(); },
                                      [&] {
                                        for (CContainerUI* row : ListRows()) rows.push_back(RowOf(row));
                                        place = WindowRect();
                                        return Key(VK_ESCAPE, true, true);
                                      }});
  // Three rows: the count on each is the number of that country's nodes, 2 for China and 1 for the
  // others.
  ASSERT_EQ(rows.size(), 3u);
  const AccountDialogTest::RowSeen expected[] = {
      {L"file='Dialog\\CN.png'", L"中国", Text(L"protect/canuse") + L"2"},
      {L"file='Dialog\\US.png'", L"美国", Text(L"protect/canuse") + L"1"},
      {L"file='Dialog\\KR.png'", L"韩国", Text(L"protect/canuse") + L"1"},
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].picture, expected[i].picture);
    EXPECT_EQ(rows[i].name, expected[i].name);
    EXPECT_EQ(rows[i].figure, expected[i].figure);
  }
  // As tall as its rows, its top-right corner at the given point.
  EXPECT_EQ(place.bottom - place.top, 120);
  EXPECT_EQ(place.right, kCorner.x);
  EXPECT_EQ(place.top, kCorner.y);
}

TEST_F(VNodeListWndTest, TheAreasAreThoseOfTheSelectedCountryWithTheirMeasuredPing) {
  ServeThreeCountries();
  AccountSession* session = AccountSession::Instance();
  // Area mode lists the nodes of the selected country id, here 1, in service order.
  session->SetSelectedCountryId(L"1");
  // Unmeasured nodes show no figure; measured ones their round trip.
  for (bool measured : {false, true}) {
    SCOPED_TRACE(measured);
    // The first pass runs before any measuring. MeasureNodePings then gives each node a figure for
    // the second pass.
    if (measured) session->MeasureNodePings();
    std::vector<AccountDialogTest::RowSeen> rows;
    RunList(CVNodeListWnd::kAreas, {[this] { return ListShown(); },
                                    [&] {
                                      for (CContainerUI* row : ListRows()) rows.push_back(RowOf(row));
                                      return Key(VK_ESCAPE, true, true);
                                    }});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, L"北京");
    EXPECT_EQ(rows[1].name, L"上海");
    for (const AccountDialogTest::RowSeen& row : rows) {
      EXPECT_EQ(row.picture, L"file='Dialog\\house.png'");
      if (measured) {
        // Measured figures read Ping, a full-width colon, digits and ms.
        EXPECT_TRUE(std::regex_match(row.figure, std::wregex(L"Ping\uFF1A[0-9]+ms")))
            << WideToUtf8(row.figure);
      } else {
        EXPECT_EQ(row.figure, L"");
      }
    }
  }
}

TEST_F(VNodeListWndTest, OnlyAChosenRowGivesAChoice) {
  ServeThreeCountries();
  AccountSession::Instance()->SetSelectedCountryId(L"1");
  // This window takes the foreground in the click-elsewhere case, so the list loses the
  // activation.
  PlainTestWnd other;
  ASSERT_TRUE(other.Create(nullptr, L"other", WS_POPUP, 0, 10, 10, 100, 100));
  struct CloseCase {
    const char* what;
    int mode;
    std::function<bool()> close;
    std::wstring chosen;
  };
  // Row buttons are found by id: country id 3 in country mode and node id 12 in area mode. Every
  // other way of leaving gives an empty choice.
  const CloseCase cases[] = {
      {"a country's row", CVNodeListWnd::kCountries, [this] { return ClickControl(RowButton(L"3")); }, L"3"},
      {"an area's row", CVNodeListWnd::kAreas, [this] { return ClickControl(RowButton(L"12")); }, L"12"},
      {"Escape", CVNodeListWnd::kCountries, [this] { return Key(VK_ESCAPE, true, true); }, L""},
      {"a click elsewhere", CVNodeListWnd::kCountries,
       [&other] {
         ShowWindow(other.GetHWND(), SW_SHOW);
         SetForegroundWindow(other.GetHWND());
         SetFocus(other.GetHWND());
         return true;
       },
       L""},
      {"a WM_QUIT", CVNodeListWnd::kAreas,
       [] {
         // The posted quit ends the modal loop with no choice made.
         PostQuitMessage(0);
         return true;
       },
       L""},
  };
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RunList(c.mode, {[this] { return ListShown(); }, c.close}), c.chosen);
    // Removes any WM_QUIT still queued, so the next case's loop is not ended at once.
    MSG quit;
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    // Hidden again so that the next case starts with only the list in front.
    ShowWindow(other.GetHWND(), SW_HIDE);
  }
}

TEST_F(VNodeListWndTest, RowsWithOddIdsCanBeChosen) {
  // Ids of zero, negative ids, ids just above 32 bits and ids at the unsigned 64-bit limit must
  // all pass through as their decimal text.
  Json::Value nodes(Json::arrayValue);
  nodes.append(Node(0, 0, "零国", "零区", 18000));
  nodes.append(Node(-7, -3, "负国", "负区", 18001));
  nodes.append(Node(4294967297LL, 4294967298LL, "大国", "大区", 18002));
  Json::Value largest = Node(1, 5, "最大国", "最大区", 18003);
  // The largest ids are written afterwards as UInt64, since 18446744073709551615 does not fit a
  // signed 64-bit value.
  largest["id"] = Json::UInt64(18446744073709551615ULL);
  largest["country_id"] = Json::UInt64(18446744073709551614ULL);
  nodes.append(largest);
  ServeNodes(nodes);
  struct IdCase {
    int mode;
    const wchar_t* country;  // selected for the areas
    const wchar_t* id;
  };
  // Country mode is chosen by country id. Area mode is chosen by node id after selecting that
  // node's country, for example country -3, then node -7.
  const IdCase cases[] = {
      {CVNodeListWnd::kCountries, L"", L"0"},
      {CVNodeListWnd::kCountries, L"", L"-3"},
      {CVNodeListWnd::kCountries, L"", L"4294967298"},
      {CVNodeListWnd::kCountries, L"", L"18446744073709551614"},
      {CVNodeListWnd::kAreas, L"0", L"0"},
      {CVNodeListWnd::kAreas, L"-3", L"-7"},
      {CVNodeListWnd::kAreas, L"4294967298", L"4294967297"},
      {CVNodeListWnd::kAreas, L"18446744073709551614", L"18446744073709551615"},
  };
  for (const IdCase& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.id));
    AccountSession::Instance()->SetSelectedCountryId(c.country);
    std::wstring id = c.id;
    // Waiting and clicking share a single step, so the script ends with the click that chooses the
    // row.
    EXPECT_EQ(RunList(c.mode, {[this, id] { return ListShown() && ClickControl(RowButton(id)); }}), c.id);
  }
}

TEST_F(VNodeListWndTest, ALongListStaysInsideTheWorkAreaAndScrolls) {
  Json::Value nodes(Json::arrayValue);
  // Eighty countries with one node each, country ids 1 to 80, so row 80 is the last one.
  for (int i = 1; i <= 80; ++i) nodes.append(Node(100 + i, i, "国" + std::to_string(i), "区", 18000 + i));
  ServeNodes(nodes);
  RECT work = WorkArea(kCorner);
  // Hung from a point low on the screen, the list rises to stay inside.
  POINT low = {kCorner.x, work.bottom - 50};
  for (POINT corner : {kCorner, low}) {
    SCOPED_TRACE(corner.y);
    RECT place = {};
    int scrollRange = 0;
    std::wstring chosen = RunList(CVNodeListWnd::kCountries,
                                  {[this] { return ListShown(); },
                                   [&] {
                                     place = WindowRect();
                                     // Scrolls to the end, so the last row is laid out in view
                                     // before the next step clicks it.
                                     CContainerUI* list = FindContainer(L"list_layout");
                                     scrollRange = list->GetScrollRange().cy;
                                     list->SetScrollPos(SIZE{0, scrollRange});
                                     return true;
                                   },
                                   [this] { return ListShown() && ClickControl(RowButton(L"80")); }},
                                  corner);
    // From either corner, the window is as tall as the work area, lies inside it and keeps its
    // right edge at corner.x.
    EXPECT_EQ(place.bottom - place.top, work.bottom - work.top);
    EXPECT_GE(place.top, work.top);
    EXPECT_LE(place.bottom, work.bottom);
    EXPECT_EQ(place.right, corner.x);
    EXPECT_GT(scrollRange, 0);
    // The last row, scrolled into view, can be chosen.
    EXPECT_EQ(chosen, L"80");
  }
}

TEST_F(VNodeListWndTest, AnEmptyListOpensNoWindow) {
  ServeNodes(Json::Value(Json::arrayValue));
  AccountSession::Instance()->SetSelectedCountryId(L"1");
  // With no nodes, both list modes give an empty choice, and so does kNothing.
  for (int mode : {CVNodeListWnd::kCountries, CVNodeListWnd::kAreas, CVNodeListWnd::kNothing}) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(ShowVNodeListWnd(mode, kCorner), L"");
  }
  // Also a country that has no areas.
  ServeThreeCountries();
  AccountSession::Instance()->SetSelectedCountryId(L"9");
  EXPECT_EQ(ShowVNodeListWnd(CVNodeListWnd::kAreas, kCorner), L"");
  // None of the calls above ran a dialog.
  EXPECT_EQ(m_dialogsRun, 0);
}

TEST_F(VNodeListWndTest, ThePanelsRowBuildersAddTheRowPartsOfAKnownId) {
  ServeThreeCountries();
  struct BuilderCase {
    const char* what;
    bool country;
    const wchar_t* id;
    int result;
    AccountDialogTest::RowSeen row;  // empty: nothing added
  };
  // The builders return -1 for an empty id and 0 for any other id. They add the six row parts only
  // for an id they find; the area figure is empty because nothing was measured.
  const BuilderCase cases[] = {
      {"no country", true, L"", -1, {}},
      {"an unknown country", true, L"9", 0, {}},
      {"a country", true, L"1", 0, {L"file='Dialog\\CN.png'", L"中国", Text(L"protect/canuse") + L"2"}},
      {"no node", false, L"", -1, {}},
      {"a node in no country's list", false, L"99", 0, {}},
      {"a node", false, L"12", 0, {L"file='Dialog\\house.png'", L"上海", L""}},
  };
  for (const BuilderCase& c : cases) {
    SCOPED_TRACE(c.what);
    CHorizontalLayoutUI box;
    int result = c.country ? CVNodeListWnd::AddCountryRow(&box, c.id) : CVNodeListWnd::AddAreaRow(&box, c.id);
    EXPECT_EQ(result, c.result);
    if (c.row.name.empty()) {
      EXPECT_EQ(box.GetCount(), 0);
      continue;
    }
    EXPECT_EQ(box.GetCount(), 6);
    AccountDialogTest::RowSeen row = RowOf(&box);
    EXPECT_EQ(row.picture, c.row.picture);
    EXPECT_EQ(row.name, c.row.name);
    EXPECT_EQ(row.figure, c.row.figure);
  }
  // The area box starts over with its prompt and its button.
  CHorizontalLayoutUI areaBox;
  CVNodeListWnd::AddAreaRow(&areaBox, L"11");
  // ResetAreaBox replaces the row with two items: the prompt text and the floating area_cb_btn.
  CVNodeListWnd::ResetAreaBox(&areaBox);
  ASSERT_EQ(areaBox.GetCount(), 2);
  EXPECT_EQ(areaBox.GetItemAt(0)->GetText(), Text(L"protect/districtselect"));
  EXPECT_EQ(areaBox.GetItemAt(1)->GetName(), L"area_cb_btn");
  EXPECT_TRUE(areaBox.GetItemAt(1)->IsFloat());
}

// Names and prompts are shown as they stand, whatever characters they hold.
TEST_F(VNodeListWndTest, QuotesInNamesAndPromptsAreText) {
  // A language whose area prompt holds quotes, loaded before any text is
  // looked up.
  std::string china = ReadFileBytes(GetExeFolder() + L"lang\\china.json");
  // Drops a UTF-8 byte order mark, if there is one, before parsing.
  if (china.compare(0, 3, "\xEF\xBB\xBF") == 0) china.erase(0, 3);
  Json::Value texts = ParseJson(china);
  ASSERT_TRUE(texts.isObject());
  // The prompt and the names hold quotes and attribute-like pieces, and each must read back
  // exactly as written.
  const std::string prompt = "选择\" font=\"9\" text=\"地区";
  texts["protect/districtselect"] = prompt;
  std::wstring folder = m_dir.File(L"quoted\\");
  CreateDirectoryW(folder.c_str(), nullptr);
  ASSERT_TRUE(WriteFileBytes(folder + L"china.json", Json::writeString(Json::StreamWriterBuilder(), texts)));
  // Points the language setting at the folder holding the changed copy, before any text is looked
  // up.
  Config::Instance()->Set(L"app/lang", folder);

  const std::string country = "他\"国\" text=\"x", area = "a\" b='c'";
  Json::Value nodes(Json::arrayValue);
  nodes.append(Node(11, 1, country, area, 18011));
  ServeNodes(nodes);
  AccountSession::Instance()->SetSelectedCountryId(L"1");

  CHorizontalLayoutUI box;
  CVNodeListWnd::ResetAreaBox(&box);
  EXPECT_EQ(box.GetItemAt(0)->GetText(), Utf8ToWide(prompt));
  std::vector<std::wstring> names;
  for (int mode : {CVNodeListWnd::kCountries, CVNodeListWnd::kAreas}) {
    RunList(mode, {[this] { return ListShown(); },
                   [&] {
                     // Only the first row's name is taken, in each mode: the country, then its one
                     // area.
                     names.push_back(RowOf(ListRows().at(0)).name);
                     return Key(VK_ESCAPE, true, true);
                   }});
  }
  EXPECT_EQ(names, (std::vector<std::wstring>{Utf8ToWide(country), Utf8ToWide(area)}));
}

}  // namespace
