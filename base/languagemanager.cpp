/*
 * Loads the language files into a map from id to file text, picks a current language and answers
 * text lookups from that language's parsed JSON document. At start-up, LoadFiles walks the folder
 * tree and keeps files whose root has a string id; ChooseStartLanguage runs after it. SetLanguage
 * parses the chosen text again and swaps both the document and the id under m_mutex. GetString
 * copies the document pointer under the lock and reads the document outside it. The current id is
 * also stored in the user's registry key.
 */
#include "base/languagemanager.h"

#include <json/reader.h>
#include <json/value.h>
#include <stdio.h>
#include <windows.h>

#include <utility>

#include "base/config.h"
#include "base/strconv.h"
#include "base/sysutils.h"

namespace {

const wchar_t kRegistryValue[] = L"language";

struct LanguageInfo {
  const wchar_t* id;
  const wchar_t* localeCode;
  const wchar_t* pictureFolder;
};

// Maps each language id to the web API's locale code and to its folder of skin pictures; ids
// without their own pictures use EN. An id missing from this table falls back to en and EN.
const LanguageInfo kLanguages[] = {
    {L"china", L"zh-cn", L"CN"}, {L"hongkong", L"zh-tw", L"EN"}, {L"indonesia", L"id", L"EN"},
    {L"japan", L"ja", L"EN"},    {L"korea", L"ko", L"EN"},       {L"thailand", L"th", L"TH"},
    {L"usa", L"en", L"EN"},      {L"vietnam", L"vi", L"VN"},
};

const LanguageInfo* FindLanguage(const std::wstring& id) {
  for (const LanguageInfo& info : kLanguages) {
    if (id == info.id) return &info;
  }
  return nullptr;
}

// The whole file, read by wide path so that an install folder with Chinese
// characters opens on any system code page. False when it cannot be read.
bool ReadWholeFile(const std::wstring& path, std::string* text) {
  FILE* file = _wfopen(path.c_str(), L"rb");
  if (!file) return false;
  text->clear();
  char chunk[16384];
  size_t got;
  while ((got = fread(chunk, 1, sizeof(chunk), file)) > 0) text->append(chunk, got);
  // A read error partway through fails the whole read instead of keeping a partial text.
  bool ok = !ferror(file);
  fclose(file);
  return ok;
}

void StripUtf8Bom(std::string* text) {
  // Removes a leading UTF-8 BOM so that both the stored text and the parser start at the JSON
  // itself.
  if (text->compare(0, 3, "\xEF\xBB\xBF") == 0) text->erase(0, 3);
}

}  // namespace

LanguageManager* LanguageManager::Instance() {
  // C++11 runs this lambda exactly once, so concurrent first callers wait until the files are
  // loaded.
  static LanguageManager* instance = [] {
    LanguageManager* manager = new LanguageManager();  // Lives until the process ends.
    manager->LoadFiles(Config::Instance()->Get(L"app/lang").c_str());
    manager->ChooseStartLanguage();
    return manager;
  }();
  return instance;
}

LanguageManager::LanguageManager(std::wstring registryKey) : m_registryKey(std::move(registryKey)) {}

std::shared_ptr<const Json::Value> LanguageManager::Parse(const std::string& text) {
  Json::CharReaderBuilder builder;
  // Language files may contain comments, but the comments are not kept in the document.
  builder["allowComments"] = true;
  builder["collectComments"] = false;
  auto root = std::make_shared<Json::Value>();
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  // Any parse error gives null, and the error text is dropped.
  if (!reader->parse(text.data(), text.data() + text.size(), root.get(), &errors)) return nullptr;
  return root;
}

void LanguageManager::LoadFiles(const wchar_t* folder) {
  // An empty folder would list the working directory instead.
  if (!folder || !*folder) return;
  std::wstring base(folder);
  // Adds a separator so that names can be appended directly; for example, "lang" becomes "lang\".
  if (base.back() != L'\\' && base.back() != L'/') base += L'\\';
  std::map<std::wstring, std::string> found;
  LoadFolder(base, &found);
  // Only the merge into m_files takes the lock.
  std::lock_guard<std::mutex> lock(m_mutex);
  for (auto& entry : found)
    m_files.emplace(entry.first, std::move(entry.second));  // the first file of an id stays
}

void LanguageManager::LoadFolder(const std::wstring& folder, std::map<std::wstring, std::string>* files) {
  WIN32_FIND_DATAW data;
  HANDLE listing = FindFirstFileW((folder + L"*.*").c_str(), &data);
  if (listing == INVALID_HANDLE_VALUE) return;
  do {
    std::wstring name = data.cFileName;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // Also skips "." and "..".
      if (name[0] != L'.') LoadFolder(folder + name + L"\\", files);
      continue;
    }
    std::string text;
    if (!ReadWholeFile(folder + name, &text)) continue;
    StripUtf8Bom(&text);
    std::shared_ptr<const Json::Value> root = Parse(text);
    if (!root || !root->isObject()) continue;
    // The pointer-range find returns null for a missing member and never adds one.
    const Json::Value* id = root->find("id", "id" + 2);
    if (!id || !id->isString()) continue;
    // emplace keeps the first file listed for an id, so the listing order decides between
    // duplicates, also across sub-folders.
    files->emplace(Utf8ToWide(id->asString()), std::move(text));
  } while (FindNextFileW(listing, &data));
  FindClose(listing);
}

void LanguageManager::ChooseStartLanguage() {
  // The registry value counts only when a loaded file has that id. Otherwise the map's first key,
  // which is the smallest id, is used.
  std::wstring id = GetLanguage();
  if (id.empty()) {
    std::vector<std::wstring> ids;
    LanguageIds(&ids);
    if (!ids.empty()) id = ids.front();
  }
  if (!id.empty()) SetLanguage(id);
}

std::wstring LanguageManager::GetLanguage() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_currentId.empty()) return m_currentId;
  }
  // The registry is read outside the lock, so another thread may set a language in the meantime.
  std::wstring stored = RegReadUserString(m_registryKey, kRegistryValue);
  if (stored.empty()) return std::wstring();
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_currentId.empty()) return m_currentId;  // set meanwhile
  if (m_files.count(stored) == 0) return std::wstring();
  m_currentId = stored;
  return m_currentId;
}

int LanguageManager::SetLanguage(std::wstring id) {
  std::string text;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_files.find(id);
    if (it == m_files.end()) return -1;
    // The text is copied out so that parsing runs without the lock.
    text = it->second;
  }
  // Only the text was kept at load time, so a switch parses it again. A parse failure leaves the
  // old language current.
  std::shared_ptr<const Json::Value> strings = Parse(text);
  if (!strings) return -1;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Readers that still hold the old document keep it alive through their own shared_ptr copies.
    m_strings = std::move(strings);
    m_currentId = id;
  }
  // The registry write happens outside the lock, and its outcome does not change the result.
  RegWriteUserString(m_registryKey, kRegistryValue, id);
  return 0;
}

std::wstring LanguageManager::GetString(std::wstring key) {
  std::shared_ptr<const Json::Value> strings;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    strings = m_strings;
  }
  if (!strings || !strings->isObject()) return std::wstring();
  std::string name = WideToUtf8(key);
  // The key is matched as one whole member name: "download/pause" is a single member, not a path.
  const Json::Value* text = strings->find(name.data(), name.data() + name.size());
  if (!text || !text->isString()) return std::wstring();
  return Utf8ToWide(text->asString());
}

void LanguageManager::LanguageIds(std::vector<std::wstring>* out) {
  out->clear();
  std::lock_guard<std::mutex> lock(m_mutex);
  for (const auto& entry : m_files) out->push_back(entry.first);
}

std::wstring LanguageManager::LocaleCode() {
  const LanguageInfo* info = FindLanguage(GetLanguage());
  // Falls back to en when no language is current or when its id is not in kLanguages.
  return info ? info->localeCode : L"en";
}

std::wstring LanguageManager::LangPicPath(std::wstring name) {
  const LanguageInfo* info = FindLanguage(GetLanguage());
  return std::wstring(L"LangPic\\") + (info ? info->pictureFolder : L"EN") + L"\\" + name;
}
