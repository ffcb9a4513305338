#include <gtest/gtest.h>
#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

#include "base/strconv.h"
#include "base/urlutils.h"
#include "core/commandline.h"

namespace {

// One table row: what labels the row in failure output, and args are the arguments after the
// program path. The other three fields are compared one by one with the parse result. In every
// row, installPendingUpdate is false whenever an address or -noupdate is present.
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
      {"-url takes the next argument whatever it is",
       {L"-url", L"-noupdate"},
       {L"http://-noupdate"},
       false,
       false},
      {"-setasdefault", {L"-setasdefault"}, {}, true, true},
      {"-setasdefault with an address", {L"-setasdefault", L"b.example"}, {L"http://b.example"}, false, true},
      {"bare addresses",
       {L"a.example", L"b.example"},
       {L"http://a.example", L"http://b.example"},
       false,
       false},
      {"switches in other letter case are addresses",
       {L"-URL", L"-NoUpdate"},
       {L"http://-URL", L"http://-NoUpdate"},
       false,
       false},
      {"an unknown switch is an address", {L"-incognito"}, {L"http://-incognito"}, false, false},
      {"mixed, in command-line order",
       {L"one.example", L"-url", L"two.example", L"-noupdate", L"three.example"},
       {L"http://one.example", L"http://two.example", L"http://three.example"},
       false,
       false},
  };
  for (const CommandLineCase& c : cases) {
    // Labels each failure with the row's name, so a failing expectation points back to its table
    // entry.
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
  EXPECT_EQ(parsed.startUrls,
            (std::vector<std::wstring>{L"http://a.example/a b?q=1", L"http://b.example/x y"}));
  EXPECT_FALSE(parsed.installPendingUpdate);

  // The program's own path is never an address, quoted or not.
  EXPECT_TRUE(ParseStartupCommandLine(L"C:\\zr\\zrbrowser.exe").startUrls.empty());
  EXPECT_TRUE(ParseStartupCommandLine(L"\"C:\\a b\\zrbrowser.exe\"").startUrls.empty());
  // An empty line has no program path and no arguments, so the defaults show: no addresses, and
  // the pending update still installs.
  StartupCommandLine empty = ParseStartupCommandLine(L"");
  EXPECT_TRUE(empty.startUrls.empty());
  EXPECT_TRUE(empty.installPendingUpdate);
}

// An address on the command line loads as the same text typed in the
// address bar would: with the scheme it names, else as a host name over
// http.
TEST(StartupCommandLineTest, AddressesGetTheSchemeATypedAddressGets) {
  struct AddressCase {
    const wchar_t* given;
    const wchar_t* loaded;
  } cases[] = {
      {L"www.example.com", L"http://www.example.com"},
      {L"example.com:8080/path?q=1", L"http://example.com:8080/path?q=1"},
      {L"localhost", L"http://localhost"},
      {L"http://a.example/", L"http://a.example/"},
      {L"HTTPS://A.example/x", L"HTTPS://A.example/x"},
      {L"file:///C:/pages/page.html", L"file:///C:/pages/page.html"},
      {L"ftp://files.example/a", L"ftp://files.example/a"},
      {L"vexlo://usercenter/login", L"vexlo://usercenter/login"},
      {L"", L""},
  };
  for (const AddressCase& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.given));
    std::vector<std::wstring> loaded{c.loaded};
    EXPECT_EQ(loaded, ParseStartupArguments({c.given}).startUrls);
    EXPECT_EQ(loaded, ParseStartupArguments({L"-url", c.given}).startUrls);
  }
  // The same rule holds when the address comes through a whole command line with an unquoted
  // program name.
  EXPECT_EQ(std::vector<std::wstring>{L"http://www.example.com"},
            ParseStartupCommandLine(L"zrbrowser.exe www.example.com").startUrls);
}

// Quoted because the path contains a space. Parameters are appended straight after it, so they
// must begin with a space to split off as separate arguments.
const std::wstring kProgram = L"\"C:\\Program Files\\ZRBrowser\\zrbrowser.exe\"";

// The arguments the system gives a program started with |parameters|.
std::vector<std::wstring> SplitAsTheSystemDoes(const std::wstring& parameters) {
  std::wstring line = kProgram + parameters;
  int argc = 0;
  // CommandLineToArgvW returns null on failure; the result is then an empty vector. The loop
  // starts at 1 to drop the program path, and the whole array is released with a single LocalFree.
  LPWSTR* argv = ::CommandLineToArgvW(line.c_str(), &argc);
  std::vector<std::wstring> args;
  for (int i = 1; argv && i < argc; ++i) args.emplace_back(argv[i]);
  if (argv) ::LocalFree(argv);
  return args;
}

TEST(NewInstanceParameters, EveryAddressArrivesWholeAndNeverAsASwitch) {
  const std::vector<std::wstring> urls = {
      L"http://example.com/a b c",
      L"http://example.com/\"",
      L"http://example.com/\" -setasdefault \"",
      L"http://example.com/\\\" -setasdefault \\\"",
      L"http://example.com/dir\\",
      L"http://example.com/dir\\\\",
      L"C:\\pages\\\\\"x\"\\",
      L"",
      L"-setasdefault",
      L"http://例子.测试/路径?q=\"引号\"",
  };
  for (const std::wstring& url : urls) {
    SCOPED_TRACE(WideToUtf8(url));
    // An address starting with '-' must arrive after -url, or the new instance would read it as a
    // switch. Every other address must arrive as exactly one argument. The empty address must
    // still arrive as one empty argument.
    const std::vector<std::wstring> expected = !url.empty() && url[0] == L'-'
                                                   ? std::vector<std::wstring>{L"-url", url}
                                                   : std::vector<std::wstring>{url};
    EXPECT_EQ(expected, SplitAsTheSystemDoes(L" " + NewInstanceParameter(url)));
    EXPECT_EQ(expected, SplitAsTheSystemDoes(NewInstanceParameters({url})));
    // QuoteCommandLineArgument never adds -url, so it only guarantees the text arrives whole, even
    // when it starts with '-'.
    EXPECT_EQ(std::vector<std::wstring>{url}, SplitAsTheSystemDoes(L" " + QuoteCommandLineArgument(url)));
    // The new instance's own parser reads the address back (with the scheme
    // a typed address gets), and nothing else.
    StartupCommandLine read = ParseStartupCommandLine((kProgram + NewInstanceParameters({url})).c_str());
    EXPECT_EQ(std::vector<std::wstring>{AddressWithScheme(url)}, read.startUrls);
    EXPECT_FALSE(read.openDefaultApps);
    EXPECT_FALSE(read.installPendingUpdate);
  }
  // A list keeps its order, one argument per address.
  std::vector<std::wstring> list = {urls[0], urls[3], urls[6]};
  EXPECT_EQ(list, SplitAsTheSystemDoes(NewInstanceParameters(list)));
  EXPECT_EQ((std::vector<std::wstring>{urls[0], urls[3], L"http://" + urls[6]}),
            ParseStartupCommandLine((kProgram + NewInstanceParameters(list)).c_str()).startUrls);
  // The exact format is a leading space, then each address in double quotes followed by a space.
  EXPECT_EQ(L" \"http://a/\" \"http://b/\" ", NewInstanceParameters({L"http://a/", L"http://b/"}));
  // A single parameter has no surrounding spaces; the caller adds the separator.
  EXPECT_EQ(L"\"http://a b/\"", NewInstanceParameter(L"http://a b/"));
}

}  // namespace
