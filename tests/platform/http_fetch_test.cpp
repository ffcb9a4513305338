// The engine's fetch of one answer over http, against a local server: an
// answer whose Content-Length is not one plain number is broken (the fetch
// fails, a navigation fails, a download ends interrupted with no file);
// gzip and deflate bodies decode to the same result however the network
// splits them, and an empty encoded body completes empty.

#include <zlib.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "include/cef_browser.h"
#include "include/internal/cef_types.h"
#include "platform/cef/engine/http_fetch.h"
#include "tests/platform/cef_test_fixture.h"
#include "tests/support/platform/download_answers.h"
#include "tests/support/platform/mini_http_server.h"

namespace {

// Builds the head of a 200 answer. Each field in `fields` must end in CRLF. With Connection:
// close, the body ends with the connection unless a length or chunking says otherwise.
std::string Head(const std::string& fields) {
  return "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n" + fields +
         "Connection: close\r\n\r\n";
}

// Holds one fetch's outcome. heads lets the broken-answer cases check that onHead never ran.
struct Fetched {
  FetchResponse response;
  std::string body;  // as the sink took it
  int heads = 0;     // times the head's reader was asked
};

// Fetches `url` with a sink, as a download does.
Fetched FetchWithSink(const std::wstring& url) {
  Fetched f;
  FetchRequest request;
  request.url = url;
  // The sink captures f by reference. This holds because Run returns, with the sink done, before
  // this function returns f.
  request.onHead = [&](const FetchResponse&, FetchSink* sink) {
    ++f.heads;
    *sink = [&](const char* data, size_t size, int64) {
      f.body.append(data, size);
      return true;
    };
    return true;
  };
  f.response = HttpFetch::Run(request, nullptr);
  return f;
}

class HttpFetchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The server's thread reads m_answers while the test thread fills it through Serve, so both
    // sides take m_lock. A path nobody served answers 404.
    m_server.reset(new MiniHttpServer([this](const MiniHttpRequest& r) {
      std::lock_guard<std::mutex> hold(m_lock);
      auto found = m_answers.find(r.Path());
      return found == m_answers.end() ? MiniHttpResponse::Status(404) : found->second;
    }));
    ASSERT_TRUE(m_server->Start());
  }
  void TearDown() override { m_server->Stop(); }

  // Serves `raw` at `path`, byte for byte.
  void Serve(const std::string& path, const std::string& raw) {
    MiniHttpResponse answer;
    // raw is sent byte for byte, which lets a test send heads a well-formed server would never
    // write; serving a path again replaces its answer.
    answer.raw = raw;
    std::lock_guard<std::mutex> hold(m_lock);
    m_answers[path] = answer;
  }

  std::unique_ptr<MiniHttpServer> m_server;
  std::mutex m_lock;
  std::map<std::string, MiniHttpResponse> m_answers;
};

TEST_F(HttpFetchTest, ContentLengthThatIsNotOnePlainNumberBreaksTheAnswer) {
  // DownloadBody(300000) gives the 300000 bytes the accepted cases expect to receive whole.
  const std::string body = DownloadBody(300000);
  struct Case {
    const char* what;
    std::string fields;
    int error;  // 0: the answer is taken
    size_t size;
  };
  // clang-format off
  const Case cases[] = {
    {"not a number",            "Content-Length: abc\r\n",                        ERR_INVALID_HTTP_RESPONSE, 0},
    {"a number and more",       "Content-Length: 12abc\r\n",                      ERR_INVALID_HTTP_RESPONSE, 0},
    {"signed",                  "Content-Length: +300000\r\n",                    ERR_INVALID_HTTP_RESPONSE, 0},
    {"negative",                "Content-Length: -1\r\n",                         ERR_INVALID_HTTP_RESPONSE, 0},
    {"empty",                   "Content-Length: \r\n",                           ERR_INVALID_HTTP_RESPONSE, 0},
    {"two that differ",         "Content-Length: 300000\r\nContent-Length: 10\r\n",
                                                                   ERR_RESPONSE_HEADERS_MULTIPLE_CONTENT_LENGTH, 0},
    {"a list that differs",     "Content-Length: 10, 300000\r\n", ERR_RESPONSE_HEADERS_MULTIPLE_CONTENT_LENGTH, 0},
    {"two the same",            "Content-Length: 300000\r\nContent-Length: 300000\r\n", 0, 300000},
    {"a list of the same",      "Content-Length: 300000, 300000\r\n",             0, 300000},
    {"one",                     "Content-Length:  300000 \r\n",                   0, 300000},
    {"beside chunks, unused",   "Content-Length: abc\r\nTransfer-Encoding: chunked\r\n", 0, 5},
  };
  // clang-format on
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own path, /length0, /length1 and on, so each fetch reaches only this
    // case's answer.
    std::string path = "/length" + std::to_string(n++);
    bool chunked = c.fields.find("chunked") != std::string::npos;
    // A chunked case sends one 5-byte chunk "hello" and the last chunk. The Content-Length beside
    // it is unused, hence size 5 and body "hello". Other cases send the full body.
    Serve(path, Head(c.fields) + (chunked ? "5\r\nhello\r\n0\r\n\r\n" : body));
    Fetched f = FetchWithSink(m_server->WUrl(path));
    EXPECT_EQ(f.response.error, c.error);
    EXPECT_EQ(f.body.size(), c.size);
    if (c.error) {
      // A broken answer is no answer: nobody reads its head or its body.
      EXPECT_EQ(f.heads, 0);
      EXPECT_EQ(f.response.status, 0);
      EXPECT_FALSE(f.response.complete);
    } else {
      EXPECT_TRUE(f.response.complete);
      EXPECT_EQ(f.body, chunked ? "hello" : body);
    }
  }
}

TEST_F(HttpFetchTest, BytesAfterAnEncodedStreamCountTheSameHoweverTheyArrive) {
  const std::string first = Gzip("first member;");
  const std::string second = Gzip(" second member");
  // The explicit length 4 is needed: built from a plain C string, the leading NUL would make it
  // empty.
  const std::string garbage("\0\0\r\n", 4);
  // deflate with Z_FINISH writes one complete zlib stream into the 64-byte buffer, and resize
  // keeps just its total_out bytes.
  z_stream z = z_stream();
  std::string zlibbed(64, '\0');
  // "deflate": a zlib stream, then bytes that follow it.
  {
    deflateInit(&z, Z_BEST_COMPRESSION);
    std::string text = "deflated";
    z.next_in = reinterpret_cast<Bytef*>(&text[0]);
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(&zlibbed[0]);
    z.avail_out = static_cast<uInt>(zlibbed.size());
    deflate(&z, Z_FINISH);
    zlibbed.resize(z.total_out);
    deflateEnd(&z);
  }
  struct Case {
    const char* what;
    const char* encoding;
    std::string body;
    size_t firstPart;  // how much of the body arrives first
    std::string decoded;
  };
  // Splitting at first.size() + 1 falls between the second member's two magic bytes, and + 7 falls
  // inside its header. A split at 1 leaves a single byte of the stream alone at first. substr(2,
  // size - 6) drops the zlib stream's 2-byte header and 4-byte Adler-32 trailer, leaving raw
  // deflate.
  const Case cases[] = {
      {"a second gzip member", "gzip", first + second, first.size(), "first member; second member"},
      {"between the magic bytes", "gzip", first + second, first.size() + 1, "first member; second member"},
      {"inside the second member", "gzip", first + second, first.size() + 7, "first member; second member"},
      {"bytes that begin no member", "gzip", first + garbage, first.size(), "first member;"},
      {"a lone byte after the member", "gzip", first + garbage.substr(0, 1), first.size(), "first member;"},
      {"after a deflate stream", "deflate", zlibbed + garbage, zlibbed.size(), "deflated"},
      {"a zlib deflate stream, from its second byte", "deflate", zlibbed, 1, "deflated"},
      {"a raw deflate stream, from its second byte", "deflate", zlibbed.substr(2, zlibbed.size() - 6), 1,
       "deflated"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case runs twice, sent whole and split, under a new path each time.
    for (bool split : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (split ? ", split" : ", in one write"));
      std::string path = "/encoded" + std::to_string(n++);
      std::string head = Head("Content-Encoding: " + std::string(c.encoding) + "\r\n");
      MiniHttpResponse answer;
      answer.raw = head + c.body;
      // Split: the rest comes once the fetch has taken what the first part
      // decodes to, or (when that is nothing) a while after the first part.
      HANDLE taken = CreateEventW(nullptr, TRUE, FALSE, nullptr);
      if (split) {
        // The event is manual-reset and starts unset. Once the sink fires it stays set and the
        // hold returns at once; otherwise the hold gives up after 1000 ms.
        answer.hold = [taken]() { WaitForSingleObject(taken, 1000); };
        // holdAfter counts from the start of the raw answer, so the head's length is added to the
        // body offset.
        answer.holdAfter = head.size() + c.firstPart;
      }
      {
        std::lock_guard<std::mutex> hold(m_lock);
        m_answers[path] = answer;
      }
      std::string body;
      FetchRequest request;
      request.url = m_server->WUrl(path);
      request.sink = [&](const char* data, size_t size, int64) {
        body.append(data, size);
        // Setting taken tells the held server that decoded bytes of the first part have arrived.
        SetEvent(taken);
        return true;
      };
      FetchResponse response = HttpFetch::Run(request, nullptr);
      // The handle is closed only after Run has returned a complete answer, when the server has
      // sent everything and left the hold.
      CloseHandle(taken);
      EXPECT_EQ(response.error, 0);
      EXPECT_TRUE(response.complete);
      EXPECT_EQ(body, c.decoded);
    }
  }
}

TEST_F(HttpFetchTest, EmptyEncodedBodyCompletesEmpty) {
  struct Case {
    const char* what;
    std::string raw;
  } cases[] = {
      {"gzip, length 0", Head("Content-Encoding: gzip\r\nContent-Length: 0\r\n")},
      {"gzip, no bytes before the end", Head("Content-Encoding: gzip\r\n")},
      {"gzip, only the last chunk",
       Head("Content-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n") + "0\r\n\r\n"},
      {"deflate, length 0", Head("Content-Encoding: deflate\r\nContent-Length: 0\r\n")},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = "/empty" + std::to_string(n++);
    Serve(path, c.raw);
    // Each empty answer is fetched twice: without a sink the body comes back in response.body, and
    // with one it goes through FetchWithSink.
    for (bool sink : {false, true}) {
      FetchResponse response;
      std::string body;
      if (sink) {
        Fetched f = FetchWithSink(m_server->WUrl(path));
        response = f.response;
        body = f.body;
      } else {
        FetchRequest request;
        request.url = m_server->WUrl(path);
        response = HttpFetch::Run(request, nullptr);
        body = response.body;
      }
      EXPECT_EQ(response.error, 0);
      EXPECT_EQ(response.status, 200);
      EXPECT_TRUE(response.complete);
      EXPECT_EQ(body, "");
    }
  }
  // A gzip body that stops inside its member is not whole.
  std::string member = Gzip("cut short");
  // Dropping the last 4 bytes cuts into the gzip trailer, CRC-32 then the 4-byte length, so the
  // member never ends.
  Serve("/cut", Head("Content-Encoding: gzip\r\n") + member.substr(0, member.size() - 4));
  Fetched cut = FetchWithSink(m_server->WUrl("/cut"));
  // A cut-short body is reported only through complete being false, with error still 0.
  EXPECT_EQ(cut.response.error, 0);
  EXPECT_FALSE(cut.response.complete);
}

// Through the engine: a navigation to a broken answer fails, and a download
// of one ends interrupted without a file.
class BrokenAnswerEngineTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Only /page is a normal page. Every other path, /broken and /broken.bin among them, gets the
    // same attachment answer whose Content-Length is abc.
    m_server.reset(new MiniHttpServer([](const MiniHttpRequest& r) {
      if (r.Path() == "/page") return MiniHttpResponse::Html("<title>Page</title>");
      MiniHttpResponse broken;
      broken.raw =
          "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
          "Content-Disposition: attachment; filename=\"broken.bin\"\r\nContent-Length: abc\r\n"
          "Connection: close\r\n\r\n" +
          DownloadBody(300000);
      return broken;
    }));
    ASSERT_TRUE(m_server->Start());
  }
  void TearDown() override {
    EngineTest::TearDown();
    m_server->Stop();
  }
  std::unique_ptr<MiniHttpServer> m_server;
};

TEST_F(BrokenAnswerEngineTest, BrokenAnswerFailsTheNavigationAndInterruptsTheDownload) {
  CefRefPtr<CefBrowser> b = Open(m_server->WUrl("/page"));
  ASSERT_TRUE(WaitLoaded(b));
  int id = b->GetIdentifier();
  m_client->downloadPath = m_dir.File(L"broken.bin");

  b->GetMainFrame()->LoadURL(m_server->Url("/broken"));
  // The 2 waits for the load after /page. The failed navigation must be recorded as
  // error:<code>:<url>.
  ASSERT_TRUE(WaitLoaded(b, 2));
  EXPECT_TRUE(m_client->Has(
      id, "error:" + std::to_string(ERR_INVALID_HTTP_RESPONSE) + ":" + m_server->Url("/broken")))
      << ::testing::PrintToString(m_client->Events(id));

  b->GetHost()->StartDownload(m_server->WUrl("/broken.bin"));
  // rfind(prefix, 0) == 0 tests whether an event starts with the prefix, so the wait ends at the
  // first download result of either kind.
  ASSERT_TRUE(WaitUntil([&]() {
    for (const std::string& e : m_client->Events(id))
      if (e.rfind("download_interrupted", 0) == 0 || e.rfind("download_complete", 0) == 0) return true;
    return false;
  })) << ::testing::PrintToString(m_client->Events(id));
  EXPECT_EQ(m_client->Count(id, "download_complete:0"), 0);
  EXPECT_FALSE(m_client->Has(id, "download_complete:300000"));
  // As in download_complete:100000 earlier, the number is a byte count, so the interrupted
  // download took no bytes, and no file may remain at the chosen path.
  EXPECT_TRUE(m_client->Has(id, "download_interrupted:0")) << ::testing::PrintToString(m_client->Events(id));
  EXPECT_FALSE(FileExists(m_dir.File(L"broken.bin")));
}

}  // namespace
