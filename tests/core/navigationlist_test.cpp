/*
 * Tests NavigationList, the back and forward list of a page, which writes a history row to the
 * database for each entry and notifies its listeners. It is driven both through a Page fed with
 * scripted engine and user steps and directly. Helpers turn the entries, the rows and the
 * notifications into short strings, so that each table case compares compact text. The later tests
 * cover listener order and duplicates, storing addresses with quotes and other characters, failure
 * once the history table is gone, and listeners that switch lists or outlive them.
 */
#include <string>
#include <vector>

#include "core/navigationlist.h"
#include "core/page.h"
#include "data/database.h"
#include "tests/core/pages_fixture.h"

namespace {

// Keeps each notification in the order it arrived; Listen attaches it to one list at a time.
class RecordingListener : public IListener<TabWndListenData> {
 public:
  void OnListen(const TabWndListenData& data) override { heard.push_back(data); }
  std::vector<TabWndListenData> heard;
};

// The sequences below name their addresses by one letter: "a" is
// http://a.test/.
std::wstring Address(wchar_t name) {
  return std::wstring(L"http://") + name + L".test/";
}

std::wstring ShortName(const std::wstring& url) {
  if (url.empty()) return L"new";
  if (url == kTestNewPage) return L"newpage";
  if (url.size() == 14 && url.compare(0, 7, L"http://") == 0 && url.compare(8, 6, L".test/") == 0)
    return url.substr(7, 1);
  return url;
}

// One step, as the engine and the user produce them on a page:
//   "a"   the engine reports a navigation to http://a.test/
//   "~a"  the engine reports a redirect to it
//   "N"   the engine reports the new-tab page by its own address
//   "n"   the same page as the engine may spell it, not percent-encoded
//   "<"   the user goes back, ">" forward (the engine then reports the
//         entry's address again, as the next step of the table does)
void RunStep(Page* page, const std::wstring& step) {
  // Back and forward only call the Page; the engine's report of the address comes as the next step
  // of the table.
  if (step == L"<") {
    page->GoBack();
  } else if (step == L">") {
    page->GoForward();
  } else if (step == L"N") {
    page->SetAddress(kTestNewPage, false);
  } else if (step == L"n") {
    page->SetAddress(L"file:///C:/Program Files/ZRBrowser/home.html", false);
  } else if (step[0] == L'~') {
    page->SetAddress(Address(step[1]), true);
  } else {
    page->SetAddress(Address(step[0]), false);
  }
}

// "a [b] c": the entries by short name, the current one in brackets.
std::wstring Entries(Page* page) {
  // Back is called until the first entry is reached, then Forward once per further entry,
  // bracketing the one at the saved index. Back is then called until that index is current again.
  // Example "a [b] c": the walk ends on c at index 2, and one Back restores index 1.
  NavigationList* list = page->GetNavigationList();
  // Walk from the first entry to the last and back to where it was.
  int index = list->Index();
  std::wstring out;
  while (list->CanGoBack()) list->Back();
  for (int i = 0; i < list->Count(); ++i) {
    // The first entry is read without moving; each later one is reached by moving forward.
    CHistoryItem item = i == 0 ? list->Current() : list->Forward();
    if (!out.empty()) out += L" ";
    out += i == index ? L"[" + ShortName(item.GetUrl()) + L"]" : ShortName(item.GetUrl());
  }
  while (list->Index() > index) list->Back();
  return out;
}

// "b<" "c<>" "a>": one notification, with its back and forward flags.
std::wstring Heard(const TabWndListenData& data) {
  // For example, "c<>" means address c with both back and forward possible.
  return ShortName(data.url) + (data.canGoBack ? L"<" : L"") + (data.canGoForward ? L">" : L"");
}

// "a|a|0": a history row by short names.
std::wstring Row(const std::wstring& row) {
  size_t bar1 = row.find(L'|');
  size_t bar2 = row.find(L'|', bar1 + 1);
  return ShortName(row.substr(0, bar1)) + L"|" + ShortName(row.substr(bar1 + 1, bar2 - bar1 - 1)) +
         row.substr(bar2);
}

class NavigationListTest : public PageModelTest {};

TEST_F(NavigationListTest, SequencesGiveEntriesPositionRowsAndNotifications) {
  // Rows are all the history rows in order, heard is the listener's notifications, and loads are
  // the navigations the fake body logged. The tables show that the first entry gets a row but no
  // notification, and that a redirect replaces the current entry but adds a row.
  struct Case {
    const char* name;
    std::vector<std::wstring> steps;
    std::wstring entries;
    std::vector<std::wstring> rows;
    std::vector<std::wstring> heard;
    std::vector<std::wstring> loads;  // what going back and forward loaded
  } cases[] = {
      {"three addresses", {L"a", L"b", L"c"}, L"a b [c]", {L"a|a|0", L"b|b|0", L"c|c|0"}, {L"b<", L"c<"}, {}},
      {"the first entry is recorded but not told", {L"a"}, L"[a]", {L"a|a|0"}, {}, {}},
      {"back twice keeps the forward entries",
       {L"a", L"b", L"c", L"<", L"b", L"<", L"a"},
       L"[a] b c",
       {L"a|a|0", L"b|b|0", L"c|c|0"},
       {L"b<", L"c<"},
       {L"b", L"a"}},
      {"a navigation after back drops the forward entries",
       {L"a", L"b", L"c", L"<", L"b", L"<", L"a", L"d"},
       L"a [d]",
       {L"a|a|0", L"b|b|0", L"c|c|0", L"d|d|0"},
       {L"b<", L"c<", L"d<"},
       {L"b", L"a"}},
      {"back then forward",
       {L"a", L"b", L"<", L"a", L">", L"b"},
       L"a [b]",
       {L"a|a|0", L"b|b|0"},
       {L"b<"},
       {L"a", L"b"}},
      {"back and forward at the ends do nothing",
       {L"a", L"<", L">", L"b", L">"},
       L"a [b]",
       {L"a|a|0", L"b|b|0"},
       {L"b<"},
       {}},
      {"a redirect replaces the current entry and keeps its row",
       {L"a", L"b", L"~x"},
       L"a [x]",
       {L"a|a|0", L"b|b|0", L"x|x|0"},
       {L"b<", L"x<"},
       {}},
      {"a redirect after back drops the current and the forward entries",
       {L"a", L"b", L"c", L"<", L"b", L"~x"},
       L"a [x]",
       {L"a|a|0", L"b|b|0", L"c|c|0", L"x|x|0"},
       {L"b<", L"c<", L"x<"},
       {L"b"}},
      {"a redirect as the first entry", {L"~a", L"b"}, L"a [b]", {L"a|a|0", L"b|b|0"}, {L"b<"}, {}},
      {"the same address again is ignored",
       {L"a", L"a", L"b", L"b", L"~b"},
       L"a [b]",
       {L"a|a|0", L"b|b|0"},
       {L"b<"},
       {}},
      {"the new-tab page is recorded with an empty address",
       {L"N", L"a", L"n", L"N"},
       L"new a [new]",
       {L"new|newpage|1", L"a|a|0", L"new|file:///C:/Program Files/ZRBrowser/home.html|1"},
       {L"a<", L"new<"},
       {}},
      {"back to the new-tab page loads it",
       {L"N", L"a", L"<", L"N"},
       L"[new] a",
       {L"new|newpage|1", L"a|a|0"},
       {L"a<"},
       {L"newpage"}},
  };
  // Each case empties the history table and uses a new body, page and listener, so the rows, logs
  // and notifications belong to that case alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Database::Instance()->Exec(L"DELETE FROM history;");
    FakeCefBody body;
    Page page(nullptr, &body);
    RecordingListener listener;
    // The listener is attached before the steps run, so the notification from every Add reaches
    // it.
    listener.Listen(page.GetNavigationList());
    for (const std::wstring& step : c.steps) RunStep(&page, step);

    EXPECT_EQ(c.entries, Entries(&page));
    std::vector<std::wstring> rows;
    for (const std::wstring& row : HistoryRows()) rows.push_back(Row(row));
    EXPECT_EQ(c.rows, rows);
    std::vector<std::wstring> heard;
    for (const TabWndListenData& data : listener.heard) heard.push_back(Heard(data));
    EXPECT_EQ(c.heard, heard);
    std::vector<std::wstring> loads;
    // Only log entries that start with "navigate " (9 characters) count as loads.
    for (const std::wstring& entry : body.log) {
      if (entry.compare(0, 9, L"navigate ") == 0) loads.push_back(ShortName(entry.substr(9)));
    }
    EXPECT_EQ(c.loads, loads);
  }
}

// The first Add on an empty list notifies no one. After the second Add, first has heard twice and
// second once, so a listener added twice is called twice, in the order of registration.
TEST_F(NavigationListTest, NotificationCarriesBothAddressesAndEveryListenerInOrder) {
  NavigationList list;
  RecordingListener first, second;
  list.AddListener(&first);
  list.AddListener(&second);
  list.AddListener(&first);
  // The third argument marks the entry, and it shows as flag 1 in the row.
  ASSERT_EQ(0, list.Add(CHistoryItem(L"http://src.test/", L"http://mirror.test/", true)));
  ASSERT_EQ(0, list.Add(CHistoryItem(L"http://src.test/2", L"http://mirror.test/2", true)));
  ASSERT_EQ(2u, first.heard.size());
  ASSERT_EQ(1u, second.heard.size());
  EXPECT_EQ(L"http://src.test/2", second.heard[0].url);
  EXPECT_EQ(L"http://mirror.test/2", second.heard[0].realurl);
  EXPECT_TRUE(second.heard[0].canGoBack);
  EXPECT_FALSE(second.heard[0].canGoForward);

  // After one RemoveListener call, first hears nothing more, so both of its registrations are
  // gone.
  list.RemoveListener(&first);
  ASSERT_EQ(0, list.Add(CHistoryItem(L"http://c.test/", L"http://c.test/")));
  EXPECT_EQ(2u, first.heard.size());
  EXPECT_EQ(2u, second.heard.size());
  EXPECT_EQ((std::vector<std::wstring>{L"http://src.test/|http://mirror.test/|1",
                                       L"http://src.test/2|http://mirror.test/2|1",
                                       L"http://c.test/|http://c.test/|0"}),
            HistoryRows());
  // The current entry carries a positive id once its row is written.
  EXPECT_GT(list.Current().GetId(), 0);
}

// Quotes, statement text, non-ASCII characters, percent signs and a backslash must all reach the
// rows unchanged.
TEST_F(NavigationListTest, AddressesAreStoredAsTheyAre) {
  const std::wstring addresses[] = {
      L"http://q.test/it's'; DROP TABLE history; --",
      L"http://q.test/\x4E2D\x6587?q=\"x\"&y=%27",
      L"http://q.test/back\\slash",
  };
  NavigationList list;
  for (const std::wstring& url : addresses) ASSERT_EQ(0, list.Add(CHistoryItem(url, url)));
  std::vector<std::wstring> expected;
  for (const std::wstring& url : addresses) expected.push_back(url + L"|" + url + L"|0");
  EXPECT_EQ(expected, HistoryRows());
  EXPECT_EQ(3, list.Count());
}

TEST_F(NavigationListTest, NothingIsRecordedWhenTheRowCannotBeWritten) {
  NavigationList list;
  RecordingListener listener;
  listener.Listen(&list);
  ASSERT_EQ(0, list.Add(CHistoryItem(Address(L'a'), Address(L'a'))));
  // Dropping the table makes every later row write fail; Exec is only checked for a non-negative
  // result.
  ASSERT_GE(Database::Instance()->Exec(L"DROP TABLE history;"), 0);

  // A failed write returns -1 and leaves the list, its position and the listener untouched.
  EXPECT_EQ(-1, list.Add(CHistoryItem(Address(L'b'), Address(L'b'))));
  EXPECT_EQ(-1, list.Replace(CHistoryItem(Address(L'c'), Address(L'c'))));
  EXPECT_EQ(1, list.Count());
  EXPECT_EQ(Address(L'a'), list.Current().GetUrl());
  EXPECT_FALSE(list.CanGoBack());
  EXPECT_TRUE(listener.heard.empty());

  NavigationList empty;
  // On an empty list, Add fails in the same way, Replace has no current entry, and Current returns
  // an empty address.
  EXPECT_EQ(-1, empty.Add(CHistoryItem(Address(L'a'), Address(L'a'))));
  EXPECT_EQ(-1, empty.Replace(CHistoryItem(Address(L'a'), Address(L'a'))));
  EXPECT_EQ(0, empty.Count());
  EXPECT_EQ(L"", empty.Current().GetUrl());
}

// Listening to a second list detaches the listener from the first, and a listener must be able to
// outlive the list it follows.
TEST_F(NavigationListTest, ListenerFollowsOneListAtATimeAndOutlivesIt) {
  RecordingListener listener;
  NavigationList first;
  {
    NavigationList second;
    listener.Listen(&first);
    listener.Listen(&second);
    // Only the second list notifies, and only on its second Add, which gives one notification in
    // all.
    EXPECT_EQ(&second, listener.GetPublisher());
    for (NavigationList* list : {&first, &second}) {
      list->Add(CHistoryItem(Address(L'a'), Address(L'a')));
      list->Add(CHistoryItem(Address(L'b'), Address(L'b')));
    }
    EXPECT_EQ(1u, listener.heard.size());
  }
  // The list listened to is gone (its page closed): the listener must not
  // reach back into it when it moves on.
  EXPECT_EQ(nullptr, listener.GetPublisher());
  // Once its list is destroyed, the listener's publisher is null, so it can attach again without
  // touching the destroyed list.
  listener.Listen(&first);
  first.Add(CHistoryItem(Address(L'c'), Address(L'c')));
  EXPECT_EQ(2u, listener.heard.size());
  {
    RecordingListener shortLived;
    shortLived.Listen(&first);
  }
  // A listener that went is not called.
  first.Add(CHistoryItem(Address(L'd'), Address(L'd')));
  // shortLived detached itself when it was destroyed, so the Add of d reaches only the remaining
  // listener.
  EXPECT_EQ(3u, listener.heard.size());
}

}  // namespace
