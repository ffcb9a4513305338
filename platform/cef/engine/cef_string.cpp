/*
 * Manages reference-counted-free C strings: UTF-16 and UTF-8 structs hold a pointer, a length and
 * an optional destructor, plus the CefString wrapper built on them. Buffers this file makes come
 * from calloc with one extra zeroed unit, so they end in a terminator, and carry a destructor that
 * calls free. Borrowed buffers (copy set to 0) get a null destructor, so clearing them never frees
 * memory the caller owns. Each setter and converter clears its output first, releasing what it
 * held. CefString points at a cef_string_t and remembers in m_owner whether it allocated that
 * struct itself or only wraps one handed in through Attach.
 */
#include "include/internal/cef_string.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

// Stored as the destructor of buffers allocated here, so a string is always released with the
// allocator that made it.
void FreeUtf16(char16* str) {
  free(str);
}
void FreeUtf8(char* str) {
  free(str);
}

}  // namespace

extern "C" {

// Returns 1 on success and 0 on a null output or a failed allocation; a null or empty source
// clears the output and still counts as success. With copy at 0 the output borrows src, which must
// outlive it.
int cef_string_utf16_set(const char16* src, size_t src_len, cef_string_utf16_t* output, int copy) {
  if (!output) return 0;
  if (!src || src_len == 0) {
    cef_string_utf16_clear(output);
    return 1;
  }
  if (copy) {
    // Copy before releasing the old buffer: `src` may point into it.
    char16* buf = static_cast<char16*>(calloc(src_len + 1, sizeof(char16)));
    if (!buf) return 0;
    memcpy(buf, src, src_len * sizeof(char16));
    cef_string_utf16_clear(output);
    output->str = buf;
    output->length = src_len;
    output->dtor = FreeUtf16;
  } else {
    cef_string_utf16_clear(output);
    output->str = const_cast<char16*>(src);
    output->length = src_len;
    output->dtor = nullptr;
  }
  return 1;
}

// Unlike the UTF-16 setter, this one clears the output before copying.
int cef_string_utf8_set(const char* src, size_t src_len, cef_string_utf8_t* output, int copy) {
  if (!output) return 0;
  cef_string_utf8_clear(output);
  if (!src || src_len == 0) return 1;
  if (copy) {
    char* buf = static_cast<char*>(calloc(src_len + 1, 1));
    if (!buf) return 0;
    memcpy(buf, src, src_len);
    output->str = buf;
    output->length = src_len;
    output->dtor = FreeUtf8;
  } else {
    output->str = const_cast<char*>(src);
    output->length = src_len;
    output->dtor = nullptr;
  }
  return 1;
}

void cef_string_utf16_clear(cef_string_utf16_t* str) {
  if (!str) return;
  if (str->dtor && str->str) str->dtor(str->str);
  str->str = nullptr;
  str->length = 0;
  str->dtor = nullptr;
}

void cef_string_utf8_clear(cef_string_utf8_t* str) {
  if (!str) return;
  if (str->dtor && str->str) str->dtor(str->str);
  str->str = nullptr;
  str->length = 0;
  str->dtor = nullptr;
}

// Compares UTF-16 code units, not by locale, and treats a null string as empty; the common prefix
// decides, then the shorter string sorts first. Example: "ab" against "abc" matches for 2 units,
// then 2 < 3 gives -1. A null side has length 0, so the loop never reads through it.
int cef_string_utf16_cmp(const cef_string_utf16_t* a, const cef_string_utf16_t* b) {
  size_t la = a ? a->length : 0;
  size_t lb = b ? b->length : 0;
  size_t n = la < lb ? la : lb;
  for (size_t i = 0; i < n; ++i) {
    if (a->str[i] != b->str[i]) return a->str[i] < b->str[i] ? -1 : 1;
  }
  if (la == lb) return 0;
  return la < lb ? -1 : 1;
}

// Two passes: the first call only measures the result in UTF-16 units, the second fills a buffer
// of that size plus a terminator. The length is in output units, so it can differ from src_len:
// the 3-byte UTF-8 euro sign gives n = 1. When measuring fails the output stays cleared and 0 is
// returned.
int cef_string_utf8_to_utf16(const char* src, size_t src_len, cef_string_utf16_t* output) {
  if (!output) return 0;
  cef_string_utf16_clear(output);
  if (!src || src_len == 0) return 1;
  int n = MultiByteToWideChar(CP_UTF8, 0, src, static_cast<int>(src_len), nullptr, 0);
  if (n <= 0) return 0;
  char16* buf = static_cast<char16*>(calloc(n + 1, sizeof(char16)));
  if (!buf) return 0;
  MultiByteToWideChar(CP_UTF8, 0, src, static_cast<int>(src_len), buf, n);
  output->str = buf;
  output->length = n;
  output->dtor = FreeUtf16;
  return 1;
}

// Same two-pass scheme in the other direction; one UTF-16 unit such as L"é" measures as n = 2
// bytes.
int cef_string_utf16_to_utf8(const char16* src, size_t src_len, cef_string_utf8_t* output) {
  if (!output) return 0;
  cef_string_utf8_clear(output);
  if (!src || src_len == 0) return 1;
  int n = WideCharToMultiByte(CP_UTF8, 0, src, static_cast<int>(src_len), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return 0;
  char* buf = static_cast<char*>(calloc(n + 1, 1));
  if (!buf) return 0;
  WideCharToMultiByte(CP_UTF8, 0, src, static_cast<int>(src_len), buf, n, nullptr, nullptr);
  output->str = buf;
  output->length = n;
  output->dtor = FreeUtf8;
  return 1;
}

// Each byte is widened as unsigned, not decoded as UTF-8, so bytes 0x80 to 0xFF become U+0080 to
// U+00FF.
int cef_string_ascii_to_utf16(const char* src, size_t src_len, cef_string_utf16_t* output) {
  if (!output) return 0;
  cef_string_utf16_clear(output);
  if (!src || src_len == 0) return 1;
  char16* buf = static_cast<char16*>(calloc(src_len + 1, sizeof(char16)));
  if (!buf) return 0;
  for (size_t i = 0; i < src_len; ++i) buf[i] = static_cast<unsigned char>(src[i]);
  output->str = buf;
  output->length = src_len;
  output->dtor = FreeUtf16;
  return 1;
}

// Always copies, so the result never borrows the caller's buffer.
int cef_string_wide_to_utf16(const wchar_t* src, size_t src_len, cef_string_utf16_t* output) {
  return cef_string_utf16_set(src, src_len, output, 1);
}

// The zeroed struct is an empty string with no destructor; release it with
// cef_string_userfree_utf16_free, which frees both the buffer and the struct.
cef_string_userfree_t cef_string_userfree_utf16_alloc() {
  return static_cast<cef_string_userfree_t>(calloc(1, sizeof(cef_string_utf16_t)));
}

void cef_string_userfree_utf16_free(cef_string_userfree_t str) {
  if (!str) return;
  cef_string_utf16_clear(str);
  free(str);
}

}  // extern "C"

int CefString::compare(const CefString& other) const {
  return cef_string_utf16_cmp(m_str, other.m_str);
}

// A struct is allocated only when none is attached, and marked owned so ClearAndFree also frees
// it; an attached struct that is not owned is reused as is.
void CefString::AllocIfNeeded() {
  if (m_str) return;
  m_str = static_cast<cef_string_t*>(calloc(1, sizeof(cef_string_t)));
  m_owner = true;
}

// Empties the contents but keeps the struct, owned or not.
void CefString::clear() {
  if (m_str) cef_string_utf16_clear(m_str);
}

// Frees the struct only when this object allocated it; an attached struct that is not owned is
// just let go.
void CefString::ClearAndFree() {
  if (!m_str) return;
  if (m_owner) {
    cef_string_utf16_clear(m_str);
    free(m_str);
  }
  m_str = nullptr;
  m_owner = false;
}

bool CefString::FromString16(const char16* src, size_t src_len, bool copy) {
  // Setting a string to its own buffer and length returns before anything is cleared.
  if (src == c_str() && src_len == length()) return true;  // self-assignment
  if (!src || src_len == 0) {
    clear();
    return true;
  }
  AllocIfNeeded();
  return cef_string_utf16_set(src, src_len, m_str, copy ? 1 : 0) != 0;
}

bool CefString::FromWString(const std::wstring& src) {
  return FromString16(src.c_str(), src.size(), true);
}

// Converts UTF-8 to UTF-16; an empty input clears rather than allocating a struct.
bool CefString::FromString(const std::string& utf8) {
  if (utf8.empty()) {
    clear();
    return true;
  }
  AllocIfNeeded();
  return cef_string_utf8_to_utf16(utf8.data(), utf8.size(), m_str) != 0;
}

bool CefString::FromASCII(const char* ascii) {
  if (!ascii || !*ascii) {
    clear();
    return true;
  }
  AllocIfNeeded();
  return cef_string_ascii_to_utf16(ascii, strlen(ascii), m_str) != 0;
}

std::wstring CefString::ToWString() const {
  if (!m_str || !m_str->str) return std::wstring();
  return std::wstring(m_str->str, m_str->length);
}

// Same measure-then-convert scheme as cef_string_utf16_to_utf8; a failed measure gives an empty
// string.
std::string CefString::ToString() const {
  if (!m_str || !m_str->str || m_str->length == 0) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, m_str->str, static_cast<int>(m_str->length), nullptr, 0, nullptr,
                              nullptr);
  std::string out(n > 0 ? n : 0, '\0');
  if (n > 0)
    WideCharToMultiByte(CP_UTF8, 0, m_str->str, static_cast<int>(m_str->length), &out[0], n, nullptr,
                        nullptr);
  return out;
}

// The current struct is released first, freed only if owned; passing owner as false leaves freeing
// the new struct to the caller.
void CefString::Attach(cef_string_t* str, bool owner) {
  ClearAndFree();
  m_str = str;
  m_owner = owner;
}

// Moves the buffer, not a copy: the struct is copied field by field, destructor included, then the
// source fields are zeroed so the final free releases only the struct. A null argument clears this
// string.
void CefString::AttachToUserFree(cef_string_userfree_t str) {
  if (!str) {
    clear();
    return;
  }
  AllocIfNeeded();
  cef_string_utf16_clear(m_str);
  *m_str = *str;  // takes the buffer over
  str->str = nullptr;
  str->length = 0;
  str->dtor = nullptr;
  cef_string_userfree_utf16_free(str);
}

// Returns a fresh userfree copy and leaves this string unchanged; with no struct attached the
// result is empty. The caller releases it with cef_string_userfree_utf16_free.
cef_string_userfree_t CefString::DetachToUserFree() {
  cef_string_userfree_t out = cef_string_userfree_utf16_alloc();
  if (out && m_str) cef_string_utf16_set(m_str->str, m_str->length, out, 1);
  return out;
}
