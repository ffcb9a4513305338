#include "platform/cef/file_address.h"

#include "platform/cef/engine/text_util.h"
#include "platform/cef/engine/url_util.h"

namespace {

bool IsSlash(wchar_t c) {
  return c == L'/' || c == L'\\';
}

// "C:", "C:\..." or "C:/...": a path on a drive of this machine.
bool IsDrivePath(const std::wstring& path) {
  if (path.size() < 2 || path[1] != L':') return false;
  wchar_t drive = path[0];
  if (!((drive >= L'a' && drive <= L'z') || (drive >= L'A' && drive <= L'Z'))) return false;
  return path.size() == 2 || IsSlash(path[2]);
}

// Whether |text| begins with the scheme "file:" in any letter case.
bool HasFileScheme(const std::wstring& text) {
  return text.size() >= 5 && text_util::ToLower(text.substr(0, 5)) == L"file:";
}

}  // namespace

FileAddressKind ClassifyFileAddress(const std::wstring& address) {
  std::wstring text = text_util::Trim(address);
  // A bare path: "\\host\share" (or "//host/share") reaches the network.
  if (text.size() >= 2 && IsSlash(text[0]) && IsSlash(text[1])) return FileAddressKind::kOtherFile;
  if (IsDrivePath(text)) return FileAddressKind::kLocalFile;
  if (!HasFileScheme(text)) return FileAddressKind::kNotFile;
  Url url = Url::Parse(text);
  if (!url.valid || url.scheme != L"file") return FileAddressKind::kOtherFile;
  if (!url.host.empty() && url.host != L"localhost") return FileAddressKind::kOtherFile;
  // The path as it would be opened, every escape decoded: a path that then
  // starts with two backslashes, or with anything but a drive, is not one
  // of this machine's files.
  return IsDrivePath(FileUrlToPath(url)) ? FileAddressKind::kLocalFile : FileAddressKind::kOtherFile;
}

bool PageMayOpenAddress(const std::wstring& page, const std::wstring& target) {
  switch (ClassifyFileAddress(target)) {
    case FileAddressKind::kNotFile:
      return true;
    case FileAddressKind::kLocalFile:
      return ClassifyFileAddress(page) == FileAddressKind::kLocalFile;
    default:
      return false;
  }
}
