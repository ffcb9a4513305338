#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/commandline.h"

namespace {

struct CommandLineCase {
  const char* what;
  std::vector<std::wstring> args;
  std::vector<std::wstring> urls;
  bool installPendingUpdate;
  bool openDefaultApps;
};

TEST(StartupCommandLineTest, ReadsSwitchesAndAddressesInOrder) {
  const CommandLineCase cases[] = {
      {"nothing", {}, {}, true, false},
      {"-noupdate", {L"-noupdate"}, {}, false, false},
      {"-url with an address", {L"-url", L"http://a.example/"}, {L"http://a.example/"}, false, false},
      {"-url as the last argument", {L"-url"}, {}, true, false},
      {"-url takes the next argument whatever it is", {L"-url", L"-noupdate"}, {L"-noupdate"}, false, false},
      {"-setasdefault", {L"-setasdefault"}, {}, true, true},
      {"-setasdefault with an address", {L"-setasdefault", L"b.example"}, {L"b.example"}, false, true},
      {"bare addresses", {L"a.example", L"b.example"}, {L"a.example", L"b.example"}, false, false},
      {"switches in other letter case are addresses",
       {L"-URL", L"-NoUpdate"},
       {L"-URL", L"-NoUpdate"},
       false,
       false},
      {"an unknown switch is an address", {L"-incognito"}, {L"-incognito"}, false, false},
      {"mixed, in command-line order",
       {L"one.example", L"-url", L"two.example", L"-noupdate", L"three.example"},
       {L"one.example", L"two.example", L"three.example"},
       false,
       false},
  };
  for (const CommandLineCase& c : cases) {
    SCOPED_TRACE(c.what);
    StartupCommandLine parsed = ParseStartupArguments(c.args);
    EXPECT_EQ(parsed.startUrls, c.urls);
    EXPECT_EQ(parsed.installPendingUpdate, c.installPendingUpdate);
    EXPECT_EQ(parsed.openDefaultApps, c.openDefaultApps);
  }
}

TEST(StartupCommandLineTest, SplitsAWholeCommandLineLikeTheSystem) {
  StartupCommandLine parsed = ParseStartupCommandLine(
      L"\"C:\\Program Files\\Vexlo\\zrbrowser.exe\" -url \"http://a.example/a b?q=1\" \"b.example/x y\"");
  EXPECT_EQ(parsed.startUrls, (std::vector<std::wstring>{L"http://a.example/a b?q=1", L"b.example/x y"}));
  EXPECT_FALSE(parsed.installPendingUpdate);

  // The program's own path is never an address, quoted or not.
  EXPECT_TRUE(ParseStartupCommandLine(L"C:\\zr\\zrbrowser.exe").startUrls.empty());
  EXPECT_TRUE(ParseStartupCommandLine(L"\"C:\\a b\\zrbrowser.exe\"").startUrls.empty());
  StartupCommandLine empty = ParseStartupCommandLine(L"");
  EXPECT_TRUE(empty.startUrls.empty());
  EXPECT_TRUE(empty.installPendingUpdate);
}

}  // namespace
