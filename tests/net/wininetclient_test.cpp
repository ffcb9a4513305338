// What only the WinINet client does: folders for downloads, limits on the
// response head, zero-length bodies.
#include "net/wininetclient.h"

#include <gtest/gtest.h>

#include "tests/net/http_test_support.h"
#include "tests/net/local_service_fixture.h"

namespace {

class WininetClientTest : public LocalServiceTest {
 protected:
  void SetUp() override {
    LocalServiceTest::SetUp();
    owner = MakeClient(HttpClientWininet);
    ASSERT_TRUE(owner);
    client = static_cast<IWininetHttp*>(owner.get());
  }

  void PaddedHead(const std::string& path, size_t padding) {
    Json::Value program;
    program["headers"]["X-Pad"] = std::string(padding, 'p');
    program["body"] = "padded";
    ASSERT_TRUE(service.Program(path, program));
  }

  ClientPtr owner;
  IWininetHttp* client = nullptr;
};

TEST_F(WininetClientTest, DownloadCreatesTheMissingFolders) {
  std::wstring file = dir.File(L"a\\b\\c\\x.bin");
  ASSERT_TRUE(client->DownloadToFile(service.Url(L"files/pattern?size=70000").c_str(), file.c_str()))
      << client->LastError();
  EXPECT_EQ(PatternBytes(70000), ReadFileBytes(file));
}

TEST_F(WininetClientTest, ResponseHeadsHaveTheirLimits) {
  PaddedHead("/medium", 2000);  // fits a request's 4096 bytes, not a download's 1024
  PaddedHead("/large", 5000);
  EXPECT_EQ("padded", client->SendRequest(service.Url(L"medium").c_str(), HttpMethodGet, nullptr, nullptr));
  EXPECT_EQ("", client->SendRequest(service.Url(L"large").c_str(), HttpMethodGet, nullptr, nullptr));
  EXPECT_EQ(HttpErrorQuery, client->LastError());
  std::wstring file = dir.File(L"medium.txt");
  EXPECT_FALSE(client->DownloadToFile(service.Url(L"medium").c_str(), file.c_str()));
  EXPECT_EQ(HttpErrorQuery, client->LastError());
  EXPECT_FALSE(FileExists(file));
}

TEST_F(WininetClientTest, ZeroLengthBodyIsAnEmptySuccess) {
  Json::Value empty;
  empty["body"] = "";
  ASSERT_TRUE(service.Program("/empty", empty));
  std::wstring file = dir.File(L"empty.bin");
  RecordingProgress progress;
  client->SetProgressCallback(&progress, nullptr);
  ASSERT_TRUE(client->DownloadToFile(service.Url(L"empty").c_str(), file.c_str()));
  EXPECT_TRUE(FileExists(file));
  EXPECT_EQ("", ReadFileBytes(file));
  ASSERT_EQ(1u, progress.entries.size());
  EXPECT_EQ(HttpProgressDone, progress.entries[0].state);
  std::string bytes;
  ASSERT_TRUE(DownloadBytes(owner.get(), service.Url(L"empty"), &bytes));
  EXPECT_EQ("", bytes);
  // An empty reply is no reply for SendRequest's callers, but not an error here.
  EXPECT_EQ("", client->SendRequest(service.Url(L"empty").c_str(), HttpMethodGet, nullptr, nullptr));
}

}  // namespace
