// The request functions the browser calls: their results, what they send,
// and the asynchronous forms' callbacks.
#include "net/httprequest.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>

#include "tests/net/local_service_fixture.h"

namespace {

// Upper bound on how long CallbackRecord::Wait blocks for an asynchronous callback, so a callback
// that never comes fails the test instead of hanging it.
constexpr DWORD kCallbackWaitMs = 60000;

// The fixture's `service` is a local server that is programmed with canned answers per path and
// logs every request it receives, which RequestsTo reads back.
class HttpRequestTest : public LocalServiceTest {
 protected:
  // The body is programmed base64-encoded so any bytes survive the JSON program. ASSERT_TRUE
  // inside a void helper returns only from the helper, so the calling test keeps running after a
  // failed program.
  void Answer(const std::string& path, int status, const std::string& body) {
    Json::Value program;
    program["status"] = status;
    program["body_b64"] = Base64(body);
    ASSERT_TRUE(service.Program(path, program));
  }

  // Each logged header is a [name, value] pair. Names are compared case-insensitively and the
  // first match wins. An absent header gives an empty string, so absent and empty look the same
  // here.
  static std::string Header(const Json::Value& entry, const std::string& name) {
    for (const Json::Value& header : entry["headers"]) {
      if (_stricmp(header[0].asCString(), name.c_str()) == 0) return header[1].asString();
    }
    return std::string();
  }
};

TEST_F(HttpRequestTest, PostSendsTheFormAsUtf8WithItsContentType) {
  Answer("/form", 200, "{\"code\":200}");
  // Preset so the check below shows the reply was really overwritten.
  std::string reply = "untouched";
  // The form mixes a percent escape, which must stay as literal text, with raw non-ASCII
  // characters, which must become UTF-8 bytes.
  ASSERT_EQ(0, HttpPost(reply, service.Url(L"form"), L"brand=%E7%BB%B4&note=维洛"));
  EXPECT_EQ("{\"code\":200}", reply);
  Json::Value log = service.RequestsTo("/form");
  // Exactly one logged request shows the form was sent once.
  ASSERT_EQ(1u, log.size());
  EXPECT_EQ("POST", log[0]["method"].asString());
  EXPECT_EQ("application/x-www-form-urlencoded", Header(log[0], "Content-Type"));
  // The caller's text goes out unchanged, as UTF-8.
  EXPECT_EQ("brand=%E7%BB%B4&note=\xE7\xBB\xB4\xE6\xB4\x9B", FromBase64(log[0]["body_b64"].asString()));
}

TEST_F(HttpRequestTest, PostWithAnEmptyBodySendsNoBytes) {
  Answer("/empty-form", 200, "ok");
  std::string reply;
  ASSERT_EQ(0, HttpPost(reply, service.Url(L"empty-form"), L""));
  Json::Value log = service.RequestsTo("/empty-form");
  ASSERT_EQ(1u, log.size());
  EXPECT_EQ("POST", log[0]["method"].asString());
  // Even with no body, the form content type is still sent, as checked below.
  EXPECT_EQ("", log[0]["body"].asString());
  EXPECT_EQ("application/x-www-form-urlencoded", Header(log[0], "Content-Type"));
}

TEST_F(HttpRequestTest, GetAndPostFailOnEmptyRepliesAndErrorStatuses) {
  struct Case {
    int status;
    const char* body;
  } cases[] = {{200, ""}, {404, "{\"code\":200}"}, {500, "{\"code\":200}"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    Answer("/x", c.status, c.body);
    // Preset so the test shows that a failed call leaves the caller's string as it was.
    std::string reply = "kept";
    EXPECT_EQ(-1, HttpPost(reply, service.Url(L"x"), L"a=1"));
    EXPECT_EQ(-1, HttpGet(reply, service.Url(L"x")));
    EXPECT_EQ("kept", reply);
    // Clears the path's program before the next case programs it again.
    ASSERT_TRUE(service.Unprogram("/x"));
  }
  std::string reply;
  // The unprogrammed files/pattern path answers with `size` bytes of the service's pattern, which
  // shows the query string reaches the server.
  ASSERT_EQ(0, HttpGet(reply, service.Url(L"files/pattern?size=100")));
  EXPECT_EQ(PatternBytes(100), reply);
  EXPECT_EQ("GET", service.RequestsTo("/files/pattern")[0]["method"].asString());
}

TEST_F(HttpRequestTest, DownloadWritesTheFileOrLeavesNone) {
  std::wstring file = dir.File(L"got.bin");
  ASSERT_EQ(0, HttpDownload(file, service.Url(L"files/pattern?size=5000")));
  EXPECT_EQ(PatternBytes(5000), ReadFileBytes(file));

  Answer("/gone", 404, "gone");
  std::wstring other = dir.File(L"gone.bin");
  EXPECT_EQ(-1, HttpDownload(other, service.Url(L"gone")));
  // A 404 must leave no file behind, not even an empty one.
  EXPECT_FALSE(FileExists(other));
  // No folders are made on the way.
  EXPECT_EQ(-1, HttpDownload(dir.File(L"missing\\got.bin"), service.Url(L"files/pattern?size=10")));
  EXPECT_FALSE(FileExists(dir.File(L"missing")));
}

// What a callback saw, and a way to wait for it.
struct CallbackRecord {
  // A manual-reset event that starts unsignaled. Once the callback sets it, every later Wait
  // returns true at once.
  CallbackRecord() : done(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~CallbackRecord() { CloseHandle(done); }
  bool Wait() { return WaitForSingleObject(done, kCallbackWaitMs) == WAIT_OBJECT_0; }

  // The callback reaches its record through userValue. Every field is written before SetEvent, so
  // a thread woken by Wait reads filled-in values.
  static void Callback(int status, std::string& reply, void* userValue) {
    CallbackRecord* record = static_cast<CallbackRecord*>(userValue);
    record->status = status;
    record->reply = reply;
    record->thread = GetCurrentThreadId();
    record->calls++;
    SetEvent(record->done);
  }

  HANDLE done;
  // Neither 0 nor -1, so a callback that never ran cannot pass for success or failure.
  int status = 99;
  std::string reply;
  DWORD thread = 0;
  // Atomic because the callback thread writes it while the test thread reads it. Counting calls
  // lets a test show there were none.
  std::atomic<int> calls{0};
};

TEST_F(HttpRequestTest, AsyncGetAndPostReportOnTheirOwnThread) {
  Answer("/async", 200, "async reply");
  CallbackRecord get, post, failed;
  ASSERT_EQ(0, HttpGetAsync(service.Url(L"async"), &CallbackRecord::Callback, &get));
  ASSERT_EQ(0, HttpPostAsync(service.Url(L"async"), L"k=v", &CallbackRecord::Callback, &post));
  // Nothing is programmed for /nowhere, and that request is expected to report -1.
  ASSERT_EQ(0, HttpPostAsync(service.Url(L"nowhere"), L"k=v", &CallbackRecord::Callback, &failed));
  ASSERT_TRUE(get.Wait());
  ASSERT_TRUE(post.Wait());
  ASSERT_TRUE(failed.Wait());
  EXPECT_EQ(0, get.status);
  EXPECT_EQ("async reply", get.reply);
  EXPECT_EQ(0, post.status);
  EXPECT_EQ("async reply", post.reply);
  EXPECT_EQ(-1, failed.status);
  EXPECT_EQ("", failed.reply);
  // A differing thread id shows each callback ran off the caller's thread.
  EXPECT_NE(GetCurrentThreadId(), get.thread);
  EXPECT_NE(GetCurrentThreadId(), post.thread);
  Json::Value log = service.RequestsTo("/async");
  // Only two requests, because the failed one went to /nowhere.
  ASSERT_EQ(2u, log.size());
}

TEST_F(HttpRequestTest, AsyncDownloadCallsBackOnlyOnSuccess) {
  TempDir chinese;
  // Non-ASCII folder and file names exercise the wide-path handling.
  std::wstring folder = chinese.File(L"下载\\");
  // Made ahead of time, because the download creates no folders.
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  std::wstring file = folder + L"文件.bin";
  CallbackRecord ok;
  ASSERT_EQ(0,
            HttpDownloadAsync(file, service.Url(L"files/pattern?size=2000"), &CallbackRecord::Callback, &ok));
  ASSERT_TRUE(ok.Wait());
  EXPECT_EQ(0, ok.status);
  EXPECT_EQ(PatternBytes(2000), ReadFileBytes(file));
  // The path comes back as UTF-8.
  std::string expected;
  // With a length of -1 the first call counts the terminator too, so the string is sized to size -
  // 1.
  int size = WideCharToMultiByte(CP_UTF8, 0, file.c_str(), -1, nullptr, 0, nullptr, nullptr);
  expected.resize(static_cast<size_t>(size - 1));
  WideCharToMultiByte(CP_UTF8, 0, file.c_str(), -1, &expected[0], size, nullptr, nullptr);
  EXPECT_EQ(expected, ok.reply);

  // A failed download never calls back. Wait until its request has been
  // answered, then give the thread a moment to (wrongly) call.
  Answer("/fail", 404, "no");
  CallbackRecord failed;
  ASSERT_EQ(
      0, HttpDownloadAsync(dir.File(L"fail.bin"), service.Url(L"fail"), &CallbackRecord::Callback, &failed));
  // Polls for up to 600 × 50 ms = 30 s until the failing request has reached the service.
  for (int i = 0; i < 600 && service.RequestsTo("/fail").size() == 0; ++i) Sleep(50);
  ASSERT_EQ(1u, service.RequestsTo("/fail").size());
  // Gives the download thread one second in which any callback would show up.
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(failed.done, 1000));
  EXPECT_EQ(0, failed.calls.load());
  EXPECT_FALSE(FileExists(dir.File(L"fail.bin")));
}

}  // namespace

namespace {

// A secret made at run time and held only masked, so that the one plain copy
// in memory is the one handed to the code under test.
class MaskedSecret {
 public:
  // Seeds from the performance counter XOR the process id. Each linear congruential step's high
  // bits then pick one of the 62 alphabet characters, which is stored only after XOR with kMask.
  explicit MaskedSecret(size_t length) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    unsigned long long state = static_cast<unsigned long long>(now.QuadPart) ^ GetCurrentProcessId();
    for (size_t i = 0; i < length; ++i) {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      m_masked.push_back(static_cast<char>(kAlphabet[(state >> 33) % 62] ^ kMask));
    }
  }
  // |prefix| followed by the secret, in a text that never grows once made.
  std::wstring Text(const std::wstring& prefix) const {
    // Reserving the exact final size means the appends never reallocate. That leaves no freed
    // earlier buffer holding part of the secret.
    std::wstring text;
    text.reserve(prefix.size() + m_masked.size());
    text += prefix;
    for (char c : m_masked) text.push_back(static_cast<wchar_t>(c ^ kMask));
    return text;
  }
  // Whether the secret lies anywhere in this process's writable memory, as
  // UTF-16 (|wide|) or as single bytes.
  bool InMemory(bool wide) const {
    // In wide mode each character is matched as its byte followed by a zero byte, its UTF-16 form
    // for these ASCII characters.
    const size_t unit = wide ? 2 : 1;
    const size_t length = m_masked.size() * unit;
    MEMORY_BASIC_INFORMATION region;
    // Walks the address space region by region from address zero until VirtualQuery fails past the
    // last region.
    for (const char* address = nullptr; VirtualQuery(address, &region, sizeof(region)) == sizeof(region);
         address = static_cast<const char*>(region.BaseAddress) + region.RegionSize) {
      // Only committed, private, writable pages are scanned. Guard pages are skipped, because
      // touching one raises a guard-page exception.
      bool readable = region.State == MEM_COMMIT && region.Type == MEM_PRIVATE &&
                      (region.Protect & (PAGE_READWRITE | PAGE_WRITECOPY)) && !(region.Protect & PAGE_GUARD);
      if (!readable || region.RegionSize < length) continue;
      const unsigned char* bytes = static_cast<const unsigned char*>(region.BaseAddress);
      for (size_t at = 0; at + length <= region.RegionSize; ++at) {
        size_t i = 0;
        for (; i < m_masked.size(); ++i) {
          // Unmasks one byte at a time during the comparison, so the scan never builds a plain
          // copy of its own.
          if (bytes[at + i * unit] != static_cast<unsigned char>(m_masked[i] ^ kMask)) break;
          if (wide && bytes[at + i * unit + 1] != 0) break;
        }
        if (i == m_masked.size()) return true;
      }
    }
    return false;
  }

 private:
  // XOR mask for m_masked, which never holds the plain secret.
  static constexpr char kMask = 0x5A;
  std::string m_masked;
};

}  // namespace

// The form of a sign-in carries the password: once the request is done,
// no copy that the request functions made of it stays in memory.
TEST_F(HttpRequestTest, PostLeavesNoCopyOfTheFormBehind) {
  Answer("/login", 200, "{\"code\":200}");
  MaskedSecret secret(40);
  // A baseline: the secret must be absent before the request, so a later hit can only come from
  // the request's handling.
  ASSERT_FALSE(secret.InMemory(true));
  std::string reply;
  // The prefix makes the text look like a sign-in form whose password is the secret.
  ASSERT_EQ(0, HttpPost(reply, service.Url(L"login"), secret.Text(L"username=tester&password=")));
  EXPECT_FALSE(secret.InMemory(true)) << "a UTF-16 copy";
  EXPECT_FALSE(secret.InMemory(false)) << "a UTF-8 copy";
}
