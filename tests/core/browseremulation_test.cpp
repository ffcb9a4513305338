// The IE tabs' document mode: the browser-emulation value the browser gives
// its executable under the current user before it makes an IE tab.

#include <gtest/gtest.h>

#include <string>

#include "base/sysutils.h"
#include "core/browseremulation.h"
#include "tests/core/tabiebody_fixture.h"

namespace {

// A value of |key| as a DWORD; -1 when there is none (or of another type).
long long ReadDword(HKEY key, const std::wstring& name) {
  DWORD value = 0, type = 0, bytes = sizeof(value);
  if (RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &bytes) !=
          ERROR_SUCCESS ||
      type != REG_DWORD)
    return -1;
  return value;
}

void WriteDword(HKEY key, const std::wstring& name, DWORD value) {
  RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

void WriteText(HKEY key, const wchar_t* name, const wchar_t* text) {
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                 static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t)));
}

TEST(BrowserEmulation, TheStandardsValueOfEachVersion) {
  struct Case {
    const wchar_t* version;
    DWORD value;
  };
  // clang-format off
  const Case cases[] = {
      {L"11.0.9600.16428", 11000},
      {L"10.0.9200.16384", 10000},
      {L"9.11.9600.16428", 11000},  // IE 11's compatible version
      {L"9.10.9200.16384", 10000},  // IE 10's
      {L"9.0.8112.16421",  9000},
      {L"8.0.6001.18702",  8000},
      {L"7.0.6000.16386",  0},
      {L"6.0.2900.5512",   0},
      {L"12",              11000},
      {L"",                0},
      {L"version",         0},
      {L".11.0",           0},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(c.value, BrowserEmulationValue(c.version)) << c.version;
}

// A machine's and a user's registry of the test's own, under the current
// user.
class BrowserEmulationKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_root = L"Software\\ZRBrowserTests\\emulation-" + std::to_wstring(GetCurrentProcessId());
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, (m_root + L"\\machine").c_str(), 0, nullptr,
                                             0, KEY_ALL_ACCESS, nullptr, &machine, nullptr));
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, (m_root + L"\\user").c_str(), 0, nullptr, 0,
                                             KEY_ALL_ACCESS, nullptr, &user, nullptr));
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(machine, L"Software\\Microsoft\\Internet Explorer", 0, nullptr,
                                             0, KEY_ALL_ACCESS, nullptr, &ie, nullptr));
  }
  void TearDown() override {
    if (ie) RegCloseKey(ie);
    if (machine) RegCloseKey(machine);
    if (user) RegCloseKey(user);
    RegDeleteTreeW(HKEY_CURRENT_USER, m_root.c_str());
  }
  long long Written(const std::wstring& exe) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(user, kBrowserEmulationKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return -1;
    long long value = ReadDword(key, exe);
    RegCloseKey(key);
    return value;
  }

  HKEY machine = nullptr, user = nullptr, ie = nullptr;

 private:
  std::wstring m_root;
};

TEST_F(BrowserEmulationKeysTest, TheSystemsVersionIsWrittenOnceAndNeverOverwritten) {
  // The real version wins over the compatible one; an unreadable real one
  // leaves the compatible one.
  WriteText(ie, L"svcVersion", L"10.0.9200.16384");
  WriteText(ie, L"Version", L"9.11.9600.16428");
  EXPECT_TRUE(EnsureBrowserEmulation(machine, user, L"zrbrowser.exe"));
  EXPECT_EQ(10000, Written(L"zrbrowser.exe"));

  WriteText(ie, L"svcVersion", L"unknown");
  WriteText(ie, L"Version", L"9.0.8112.16421");
  EXPECT_TRUE(EnsureBrowserEmulation(machine, user, L"other.exe"));
  EXPECT_EQ(9000, Written(L"other.exe"));
  // Once there, a value stays, whatever the system's IE is now.
  EXPECT_TRUE(EnsureBrowserEmulation(machine, user, L"zrbrowser.exe"));
  EXPECT_EQ(10000, Written(L"zrbrowser.exe"));

  // An IE too old to have a standards value, or none at all: nothing is
  // written.
  WriteText(ie, L"Version", L"7.0.6000.16386");
  EXPECT_FALSE(EnsureBrowserEmulation(machine, user, L"old.exe"));
  EXPECT_EQ(-1, Written(L"old.exe"));
  RegDeleteValueW(ie, L"svcVersion");
  RegDeleteValueW(ie, L"Version");
  EXPECT_FALSE(EnsureBrowserEmulation(machine, user, L"none.exe"));
  EXPECT_EQ(-1, Written(L"none.exe"));
  EXPECT_FALSE(EnsureBrowserEmulation(machine, user, L""));
}

class BrowserEmulationTabTest : public IeTabTest {};

TEST_F(BrowserEmulationTabTest, TheFirstIeTabGivesTheExecutableTheSystemsModeAndKeepsAValueThatIsThere) {
  // This prefix's IE is IE 11.
  HKEY ie = nullptr;
  ASSERT_EQ(ERROR_SUCCESS,
            RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Internet Explorer", 0, KEY_READ, &ie));
  wchar_t version[64] = {};
  DWORD bytes = sizeof(version) - sizeof(wchar_t);
  RegQueryValueExW(ie, L"svcVersion", nullptr, nullptr, reinterpret_cast<BYTE*>(version), &bytes);
  RegCloseKey(ie);
  ASSERT_EQ(0, wcsncmp(version, L"11.", 3)) << "the system's IE is not IE 11";

  const std::wstring exe = GetExeFileName();
  ASSERT_FALSE(exe.empty());
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, kBrowserEmulationKey, 0, nullptr, 0,
                                           KEY_ALL_ACCESS, nullptr, &key, nullptr));
  long long before = ReadDword(key, exe);

  RegDeleteValueW(key, exe.c_str());
  ASSERT_NE(nullptr, OpenTab(L""));
  EXPECT_EQ(11000, ReadDword(key, exe));

  WriteDword(key, exe, 10001);
  ASSERT_NE(nullptr, OpenTab(L""));
  EXPECT_EQ(10001, ReadDword(key, exe));

  // The registry as it was.
  if (before < 0)
    RegDeleteValueW(key, exe.c_str());
  else
    WriteDword(key, exe, static_cast<DWORD>(before));
  RegCloseKey(key);
}

}  // namespace
