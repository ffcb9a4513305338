#include "base/sysutils.h"

#include <gtest/gtest.h>
#include <shlwapi.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "base/config.h"
#include "tests/support/platform/temp_dir.h"

namespace {

bool MakeFolder(const std::wstring& path) {
  return CreateDirectoryW(path.c_str(), nullptr) != 0;
}

// Removes |folder| (a path with a trailing backslash) with its sub-folders,
// which hold no files.
void RemoveFolders(const std::wstring& folder) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((folder + L"*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = data.cFileName;
      if (name != L"." && name != L".." && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        RemoveFolders(folder + name + L"\\");
    } while (FindNextFileW(find, &data));
    FindClose(find);
  }
  RemoveDirectoryW(folder.c_str());
}

// Every file below |folder| (a path with a trailing backslash), by path.
void CollectFiles(const std::wstring& folder, std::vector<std::wstring>* files) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((folder + L"*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      CollectFiles(folder + name + L"\\", files);
    else
      files->push_back(folder + name);
  } while (FindNextFileW(find, &data));
  FindClose(find);
}

// The clean-up works only inside the data folder, so each case sets it up in
// a temporary folder: <temp>\data\ with Cache\ below it and a sentinel file
// beside the data folder that must survive every refused call.
class DeleteFolderFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    data_ = temp_.Path() + L"data\\";
    cache_ = data_ + L"Cache\\";
    outside_ = temp_.Path() + L"outside\\";
    ASSERT_TRUE(MakeFolder(data_));
    ASSERT_TRUE(MakeFolder(cache_));
    ASSERT_TRUE(MakeFolder(outside_));
    ASSERT_TRUE(WriteFileBytes(outside_ + L"keep.txt", "keep"));
    ASSERT_TRUE(WriteFileBytes(temp_.Path() + L"beside.txt", "keep"));
    Config::Instance()->Set(L"appdata/path", data_);
  }
  void TearDown() override { Config::Instance()->Set(L"appdata/path", L""); }

  TempDir temp_;
  std::wstring data_, cache_, outside_;
};

TEST_F(DeleteFolderFilesTest, DeletesFilesOfTheTreeAndKeepsFoldersAndDotNames) {
  ASSERT_TRUE(MakeFolder(cache_ + L"sub"));
  ASSERT_TRUE(MakeFolder(cache_ + L"sub\\deeper"));
  ASSERT_TRUE(MakeFolder(cache_ + L".dotfolder"));
  for (const wchar_t* name : {L"a.bin", L"sub\\b.txt", L"sub\\deeper\\c", L"缓存.dat", L".dotfolder\\d.txt"})
    ASSERT_TRUE(WriteFileBytes(cache_ + name, "x"));
  ASSERT_TRUE(WriteFileBytes(cache_ + L".keep", "x"));

  EXPECT_TRUE(DeleteFolderFiles(cache_.c_str()));

  for (const wchar_t* gone : {L"a.bin", L"sub\\b.txt", L"sub\\deeper\\c", L"缓存.dat"})
    EXPECT_FALSE(FileExists(cache_ + gone)) << gone;
  for (const wchar_t* kept : {L"", L"sub", L"sub\\deeper", L".keep", L".dotfolder\\d.txt"})
    EXPECT_TRUE(FileExists(cache_ + kept)) << kept;
}

// A folder chain below |base| (a path with a trailing backslash) whose path
// is at least |length| characters long, created through the "\\?\" form;
// the path with a trailing backslash, empty on failure.
std::wstring MakeLongFolder(const std::wstring& base, size_t length) {
  std::wstring path = base;
  for (int n = 0; path.size() < length; ++n) {
    path += std::wstring(60, static_cast<wchar_t>(L'a' + n)) + L"\\";
    if (!CreateDirectoryW((L"\\\\?\\" + path).c_str(), nullptr)) return std::wstring();
  }
  return path;
}

TEST_F(DeleteFolderFilesTest, SaysWhetherEveryFileWentAndReachesLongPaths) {
  struct Case {
    const char* what;
    // Lays out files below the cache folder; returns the path of the file
    // that is to stay, empty when none is.
    std::function<std::wstring(const std::wstring& cache)> arrange;
    bool cleared;
  };
  HANDLE held = INVALID_HANDLE_VALUE;
  const Case cases[] = {
      {"plain files in the folder and a sub-folder", [](const std::wstring&) { return std::wstring(); },
       true},
      {"a file held open without shared delete",
       [&held](const std::wstring& cache) -> std::wstring {
         std::wstring path = cache + L"sub\\Cookies";
         held = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
         return held == INVALID_HANDLE_VALUE ? L"(not opened)" : path;
       },
       false},
      {"a file under a path of 300 characters",
       [](const std::wstring& cache) -> std::wstring {
         std::wstring folder = MakeLongFolder(cache + L"sub\\", 300);
         if (folder.empty() || !WriteFileBytes(L"\\\\?\\" + folder + L"f_000001", "x")) return L"(not made)";
         return std::wstring();
       },
       true},
      {"a read-only file",
       [](const std::wstring& cache) -> std::wstring {
         std::wstring path = cache + L"locked.bin";
         WriteFileBytes(path, "x");
         SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
         return path;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeFolder(cache_ + L"sub");
    for (const wchar_t* name : {L"a.bin", L"sub\\b.txt"}) ASSERT_TRUE(WriteFileBytes(cache_ + name, "x"));
    std::wstring stays = c.arrange(cache_);
    ASSERT_NE(stays, L"(not opened)");
    ASSERT_NE(stays, L"(not made)");

    EXPECT_EQ(c.cleared, DeleteFolderFiles(cache_.c_str()));

    // Everything else went all the same.
    for (const wchar_t* gone : {L"a.bin", L"sub\\b.txt"}) EXPECT_FALSE(FileExists(cache_ + gone)) << gone;
    std::vector<std::wstring> left;
    CollectFiles(L"\\\\?\\" + cache_, &left);
    EXPECT_EQ(stays.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{L"\\\\?\\" + stays},
              left);
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    held = INVALID_HANDLE_VALUE;
    if (!stays.empty()) {
      SetFileAttributesW(stays.c_str(), FILE_ATTRIBUTE_NORMAL);
      ASSERT_TRUE(DeleteFileW(stays.c_str()));
    }
    RemoveFolders(L"\\\\?\\" + cache_ + L"sub\\");
  }
}

TEST_F(DeleteFolderFilesTest, AcceptsFolderWithoutTrailingBackslashAndForwardSlashes) {
  std::wstring plain = cache_.substr(0, cache_.size() - 1);
  std::wstring forward = cache_;
  std::replace(forward.begin(), forward.end(), L'\\', L'/');
  ASSERT_EQ(std::wstring::npos, forward.find(L'\\'));
  const std::wstring folders[] = {
      plain,                                  // C:\...\data\Cache
      forward,                                // C:/.../data/Cache/
      forward.substr(0, forward.size() - 1),  // C:/.../data/Cache
      data_ + L"Cache/",                      // C:\...\data\Cache/
  };
  for (const std::wstring& folder : folders) {
    ASSERT_TRUE(WriteFileBytes(cache_ + L"a.bin", "x"));
    EXPECT_TRUE(DeleteFolderFiles(folder.c_str())) << folder;
    EXPECT_FALSE(FileExists(cache_ + L"a.bin")) << folder;
  }
}

TEST_F(DeleteFolderFilesTest, DeletesNamesEndingInADotOrASpace) {
  // Such names are made and seen only through the "\\?\" form; the plain
  // form drops the dot or space and names another file.
  const std::wstring long_ = L"\\\\?\\" + cache_;
  ASSERT_TRUE(MakeFolder(cache_ + L"sub"));
  ASSERT_TRUE(CreateDirectoryW((long_ + L"dir.").c_str(), nullptr));
  for (const wchar_t* name : {L"a.", L"b ", L"sub\\c..", L"dir.\\d"})
    ASSERT_TRUE(WriteFileBytes(long_ + name, "x")) << name;

  EXPECT_TRUE(DeleteFolderFiles(cache_.c_str()));

  std::vector<std::wstring> left;
  CollectFiles(long_, &left);
  EXPECT_EQ(std::vector<std::wstring>{}, left);
  // The folders stay, that one too.
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((long_ + L"dir.").c_str()));
}

TEST_F(DeleteFolderFilesTest, AFolderThatIsNotThereHoldsNothingToClear) {
  ASSERT_TRUE(WriteFileBytes(cache_ + L"a.bin", "x"));
  for (const std::wstring& missing : {data_ + L"Cookie\\", data_ + L"Cookie", data_ + L"gone\\deeper\\"}) {
    EXPECT_TRUE(DeleteFolderFiles(missing.c_str())) << missing;
    // Nothing is made in its place, and nothing beside it goes.
    EXPECT_FALSE(FileExists(missing)) << missing;
  }
  EXPECT_TRUE(FileExists(cache_ + L"a.bin"));
  // Outside the data folder a missing folder is refused all the same.
  EXPECT_FALSE(DeleteFolderFiles((temp_.Path() + L"nowhere\\").c_str()));
}

TEST_F(DeleteFolderFilesTest, RefusesFoldersOutsideTheDataFolder) {
  ASSERT_TRUE(WriteFileBytes(data_ + L"zr.dat", "database"));
  ASSERT_TRUE(WriteFileBytes(cache_ + L"a.bin", "x"));
  std::wstring drive = temp_.Path().substr(0, 3);  // "C:\"
  // The current directory is set to the data folder, so a relative path that
  // were taken as given would clean it.
  wchar_t saved[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, saved);
  ASSERT_TRUE(SetCurrentDirectoryW(data_.c_str()));
  const std::wstring refused[] = {
      L"",
      L"Cache\\",
      L".\\",
      drive.substr(0, 2) + L"Cache",  // Drive-relative.
      L"\\" + data_.substr(3),        // Rooted on the current drive, not absolute.
      outside_,
      temp_.Path(),
      drive,  // The root of the drive the data folder is on.
      data_ + L"..\\outside\\",
      data_ + L"..",
      temp_.Path() + L"data-other\\",  // Shares the data folder's name as a prefix.
  };
  MakeFolder(temp_.Path() + L"data-other");
  WriteFileBytes(temp_.Path() + L"data-other\\x.txt", "keep");
  for (const std::wstring& folder : refused) EXPECT_FALSE(DeleteFolderFiles(folder.c_str())) << folder;
  EXPECT_FALSE(DeleteFolderFiles(nullptr));
  SetCurrentDirectoryW(saved);

  EXPECT_TRUE(FileExists(data_ + L"zr.dat"));
  EXPECT_TRUE(FileExists(cache_ + L"a.bin"));
  EXPECT_TRUE(FileExists(outside_ + L"keep.txt"));
  EXPECT_TRUE(FileExists(temp_.Path() + L"beside.txt"));
  EXPECT_TRUE(FileExists(temp_.Path() + L"data-other\\x.txt"));
}

TEST_F(DeleteFolderFilesTest, RefusesEverythingWithoutADataFolder) {
  ASSERT_TRUE(WriteFileBytes(cache_ + L"a.bin", "x"));
  for (const wchar_t* dataFolder : {L"", L"data\\"}) {
    Config::Instance()->Set(L"appdata/path", dataFolder);
    EXPECT_FALSE(DeleteFolderFiles(cache_.c_str())) << dataFolder;
  }
  EXPECT_TRUE(FileExists(cache_ + L"a.bin"));
}

TEST(CreateFoldersTest, CreatesInOrderAndStopsAtTheFirstFailure) {
  TempDir temp;
  std::wstring a = temp.Path() + L"a\\";
  std::wstring b = temp.Path() + L"a\\b\\";
  EXPECT_EQ(0, CreateFolders({a, b}));
  EXPECT_TRUE(FileExists(b));
  EXPECT_EQ(0, CreateFolders({a, b}));  // Existing folders are fine.

  std::wstring orphan = temp.Path() + L"missing\\child\\";
  std::wstring after = temp.Path() + L"after\\";
  EXPECT_EQ(-1, CreateFolders({a, orphan, after}));
  EXPECT_FALSE(FileExists(orphan));
  EXPECT_FALSE(FileExists(after));

  ASSERT_TRUE(WriteFileBytes(temp.Path() + L"file", "x"));
  EXPECT_EQ(-1, CreateFolder(temp.Path() + L"file"));
  EXPECT_EQ(0, CreateFolder(temp.Path() + L"新建文件夹"));
  EXPECT_TRUE(FileExists(temp.Path() + L"新建文件夹"));
}

TEST(SystemFoldersTest, ExeAndAppDataFolders) {
  std::wstring exe = GetExeFolder();
  ASSERT_FALSE(exe.empty());
  EXPECT_EQ(L'\\', exe.back());
  EXPECT_TRUE(FileExists(exe + L"base_tests.exe"));

  std::wstring appData = GetAppDataFolder();
  ASSERT_FALSE(appData.empty());
  EXPECT_NE(L'\\', appData.back());
  EXPECT_TRUE(PathIsDirectoryW(appData.c_str()));
}

TEST(FindProcessIdTest, FindsARunningProgramByExactName) {
  TempDir temp;
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring name = L"ZrProbe" + std::to_wstring(GetCurrentProcessId()) + L".exe";
  std::wstring copy = temp.Path() + name;
  ASSERT_TRUE(CopyFileW(self, copy.c_str(), FALSE));

  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  std::wstring command = L"\"" + copy + L"\" --gtest_list_tests";
  ASSERT_TRUE(CreateProcessW(copy.c_str(), &command[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                             temp.Path().c_str(), &startup, &process));

  EXPECT_EQ(process.dwProcessId, FindProcessId(name));
  // This very process is found too, wherever the system lists it.
  EXPECT_NE(0u, FindProcessId(L"base_tests.exe"));
  std::wstring lower = L"zrprobe" + std::to_wstring(GetCurrentProcessId()) + L".exe";
  EXPECT_EQ(0u, FindProcessId(lower));
  EXPECT_EQ(0u, FindProcessId(L"ZrProbe"));
  EXPECT_EQ(0u, FindProcessId(L""));

  TerminateProcess(process.hProcess, 0);
  WaitForSingleObject(process.hProcess, 10000);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  EXPECT_EQ(0u, FindProcessId(name));
}

TEST(WindowsVersionTest, Windows8AndEveryLaterVersionCount) {
  struct Case {
    DWORD major, minor;
    bool win8OrLater;
  } cases[] = {{5, 1, false}, {6, 0, false}, {6, 1, false}, {6, 2, true},
               {6, 3, true},  {10, 0, true}, {11, 0, true}};
  for (const Case& c : cases)
    EXPECT_EQ(c.win8OrLater, IsWin8OrLaterVersion(c.major, c.minor)) << c.major << "." << c.minor;
  EXPECT_TRUE(IsVistaOrLater());
}

TEST(TimeStringTest, SecondsSince1970AsDecimalText) {
  long long before = static_cast<long long>(time(nullptr));
  std::wstring wide;
  std::string narrow;
  TimeStringW(&wide);
  TimeStringA(&narrow);
  long long after = static_cast<long long>(time(nullptr));
  EXPECT_GE(_wtoi64(wide.c_str()), before);
  EXPECT_LE(_wtoi64(wide.c_str()), after);
  EXPECT_GE(atoll(narrow.c_str()), before);
  EXPECT_LE(atoll(narrow.c_str()), after);
  EXPECT_EQ(std::wstring::npos, wide.find_first_not_of(L"0123456789"));
  EXPECT_GE(wide.size(), 10u);
}

TEST(AsciiCaseTest, OnlyAsciiLettersChange) {
  EXPECT_EQ(L"http://www.example.com/a?b=c", ToLowerW(L"HTTP://WWW.Example.COM/A?B=C"));
  EXPECT_EQ(L"HTTP://WWW.EXAMPLE.COM/A?B=C", ToUpperW(L"http://www.Example.com/a?b=c"));
  const std::wstring untouched = L"ÄÖÜÉÀçñ ΑΒΓαβγ АБВабв 维洛浏览器 ＡＢＣ @[`{";
  EXPECT_EQ(untouched, ToLowerW(untouched));
  EXPECT_EQ(untouched, ToUpperW(untouched));
  EXPECT_EQ(L"", ToLowerW(L""));
}

// Registry tests use a key of their own under HKCU and delete it afterwards:
// Software\ZRBrowserTest-<unique>, made non-volatile here so that a key the
// writer creates volatile below it can be told apart, and the key under test
// inside it.
class RegistryTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = L"Software\\ZRBrowserTest-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(GetTickCount()) + L"-" + std::to_wstring(rand());
    HKEY root = nullptr;
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExW(HKEY_CURRENT_USER, root_.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &root, nullptr));
    RegCloseKey(root);
    key_ = root_ + L"\\ZRBrowser";
  }
  void TearDown() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, root_.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, root_.c_str());
  }

  // Whether a non-volatile key may be created below |path|: the system
  // refuses that under a volatile key.
  bool AcceptsStableChild(const std::wstring& path) {
    HKEY child = nullptr;
    LONG status = RegCreateKeyExW(HKEY_CURRENT_USER, (path + L"\\stable").c_str(), 0, nullptr,
                                  REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &child, nullptr);
    if (status == ERROR_SUCCESS) RegCloseKey(child);
    return status == ERROR_SUCCESS;
  }

  std::wstring root_;
  std::wstring key_;
};

TEST_F(RegistryTest, RoundTripCreatesTheMissingKeyVolatile) {
  EXPECT_EQ(L"", RegReadUserString(key_, L"language"));
  EXPECT_EQ(0, RegWriteUserString(key_, L"language", L"china"));
  EXPECT_EQ(L"china", RegReadUserString(key_, L"language"));
  EXPECT_FALSE(AcceptsStableChild(key_));

  const std::wstring values[] = {L"", L"维洛浏览器 5.5.2", L"C:\\Users\\测试\\AppData\\x.exe",
                                 std::wstring(259, L'v')};
  for (const std::wstring& value : values) {
    EXPECT_EQ(0, RegWriteUserString(key_, L"UpdateExeUrl", value));
    EXPECT_EQ(value, RegReadUserString(key_, L"UpdateExeUrl")) << value.size();
  }
  EXPECT_EQ(L"", RegReadUserString(key_, L"missing"));
}

TEST_F(RegistryTest, ExistingKeyStaysAsItWas) {
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                           nullptr, &key, nullptr));
  RegCloseKey(key);
  EXPECT_EQ(0, RegWriteUserString(key_, L"UpdateVer", L"5.6.0"));
  EXPECT_EQ(L"5.6.0", RegReadUserString(key_, L"UpdateVer"));
  EXPECT_TRUE(AcceptsStableChild(key_));
}

TEST_F(RegistryTest, TooLongAndForeignValuesReadAsEmpty) {
  EXPECT_EQ(0, RegWriteUserString(key_, L"long", std::wstring(260, L'x')));
  EXPECT_EQ(L"", RegReadUserString(key_, L"long"));

  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, key_.c_str(), 0, KEY_WRITE, &key));
  DWORD number = 0x00410041;  // Would read as "AA" if taken for text.
  RegSetValueExW(key, L"number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof(number));
  const wchar_t unterminated[] = {L'z', L'h'};
  RegSetValueExW(key, L"bare", 0, REG_SZ, reinterpret_cast<const BYTE*>(unterminated), sizeof(unterminated));
  RegCloseKey(key);
  EXPECT_EQ(L"", RegReadUserString(key_, L"number"));
  EXPECT_EQ(L"zh", RegReadUserString(key_, L"bare"));
}

TEST_F(RegistryTest, FailedWritesReportFailure) {
  // The key opens, but the system refuses a value name this long.
  EXPECT_EQ(-1, RegWriteUserString(key_, std::wstring(20000, L'n'), L"x"));
  // A key path whose element is too long can be neither opened nor created.
  EXPECT_EQ(-1, RegWriteUserString(key_ + L"\\" + std::wstring(300, L'k'), L"language", L"x"));
  EXPECT_EQ(L"", RegReadUserString(key_ + L"\\" + std::wstring(300, L'k'), L"language"));
}

}  // namespace
