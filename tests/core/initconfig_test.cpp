/*
 * Tests InitConfig, which copies a settings file into the shared Config, creates the data folder
 * tree under an app-data root with the paths derived from it, and turns off the account white
 * list. Each case points the root and the settings file at a temporary folder through the two test
 * hooks and seeds stale values first. It then checks Config, the folders on disk and the messages
 * FakeSystem recorded. The failure cases show that a blocked data folder stops the set-up before
 * any path key is written, while a missing or malformed settings file is reported once and
 * start-up still succeeds.
 */
#include "core/initconfig.h"

#include <gtest/gtest.h>
#include <shlwapi.h>

#include <map>
#include <string>
#include <vector>

#include "base/config.h"
#include "base/strconv.h"
#include "base/sysutils.h"
#include "base/urlutils.h"
#include "core/settingsfile.h"
#include "net/accountsession.h"
#include "tests/support/base/fake_system.h"
#include "tests/support/platform/temp_dir.h"

namespace {

// Written before every case; ExpectComplete's settings values come from here. Because the pro and
// dev API entries differ, the expected database is zr.dat and not the development one.
const char kSettings[] =
    "\xEF\xBB\xBF{\n"
    "  \"app/apiurl_pro\": \"http://api.test.example/\",\n"
    "  \"app/apiurl_dev\": \"http://192.0.2.10/browser-api/\",\n"
    "  \"app/reset_password_url_dev\": \"http://192.0.2.10/personal-center/respwd.jsp\",\n"
    "  \"cipher/key\": \"0123456789ABCDEF\",\n"
    "  \"cipher/iv\": \"fedcba9876543210\",\n"
    "  \"update/publisher\": \"维洛 Software\"\n"
    "}\n";

// Every case runs against a profile and a settings file in a temporary
// folder, and records the error message instead of showing it.
class InitConfigTest : public testing::Test {
 protected:
  // The file is written before the hook points InitConfig at it. data_ ends in a backslash so that
  // subfolder names and file names can be appended directly.
  void SetUp() override {
    SetInitConfigAppDataRoot(temp_.Path());
    settings_ = temp_.File(L"settings.json");
    ASSERT_TRUE(WriteFileBytes(settings_, kSettings));
    SetInitConfigSettingsFileForTesting(settings_);
    data_ = temp_.Path() + L"VexloBrowser\\";
    // Leftovers of an earlier case must not pass for this one's results.
    for (const wchar_t* key :
         {L"appdata/path", L"appdata/cache", L"appdata/cookie", L"appdata/picture", L"appdata/log",
          L"appdata/log/cef.file", L"appdata/db", L"newpage", L"homepage", L"app/apiurl", L"cipher/key"})
      Config::Instance()->Set(key, L"stale");
    // Enabled first so that ExpectComplete can only pass if InitConfig itself turns the white list
    // off.
    AccountSession::Instance()->SetWhiteListEnabled(true);
  }
  // Config, the hooks and the session are shared by the whole process. An empty settings path
  // makes InitConfig read the file beside the program, which the last case relies on.
  void TearDown() override {
    SetInitConfigAppDataRoot(L"");
    SetInitConfigSettingsFileForTesting(L"");
  }

  static std::wstring Get(const wchar_t* key) { return Config::Instance()->Get(key); }

  // The state a successful run must leave behind. The settings values are copied. app/apiurl takes
  // the pro entry, while app/reset_password_url takes the dev entry, since only that one is in the
  // file. The data paths sit under data_, the white list is off, the folders exist and no message
  // was recorded.
  void ExpectComplete() {
    EXPECT_EQ(L"维洛浏览器", Get(L"app/brand"));
    EXPECT_EQ(L"5.5.2", Get(L"app/version"));
    EXPECT_EQ(GetExeFolder() + L"lang\\", Get(L"app/lang"));
    EXPECT_EQ(L"vexlo://", Get(L"usercenter/http"));
    EXPECT_EQ(L"http://192.0.2.10/browser-api/", Get(L"app/apiurl_dev"));
    EXPECT_EQ(L"http://192.0.2.10/personal-center/respwd.jsp", Get(L"app/reset_password_url_dev"));
    EXPECT_EQ(L"http://api.test.example/", Get(L"app/apiurl_pro"));
    EXPECT_EQ(Get(L"app/apiurl_pro"), Get(L"app/apiurl"));
    EXPECT_EQ(Get(L"app/reset_password_url_dev"), Get(L"app/reset_password_url"));
    EXPECT_EQ(L"0123456789ABCDEF", Get(L"cipher/key"));
    EXPECT_EQ(L"fedcba9876543210", Get(L"cipher/iv"));
    EXPECT_EQ(L"维洛 Software", Get(L"update/publisher"));

    EXPECT_EQ(data_, Get(L"appdata/path"));
    EXPECT_EQ(data_ + L"Cache\\", Get(L"appdata/cache"));
    EXPECT_EQ(data_ + L"Cookie\\", Get(L"appdata/cookie"));
    EXPECT_EQ(data_ + L"Picture\\", Get(L"appdata/picture"));
    EXPECT_EQ(data_ + L"Log\\", Get(L"appdata/log"));
    EXPECT_EQ(Get(L"appdata/log") + L"chromium.log", Get(L"appdata/log/cef.file"));
    EXPECT_EQ(data_ + L"zr.dat", Get(L"appdata/db"));
    EXPECT_EQ(HomePageUrl(), Get(L"newpage"));
    EXPECT_EQ(Get(L"newpage"), Get(L"homepage"));
    EXPECT_FALSE(AccountSession::Instance()->IsWhiteListEnabled());
    // The empty name checks data_ itself.
    for (const wchar_t* folder : {L"", L"Cookie", L"Cache", L"Log", L"Picture"})
      EXPECT_TRUE(PathIsDirectoryW((data_ + folder).c_str())) << folder;
    EXPECT_TRUE(system_.Messages().empty());
  }

  // The error message is recorded instead of shown.
  FakeSystem system_;
  TempDir temp_;
  std::wstring settings_;
  std::wstring data_;
};

TEST_F(InitConfigTest, FreshProfile) {
  ASSERT_FALSE(FileExists(data_));
  EXPECT_TRUE(InitConfig());
  ExpectComplete();
}

// A second run over an existing profile must still succeed without emptying it. The white list is
// re-enabled so that the second run has to disable it again.
TEST_F(InitConfigTest, ExistingProfileIsKept) {
  ASSERT_TRUE(InitConfig());
  ASSERT_TRUE(WriteFileBytes(data_ + L"zr.dat", "database"));
  ASSERT_TRUE(WriteFileBytes(data_ + L"Cache\\icon.png", "png"));
  AccountSession::Instance()->SetWhiteListEnabled(true);
  EXPECT_TRUE(InitConfig());
  ExpectComplete();
  EXPECT_EQ("database", ReadFileBytes(data_ + L"zr.dat"));
  EXPECT_EQ("png", ReadFileBytes(data_ + L"Cache\\icon.png"));
}

// A file where a data folder belongs: the user is told, and nothing after
// the folders is set up, so the start-up cannot go on with empty paths.
TEST_F(InitConfigTest, FileInTheWayOfTheDataFolders) {
  // The top data folder is blocked by a file, and then only the Log subfolder is, with its parent
  // created first, so that the failure happens one level down.
  for (const wchar_t* blocked : {L"VexloBrowser", L"VexloBrowser\\Log"}) {
    SCOPED_TRACE(testing::Message() << WideToUtf8(blocked));
    // Each case gets a fresh root, so a file left in the way by the previous case cannot affect
    // it.
    TempDir root;
    SetInitConfigAppDataRoot(root.Path());
    if (std::wstring(blocked).find(L'\\') != std::wstring::npos) {
      ASSERT_TRUE(CreateDirectoryW((root.Path() + L"VexloBrowser").c_str(), nullptr));
    }
    ASSERT_TRUE(WriteFileBytes(root.Path() + blocked, "in the way"));
    // Cleared so that only the message from this InitConfig call is counted.
    system_.Clear();

    EXPECT_FALSE(InitConfig());

    std::vector<FakeSystem::Message> reports = system_.Messages();
    ASSERT_EQ(1u, reports.size());
    // Exactly one message with no owner window, a fixed text and the MB_HELP style.
    EXPECT_EQ(nullptr, reports[0].owner);
    EXPECT_EQ(L"Can't create browser data, please reinstall!", reports[0].text);
    EXPECT_EQ(L"Error", reports[0].caption);
    EXPECT_EQ(static_cast<UINT>(MB_HELP), reports[0].style);
    // Every path key is still stale, so none was written once the folders failed.
    for (const wchar_t* key :
         {L"appdata/path", L"appdata/cache", L"appdata/cookie", L"appdata/picture", L"appdata/log",
          L"appdata/log/cef.file", L"appdata/db", L"newpage", L"homepage"})
      EXPECT_EQ(L"stale", Get(key)) << WideToUtf8(key);
    EXPECT_TRUE(AccountSession::Instance()->IsWhiteListEnabled());
    EXPECT_EQ(L"维洛浏览器", Get(L"app/brand"));  // The settings before the folders are in.
    EXPECT_EQ("in the way", ReadFileBytes(root.Path() + blocked));
  }
}

// With pro and dev both set to the same address, the database name becomes zr_dev.dat instead of
// zr.dat.
TEST_F(InitConfigTest, DevelopmentApiGetsItsOwnDatabase) {
  ASSERT_TRUE(WriteFileBytes(settings_,
                             "{\"app/apiurl_pro\": \"http://192.0.2.10/browser-api/\","
                             " \"app/apiurl_dev\": \"http://192.0.2.10/browser-api/\"}"));
  EXPECT_TRUE(InitConfig());
  EXPECT_EQ(data_ + L"zr_dev.dat", Get(L"appdata/db"));
}

// Without usable deployment settings the browser still starts, with the web
// API and the cipher unconfigured (their calls fail) and the normal
// database; the user is told which file could not be read.
TEST_F(InitConfigTest, MissingOrMalformedSettingsAreSaidAndLeaveThoseValuesEmpty) {
  const std::wstring missing = temp_.File(L"missing.json");
  struct SettingsCase {
    const char* content;  // null: the file is missing
  } cases[] = {{""}, {"{ \"app/apiurl_pro\": "}, {"[\"http://x/\"]"}, {"not json"}, {nullptr}};
  for (const SettingsCase& c : cases) {
    SCOPED_TRACE(c.content ? c.content : "(missing)");
    system_.Clear();
    // The missing case uses a path that is never written.
    std::wstring file = c.content ? settings_ : missing;
    if (c.content) {
      ASSERT_TRUE(WriteFileBytes(settings_, c.content));
    }
    SetInitConfigSettingsFileForTesting(file);
    EXPECT_TRUE(InitConfig());
    for (const wchar_t* key : {L"app/apiurl", L"app/apiurl_pro", L"app/apiurl_dev", L"cipher/key",
                               L"cipher/iv", L"update/publisher"})
      EXPECT_EQ(L"", Get(key)) << WideToUtf8(key);
    // Pro and dev are then both empty, yet the name stays zr.dat, so two empty values do not count
    // as a development API.
    EXPECT_EQ(data_ + L"zr.dat", Get(L"appdata/db"));
    std::vector<FakeSystem::Message> reports = system_.Messages();
    ASSERT_EQ(1u, reports.size());
    EXPECT_EQ(nullptr, reports[0].owner);
    // The text comes from SettingsFileFailedText and must name the file; the style is plain MB_OK.
    EXPECT_EQ(SettingsFileFailedText(file), reports[0].text);
    EXPECT_NE(std::wstring::npos, reports[0].text.find(file));
    EXPECT_EQ(L"Error", reports[0].caption);
    EXPECT_EQ(static_cast<UINT>(MB_OK), reports[0].style);
  }
}

// The build writes settings.json beside the program; by default that is the
// file read.
TEST_F(InitConfigTest, ReadsTheSettingsFileBesideTheProgramByDefault) {
  // An empty path selects the file beside the program. The test reads that file itself to have
  // values to compare against.
  SetInitConfigSettingsFileForTesting(L"");
  std::map<std::wstring, std::wstring> shipped;
  ASSERT_TRUE(ReadSettingsFile(GetExeFolder() + L"settings.json", &shipped));
  EXPECT_TRUE(InitConfig());
  for (const wchar_t* key : {L"app/apiurl_pro", L"app/apiurl_dev", L"app/reset_password_url_dev",
                             L"cipher/key", L"cipher/iv", L"update/publisher"}) {
    EXPECT_FALSE(shipped[key].empty()) << WideToUtf8(key);
    EXPECT_EQ(shipped[key], Get(key)) << WideToUtf8(key);
  }
  // Both the key and the iv must be 16 characters long.
  EXPECT_EQ(16u, Get(L"cipher/key").size());
  EXPECT_EQ(16u, Get(L"cipher/iv").size());
}

}  // namespace
