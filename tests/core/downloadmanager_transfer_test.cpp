// What a download holds once it ends, driven through the real engine and
// manager: a download completes only when its body ended as HTTP says it
// ends, is fetched once with what a navigation sends (cookies, Referer,
// redirects), and an answer that the server gives up while the user is
// still asked ends it interrupted. Each case checks the stored row, the
// chosen file and, where that file was to be replaced, its old bytes.

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/languagemanager.h"
#include "core/downloadmanager.h"
#include "data/database.h"
#include "platform/cef/engine/download_manager_impl.h"
#include "tests/core/download_fixture.h"
#include "tests/support/platform/temp_dir.h"

namespace {

const size_t kFull = 300000;
const size_t kCut = 100000;
const char kOldBytes[] = "the file the user agreed to replace";

// An attachment's head, then the fields of its body's framing.
std::string Head(const std::string& status, const std::string& fields) {
  return "HTTP/1.1 " + status +
         "\r\nContent-Type: application/octet-stream\r\n"
         "Content-Disposition: attachment; filename=\"data.bin\"\r\nConnection: close\r\n" +
         fields + "\r\n";
}

// |body| in chunks, with or without the last (empty) chunk.
std::string Chunked(const std::string& body, bool last) {
  std::string out;
  for (size_t at = 0; at < body.size(); at += 40000) {
    size_t size = std::min<size_t>(40000, body.size() - at);
    char line[32];
    snprintf(line, sizeof(line), "%zx\r\n", size);
    out += line + body.substr(at, size) + "\r\n";
  }
  if (last) out += "0\r\n\r\n";
  return out;
}

MiniHttpResponse Raw(const std::string& raw) {
  MiniHttpResponse answer;
  answer.raw = raw;
  return answer;
}

bool Ended(const DownloadItem& item) {
  return item.status == DOWNLOAD_COMPLETE || item.status == DOWNLOAD_CANCELLED;
}

// How a download begins: "save link as", or a click on the link (the
// browser navigates to the address and the answer is a file).
enum Way { kStarted, kClicked };
const Way kWays[] = {kStarted, kClicked};
const char* WayName(Way way) {
  return way == kStarted ? "save link as" : "a click";
}

class DownloadTransferTest : public DownloadManagerTest {
 protected:
  void Begin(Way way, const std::string& path) {
    if (way == kStarted)
      StartDownload(path);
    else
      Navigate(path);
  }
  // A chosen file that already holds other bytes.
  std::wstring Chosen(const std::string& name) {
    std::wstring path = m_dir.File(std::wstring(name.begin(), name.end()) + L".bin");
    EXPECT_TRUE(WriteFileBytes(path, kOldBytes));
    return path;
  }
  // The download of |url| into |chosen| has ended as expected: its row, its
  // file, and nothing left under the temporary name.
  void ExpectEnded(const std::wstring& url, const std::wstring& chosen, bool complete, int64_t received,
                   const std::string& saved) {
    ASSERT_TRUE(WaitItem(url, Ended));
    DownloadItem item;
    ASSERT_TRUE(ItemOf(url, &item));
    EXPECT_EQ(item.status, complete ? DOWNLOAD_COMPLETE : DOWNLOAD_CANCELLED);
    EXPECT_EQ(item.received, received);
    DownloadItem row;
    ASSERT_TRUE(StoredRow(url, &row));
    EXPECT_EQ(row.status, complete ? DOWNLOAD_COMPLETE : DOWNLOAD_CANCELLED);
    EXPECT_EQ(row.received, received);
    EXPECT_TRUE(PumpUntil([&]() { return !FileExists(chosen + L".tmp"); }));
    // Nothing is moved into place unless it completed.
    std::string held = ReadFileBytes(chosen);
    EXPECT_EQ(held.size(), complete ? saved.size() : sizeof(kOldBytes) - 1);
    EXPECT_TRUE(held == (complete ? saved : std::string(kOldBytes)));
  }
};

TEST_F(DownloadTransferTest, DownloadCompletesOnlyWhenItsBodyEndedAsHttpSays) {
  const std::string body = DownloadBody(kFull);
  const std::string cut = body.substr(0, kCut);
  const std::string gzipped = Gzip(body);
  struct Case {
    const char* what;
    std::string raw;
    bool complete;
    size_t received;
  };
  const std::vector<Case> cases = {
      {"all of its announced length", Head("200 OK", "Content-Length: 300000\r\n") + body, true, kFull},
      {"announces 300000, sends 100000 and closes", Head("200 OK", "Content-Length: 300000\r\n") + cut, false,
       kCut},
      {"all of its chunks", Head("200 OK", "Transfer-Encoding: chunked\r\n") + Chunked(body, true), true,
       kFull},
      {"chunks cut before the last", Head("200 OK", "Transfer-Encoding: chunked\r\n") + Chunked(cut, false),
       false, kCut},
      {"neither length nor chunks, closed cleanly", Head("200 OK", "") + body, true, kFull},
      {"gzip-encoded",
       Head("200 OK",
            "Content-Encoding: gzip\r\nContent-Length: " + std::to_string(gzipped.size()) + "\r\n") +
           gzipped,
       true, kFull},
      {"a 404", Head("404 Not Found", "Content-Length: 9\r\n") + "not found", false, 0},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    for (Way way : kWays) {
      const Case& c = cases[i];
      SCOPED_TRACE(std::string(c.what) + ", " + WayName(way));
      std::string path = "/ending/" + std::to_string(i) + "/" + std::to_string(way);
      Answer(path, Raw(c.raw));
      std::wstring chosen = Chosen("ending" + std::to_string(i) + "_" + std::to_string(way));
      m_questions.targets.push_back(chosen);
      Begin(way, path);
      ExpectEnded(Url(path), chosen, c.complete, static_cast<int64_t>(c.received), body);
      // One request: a clicked file is not fetched a second time.
      EXPECT_EQ(m_server->CountPath(path), 1);
    }
  }
}

TEST_F(DownloadTransferTest, DownloadCarriesThePageCookiesRefererAndFollowsRedirects) {
  const std::string signIn =
      "<html><body>Please sign in to download this file, then try again.</body></html>";
  MiniHttpResponse page = MiniHttpResponse::Html("<html><body>files</body></html>");
  page.headers.emplace_back("Set-Cookie", "sid=s3cret; Path=/");
  Answer("/signin", page);
  // The file needs the cookie its page set; without it the sign-in page
  // comes back.
  Route("/signed.bin", [&](const MiniHttpRequest& r) {
    if (r.Header("cookie").find("sid=s3cret") == std::string::npos) return MiniHttpResponse::Html(signIn);
    MiniHttpResponse file = DownloadAnswer(Body(), true);
    file.headers.emplace_back("Content-Disposition", "attachment; filename=\"signed.bin\"");
    return file;
  });
  Route("/moved", [](const MiniHttpRequest& r) {
    return MiniHttpResponse::Redirect("/signed.bin?" + r.target.substr(r.target.find('?') + 1));
  });
  ASSERT_TRUE(LoadPage("/signin"));
  struct Case {
    const char* what;
    const char* start;  // the address the download begins with
  };
  const Case cases[] = {{"the file itself", "/signed.bin"}, {"a redirect to the file", "/moved"}};
  int n = 0;
  for (const Case& c : cases) {
    for (Way way : kWays) {
      SCOPED_TRACE(std::string(c.what) + ", " + WayName(way));
      std::string query = "?n=" + std::to_string(n++);
      std::string start = c.start + query;
      // A download is named by the address it began with.
      std::wstring url = Url(start);
      int before = m_server->CountPath("/signed.bin");
      std::wstring chosen = Chosen("signed" + std::to_string(n));
      m_questions.targets.push_back(chosen);
      Begin(way, start);
      ExpectEnded(url, chosen, true, kSize, Body());
      std::vector<MiniHttpRequest> seen = m_server->Requests();
      ASSERT_EQ(m_server->CountPath("/signed.bin"), before + 1);
      const MiniHttpRequest& fetched = seen.back();
      EXPECT_EQ(fetched.Path(), "/signed.bin");
      EXPECT_NE(fetched.Header("cookie").find("sid=s3cret"), std::string::npos);
      if (way == kStarted) {
        EXPECT_EQ(fetched.Header("referer"), m_server->Url("/signin"));
      }
    }
  }
}

TEST_F(DownloadTransferTest, ServerThatGivesUpWhileTheUserIsAskedEndsTheDownloadInterrupted) {
  const size_t kSent = 20000;
  const std::string body = DownloadBody(kFull);
  for (Way way : kWays) {
    SCOPED_TRACE(WayName(way));
    std::string path = "/gives-up/" + std::to_string(way);
    HANDLE sent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The head and the first bytes, then the server closes the connection.
    MiniHttpResponse answer = Raw(Head("200 OK", "Content-Length: 300000\r\n") + body.substr(0, kSent));
    answer.hold = [sent]() { SetEvent(sent); };
    answer.holdAfter = answer.raw.size();
    Answer(path, answer);
    std::wstring chosen = Chosen("gives-up" + std::to_string(way));
    int reportsWhileAsked = -1;
    int reportsBefore = m_client->reports;
    m_questions.targets.push_back(chosen);
    m_questions.whileChoosing = [&]() {
      // The user answers only once the server has given up.
      EXPECT_EQ(WaitForSingleObject(sent, 60000), WAIT_OBJECT_0);
      reportsWhileAsked = m_client->reports - reportsBefore;
    };
    Begin(way, path);
    ExpectEnded(Url(path), chosen, false, kSent, body);
    // Nothing was reported before the user had answered.
    EXPECT_EQ(reportsWhileAsked, 0);
    EXPECT_EQ(m_server->CountPath(path), 1);
    m_questions.whileChoosing = nullptr;
    CloseHandle(sent);
  }
}

TEST_F(DownloadTransferTest, DeclinedQuestionStoresNothingAndReportsNothing) {
  for (Way way : kWays) {
    SCOPED_TRACE(WayName(way));
    std::string path = "/declined/" + std::to_string(way);
    Answer(path, Raw(Head("200 OK", "Content-Length: 300000\r\n") + DownloadBody(kFull)));
    int reports = m_client->reports;
    m_questions.ClearAsked();
    Begin(way, path);  // no choice: the dialog is cancelled
    ASSERT_TRUE(PumpUntil([&]() { return !m_questions.TargetQuestions().empty(); }));
    Settle();
    EXPECT_EQ(m_client->reports, reports);
    DownloadItem row;
    EXPECT_FALSE(StoredRow(Url(path), &row));
    EXPECT_FALSE(ItemOf(Url(path), &row));
  }
}

TEST_F(DownloadTransferTest, ALinkThatRedirectsToAFreshAddressIsTheSameDownloadTheSecondTime) {
  // Each request of the link goes to a new signed address of the file.
  std::atomic<int> signatures{0};
  Route("/latest", [&](const MiniHttpRequest&) {
    return MiniHttpResponse::Redirect("/signed.bin?sig=" + std::to_string(++signatures));
  });
  Route("/signed.bin", [](const MiniHttpRequest&) { return DownloadAnswer(Body(), true); });
  int n = 0;
  for (Way way : kWays) {
    SCOPED_TRACE(WayName(way));
    std::string link = "/latest?way=" + std::to_string(n++);
    std::wstring chosen = m_dir.File(L"latest" + std::to_wstring(n) + L".bin");
    m_questions.targets.push_back(chosen);
    Begin(way, link);
    ASSERT_TRUE(
        WaitItem(Url(link), [](const DownloadItem& item) { return item.status == DOWNLOAD_COMPLETE; }));
    EXPECT_TRUE(HoldsBody(chosen));

    // Offered again, it is the download already listed: the user is asked
    // whether to replace it, and declines.
    m_questions.ClearAsked();
    m_questions.confirmAnswers = {false};
    int fetched = m_server->CountPath("/signed.bin");
    Begin(way, link);
    ASSERT_TRUE(PumpUntil([&]() { return m_questions.Confirmations().size() == 1; }));
    Settle();
    EXPECT_EQ(m_questions.Confirmations()[0].text,
              LanguageManager::Instance()->GetString(L"download/file_exists_cover"));
    EXPECT_TRUE(m_questions.TargetQuestions().empty());
    EXPECT_EQ(m_server->CountPath("/signed.bin"), fetched + 1);
    size_t listed = 0;
    for (const DownloadItem& item : Manager()->Items()) listed += item.url == Url(link);
    EXPECT_EQ(listed, 1u);
    EXPECT_TRUE(HoldsBody(chosen));
    m_questions.confirmAnswers.clear();
  }
}

TEST_F(DownloadTransferTest, CancelThatRacesTheEndLeavesNoTemporaryFile) {
  struct Case {
    const char* what;
    bool remove;  // the entry is removed rather than cancelled
  };
  const Case cases[] = {{"cancelled", false}, {"removed", true}};
  int n = 0;
  for (const Case& c : cases) {
    for (Way way : kWays) {
      SCOPED_TRACE(std::string(c.what) + ", " + WayName(way));
      std::string path = "/file.bin?race=" + std::to_string(n);
      std::wstring chosen = m_dir.File(L"race" + std::to_wstring(n++) + L".bin");
      DownloadManager* manager = Manager();
      // The user's cancel comes as the transfer ends, after its body has
      // arrived whole.
      std::atomic<bool> raced{false};
      SetDownloadEndingHookForTesting([manager, &c, &raced](uint32 id) {
        if (c.remove)
          manager->RemoveById(id);
        else
          manager->Cancel(id);
        raced = true;
      });
      m_questions.targets.push_back(chosen);
      Begin(way, path);
      ASSERT_TRUE(PumpUntil([&]() { return raced.load(); }));
      EXPECT_TRUE(PumpUntil([&]() { return !FileExists(chosen + L".tmp"); }));
      Settle();
      SetDownloadEndingHookForTesting(nullptr);
      DownloadItem item;
      if (c.remove) {
        EXPECT_FALSE(ItemOf(Url(path), &item));
      } else {
        ASSERT_TRUE(ItemOf(Url(path), &item));
        EXPECT_EQ(item.status, DOWNLOAD_CANCELLED);
      }
      EXPECT_FALSE(FileExists(chosen + L".tmp"));
      EXPECT_FALSE(FileExists(chosen));
    }
  }
}

}  // namespace
