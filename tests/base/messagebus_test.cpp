/*
 * Exercises the message bus and the pieces it is built from: wide-string buffers that record
 * length and capacity, a FIFO of pointers, a string-keyed hash table that grows its buckets, and a
 * bus record that maps each topic name to its own queue. The BusTest fixture gives each test a
 * fresh GuardedPtr and reads its data back as the topic table, so tests can check bucket and topic
 * counts directly. The bus tests cover failure before init, per-topic FIFO order, and four threads
 * posting while one pops. The last test uses the process-wide bus and its text, list and integer
 * helpers.
 */
#include "base/messagebus.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/fifo.h"
#include "base/hashtable.h"
#include "base/wstrbuf.h"

namespace {

// Widens a test index to the integer value type the hash table stores, so expected values compare
// directly with what HashTableGet returns.
intptr_t AsValue(int n) {
  return static_cast<intptr_t>(n);
}

// Turns a small integer into an opaque pointer payload; the tests keep it nonzero because
// FifoPopFront and PopBusMessageFrom return null to mean empty.
void* AsPayload(intptr_t n) {
  return reinterpret_cast<void*>(n);
}

// A private bus record, so every test starts from "not initialised".
class BusTest : public ::testing::Test {
 protected:
  // Reads the record's data as the topic table that init installed; callers use it only after a
  // successful InitMessageBusRecord.
  HashTable* Table() { return static_cast<HashTable*>(m_bus.data); }
  // Each fixture instance starts from the initializer, so no topics or table carry over between
  // tests.
  GuardedPtr m_bus = GUARDED_PTR_INITIALIZER;
};

}  // namespace

TEST(WStrBufTest, NewKeepsLengthCapacityAndText) {
  struct Case {
    const wchar_t* text;
    int length;
    int capacity;
  } cases[] = {{nullptr, 0, 0}, {L"", 0, 1}, {L"abc", 3, 4}, {L"维洛浏览器", 5, 6}};
  for (const Case& c : cases) {
    WStrBuf* buf = WStrBufNew(c.text);
    ASSERT_NE(nullptr, buf);
    EXPECT_EQ(c.length, buf->length) << (c.text ? c.text : L"(null)");
    EXPECT_EQ(c.capacity, buf->capacity);
    // For null input only the zero length and capacity are checked, not the text.
    if (c.text) {
      EXPECT_EQ(std::wstring(c.text), std::wstring(buf->text));
    }
    WStrBufFree(buf);
  }
}

TEST(WStrBufTest, CompareOrdersNullThenLengthThenCodeUnits) {
  struct Case {
    const wchar_t* a;
    const wchar_t* b;
    int sign;
    bool nullA;
    bool nullB;
  } cases[] = {
      {nullptr, nullptr, 0, true, true},   {nullptr, L"", -1, true, false},  {L"", nullptr, 1, false, true},
      {L"b", L"aa", -1, false, false},     {L"ab", L"ac", -1, false, false}, {L"ba", L"ab", 1, false, false},
      {L"same", L"same", 0, false, false},
  };
  // The cases show the order: null sorts before any buffer, even an empty one; a shorter buffer
  // sorts first whatever its text, so "b" precedes "aa"; equal lengths compare code unit by code
  // unit.
  for (const Case& c : cases) {
    // The null flags, not the text pointers, pick a null buffer, because WStrBufNew(nullptr) gives
    // a non-null empty buffer.
    WStrBuf* a = c.nullA ? nullptr : WStrBufNew(c.a);
    WStrBuf* b = c.nullB ? nullptr : WStrBufNew(c.b);
    int result = WStrBufCompare(a, b);
    // Only the sign of the result is checked, folded to -1, 0 or 1.
    EXPECT_EQ(c.sign, (result > 0) - (result < 0))
        << (c.a ? c.a : L"null") << L" vs " << (c.b ? c.b : L"null");
    WStrBufFree(a);
    WStrBufFree(b);
  }
}

TEST(WStrBufTest, HelpersBuildNewBuffers) {
  WStrBuf* head = WStrBufNew(L"mainwnd/");
  WStrBuf* tail = WStrBufNew(L"logout");

  // Concat and Append each return a newly allocated buffer and leave their inputs as they were,
  // which is why every result is freed on its own at the end.
  WStrBuf* joined = WStrBufConcat(head, L"tab");
  EXPECT_EQ(std::wstring(L"mainwnd/tab"), joined->text);
  EXPECT_EQ(11, joined->length);
  WStrBuf* appended = WStrBufAppend(head, tail);
  EXPECT_EQ(std::wstring(L"mainwnd/logout"), appended->text);
  WStrBuf* fromNull = WStrBufConcat(nullptr, L"x");  // a null side gives a copy of the other
  EXPECT_EQ(std::wstring(L"x"), fromNull->text);
  // Appending null gives a distinct copy that compares equal to the original.
  WStrBuf* clone = WStrBufAppend(tail, nullptr);
  EXPECT_EQ(0, WStrBufCompare(tail, clone));
  EXPECT_NE(tail, clone);

  // Format takes printf-style wide specifiers: %ls with L"id" and %d with 42 give "id:42", length
  // 5.
  WStrBuf* formatted = WStrBufFormat(L"%ls:%d", L"id", 42);
  ASSERT_NE(nullptr, formatted);
  EXPECT_EQ(std::wstring(L"id:42"), formatted->text);
  EXPECT_EQ(5, formatted->length);

  WStrBuf* number = WStrBufNew(L"-17");
  // Alloc reserves capacity 8 with length 0, and converting that empty buffer, like a null one,
  // gives 0.
  WStrBuf* empty = WStrBufAlloc(8);
  EXPECT_EQ(-17, WStrBufToInt(number));
  EXPECT_EQ(0, WStrBufToInt(empty));
  EXPECT_EQ(0, WStrBufToInt(nullptr));
  EXPECT_EQ(8, empty->capacity);
  EXPECT_EQ(0, empty->length);

  for (WStrBuf* buf : {head, tail, joined, appended, fromNull, clone, formatted, number, empty})
    WStrBufFree(buf);
}

TEST(FifoTest, PushPopKeepsOrderAndCount) {
  Fifo* fifo = FifoNew();
  ASSERT_NE(nullptr, fifo);
  EXPECT_EQ(nullptr, FifoPopFront(fifo));
  for (intptr_t i = 1; i <= 3; ++i) ASSERT_EQ(0, FifoPushBack(fifo, AsPayload(i)));
  // Pushing 9 to the front after 1, 2 and 3 at the back makes the pop order 9, 1, 2, 3.
  ASSERT_EQ(0, FifoPushFront(fifo, AsPayload(9)));
  EXPECT_EQ(4, FifoCount(fifo));
  std::vector<intptr_t> order;
  while (void* data = FifoPopFront(fifo)) order.push_back(reinterpret_cast<intptr_t>(data));
  EXPECT_EQ((std::vector<intptr_t>{9, 1, 2, 3}), order);
  EXPECT_EQ(0, FifoCount(fifo));
  // Popping the last node also clears the tail pointer, so the next push to the back starts a
  // fresh list.
  EXPECT_EQ(nullptr, fifo->tail);
  // A drained queue takes new entries again, and clearing keeps the data.
  ASSERT_EQ(0, FifoPushBack(fifo, AsPayload(5)));
  ASSERT_EQ(0, FifoPushBack(fifo, AsPayload(6)));
  FifoClear(fifo);
  EXPECT_EQ(0, FifoCount(fifo));
  EXPECT_EQ(nullptr, FifoPopFront(fifo));
  // Push reports a null queue with -1; success is 0.
  EXPECT_EQ(-1, FifoPushBack(nullptr, AsPayload(1)));
  FifoFree(fifo);
}

TEST(HashTableTest, GrowsFrom13To29AtTheTenthKeyAndKeepsEveryKey) {
  // Nine keys leave 13 buckets and the tenth makes 29; by 40 keys there are 61. Each size is
  // double the last plus three (13, 29, 61).
  HashTable* table = HashTableNew(13);
  ASSERT_NE(nullptr, table);
  std::vector<std::wstring> keys;
  for (int i = 0; i < 40; ++i) keys.push_back(L"topic/" + std::to_wstring(i));
  for (int i = 0; i < 9; ++i) ASSERT_EQ(0, HashTablePut(table, keys[i].c_str(), AsValue(100 + i)));
  EXPECT_EQ(13, table->bucketCount);
  ASSERT_EQ(0, HashTablePut(table, keys[9].c_str(), AsValue(109)));
  EXPECT_EQ(29, table->bucketCount);
  EXPECT_EQ(10, table->count);
  // Further growth (29 -> 61 -> 125) keeps every key as well.
  for (int i = 10; i < 40; ++i) ASSERT_EQ(0, HashTablePut(table, keys[i].c_str(), AsValue(100 + i)));
  EXPECT_EQ(61, table->bucketCount);
  EXPECT_EQ(40, table->count);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(AsValue(100 + i), HashTableGet(table, keys[i].c_str())) << keys[i];
  // A missing key reads as 0.
  EXPECT_EQ(0, HashTableGet(table, L"topic/40"));

  // Replacing returns the previous value and adds no key.
  EXPECT_EQ(AsValue(105), HashTablePut(table, keys[5].c_str(), AsValue(7)));
  EXPECT_EQ(AsValue(7), HashTableGet(table, keys[5].c_str()));
  EXPECT_EQ(40, table->count);
  HashTableFree(table);
}

TEST(HashTableTest, CollidingKeysStayDistinct) {
  // "ab", "ba" and "c`" have the same code-unit sum, so they share a bucket.
  const wchar_t* keys[] = {L"ab", L"ba", L"c`"};
  HashTable* table = HashTableNew(13);
  ASSERT_NE(nullptr, table);
  WStrBuf* probe = WStrBufNew(L"ab");
  // The hash is the plain sum of code units: 'a' + 'b' = 97 + 98 = 195, and so are 'b' + 'a' and
  // 'c' + '`' = 99 + 96.
  EXPECT_EQ(L'a' + L'b', WStrBufHash(probe));
  for (const wchar_t* key : keys) {
    WStrBuf* other = WStrBufNew(key);
    EXPECT_EQ(WStrBufHash(probe), WStrBufHash(other));
    WStrBufFree(other);
  }
  WStrBufFree(probe);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(0, HashTablePut(table, keys[i], AsValue(i + 1)));
  EXPECT_EQ(3, table->count);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(AsValue(i + 1), HashTableGet(table, keys[i])) << keys[i];
  EXPECT_EQ(0, HashTableGet(table, L"aa"));  // same length, other sum
  EXPECT_EQ(0, HashTableGet(table, L"b`a"));

  // Replacing and removing inside the chain leave the neighbours alone.
  EXPECT_EQ(AsValue(2), HashTablePut(table, L"ba", AsValue(20)));
  EXPECT_EQ(AsValue(1), HashTableRemove(table, L"ab"));  // the inline first node
  EXPECT_EQ(0, HashTableGet(table, L"ab"));
  EXPECT_EQ(AsValue(20), HashTableGet(table, L"ba"));
  EXPECT_EQ(AsValue(3), HashTableGet(table, L"c`"));
  EXPECT_EQ(AsValue(3), HashTableRemove(table, L"c`"));
  // Removing a key that is already gone returns 0, and the count stays at 1, with only "ba" left.
  EXPECT_EQ(0, HashTableRemove(table, L"c`"));
  EXPECT_EQ(1, table->count);
  // A null table gives -1 from both Get and Put, unlike the 0 of a missing key.
  EXPECT_EQ(-1, HashTableGet(nullptr, L"ab"));
  EXPECT_EQ(-1, HashTablePut(nullptr, L"ab", 1));
  HashTableFree(table);
}

TEST_F(BusTest, PostsFailAndPopsAreNullBeforeInit) {
  int payload = 0;
  // Before init, posting returns -1 and popping gives null; after init the same topic hands back
  // the very pointer that was posted.
  EXPECT_EQ(-1, PostBusMessageTo(&m_bus, L"mainwnd/tab/openurl", &payload));
  EXPECT_EQ(nullptr, PopBusMessageFrom(&m_bus, L"mainwnd/tab/openurl"));
  ASSERT_EQ(0, InitMessageBusRecord(&m_bus));
  EXPECT_EQ(0, PostBusMessageTo(&m_bus, L"mainwnd/tab/openurl", &payload));
  EXPECT_EQ(&payload, PopBusMessageFrom(&m_bus, L"mainwnd/tab/openurl"));
}

TEST_F(BusTest, NeverPostedTopicPopsNullAndIsNotCreated) {
  ASSERT_EQ(0, InitMessageBusRecord(&m_bus));
  EXPECT_EQ(nullptr, PopBusMessageFrom(&m_bus, L"mainwnd/logout"));
  // Popping a topic that was never posted to does not add it to the table; only a post creates the
  // topic and its queue.
  EXPECT_EQ(0, Table()->count);
  ASSERT_EQ(0, PostBusMessageTo(&m_bus, L"mainwnd/logout", AsPayload(1)));
  EXPECT_EQ(1, Table()->count);
  // A second init keeps the topics.
  ASSERT_EQ(0, InitMessageBusRecord(&m_bus));
  EXPECT_EQ(AsPayload(1), PopBusMessageFrom(&m_bus, L"mainwnd/logout"));
  EXPECT_EQ(nullptr, PopBusMessageFrom(&m_bus, L"mainwnd/logout"));  // drained, still there
  EXPECT_EQ(1, Table()->count);
  // A null topic name is refused with -1.
  EXPECT_EQ(-1, PostBusMessageTo(&m_bus, nullptr, AsPayload(1)));
}

TEST_F(BusTest, EachTopicIsFifoAndIndependent) {
  ASSERT_EQ(0, InitMessageBusRecord(&m_bus));
  // Twelve topics: the table grows past its first 13 buckets on the way.
  std::vector<std::wstring> topics;
  // Names of one to twelve x's keep all twelve keys distinct. Twelve topics pass the nine that 13
  // buckets hold, which is why 29 buckets are expected.
  for (int t = 0; t < 12; ++t) topics.push_back(L"topic/" + std::wstring(t + 1, L'x'));
  for (intptr_t n = 1; n <= 5; ++n) {
    for (size_t t = 0; t < topics.size(); ++t)
      ASSERT_EQ(0, PostBusMessageTo(&m_bus, topics[t].c_str(), AsPayload(t * 100 + n)));
  }
  EXPECT_EQ(29, Table()->bucketCount);
  // Topics are drained in reverse creation order, so popping one topic is shown not to disturb
  // another; each yields its payloads 1 to 5 in the order posted.
  for (size_t t = topics.size(); t-- > 0;) {
    for (intptr_t n = 1; n <= 5; ++n)
      EXPECT_EQ(AsPayload(t * 100 + n), PopBusMessageFrom(&m_bus, topics[t].c_str())) << topics[t];
    EXPECT_EQ(nullptr, PopBusMessageFrom(&m_bus, topics[t].c_str()));
  }
}

TEST_F(BusTest, FourPostersAndOnePopperLoseAndDuplicateNothing) {
  ASSERT_EQ(0, InitMessageBusRecord(&m_bus));
  const int kPosters = 4;
  // Payloads are p * 3000 + i, so poster p owns p*3000+1 through (p+1)*3000, and no payload is
  // zero; the popper recovers p as (value - 1) / 3000, e.g. 3001 gives poster 1.
  const intptr_t kPerPoster = 3000;
  const wchar_t* kShared = L"mainwnd/tab/openurl";
  // Each poster also creates topics of its own while the others post, so the
  // table is being extended (and grown) under the popper's lookups.
  std::atomic<int> postersDone{0};
  std::vector<std::thread> posters;
  for (int p = 0; p < kPosters; ++p) {
    posters.emplace_back([this, p, kShared, kPerPoster, &postersDone] {
      for (intptr_t i = 1; i <= kPerPoster; ++i) {
        EXPECT_EQ(0, PostBusMessageTo(&m_bus, kShared, AsPayload(p * kPerPoster + i)));
        if (i % 500 == 0) {
          // Every 500th post creates a new topic, six per poster (500, 1000, ... 3000), so the
          // final count is 1 + 4 * 6 = 25 topics.
          std::wstring own = L"poster/" + std::to_wstring(p) + L"/" + std::to_wstring(i);
          EXPECT_EQ(0, PostBusMessageTo(&m_bus, own.c_str(), AsPayload(i)));
        }
      }
      ++postersDone;
    });
  }
  std::set<intptr_t> seen;
  std::map<int, intptr_t> lastOfPoster;
  bool inOrder = true;
  // The popper runs alongside and stops only once every poster has finished
  // and the queue is dry, so a slow poster cannot end it early.
  std::thread popper([&] {
    for (;;) {
      // The flag is read before the pop: if that pop then comes back empty, every post was
      // finished before it, so no payload can be left behind.
      bool allPosted = postersDone.load() == kPosters;
      void* payload = PopBusMessageFrom(&m_bus, kShared);
      if (!payload) {
        if (allPosted) break;
        Sleep(0);
        continue;
      }
      intptr_t value = reinterpret_cast<intptr_t>(payload);
      EXPECT_TRUE(seen.insert(value).second) << "duplicate " << value;
      int poster = static_cast<int>((value - 1) / kPerPoster);
      // One poster's payloads must come out strictly increasing, because a single thread posts
      // them in order to one FIFO.
      if (value <= lastOfPoster[poster]) inOrder = false;
      lastOfPoster[poster] = value;
    }
  });
  for (std::thread& t : posters) t.join();
  popper.join();
  EXPECT_EQ(static_cast<size_t>(kPosters * kPerPoster), seen.size());
  EXPECT_TRUE(inOrder) << "one poster's payloads came out of order";
  EXPECT_EQ(nullptr, PopBusMessageFrom(&m_bus, kShared));
  EXPECT_EQ(1 + kPosters * 6, Table()->count);
}

TEST(MessageBusTest, ProcessBusHelpersCarryTextsListsAndPointerSizedIntegers) {
  // Sets up the process-wide bus that the topic constants and the Post/Pop helpers use.
  ASSERT_EQ(0, InitMessageBus());
  ASSERT_EQ(0, PostBusText(kTopicTabOpenUrl, L"http://127.0.0.1/维洛"));
  // An empty text still posts a buffer rather than null, so it is popped as a zero-length buffer.
  ASSERT_EQ(0, PostBusText(kTopicShowFavorWnd, L""));
  ASSERT_EQ(0, PostBusUrlList(kTopicTabOpenAllUrl, {L"http://a/", L"http://b/"}));
  // On 64-bit builds the value sets bit 32, so a truncated payload would fail the check; on 32-bit
  // builds a large positive value is used.
  const intptr_t big = sizeof(void*) > 4 ? static_cast<intptr_t>(0x100000007LL) : 0x7FFFFFF7;
  ASSERT_EQ(0, PostBusInt(kTopicShowRenameWnd, big));

  // Popped text and list payloads belong to the popper, who frees them with WStrBufFree or delete.
  WStrBuf* url = static_cast<WStrBuf*>(PopBusMessage(kTopicTabOpenUrl));
  ASSERT_NE(nullptr, url);
  EXPECT_EQ(std::wstring(L"http://127.0.0.1/维洛"), url->text);
  WStrBufFree(url);
  WStrBuf* empty = static_cast<WStrBuf*>(PopBusMessage(kTopicShowFavorWnd));
  ASSERT_NE(nullptr, empty);
  EXPECT_EQ(0, empty->length);
  WStrBufFree(empty);
  BusUrlList* list = static_cast<BusUrlList*>(PopBusMessage(kTopicTabOpenAllUrl));
  ASSERT_NE(nullptr, list);
  EXPECT_EQ((BusUrlList{L"http://a/", L"http://b/"}), *list);
  delete list;
  EXPECT_EQ(big, BusPayloadToInt(PopBusMessage(kTopicShowRenameWnd)));

  // A post that fails leaves nothing behind in any queue.
  EXPECT_EQ(-1, PostBusText(nullptr, L"lost"));
  EXPECT_EQ(-1, PostBusUrlList(nullptr, {L"http://a/"}));
  // A topic that was never posted to pops null.
  EXPECT_EQ(nullptr, PopBusMessage(kTopicShowQrCode));
}
