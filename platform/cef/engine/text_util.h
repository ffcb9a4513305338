#pragma once

#include <string>
#include <vector>

// Small text helpers of the engine (the engine sits below the program's own
// utility layers and cannot use them).
namespace text_util {

std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& text);
// Bytes in a code page of the system; nothing when the system lacks it.
std::wstring FromCodePage(unsigned cp, const char* text, size_t size);
std::wstring ToLower(std::wstring text);
std::string ToLowerA(std::string text);
std::wstring Trim(const std::wstring& text);
std::string TrimA(const std::string& text);
std::wstring ReplaceAll(std::wstring text, const std::wstring& from, const std::wstring& to);
bool StartsWith(const std::wstring& text, const std::wstring& prefix);
bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix);
std::vector<std::wstring> Split(const std::wstring& text, wchar_t sep);
std::string Base64(const std::string& bytes);
// Whole-file reads and writes; false on failure. Reads stop at `limit` bytes.
bool ReadWholeFile(const std::wstring& path, std::string* out, size_t limit = 64u << 20);
bool WriteWholeFile(const std::wstring& path, const std::string& bytes);

}  // namespace text_util
