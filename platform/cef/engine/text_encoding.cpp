/*
 * Turns a label into a row of a fixed encoding table, and a document's bytes into UTF-16 text.
 * Decode first looks for a byte-order mark, then asks Find for the label's row and acts on its
 * Kind. Code-page rows go through the system converter, with a second code page tried when the
 * first is missing, while UTF-16, replacement and x-user-defined are decoded locally. When nothing
 * decides, the bytes are tested as UTF-8 and otherwise read as GBK.
 */
#include "platform/cef/engine/text_encoding.h"

#include <windows.h>

#include "platform/cef/engine/text_util.h"

namespace text_encoding {
namespace {

// How an encoding is read: through a code page, or by the engine itself.
enum Kind { kCodePage, kUtf16Le, kUtf16Be, kReplacement, kUserDefined };

struct Encoding {
  const char* name;
  Kind kind;
  // Used only when kind is kCodePage; the other kinds keep 0 and never reach the system converter.
  UINT codePage;
  // Read through when the system lacks the first (a Latin one in place of
  // a Latin one it lacks), or 0.
  UINT otherCodePage;
  // Stored lowercase, so Find can compare byte for byte after lowering only the ASCII letters of
  // the request.
  const char* labels;  // separated by spaces
};

// Find walks this array in order and returns the first row holding a label, so the order settles
// any label listed twice.
const Encoding kEncodings[] = {
    {"UTF-8", kCodePage, CP_UTF8, 0,
     "unicode-1-1-utf-8 unicode11utf8 unicode20utf8 utf-8 utf8 x-unicode20utf8"},
    {"IBM866", kCodePage, 866, 0, "866 cp866 csibm866 ibm866"},
    {"ISO-8859-2", kCodePage, 28592, 0,
     "csisolatin2 iso-8859-2 iso-ir-101 iso8859-2 iso88592 iso_8859-2 iso_8859-2:1987 l2 latin2"},
    {"ISO-8859-3", kCodePage, 28593, 0,
     "csisolatin3 iso-8859-3 iso-ir-109 iso8859-3 iso88593 iso_8859-3 iso_8859-3:1988 l3 latin3"},
    {"ISO-8859-4", kCodePage, 28594, 0,
     "csisolatin4 iso-8859-4 iso-ir-110 iso8859-4 iso88594 iso_8859-4 iso_8859-4:1988 l4 latin4"},
    {"ISO-8859-5", kCodePage, 28595, 0,
     "csisolatincyrillic cyrillic iso-8859-5 iso-ir-144 iso8859-5 iso88595 iso_8859-5 iso_8859-5:1988"},
    {"ISO-8859-6", kCodePage, 28596, 0,
     "arabic asmo-708 csiso88596e csiso88596i csisolatinarabic ecma-114 iso-8859-6 iso-8859-6-e "
     "iso-8859-6-i iso-ir-127 iso8859-6 iso88596 iso_8859-6 iso_8859-6:1987"},
    {"ISO-8859-7", kCodePage, 28597, 0,
     "csisolatingreek ecma-118 elot_928 greek greek8 iso-8859-7 iso-ir-126 iso8859-7 iso88597 iso_8859-7 "
     "iso_8859-7:1987 sun_eu_greek"},
    {"ISO-8859-8", kCodePage, 28598, 0,
     "csiso88598e csisolatinhebrew hebrew iso-8859-8 iso-8859-8-e iso-ir-138 iso8859-8 iso88598 iso_8859-8 "
     "iso_8859-8:1988 visual"},
    {"ISO-8859-8-I", kCodePage, 38598, 28598, "csiso88598i iso-8859-8-i logical"},
    {"ISO-8859-10", kCodePage, 28600, 28591,
     "csisolatin6 iso-8859-10 iso-ir-157 iso8859-10 iso885910 l6 latin6"},
    {"ISO-8859-13", kCodePage, 28603, 0, "iso-8859-13 iso8859-13 iso885913"},
    {"ISO-8859-14", kCodePage, 28604, 28591, "iso-8859-14 iso8859-14 iso885914"},
    {"ISO-8859-15", kCodePage, 28605, 0, "csisolatin9 iso-8859-15 iso8859-15 iso885915 iso_8859-15 l9"},
    {"ISO-8859-16", kCodePage, 28606, 28591, "iso-8859-16"},
    {"KOI8-R", kCodePage, 20866, 0, "cskoi8r koi koi8 koi8-r koi8_r"},
    {"KOI8-U", kCodePage, 21866, 0, "koi8-ru koi8-u"},
    {"macintosh", kCodePage, 10000, 0, "csmacintosh mac macintosh x-mac-roman"},
    {"windows-874", kCodePage, 874, 0, "dos-874 iso-8859-11 iso8859-11 iso885911 tis-620 windows-874"},
    {"windows-1250", kCodePage, 1250, 0, "cp1250 windows-1250 x-cp1250"},
    {"windows-1251", kCodePage, 1251, 0, "cp1251 windows-1251 x-cp1251"},
    {"windows-1252", kCodePage, 1252, 0,
     "ansi_x3.4-1968 ascii cp1252 cp819 csisolatin1 ibm819 iso-8859-1 iso-ir-100 iso8859-1 iso88591 "
     "iso_8859-1 iso_8859-1:1987 l1 latin1 us-ascii windows-1252 x-cp1252"},
    {"windows-1253", kCodePage, 1253, 0, "cp1253 windows-1253 x-cp1253"},
    {"windows-1254", kCodePage, 1254, 0,
     "cp1254 csisolatin5 iso-8859-9 iso-ir-148 iso8859-9 iso88599 iso_8859-9 iso_8859-9:1989 l5 latin5 "
     "windows-1254 x-cp1254"},
    {"windows-1255", kCodePage, 1255, 0, "cp1255 windows-1255 x-cp1255"},
    {"windows-1256", kCodePage, 1256, 0, "cp1256 windows-1256 x-cp1256"},
    {"windows-1257", kCodePage, 1257, 0, "cp1257 windows-1257 x-cp1257"},
    {"windows-1258", kCodePage, 1258, 0, "cp1258 windows-1258 x-cp1258"},
    {"x-mac-cyrillic", kCodePage, 10007, 0, "x-mac-cyrillic x-mac-ukrainian"},
    {"GBK", kCodePage, 936, 0,
     "chinese csgb2312 csiso58gb231280 gb2312 gb_2312 gb_2312-80 gbk iso-ir-58 x-gbk"},
    {"gb18030", kCodePage, 54936, 936, "gb18030"},
    {"Big5", kCodePage, 950, 0, "big5 big5-hkscs cn-big5 csbig5 x-x-big5"},
    {"EUC-JP", kCodePage, 20932, 0, "cseucpkdfmtjapanese euc-jp x-euc-jp"},
    {"ISO-2022-JP", kCodePage, 50220, 0, "csiso2022jp iso-2022-jp"},
    {"Shift_JIS", kCodePage, 932, 0, "csshiftjis ms932 ms_kanji shift-jis shift_jis sjis windows-31j x-sjis"},
    {"EUC-KR", kCodePage, 949, 0,
     "cseuckr csksc56011987 euc-kr iso-ir-149 korean ks_c_5601-1987 ks_c_5601-1989 ksc5601 ksc_5601 "
     "windows-949"},
    {"replacement", kReplacement, 0, 0,
     "csiso2022kr hz-gb-2312 iso-2022-cn iso-2022-cn-ext iso-2022-kr replacement"},
    {"UTF-16BE", kUtf16Be, 0, 0, "unicodefffe utf-16be"},
    {"UTF-16LE", kUtf16Le, 0, 0, "csunicode iso-10646-ucs-2 ucs-2 unicode unicodefeff utf-16 utf-16le"},
    {"x-user-defined", kUserDefined, 0, 0, "x-user-defined"},
};

// Same code page as the GBK row; it is Decode's last resort for bytes that are not valid UTF-8.
const UINT kGbk = 936;

// Explicit comparisons, so the result never depends on the locale; unlike isspace, vertical tab is
// not trimmed.
bool IsLabelSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// Trims, lowers the ASCII letters, then tests each space-separated label in turn: "  Latin1\t"
// becomes "latin1" and finds the windows-1252 row. An empty or all-space label returns null before
// the scan.
const Encoding* Find(const std::string& label) {
  size_t b = 0, e = label.size();
  while (b < e && IsLabelSpace(label[b])) ++b;
  while (e > b && IsLabelSpace(label[e - 1])) --e;
  if (b == e) return nullptr;
  std::string wanted = text_util::ToLowerA(label.substr(b, e - b));
  for (const Encoding& encoding : kEncodings) {
    for (const char* p = encoding.labels; *p;) {
      const char* end = p;
      while (*end && *end != ' ') ++end;
      // Compares the whole of wanted with this label, so only equal lengths match: "utf" does not
      // match "utf-8".
      if (wanted.compare(0, std::string::npos, p, end - p) == 0) return &encoding;
      p = *end ? end + 1 : end;
    }
  }
  return nullptr;
}

// One wchar_t per byte pair. Bytes 0x00 0x41 give U+0041 big-endian and U+4100 little-endian. A
// trailing odd byte becomes one U+FFFD.
std::wstring FromUtf16(const char* bytes, size_t size, bool bigEndian) {
  std::wstring out;
  out.reserve(size / 2 + 1);
  for (size_t i = 0; i + 1 < size; i += 2) {
    unsigned char first = static_cast<unsigned char>(bytes[i]);
    unsigned char second = static_cast<unsigned char>(bytes[i + 1]);
    out += static_cast<wchar_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
  }
  if (size % 2) out += static_cast<wchar_t>(0xFFFD);
  return out;
}

// Bytes below 0x80 stay as they are; the others map one to one from U+F780, so 0x80 gives U+F780
// and 0xFF gives U+F7FF.
std::wstring FromUserDefined(const char* bytes, size_t size) {
  std::wstring out(size, L'\0');
  for (size_t i = 0; i < size; ++i) {
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    out[i] = static_cast<wchar_t>(b < 0x80 ? b : 0xF780 + (b - 0x80));
  }
  return out;
}

// The bytes as UTF-8, when they are valid UTF-8.
bool FromValidUtf8(const char* bytes, size_t size, std::wstring* out) {
  out->clear();
  if (size == 0) return true;
  // With MB_ERR_INVALID_CHARS the size query fails on any invalid sequence, so a count of zero or
  // less means the bytes are not UTF-8.
  int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, static_cast<int>(size), nullptr, 0);
  if (n <= 0) return false;
  out->resize(n);
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, static_cast<int>(size), &(*out)[0], n);
  return true;
}

}  // namespace

const char* EncodingName(const std::string& label) {
  const Encoding* encoding = Find(label);
  return encoding ? encoding->name : nullptr;
}

std::wstring Decode(const std::string& bytes, const std::string& label) {
  const char* data = bytes.data();
  size_t size = bytes.size();
  const unsigned char* u = reinterpret_cast<const unsigned char*>(data);
  // A mark is checked before the label and overrides it; the UTF-8 mark is stripped, and the rest
  // is converted without the validity test the fallback uses.
  if (size >= 3 && u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF)
    return text_util::FromCodePage(CP_UTF8, data + 3, size - 3);
  if (size >= 2 && u[0] == 0xFE && u[1] == 0xFF) return FromUtf16(data + 2, size - 2, true);
  if (size >= 2 && u[0] == 0xFF && u[1] == 0xFE) return FromUtf16(data + 2, size - 2, false);
  if (const Encoding* encoding = Find(label)) {
    switch (encoding->kind) {
      case kUtf16Le:
        return FromUtf16(data, size, false);
      case kUtf16Be:
        return FromUtf16(data, size, true);
      case kReplacement:
        // Any non-empty input collapses to a single U+FFFD.
        return size ? std::wstring(1, L'\xFFFD') : std::wstring();
      case kUserDefined:
        return FromUserDefined(data, size);
      case kCodePage:
        // If the system lacks the row's code page, its second one is tried; with neither, the
        // switch breaks out and the bytes are treated as unlabelled.
        if (IsValidCodePage(encoding->codePage))
          return text_util::FromCodePage(encoding->codePage, data, size);
        if (encoding->otherCodePage && IsValidCodePage(encoding->otherCodePage))
          return text_util::FromCodePage(encoding->otherCodePage, data, size);
        break;
    }
  }
  // Reached with no label, an unknown label or no usable code page: valid UTF-8, plain ASCII
  // included, wins, and anything else is read as GBK.
  std::wstring text;
  if (FromValidUtf8(data, size, &text)) return text;
  return text_util::FromCodePage(kGbk, data, size);
}

}  // namespace text_encoding
