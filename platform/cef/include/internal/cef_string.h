#pragma once

#include <string>
#include <vector>

#include "include/base/cef_basictypes.h"

// The engine's string structures. A string owns its buffer when `dtor` is set;
// the engine calls `dtor(str)` to release it.
extern "C" {

typedef struct _cef_string_utf16_t {
  char16* str;
  size_t length;
  void (*dtor)(char16* str);
} cef_string_utf16_t;

typedef struct _cef_string_utf8_t {
  char* str;
  size_t length;
  void (*dtor)(char* str);
} cef_string_utf8_t;

// The engine's own string type is UTF-16.
typedef cef_string_utf16_t cef_string_t;
typedef cef_string_utf16_t* cef_string_userfree_t;

// Sets `output` from `src`. With `copy` the text is copied into a new buffer
// that `output` owns; without, `output` refers to `src` and owns nothing.
// Returns 1 on success.
int cef_string_utf16_set(const char16* src, size_t src_len, cef_string_utf16_t* output, int copy);
int cef_string_utf8_set(const char* src, size_t src_len, cef_string_utf8_t* output, int copy);
// Releases an owned buffer and empties the string.
void cef_string_utf16_clear(cef_string_utf16_t* str);
void cef_string_utf8_clear(cef_string_utf8_t* str);
// Lexical comparison of code units: <0, 0, >0.
int cef_string_utf16_cmp(const cef_string_utf16_t* a, const cef_string_utf16_t* b);
// Conversions into an owned buffer of the output string. Return 1 on success.
int cef_string_utf8_to_utf16(const char* src, size_t src_len, cef_string_utf16_t* output);
int cef_string_utf16_to_utf8(const char16* src, size_t src_len, cef_string_utf8_t* output);
int cef_string_ascii_to_utf16(const char* src, size_t src_len, cef_string_utf16_t* output);
int cef_string_wide_to_utf16(const wchar_t* src, size_t src_len, cef_string_utf16_t* output);

cef_string_userfree_t cef_string_userfree_utf16_alloc();
void cef_string_userfree_utf16_free(cef_string_userfree_t str);

#define cef_string_set cef_string_utf16_set
#define cef_string_clear cef_string_utf16_clear
#define cef_string_cmp cef_string_utf16_cmp
#define cef_string_from_ascii cef_string_ascii_to_utf16
#define cef_string_from_utf8 cef_string_utf8_to_utf16
#define cef_string_from_wide cef_string_wide_to_utf16
#define cef_string_userfree_alloc cef_string_userfree_utf16_alloc
#define cef_string_userfree_free cef_string_userfree_utf16_free

}  // extern "C"

// C++ wrapper over cef_string_t. A CefString either owns its structure or
// refers to one owned elsewhere (CefString(&settings.locale) edits the
// settings' member in place).
class CefString {
 public:
  CefString() : m_str(nullptr), m_owner(false) {}
  CefString(const CefString& other) : m_str(nullptr), m_owner(false) {
    FromString16(other.c_str(), other.length());
  }
  CefString(const std::wstring& src) : m_str(nullptr), m_owner(false) { FromWString(src); }
  CefString(const wchar_t* src) : m_str(nullptr), m_owner(false) {
    if (src) FromWString(std::wstring(src));
  }
  // Narrow text is taken as UTF-8.
  CefString(const std::string& src) : m_str(nullptr), m_owner(false) { FromString(src); }
  CefString(const char* src) : m_str(nullptr), m_owner(false) {
    if (src) FromString(std::string(src));
  }
  // Refers to `str` without owning it.
  CefString(const cef_string_t* str) : m_str(const_cast<cef_string_t*>(str)), m_owner(false) {}
  ~CefString() { ClearAndFree(); }

  CefString& operator=(const CefString& other) {
    if (this != &other) FromString16(other.c_str(), other.length());
    return *this;
  }
  CefString& operator=(const std::wstring& src) {
    FromWString(src);
    return *this;
  }
  CefString& operator=(const wchar_t* src) {
    FromWString(src ? std::wstring(src) : std::wstring());
    return *this;
  }
  CefString& operator=(const std::string& src) {
    FromString(src);
    return *this;
  }
  CefString& operator=(const char* src) {
    FromString(src ? std::string(src) : std::string());
    return *this;
  }

  const char16* c_str() const { return m_str ? m_str->str : nullptr; }
  size_t length() const { return m_str ? m_str->length : 0; }
  size_t size() const { return length(); }
  bool empty() const { return length() == 0; }
  int compare(const CefString& other) const;

  void clear();
  // Frees the owned structure; a referring string just forgets its target.
  void ClearAndFree();

  // Makes the string refer to (or copy, with `copy`) the given text.
  bool FromString16(const char16* src, size_t src_len, bool copy = true);
  bool FromWString(const std::wstring& src);
  bool FromString(const std::string& utf8);
  bool FromASCII(const char* ascii);

  std::wstring ToWString() const;
  std::string ToString() const;  // UTF-8
  std::wstring ToString16() const { return ToWString(); }

  operator std::wstring() const { return ToWString(); }
  operator std::string() const { return ToString(); }

  // The underlying structure: for passing to the C string functions.
  const cef_string_t* GetStruct() const { return m_str; }
  cef_string_t* GetWritableStruct() {
    AllocIfNeeded();
    return m_str;
  }
  // Takes ownership of a user-free string's contents.
  void Attach(cef_string_t* str, bool owner);
  void AttachToUserFree(cef_string_userfree_t str);
  cef_string_userfree_t DetachToUserFree();

 private:
  void AllocIfNeeded();

  cef_string_t* m_str;
  bool m_owner;
};

inline bool operator<(const CefString& a, const CefString& b) {
  return a.compare(b) < 0;
}
inline bool operator<=(const CefString& a, const CefString& b) {
  return a.compare(b) <= 0;
}
inline bool operator>(const CefString& a, const CefString& b) {
  return a.compare(b) > 0;
}
inline bool operator>=(const CefString& a, const CefString& b) {
  return a.compare(b) >= 0;
}
inline bool operator==(const CefString& a, const CefString& b) {
  return a.compare(b) == 0;
}
inline bool operator!=(const CefString& a, const CefString& b) {
  return a.compare(b) != 0;
}

typedef std::vector<CefString> CefStringList;
