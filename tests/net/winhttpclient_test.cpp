// What only the WinHTTP client does: time-outs, the download without a
// length, the report of an empty body.
#include "net/winhttpclient.h"

#include <gtest/gtest.h>

#include "tests/net/http_test_support.h"
#include "tests/net/local_service_fixture.h"

namespace {

// The client is made through MakeClient and owned by owner; client is a cast pointer to the same
// object for calls that only WinHTTP offers, and it stays valid as long as owner does.
class WinHttpClientTest : public LocalServiceTest {
 protected:
  void SetUp() override {
    LocalServiceTest::SetUp();
    owner = MakeClient(HttpClientWinHttp);
    ASSERT_TRUE(owner);
    client = static_cast<IWinHttp*>(owner.get());
  }
  ClientPtr owner;
  IWinHttp* client = nullptr;
};

TEST_F(WinHttpClientTest, ShortTimeoutsEndASlowRequest) {
  Json::Value slow;
  slow["delay"] = 30;  // far longer than the time-out; the service drops it when it stops
  slow["body"] = "late";
  ASSERT_TRUE(service.Program("/slow", slow));
  // All three time-outs are short enough that the 30-second delay outlasts them.
  client->SetTimeouts(1000, 1000, 1000);
  std::wstring file = dir.File(L"slow.txt");
  EXPECT_FALSE(client->DownloadToFile(service.Url(L"slow").c_str(), file.c_str()));
  // A request that times out fails with HttpErrorOpen and leaves no file behind.
  EXPECT_EQ(HttpErrorOpen, client->LastError());
  EXPECT_FALSE(FileExists(file));
  // SendRequest reports the same failure as an empty reply.
  EXPECT_EQ("", client->SendRequest(service.Url(L"slow").c_str(), HttpMethodPost, "a=1", nullptr));
}

TEST_F(WinHttpClientTest, DownloadWithoutLengthSucceedsButRemembersTheMissingHeader) {
  Json::Value open;
  open["mode"] = "no_content_length";
  open["size"] = 4000;
  ASSERT_TRUE(service.Program("/open", open));
  RecordingProgress progress;
  client->SetProgressCallback(&progress, nullptr);
  std::wstring file = dir.File(L"open.bin");
  ASSERT_TRUE(client->DownloadToFile(service.Url(L"open").c_str(), file.c_str()));
  // The missing Content-Length is recorded as HttpErrorQuery, but the whole body is still saved.
  EXPECT_EQ(HttpErrorQuery, client->LastError());
  EXPECT_EQ(PatternBytes(4000), ReadFileBytes(file));
  for (const RecordingProgress::Entry& e : progress.entries) {
    EXPECT_EQ(HttpProgressRunning, e.state);
    // With no length known, every progress report has a total of 0.
    EXPECT_EQ(0, e.total);
  }
}

TEST_F(WinHttpClientTest, EmptyBodyGivesAnEmptyFileAndOneReport) {
  Json::Value empty;
  empty["body"] = "";
  ASSERT_TRUE(service.Program("/empty", empty));
  RecordingProgress progress;
  client->SetProgressCallback(&progress, nullptr);
  std::wstring file = dir.File(L"empty.bin");
  // The old content shows that an empty download truncates the file rather than leaving it as it
  // was.
  ASSERT_TRUE(WriteFileBytes(file, "old content"));
  ASSERT_TRUE(client->DownloadToFile(service.Url(L"empty").c_str(), file.c_str()));
  EXPECT_TRUE(FileExists(file));
  EXPECT_EQ("", ReadFileBytes(file));
  // Even with no bytes to read, there is exactly one progress report, with 0 received.
  ASSERT_EQ(1u, progress.entries.size());
  EXPECT_EQ(HttpProgressRunning, progress.entries[0].state);
  EXPECT_EQ(0, progress.entries[0].received);

  std::string bytes;
  // The shared byte-download helper also gives an empty result, without failing.
  ASSERT_TRUE(DownloadBytes(owner.get(), service.Url(L"empty"), &bytes));
  EXPECT_EQ("", bytes);
}

TEST_F(WinHttpClientTest, DownloadIntoAMissingFolderFails) {
  // The nested folders do not exist, so creating the file fails with HttpErrorCreateFile.
  std::wstring file = dir.File(L"no\\such\\folder\\x.bin");
  EXPECT_FALSE(client->DownloadToFile(service.Url(L"files/pattern?size=10").c_str(), file.c_str()));
  EXPECT_EQ(HttpErrorCreateFile, client->LastError());
}

}  // namespace
