#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Json {
class Value;
}

// The texts the program shows, looked up by key ("download/pause") in the
// current language's JSON file. Every file under the language folder (and
// its sub-folders) whose root object has a string member "id" is a language;
// the current one is the one the registry names, else the smallest id.
//
// Texts are read from the main thread and from the engine's threads while the
// main menu may switch the language; the current document is swapped whole
// under a short lock, so a reader always sees one complete language.
class LanguageManager {
 public:
  // The process-wide manager. The first call loads the files of the "app/lang"
  // setting and picks the start language.
  static LanguageManager* Instance();

  // |registryKey|: the key under HKEY_CURRENT_USER holding the "language" value.
  explicit LanguageManager(std::wstring registryKey = L"Software\\ZRBrowser");
  LanguageManager(const LanguageManager&) = delete;
  LanguageManager& operator=(const LanguageManager&) = delete;

  // Loads every language file under |folder| (ending with '\'). Files that
  // cannot be read or parsed, or lack a string "id", are skipped; of two files
  // with the same id the first listed wins. Folders beginning with '.' are
  // skipped.
  void LoadFiles(const wchar_t* folder);
  // The start-up choice: the registry's language when a file has it, else the
  // smallest id; nothing when no file loaded.
  void ChooseStartLanguage();

  // The current id; when none is set yet, the registry's value when it names
  // a loaded file (which then becomes current); else empty.
  std::wstring GetLanguage();
  // Makes |id| current and stores it in the registry: 0, or -1 (nothing
  // changes) when no loaded file has that id.
  int SetLanguage(std::wstring id);
  // The current language's text of |key|; empty when the key is missing or
  // does not hold a string.
  std::wstring GetString(std::wstring key);
  // The loaded ids in ascending order.
  void LanguageIds(std::vector<std::wstring>* out);
  // The web API's locale code of the current language ("zh-cn", "en"...).
  std::wstring LocaleCode();
  // "LangPic\<CN|TH|EN|VN>\" + |name|: a picture of the current language
  // inside the skin archive.
  std::wstring LangPicPath(std::wstring name);

  // Every key the program looks up, and those whose words the skin's pictures
  // carry; each shipped language file holds them all.
  static const std::vector<std::wstring>& KnownKeys();

 private:
  void LoadFolder(const std::wstring& folder, std::map<std::wstring, std::string>* files);
  static std::shared_ptr<const Json::Value> Parse(const std::string& text);

  const std::wstring m_registryKey;
  std::mutex m_mutex;  // guards the members below; never held across file or registry access
  std::map<std::wstring, std::string> m_files;  // id -> whole file text (without a BOM)
  std::wstring m_currentId;
  std::shared_ptr<const Json::Value> m_strings;  // the current language's document
};
