/*
 * Reads the file whole into memory, removes a UTF-8 byte-order mark and parses the text strictly
 * as JSON. Only string members are copied into the map, converted to wide strings. The size is
 * checked against a 1 MiB cap before any byte is read.
 */
#include "core/settingsfile.h"

#include <json/json.h>
#include <windows.h>

#include <memory>

#include "base/strconv.h"

namespace {

// The file holds a handful of short settings; anything larger is not ours.
const DWORD kMaxSettingsFileSize = 1 << 20;

bool ReadWholeFile(const std::wstring& path, std::string* bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size = {};
  // A file over the cap fails before reading: a 2 MiB file leaves nothing read.
  bool ok = GetFileSizeEx(file, &size) && size.QuadPart <= kMaxSettingsFileSize;
  if (ok) {
    bytes->assign(static_cast<size_t>(size.QuadPart), '\0');
    DWORD got = 0;
    // An empty file needs no ReadFile and counts as read, but the parse below then fails, so
    // ReadSettingsFile returns false.
    ok = size.QuadPart == 0 ||
         (ReadFile(file, &(*bytes)[0], static_cast<DWORD>(size.QuadPart), &got, nullptr) &&
          got == size.QuadPart);
  }
  CloseHandle(file);
  return ok;
}

}  // namespace

bool ReadSettingsFile(const std::wstring& path, std::map<std::wstring, std::wstring>* values) {
  values->clear();
  std::string text;
  if (!ReadWholeFile(path, &text)) return false;
  // compare only looks at the bytes present, so a file of one or two bytes simply does not match.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);

  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  // Text after the top-level value, such as a second object, makes the parse fail.
  builder["failIfExtra"] = true;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string errors;
  if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors) || !root.isObject())
    return false;
  for (const std::string& name : root.getMemberNames()) {
    const Json::Value& value = root[name];
    // A member such as "port": 8080 is skipped, not converted to text.
    if (value.isString()) (*values)[Utf8ToWide(name)] = Utf8ToWide(value.asString());
  }
  return true;
}
