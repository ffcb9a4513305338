// What every client owes its callers, checked for all three against the
// local web service: the downloads, error statuses, cut and oversized
// bodies, unreachable servers and refused TLS.
#include <gtest/gtest.h>

#include <cstdint>

#include "tests/net/http_test_support.h"
#include "tests/net/local_service_fixture.h"
#include "tests/support/platform/temp_dir.h"

namespace {

// Every test runs once per client kind, taken from the parameter; service and dir come from the
// LocalServiceTest base.
class HttpClientTest : public LocalServiceTest, public ::testing::WithParamInterface<int> {
 protected:
  int Kind() const { return GetParam(); }
  bool IsSocket() const { return Kind() == HttpClientSocket; }
  bool IsWininet() const { return Kind() == HttpClientWininet; }
  bool IsWinHttp() const { return Kind() == HttpClientWinHttp; }

  ClientPtr Client() {
    ClientPtr client = MakeClient(Kind());
    // EXPECT rather than ASSERT, since gtest allows ASSERT only in void functions; a failed
    // creation is recorded and the empty pointer is still returned.
    EXPECT_TRUE(client);
    return client;
  }

  // Served bytes are compared with PatternBytes of the same size, so both sides must use the same
  // size.
  std::wstring Pattern(size_t size) { return service.Url(L"files/pattern?size=" + std::to_wstring(size)); }

  // A port on 127.0.0.1 that nothing listens on.
  std::wstring DeadUrl() {
    // The port is read before Stop so the address names the same port once its listener is gone;
    // the service stays stopped for the rest of the test, so callers do this last.
    unsigned short port = service.Port();
    service.Stop();
    return L"http://127.0.0.1:" + std::to_wstring(port) + L"/files/pattern?size=10";
  }
};

TEST_P(HttpClientTest, DownloadsToFileAndBuffer) {
  ClientPtr client = Client();
  std::wstring file = dir.File(L"small.bin");
  ASSERT_TRUE(client->DownloadToFile(Pattern(1000).c_str(), file.c_str())) << client->LastError();
  EXPECT_EQ(PatternBytes(1000), ReadFileBytes(file));

  std::string bytes;
  ASSERT_TRUE(DownloadBytes(client.get(), Pattern(3000), &bytes)) << client->LastError();
  EXPECT_EQ(PatternBytes(3000), bytes);
  // Two successes in a row leave no error code on this client.
  EXPECT_EQ(HttpErrorNone, client->LastError());
}

TEST_P(HttpClientTest, LargeBodyReportsProgressWithThePointerSizedUserValue) {
  // 3 * 1024 * 1024 + 17 is 3145745 bytes, enough for several reports, and odd, so no power-of-two
  // block size divides it and the last chunk is partial.
  const size_t size = 3 * 1024 * 1024 + 17;
  ClientPtr client = Client();
  RecordingProgress progress;
  // A value that does not fit 32 bits on a 64-bit build must come back whole.
  void* user = reinterpret_cast<void*>(
      static_cast<uintptr_t>(sizeof(void*) == 8 ? 0x123456789abcdef0ULL : 0x89abcdefU));
  client->SetProgressCallback(&progress, user);
  std::wstring file = dir.File(L"large.bin");
  ASSERT_TRUE(client->DownloadToFile(Pattern(size).c_str(), file.c_str())) << client->LastError();
  EXPECT_EQ(PatternBytes(size), ReadFileBytes(file));

  ASSERT_FALSE(progress.entries.empty());
  double last = 0;
  // Each report carries the same user value and the full size as total, and received never goes
  // down.
  for (const RecordingProgress::Entry& e : progress.entries) {
    EXPECT_EQ(user, e.userValue);
    EXPECT_NE(HttpProgressFailed, e.state);
    EXPECT_EQ(static_cast<double>(size), e.total);
    EXPECT_GE(e.received, last);
    last = e.received;
  }
  // The last report must cover the whole body, 3145745 bytes.
  EXPECT_EQ(static_cast<double>(size), last);
  EXPECT_GE(progress.Count(HttpProgressRunning), 1);
  // The WinHTTP client reports running chunks only; the others end with "done".
  EXPECT_EQ(IsWinHttp() ? 0 : 1, progress.Count(HttpProgressDone));
  if (!IsWinHttp()) {
    EXPECT_EQ(HttpProgressDone, progress.entries.back().state);
  }

  // Switched off, nothing is reported.
  client->SetProgressCallback(nullptr, nullptr);
  // Counted before the second download so any report it made would show as growth.
  size_t before = progress.entries.size();
  ASSERT_TRUE(client->DownloadToFile(Pattern(100).c_str(), file.c_str()));
  EXPECT_EQ(before, progress.entries.size());
}

TEST_P(HttpClientTest, NotFoundKeepsItsCodeAndLeavesAnExistingFileAlone) {
  Json::Value program;
  program["status"] = 404;
  program["body"] = "no such file";
  ASSERT_TRUE(service.Program("/missing", program));

  ClientPtr client = Client();
  std::wstring file = dir.File(L"keep.txt");
  // The file exists beforehand, so the check below shows that a 404 neither empties nor removes
  // it.
  ASSERT_TRUE(WriteFileBytes(file, "precious"));
  EXPECT_FALSE(client->DownloadToFile(service.Url(L"missing").c_str(), file.c_str()));
  EXPECT_EQ(HttpErrorNotFound, client->LastError());
  EXPECT_EQ("precious", ReadFileBytes(file));

  std::string bytes;
  EXPECT_FALSE(DownloadBytes(client.get(), service.Url(L"missing"), &bytes));
  EXPECT_EQ(HttpErrorNotFound, client->LastError());

  // A later success does not clear the code of the failure.
  ASSERT_TRUE(DownloadBytes(client.get(), Pattern(10), &bytes));
  EXPECT_EQ(HttpErrorNotFound, client->LastError());
}

TEST_P(HttpClientTest, ServerAndClientErrorStatusesFail) {
  // 404 has its own code; these other 4xx and 5xx answers all map to HttpErrorStatus. The body
  // imitates a success message, so only the status line can mark the failure.
  for (int status : {500, 503, 400, 403}) {
    SCOPED_TRACE(status);
    Json::Value program;
    program["status"] = status;
    program["body"] = "{\"code\":200,\"message\":\"looks fine but is not\"}";
    ASSERT_TRUE(service.Program("/broken", program));
    ClientPtr client = Client();
    std::wstring file = dir.File(L"broken.txt");
    EXPECT_FALSE(client->DownloadToFile(service.Url(L"broken").c_str(), file.c_str()));
    EXPECT_EQ(HttpErrorStatus, client->LastError());
    // No file existed before, and a failed download must not create one.
    EXPECT_FALSE(FileExists(file));
    std::string bytes;
    EXPECT_FALSE(DownloadBytes(client.get(), service.Url(L"broken"), &bytes));
    EXPECT_EQ(HttpErrorStatus, client->LastError());
    // Removed before the next round programs another status on the same path.
    ASSERT_TRUE(service.Unprogram("/broken"));
  }
}

TEST_P(HttpClientTest, CutShortBodyFails) {
  Json::Value program;
  program["mode"] = "truncated";
  program["size"] = 5000;
  // 5000 bytes come before the connection ends, against 9000 announced, so the body is 4000 bytes
  // short and must end in HttpErrorRead.
  program["length"] = 9000;
  ASSERT_TRUE(service.Program("/cut", program));

  ClientPtr client = Client();
  RecordingProgress progress;
  client->SetProgressCallback(&progress, nullptr);
  std::wstring file = dir.File(L"cut.bin");
  EXPECT_FALSE(client->DownloadToFile(service.Url(L"cut").c_str(), file.c_str()));
  EXPECT_EQ(HttpErrorRead, client->LastError());
  EXPECT_EQ(0, progress.Count(HttpProgressDone));
  EXPECT_FALSE(FileExists(file));
  if (!IsWinHttp()) {
    // Exactly one failed report from the clients that report an end state; WinHTTP's count is not
    // checked.
    EXPECT_EQ(1, progress.Count(HttpProgressFailed));
  }

  std::string bytes;
  EXPECT_FALSE(DownloadBytes(client.get(), service.Url(L"cut"), &bytes));
  EXPECT_EQ(HttpErrorRead, client->LastError());
}

// A download replaces the file at its path only when the whole body came:
// whatever goes wrong, the old file stays as it was and nothing else is left
// in its folder.
TEST_P(HttpClientTest, FailedDownloadLeavesTheOldFileAlone) {
  Json::Value cut;
  cut["mode"] = "truncated";
  cut["size"] = 5000;
  cut["length"] = 9000;
  ASSERT_TRUE(service.Program("/cut", cut));
  Json::Value broken;
  broken["status"] = 500;
  broken["body"] = "server error";
  ASSERT_TRUE(service.Program("/broken", broken));
  Json::Value dropped;
  // The connection is closed before any answer is sent.
  dropped["close"] = true;
  ASSERT_TRUE(service.Program("/dropped", dropped));
  Json::Value longBody;
  // A body large enough that stopping cuts it off before it is complete.
  longBody["size"] = 200000;
  ASSERT_TRUE(service.Program("/long", longBody));
  struct Case {
    const char* what;
    std::wstring url;
    int stopAfter;  // reports before the caller asks to stop; -1 never
  } cases[] = {
      {"a body cut short", service.Url(L"cut"), -1},
      {"an error status", service.Url(L"broken"), -1},
      {"a connection dropped before any answer", service.Url(L"dropped"), -1},
      {"a download the caller stops", service.Url(L"long"), 0},
  };
  // A folder of its own, so the listing below sees only keep.bin and any file a client left beside
  // it.
  TempDir folder;
  std::wstring file = folder.File(L"keep.bin");
  for (const Case& c : cases) {
    // The WinINet client never asks whether to stop.
    if (c.stopAfter >= 0 && !IsSocket() && !IsWinHttp()) continue;
    SCOPED_TRACE(c.what);
    // Rewritten every round so each case starts from the same old content.
    ASSERT_TRUE(WriteFileBytes(file, "the old file"));
    ClientPtr client = Client();
    RecordingProgress progress;
    progress.stopAfter = c.stopAfter;
    client->SetProgressCallback(&progress, nullptr);
    EXPECT_FALSE(client->DownloadToFile(c.url.c_str(), file.c_str()));
    EXPECT_EQ("the old file", ReadFileBytes(file));
    // A partial or temporary file left next to keep.bin would make this listing longer.
    EXPECT_EQ(std::vector<std::wstring>{L"keep.bin"}, FilesIn(folder.Path()));
  }
  // The unreachable server last: it stops the service.
  std::wstring dead = DeadUrl();
  ClientPtr client = Client();
  EXPECT_FALSE(client->DownloadToFile(dead.c_str(), file.c_str()));
  EXPECT_EQ("the old file", ReadFileBytes(file));
  EXPECT_EQ(std::vector<std::wstring>{L"keep.bin"}, FilesIn(folder.Path()));
}

TEST_P(HttpClientTest, CompleteDownloadReplacesTheOldFile) {
  TempDir folder;
  std::wstring file = folder.File(L"replace.bin");
  // 50000 bytes, more than the 1000 that replace them: writing in place without truncating would
  // leave 49000 'o' bytes after the pattern, which the comparison below would catch.
  ASSERT_TRUE(WriteFileBytes(file, std::string(50000, 'o')));
  ClientPtr client = Client();
  ASSERT_TRUE(client->DownloadToFile(Pattern(1000).c_str(), file.c_str())) << client->LastError();
  EXPECT_EQ(PatternBytes(1000), ReadFileBytes(file));
  // The folder holds only the target, so no temporary copy remains after the replacement.
  EXPECT_EQ(std::vector<std::wstring>{L"replace.bin"}, FilesIn(folder.Path()));
}

TEST_P(HttpClientTest, BufferRefusesImpossibleLengthsWithoutAllocatingThem) {
  struct Case {
    const char* announced;
  } cases[] = {{"1000000000000"}, {"8388609"}, {"-5"}, {"abc"}};
  // 1000000000000 does not fit 32 bits, and 8388609 fits but is still refused with
  // HttpErrorContentLength; -5 and abc are malformed and need only some error.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.announced);
    Json::Value program;
    program["mode"] = "huge_length";
    program["length"] = c.announced;
    // The body sent is five bytes, whatever length is announced.
    program["body"] = "small";
    ASSERT_TRUE(service.Program("/huge", program));
    ClientPtr client = Client();
    std::string bytes;
    EXPECT_FALSE(DownloadBytes(client.get(), service.Url(L"huge"), &bytes));
    EXPECT_NE(HttpErrorNone, client->LastError());
    // A length the platform itself could not frame may fail earlier.
    if (std::string(c.announced) == "8388609" || std::string(c.announced) == "1000000000000") {
      EXPECT_EQ(HttpErrorContentLength, client->LastError());
    }
    ASSERT_TRUE(service.Unprogram("/huge"));
  }
}

TEST_P(HttpClientTest, BodyLongerThanAnnouncedNeverOverruns) {
  Json::Value program;
  // The raw answer announces 5 bytes, then sends 11 more before closing; every path must keep
  // exactly the 5 announced.
  program["raw_b64"] =
      Base64("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhelloEXTRA-BYTES");
  ASSERT_TRUE(service.Program("/long", program));
  ClientPtr client = Client();
  std::string bytes;
  ASSERT_TRUE(DownloadBytes(client.get(), service.Url(L"long"), &bytes)) << client->LastError();
  EXPECT_EQ("hello", bytes);
  std::wstring file = dir.File(L"long.txt");
  ASSERT_TRUE(client->DownloadToFile(service.Url(L"long").c_str(), file.c_str())) << client->LastError();
  EXPECT_EQ("hello", ReadFileBytes(file));
  // Both non-socket kinds answer SendRequest through IWininetHttp, so it is checked for them too.
  if (!IsSocket()) {
    EXPECT_EQ("hello", static_cast<IWininetHttp*>(client.get())
                           ->SendRequest(service.Url(L"long").c_str(), HttpMethodGet, nullptr, nullptr));
  }
}

TEST_P(HttpClientTest, BodyWithoutContentLength) {
  Json::Value program;
  program["mode"] = "no_content_length";
  // 20000 bytes with no length header, ended only by the close of the connection.
  program["size"] = 20000;
  ASSERT_TRUE(service.Program("/open-ended", program));
  ClientPtr client = Client();
  RecordingProgress progress;
  client->SetProgressCallback(&progress, nullptr);
  std::wstring file = dir.File(L"open.bin");
  bool fileOk = client->DownloadToFile(service.Url(L"open-ended").c_str(), file.c_str());
  std::string bytes;
  bool bufferOk = DownloadBytes(client.get(), service.Url(L"open-ended"), &bytes);
  if (IsWininet()) {
    // This client needs the length for both downloads.
    EXPECT_FALSE(fileOk);
    EXPECT_FALSE(bufferOk);
    EXPECT_EQ(HttpErrorQuery, client->LastError());
    return;
  }
  ASSERT_TRUE(fileOk) << client->LastError();
  EXPECT_EQ(PatternBytes(20000), ReadFileBytes(file));
  ASSERT_FALSE(progress.entries.empty());
  // With no length known, total is reported as 0 while received still counts up to 20000.
  EXPECT_EQ(0, progress.entries.back().total);
  EXPECT_EQ(20000, progress.entries.back().received);
  if (IsSocket()) {
    // The socket client reads to the end of the connection.
    ASSERT_TRUE(bufferOk) << client->LastError();
    EXPECT_EQ(PatternBytes(20000), bytes);
  } else {
    // The WinHTTP client saves the file but refuses the buffer without a length, with
    // HttpErrorQuery.
    EXPECT_FALSE(bufferOk);
    EXPECT_EQ(HttpErrorQuery, client->LastError());
  }
}

TEST_P(HttpClientTest, EndlessRedirectEndsInFailure) {
  Json::Value loop;
  loop["mode"] = "endless_redirect";
  ASSERT_TRUE(service.Program("/loop", loop));
  ClientPtr client = Client();
  std::string bytes;
  EXPECT_FALSE(DownloadBytes(client.get(), service.Url(L"loop"), &bytes));
  EXPECT_NE(HttpErrorNone, client->LastError());
  // The socket client and WinHTTP give up by themselves. Wine's WinINet
  // follows without a limit; the service ends the loop with a 508 after
  // 100 hops, which must still count as a failure.
  size_t hops = service.RequestsTo("/loop").size();
  if (IsWininet()) {
    EXPECT_EQ(HttpErrorStatus, client->LastError());
  } else {
    // At most 11 requests: the first and up to 10 redirects followed.
    EXPECT_LE(hops, 11u);
  }
}

TEST_P(HttpClientTest, UnreachableServerFails) {
  std::wstring url = DeadUrl();
  ClientPtr client = Client();
  RecordingProgress progress;
  client->SetProgressCallback(&progress, nullptr);
  std::wstring file = dir.File(L"never.bin");
  EXPECT_FALSE(client->DownloadToFile(url.c_str(), file.c_str()));
  // The stopped port refuses the connection, so every kind reports HttpErrorConnect for the file
  // download.
  EXPECT_EQ(HttpErrorConnect, client->LastError());
  EXPECT_FALSE(FileExists(file));
  EXPECT_EQ(0, progress.Count(HttpProgressDone));

  std::string bytes;
  EXPECT_FALSE(DownloadBytes(client.get(), url, &bytes));
  // The buffer path reports the same failure as HttpErrorOpen for the socket and WinHTTP clients.
  EXPECT_EQ(IsWininet() ? HttpErrorConnect : HttpErrorOpen, client->LastError());
}

TEST_P(HttpClientTest, UnresolvableHostFails) {
  ClientPtr client = Client();
  std::string bytes;
  // Names under .invalid never resolve, so no server is needed.
  EXPECT_FALSE(DownloadBytes(client.get(), L"http://no-such-host.invalid/x", &bytes));
  std::wstring file = dir.File(L"never.bin");
  EXPECT_FALSE(client->DownloadToFile(L"http://no-such-host.invalid/x", file.c_str()));
  // Only the socket client tells a failed lookup apart; the others report it as HttpErrorConnect.
  EXPECT_EQ(IsSocket() ? HttpErrorResolve : HttpErrorConnect, client->LastError());
  EXPECT_FALSE(FileExists(file));
}

// Names each instance by KindName, so a failure reads as, for example,
// AllClients/HttpClientTest.CutShortBodyFails/Wininet.
INSTANTIATE_TEST_SUITE_P(AllClients, HttpClientTest,
                         ::testing::Values(HttpClientSocket, HttpClientWininet, HttpClientWinHttp),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(KindName(info.param));
                         });

// "https://" goes over TLS with the certificate checked against the
// trusted roots and the host name: the service's test authority is trusted,
// so its certificate for this host carries every kind of request; a
// certificate for another host, one from an authority nobody trusts and a
// self-signed one are refused before anything is sent. The socket client
// speaks no TLS and refuses every "https://" address.
class HttpsTest : public HttpClientTest {
 protected:
  // Asks for the service with its test authority, whose certificates the cases below use.
  LocalService::Options ServiceOptions() override {
    LocalService::Options options;
    options.tlsAuthority = true;
    return options;
  }
};

TEST_P(HttpsTest, OnlyATrustedCertificateForTheHostIsAccepted) {
  using Cert = LocalService::TlsCert;
  struct Case {
    const char* what;
    Cert cert;
    const wchar_t* host;
    bool accepted;
  } cases[] = {
      // Wine matches the host against the certificate's DNS names only, so
      // the trusted certificate is reached by the name it carries.
      {"trusted", Cert::kTrusted, L"localhost", true},
      {"issued for another host", Cert::kOtherHost, L"localhost", false},
      {"issued for another host, by address", Cert::kOtherHost, L"127.0.0.1", false},
      {"from an untrusted authority", Cert::kStranger, L"localhost", false},
      {"self-signed", Cert::kSelfSigned, L"localhost", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A zero port would mean no listener serves this certificate.
    ASSERT_NE(0, service.TlsPort(c.cert));
    // Cleared per case so the request counts below belong to this case alone.
    ASSERT_TRUE(service.ClearRequests());
    // The socket client refuses even the trusted case.
    bool accepted = c.accepted && !IsSocket();
    std::wstring url = service.TlsUrl(L"files/pattern?size=3000", c.cert, c.host);
    ClientPtr client = Client();
    std::string bytes;
    EXPECT_EQ(accepted, DownloadBytes(client.get(), url, &bytes)) << client->LastError();
    std::wstring file = dir.File(L"tls.bin");
    EXPECT_EQ(accepted, client->DownloadToFile(url.c_str(), file.c_str())) << client->LastError();
    std::string reply;
    if (!IsSocket()) {
      IWininetHttp* http = static_cast<IWininetHttp*>(client.get());
      reply = http->SendRequest(url.c_str(), HttpMethodGet, nullptr, nullptr);
      std::string narrow = Narrow(url);
      // The same address as a narrow string exercises the char overload; the POST must end exactly
      // as the GET did.
      std::string post = http->SendRequest(narrow.c_str(), HttpMethodPost, "a=1", nullptr);
      EXPECT_TRUE(reply == post);
    }
    if (accepted) {
      EXPECT_TRUE(PatternBytes(3000) == bytes);
      EXPECT_TRUE(PatternBytes(3000) == ReadFileBytes(file));
      EXPECT_TRUE(PatternBytes(3000) == reply);
      // Four requests: the buffer download, the file download, the GET and the POST.
      EXPECT_EQ(4u, service.RequestsTo("/files/pattern").size());
      // Deleted so the next case's FileExists check starts from no file.
      ASSERT_TRUE(DeleteFileW(file.c_str()));
      continue;
    }
    EXPECT_FALSE(FileExists(file));
    EXPECT_EQ("", reply);
    // The socket client refuses by scheme; the others report the refused certificate as
    // HttpErrorSend.
    EXPECT_EQ(IsSocket() ? HttpErrorUnsupportedScheme : HttpErrorSend, client->LastError());
    // Nothing reached the service, in the clear or otherwise.
    EXPECT_EQ(0u, service.Requests().size());
  }
}

TEST_P(HttpsTest, HttpsToAPlainPortIsNeverSentInTheClear) {
  // TLS to a port that speaks plain HTTP: the handshake cannot succeed, and a client that fell
  // back to plain HTTP would show up as a logged request.
  std::wstring url = L"https://127.0.0.1:" + std::to_wstring(service.Port()) + L"/files/pattern?size=10";
  ClientPtr client = Client();
  std::string bytes;
  EXPECT_FALSE(DownloadBytes(client.get(), url, &bytes));
  EXPECT_NE(HttpErrorNone, client->LastError());
  EXPECT_EQ(0u, service.Requests().size());
}

INSTANTIATE_TEST_SUITE_P(AllClients, HttpsTest,
                         ::testing::Values(HttpClientSocket, HttpClientWininet, HttpClientWinHttp),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(KindName(info.param));
                         });

}  // namespace
