/*
 * Exercises LanguageManager against language files written to a temporary folder, and against the
 * shipped files, sources and skin layouts. Each fixture test gets a registry key of its own under
 * HKEY_CURRENT_USER, which TearDown deletes. The stored choice read by ChooseStartLanguage and
 * written by SetLanguage therefore never crosses between tests. The file tests cover the
 * start-language rule, lookup by exact member name, skipped bad files, locale codes and picture
 * folders, and reads during switching. The LanguageFilesTest cases tie the shipped lang folder,
 * the GetString calls in the sources and the texts in the layouts to LanguageManager::KnownKeys.
 */
#include "base/languagemanager.h"

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/strconv.h"
#include "base/sysutils.h"
#include "tests/support/platform/temp_dir.h"

namespace {

// Every test keeps its "language" value under a registry key of its own, so
// tests running side by side never see each other's choice.
class LanguageManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The static counter is shared by all fixture instances, so each test in one process gets a
    // different key suffix.
    static std::atomic<int> counter{0};
    m_key = L"Software\\ZRBrowserTest-" + std::to_wstring(GetCurrentProcessId()) + L"-lang" +
            std::to_wstring(counter++);
  }
  // The result is ignored, so deleting a key that a test never created is harmless.
  void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, m_key.c_str()); }

  // A language file with |id| and the given members (JSON text without braces).
  void WriteLanguage(const std::wstring& relativePath, const std::string& id, const std::string& members,
                     const std::string& prefix = "") {
    // For example, id "usa" with members "\"a\": \"b\"" gives {"id": "usa", "a": "b"}; empty
    // members drop the comma, and the prefix lets a test put bytes such as a BOM before the brace.
    std::string json = prefix + "{\"id\": \"" + id + "\"" + (members.empty() ? "" : ", " + members) + "}";
    // A failed ASSERT in this void helper returns only from the helper, not from the test.
    ASSERT_TRUE(WriteFileBytes(m_dir.Path() + relativePath, json));
  }
  void MakeFolder(const std::wstring& relativePath) {
    ASSERT_TRUE(CreateDirectoryW((m_dir.Path() + relativePath).c_str(), nullptr));
  }
  std::wstring StoredLanguage() { return RegReadUserString(m_key, L"language"); }
  void StoreLanguage(const std::wstring& id) { ASSERT_EQ(0, RegWriteUserString(m_key, L"language", id)); }

  TempDir m_dir;
  std::wstring m_key;
};

std::vector<std::wstring> Ids(LanguageManager* manager) {
  // Seeded with a stale entry, so the exact-list checks prove LanguageIds replaces the vector
  // instead of appending to it.
  std::vector<std::wstring> ids{L"left over"};
  manager->LanguageIds(&ids);
  return ids;
}

// The folder of the source tree, as this Windows process sees it.
std::wstring SourceFolder() {
  std::string unixPath = ZR_SOURCE_DIR;
  typedef WCHAR* (*ToDos)(const char*);
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  // GetProcAddress's result is cast through void* to the function type; the export is looked up at
  // run time and may be absent.
  ToDos toDos =
      reinterpret_cast<ToDos>(reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_dos_file_name")));
  std::wstring folder;
  // Only a path starting with '/' is handed to wine_get_dos_file_name; otherwise, or when it
  // returns nothing, the path is used as it stands.
  if (toDos && !unixPath.empty() && unixPath[0] == '/') {
    if (WCHAR* dos = toDos(unixPath.c_str())) {
      folder = dos;
      // The returned name is freed on the process heap once copied.
      HeapFree(GetProcessHeap(), 0, dos);
    }
  }
  if (folder.empty()) folder = Utf8ToWide(unixPath);
  for (wchar_t& c : folder) {
    if (c == L'/') c = L'\\';
  }
  // The folder always ends in a backslash, so callers append relative names directly.
  return folder + L"\\";
}

void CollectSources(const std::wstring& folder, std::vector<std::wstring>* out) {
  WIN32_FIND_DATAW data;
  HANDLE listing = FindFirstFileW((folder + L"*").c_str(), &data);
  if (listing == INVALID_HANDLE_VALUE) return;
  do {
    std::wstring name = data.cFileName;
    // Skips ".", ".." and every file or folder whose name starts with a dot.
    if (name[0] == L'.') continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // Recurses into every sub-folder, collecting files ending in .cpp or .h.
      CollectSources(folder + name + L"\\", out);
    } else if (name.size() > 4 && (name.compare(name.size() - 4, 4, L".cpp") == 0 ||
                                   name.compare(name.size() - 2, 2, L".h") == 0)) {
      out->push_back(folder + name);
    }
  } while (FindNextFileW(listing, &data));
  FindClose(listing);
}

}  // namespace

TEST_F(LanguageManagerTest, StartLanguageIsTheStoredOneElseTheSmallestId) {
  WriteLanguage(L"usa.json", "usa", "\"tab/new\": \"New Tab\"");
  WriteLanguage(L"china.json", "china", "\"tab/new\": \"新标签页\"");
  WriteLanguage(L"vietnam.json", "vietnam", "\"tab/new\": \"Thẻ mới\"");
  struct Case {
    const wchar_t* stored;
    const wchar_t* chosen;
    const wchar_t* text;
  } cases[] = {
      {nullptr, L"china", L"新标签页"},  // nothing stored: ascending order decides
      {L"usa", L"usa", L"New Tab"},      // the stored choice wins
      {L"vietnam", L"vietnam", L"Thẻ mới"},
      {L"korea", L"china", L"新标签页"},  // a stored id without a file is ignored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? WideToUtf8(c.stored) : "nothing stored");
    // Each case starts from an empty key, so one case's stored choice cannot decide the next.
    RegDeleteTreeW(HKEY_CURRENT_USER, m_key.c_str());
    if (c.stored) StoreLanguage(c.stored);
    LanguageManager manager(m_key);
    manager.LoadFiles(m_dir.Path().c_str());
    manager.ChooseStartLanguage();
    EXPECT_EQ(c.chosen, manager.GetLanguage());
    EXPECT_EQ(c.text, manager.GetString(L"tab/new"));
    // The chosen id is written back even when the stored one was unknown, so "korea" is replaced
    // by "china".
    EXPECT_EQ(c.chosen, StoredLanguage());
  }
}

TEST_F(LanguageManagerTest, GetLanguageTakesAStoredIdBeforeAnyIsSet) {
  WriteLanguage(L"usa.json", "usa", "");
  WriteLanguage(L"china.json", "china", "");
  LanguageManager manager(m_key);
  manager.LoadFiles(m_dir.Path().c_str());
  // With nothing stored and nothing set, GetLanguage is empty; a value stored afterwards is then
  // picked up.
  EXPECT_EQ(L"", manager.GetLanguage());
  StoreLanguage(L"usa");
  EXPECT_EQ(L"usa", manager.GetLanguage());
  StoreLanguage(L"china");  // once current, the id no longer follows the registry
  EXPECT_EQ(L"usa", manager.GetLanguage());
}

TEST_F(LanguageManagerTest, NoLanguageFileLeavesEverythingEmpty) {
  // The only file is broken JSON, so nothing loads; the loop also tries an empty and a null
  // folder.
  WriteLanguage(L"broken.json", "usa", "\"tab/new\": ");
  for (const wchar_t* folder : {m_dir.Path().c_str(), L"", static_cast<const wchar_t*>(nullptr)}) {
    LanguageManager manager(m_key);
    manager.LoadFiles(folder);
    manager.ChooseStartLanguage();
    EXPECT_EQ(L"", manager.GetLanguage());
    EXPECT_EQ(L"", manager.GetString(L"tab/new"));
    EXPECT_TRUE(Ids(&manager).empty());
    EXPECT_EQ(L"en", manager.LocaleCode());
    // With no language loaded, the fallbacks are the "en" locale and the EN picture folder.
    EXPECT_EQ(L"LangPic\\EN\\first_bg.jpg", manager.LangPicPath(L"first_bg.jpg"));
    // SetLanguage fails, and nothing is stored for any of the three folders.
    EXPECT_EQ(-1, manager.SetLanguage(L"usa"));
  }
  EXPECT_EQ(L"", StoredLanguage());
}

TEST_F(LanguageManagerTest, GetStringAnswersOnlyStringMembersByTheirWholeName) {
  // A number, a nested object, null, an empty string and a string with escaped quotes, each
  // testing one rule of GetString.
  WriteLanguage(L"usa.json", "usa",
                "\"download/pause\": \"Pause\", \"download/total\": 12, \"favor\": {\"folder\": \"nested\"},"
                " \"menu/find\": null, \"menu/login\": \"\", \"protect/canuse\": \"Nodes: \\\"%d\\\"\"");
  LanguageManager manager(m_key);
  manager.LoadFiles(m_dir.Path().c_str());
  manager.ChooseStartLanguage();
  struct Case {
    const wchar_t* key;
    const wchar_t* text;
  } cases[] = {
      {L"download/pause", L"Pause"},
      {L"download/total", L""},  // a number
      {L"favor/folder", L""},    // members are not nested
      {L"favor", L""},           // an object
      {L"menu/find", L""},       // null
      {L"menu/login", L""},
      {L"DOWNLOAD/PAUSE", L""},  // names match exactly
      {L"download/pause ", L""},
      {L"tab/new", L""},  // missing
      {L"", L""},
      {L"protect/canuse", L"Nodes: \"%d\""},
      {L"id", L"usa"},
  };
  // Only string members answer, by their exact whole name; even "id" is an ordinary member here.
  for (const Case& c : cases) EXPECT_EQ(c.text, manager.GetString(c.key)) << WideToUtf8(c.key);
}

TEST_F(LanguageManagerTest, LoadsBomFilesWidePathsAndSubFoldersAndSkipsBadFiles) {
  // The folder name holds non-ASCII characters and a space, so loading must use wide paths.
  MakeFolder(L"维洛 语言");
  MakeFolder(L"维洛 语言\\more");
  MakeFolder(L"维洛 语言\\more\\deeper");
  MakeFolder(L"维洛 语言\\.hidden");
  const std::wstring root = L"维洛 语言\\";
  // A UTF-8 BOM and a comment line must not stop the file from loading.
  WriteLanguage(root + L"中文.json", "china", "// a comment\n\"tab/new\": \"新标签页\"", "\xEF\xBB\xBF");
  // A .txt file two folders deep also loads, so neither extension nor depth limits what is read.
  WriteLanguage(root + L"more\\deeper\\th.txt", "thailand", "\"tab/new\": \"แท็บใหม่\"");
  // The dot folder is skipped, so "usa" must not appear among the ids.
  WriteLanguage(root + L".hidden\\usa.json", "usa", "");
  WriteLanguage(root + L"dup1.json", "vietnam", "\"tab/new\": \"one\"");
  WriteLanguage(root + L"more\\dup2.json", "vietnam", "\"tab/new\": \"two\"");
  // Broken JSON, a numeric id, an array root, an empty file and a BOM-only file must all be
  // skipped without failing the load.
  ASSERT_TRUE(WriteFileBytes(m_dir.Path() + root + L"broken.json", "{\"id\": \"korea\", \"tab/new\": "));
  ASSERT_TRUE(WriteFileBytes(m_dir.Path() + root + L"number.json", "{\"id\": 7, \"tab/new\": \"x\"}"));
  ASSERT_TRUE(WriteFileBytes(m_dir.Path() + root + L"array.json", "[{\"id\": \"japan\"}]"));
  ASSERT_TRUE(WriteFileBytes(m_dir.Path() + root + L"empty.json", ""));
  ASSERT_TRUE(WriteFileBytes(m_dir.Path() + root + L"more\\bom-only.json", "\xEF\xBB\xBF"));

  LanguageManager manager(m_key);
  manager.LoadFiles((m_dir.Path() + root).c_str());
  // Ids come back in ascending order, and "vietnam" appears once despite two files.
  EXPECT_EQ((std::vector<std::wstring>{L"china", L"thailand", L"vietnam"}), Ids(&manager));
  manager.ChooseStartLanguage();
  EXPECT_EQ(L"新标签页", manager.GetString(L"tab/new"));
  ASSERT_EQ(0, manager.SetLanguage(L"thailand"));
  EXPECT_EQ(L"แท็บใหม่", manager.GetString(L"tab/new"));
  // Of two files with one id, one is kept whole.
  ASSERT_EQ(0, manager.SetLanguage(L"vietnam"));
  std::wstring kept = manager.GetString(L"tab/new");
  // Either file's text may win, but the language must not mix the two.
  EXPECT_TRUE(kept == L"one" || kept == L"two") << WideToUtf8(kept);

  // A folder given without its trailing backslash loads the same.
  LanguageManager again(m_key);
  again.LoadFiles((m_dir.Path() + L"维洛 语言").c_str());
  EXPECT_EQ(3u, Ids(&again).size());
}

TEST_F(LanguageManagerTest, SetLanguageSwitchesOnlyToLoadedIds) {
  WriteLanguage(L"usa.json", "usa", "\"tab/new\": \"New Tab\"");
  WriteLanguage(L"china.json", "china", "\"tab/new\": \"新标签页\"");
  LanguageManager manager(m_key);
  manager.LoadFiles(m_dir.Path().c_str());
  manager.ChooseStartLanguage();
  // Unknown ids, including the case variant "USA" and the empty id, give -1 and change neither the
  // current language nor the stored one.
  for (const wchar_t* unknown : {L"null", L"", L"USA", L"korea"}) {
    EXPECT_EQ(-1, manager.SetLanguage(unknown)) << WideToUtf8(unknown);
    EXPECT_EQ(L"china", manager.GetLanguage());
    EXPECT_EQ(L"新标签页", manager.GetString(L"tab/new"));
    EXPECT_EQ(L"china", StoredLanguage());
  }
  EXPECT_EQ(0, manager.SetLanguage(L"usa"));
  EXPECT_EQ(L"usa", manager.GetLanguage());
  EXPECT_EQ(L"New Tab", manager.GetString(L"tab/new"));
  EXPECT_EQ(L"usa", StoredLanguage());
}

TEST_F(LanguageManagerTest, LocaleCodesAndPictureFoldersFollowTheLanguage) {
  struct Case {
    const char* id;
    const wchar_t* locale;
    const wchar_t* pictures;
  } cases[] = {
      {"china", L"zh-cn", L"CN"}, {"hongkong", L"zh-tw", L"EN"}, {"indonesia", L"id", L"EN"},
      {"japan", L"ja", L"EN"},    {"korea", L"ko", L"EN"},       {"thailand", L"th", L"TH"},
      {"usa", L"en", L"EN"},      {"vietnam", L"vi", L"VN"},     {"klingon", L"en", L"EN"},
  };
  // Each case gets a file named after its id with no texts, so only the id decides the locale and
  // folder.
  for (const Case& c : cases) WriteLanguage(Utf8ToWide(c.id) + L".json", c.id, "");
  LanguageManager manager(m_key);
  manager.LoadFiles(m_dir.Path().c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_EQ(0, manager.SetLanguage(Utf8ToWide(c.id)));
    EXPECT_EQ(c.locale, manager.LocaleCode());
    // Only china, thailand and vietnam have picture folders of their own; every other id,
    // including the unknown "klingon", uses EN, and "klingon" gets the "en" locale.
    EXPECT_EQ(std::wstring(L"LangPic\\") + c.pictures + L"\\dl_title.png",
              manager.LangPicPath(L"dl_title.png"));
  }
}

TEST_F(LanguageManagerTest, SwitchingWhileAnotherThreadReadsIsSafe) {
  // Two languages with many texts, so that a switch replaces a big document.
  std::string china, usa;
  const int kKeys = 300;
  for (int i = 0; i < kKeys; ++i) {
    std::string key = "\"key/" + std::to_string(i) + "\": ";
    china += (i ? ", " : "") + key + "\"中文" + std::to_string(i) + "\"";
    usa += (i ? ", " : "") + key + "\"english" + std::to_string(i) + "\"";
  }
  WriteLanguage(L"china.json", "china", china);
  WriteLanguage(L"usa.json", "usa", usa);
  LanguageManager manager(m_key);
  manager.LoadFiles(m_dir.Path().c_str());
  manager.ChooseStartLanguage();

  std::atomic<bool> switching{true};
  std::atomic<int> bad{0};
  std::atomic<int> reads{0};
  std::thread reader([&] {
    // The reader keeps going until switching ends and at least kKeys reads are done, so every key
    // is read at least once.
    for (int i = 0; switching.load() || i < kKeys; ++i) {
      int n = i % kKeys;
      std::wstring text = manager.GetString(L"key/" + std::to_wstring(n));
      // Each text must be one language's whole text for that key; an empty or mixed result is
      // counted as bad.
      if (text != L"中文" + std::to_wstring(n) && text != L"english" + std::to_wstring(n)) ++bad;
      std::wstring id = manager.GetLanguage();
      if (id != L"china" && id != L"usa") ++bad;
      ++reads;
    }
  });
  // 200 alternating switches, the last (i = 199) to china, while the reader runs.
  for (int i = 0; i < 200; ++i) ASSERT_EQ(0, manager.SetLanguage(i % 2 ? L"china" : L"usa"));
  switching = false;
  reader.join();
  EXPECT_EQ(0, bad.load());
  EXPECT_GE(reads.load(), kKeys);
}

TEST(LanguageFilesTest, EveryShippedFileHoldsEveryKeyTheProgramLooksUp) {
  const std::vector<std::wstring>& keys = LanguageManager::KnownKeys();
  std::set<std::wstring> unique(keys.begin(), keys.end());
  // Two entries of one key would hide a missing one in the count.
  EXPECT_EQ(keys.size(), unique.size()) << "a key is listed twice";

  const std::wstring folder = GetExeFolder() + L"lang\\";
  // A registry key of its own keeps this test from touching the fixture keys; it is deleted below.
  LanguageManager manager(L"Software\\ZRBrowserTest-" + std::to_wstring(GetCurrentProcessId()) + L"-shipped");
  manager.LoadFiles(folder.c_str());
  std::vector<std::wstring> ids;
  manager.LanguageIds(&ids);
  // These four ids must be among the shipped files.
  for (const wchar_t* menuId : {L"china", L"usa", L"thailand", L"vietnam"}) {
    EXPECT_NE(ids.end(), std::find(ids.begin(), ids.end(), menuId))
        << WideToUtf8(menuId) << " is not shipped";
  }
  for (const std::wstring& id : ids) {
    SCOPED_TRACE(WideToUtf8(id));
    ASSERT_EQ(0, manager.SetLanguage(id));
    // Every known key must have a non-empty text in every shipped language.
    for (const std::wstring& key : keys) EXPECT_NE(L"", manager.GetString(key)) << WideToUtf8(key);
  }
  // The Chinese file speaks Chinese: the default tab title is what pages
  // compare their titles against.
  ASSERT_EQ(0, manager.SetLanguage(L"china"));
  EXPECT_EQ(L"新标签页", manager.GetString(L"tab/new"));
  EXPECT_EQ(L"收藏夹", manager.GetString(L"favor/folder"));
  RegDeleteTreeW(
      HKEY_CURRENT_USER,
      (L"Software\\ZRBrowserTest-" + std::to_wstring(GetCurrentProcessId()) + L"-shipped").c_str());

  // Nothing in the files that no code asks for.
  WIN32_FIND_DATAW data;
  HANDLE listing = FindFirstFileW((folder + L"*.json").c_str(), &data);
  ASSERT_NE(INVALID_HANDLE_VALUE, listing);
  do {
    SCOPED_TRACE(WideToUtf8(data.cFileName));
    std::string text = ReadFileBytes(folder + data.cFileName);
    Json::Value root;
    std::string errors;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    // Each shipped file is parsed again directly, and every member except "id" must be a known
    // key.
    ASSERT_TRUE(reader->parse(text.data(), text.data() + text.size(), &root, &errors)) << errors;
    for (const std::string& name : root.getMemberNames()) {
      if (name == "id") continue;
      EXPECT_TRUE(unique.count(Utf8ToWide(name))) << "unused key " << name;
    }
  } while (FindNextFileW(listing, &data));
  FindClose(listing);
}

TEST(LanguageFilesTest, SourcesLookUpOnlyListedKeys) {
  const std::wstring root = SourceFolder();
  // Checks that SourceFolder resolved to the source tree before any file is searched.
  ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((root + L"base\\languagemanager.h").c_str()))
      << WideToUtf8(root);
  std::vector<std::wstring> sources;
  for (const wchar_t* layer : {L"base", L"data", L"net", L"core", L"components", L"views"})
    CollectSources(root + layer + L"\\", &sources);
  ASSERT_FALSE(sources.empty());

  const std::vector<std::wstring>& keys = LanguageManager::KnownKeys();
  const std::set<std::wstring> known(keys.begin(), keys.end());
  // A literal key handed straight to GetString; keys built at run time (the
  // language menu's "language/" + id) are listed by hand.
  const std::regex lookup("GetString\\(\\s*L\"([^\"]*)\"\\s*\\)");
  for (const std::wstring& path : sources) {
    std::string text = ReadFileBytes(path);
    for (std::sregex_iterator it(text.begin(), text.end(), lookup), end; it != end; ++it) {
      EXPECT_TRUE(known.count(Utf8ToWide((*it)[1].str())))
          << (*it)[1].str() << " looked up in " << WideToUtf8(path)
          << " is not in LanguageManager::KnownKeys";
    }
  }
}

TEST(LanguageFilesTest, EveryTextTheLayoutsWriteHasItsKey) {
  // Controls whose names the windows fix, each given its text by its window
  // from a key of its own; every other control with a text is named after
  // its key.
  struct FixedName {
    const char* layout;
    const char* control;
    const char* key;
  };
  // Each entry maps a layout and control name to the key its window uses, overriding the default
  // of the control name.
  static const FixedName kFixedNames[] = {
      {"favor.xml", "favor_node", "favor/folder"},
      {"login.xml", "p1_acct_bad", "login/tip_noacct"},
      {"login.xml", "p1_pwd_bad", "login/tip_badpwd"},
      {"menu.xml", "nickname_lbl", "menu/login"},
      {"menu.xml", "logout_btn", "menu/logout"},
      {"messagebox.xml", "ensure_btn", "messagebox/ensure"},
      {"messagebox.xml", "cancel_btn_btn", "messagebox/cancel"},
      {"newmainwnd.xml", "se_btn", "mainwnd/tooltip/searchengine"},
  };
  const std::vector<std::wstring>& keys = LanguageManager::KnownKeys();
  const std::set<std::wstring> known(keys.begin(), keys.end());
  LanguageManager chinese(L"Software\\ZRBrowserTest-" + std::to_wstring(GetCurrentProcessId()) + L"-layouts");
  chinese.LoadFiles((GetExeFolder() + L"lang\\").c_str());
  ASSERT_EQ(0, chinese.SetLanguage(L"china"));
  RegDeleteTreeW(
      HKEY_CURRENT_USER,
      (L"Software\\ZRBrowserTest-" + std::to_wstring(GetCurrentProcessId()) + L"-layouts").c_str());

  const std::wstring folder = SourceFolder() + L"skin\\";
  WIN32_FIND_DATAW data;
  HANDLE listing = FindFirstFileW((folder + L"*.xml").c_str(), &data);
  ASSERT_NE(INVALID_HANDLE_VALUE, listing) << WideToUtf8(folder);
  // Matches a tag followed by name="value" attributes whose names are letters only; attributes
  // written any other way keep their element from matching.
  const std::regex element("<([A-Za-z]+)((?:\\s+[A-Za-z]+=\"[^\"]*\")*)\\s*/?>");
  const std::regex attribute("([A-Za-z]+)=\"([^\"]*)\"");
  int texts = 0;
  do {
    const std::string layout = WideToUtf8(data.cFileName);
    std::string xml = ReadFileBytes(folder + data.cFileName);
    for (std::sregex_iterator it(xml.begin(), xml.end(), element), end; it != end; ++it) {
      std::string name, attributes = (*it)[2].str();
      std::vector<std::pair<std::string, std::string>> shown;
      for (std::sregex_iterator at(attributes.begin(), attributes.end(), attribute); at != end; ++at) {
        std::string what = (*at)[1].str(), value = (*at)[2].str();
        if (what == "name") name = value;
        // Texts and tooltips; names of formats ("HTML", "PNG") are no words.
        bool word = std::any_of(value.begin(), value.end(), [](char c) { return c < 0 || islower(c); });
        if ((what == "text" || what == "tooltip") && word) shown.emplace_back(what, value);
      }
      for (const auto& text : shown) {
        ++texts;
        SCOPED_TRACE(layout + ": " + (*it)[1].str() + " \"" + name + "\" " + text.first + "=\"" +
                     text.second + "\"");
        // The key defaults to the control's name, unless the fixed-name table has the layout and
        // control.
        std::string key = name;
        for (const FixedName& fixed : kFixedNames) {
          if (layout == fixed.layout && name == fixed.control) key = fixed.key;
        }
        // The Chinese text of the key must equal the layout's literal text, byte for byte in
        // UTF-8.
        ASSERT_TRUE(known.count(Utf8ToWide(key))) << "the text has no language key";
        // The key holds the layout's words, in Chinese.
        EXPECT_EQ(WideToUtf8(chinese.GetString(Utf8ToWide(key))), text.second);
      }
    }
  } while (FindNextFileW(listing, &data));
  FindClose(listing);
  // More than 40 texts must be checked, so a regex that silently matches nothing fails the test.
  EXPECT_GT(texts, 40);
}
