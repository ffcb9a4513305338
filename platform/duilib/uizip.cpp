#include "platform/duilib/uizip.h"

#include <windows.h>
#include <zlib.h>

#include <cwctype>

namespace {

uint16_t Read16(const std::string& d, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(d[at]) |
                               (static_cast<unsigned char>(d[at + 1]) << 8));
}

uint32_t Read32(const std::string& d, size_t at) {
  return static_cast<uint32_t>(Read16(d, at)) | (static_cast<uint32_t>(Read16(d, at + 2)) << 16);
}

bool Fits(const std::string& d, uint64_t at, uint64_t len) {
  return at <= d.size() && len <= d.size() - at;
}

std::wstring DecodeName(const char* p, int len, bool utf8) {
  if (len <= 0) return std::wstring();
  UINT cp = utf8 ? CP_UTF8 : 437;
  int n = MultiByteToWideChar(cp, 0, p, len, nullptr, 0);
  if (n <= 0 && !utf8) {
    cp = CP_ACP;
    n = MultiByteToWideChar(cp, 0, p, len, nullptr, 0);
  }
  if (n <= 0) return std::wstring();
  std::wstring out(n, L'\0');
  MultiByteToWideChar(cp, 0, p, len, &out[0], n);
  return out;
}

const uint32_t kEndSig = 0x06054b50;
const uint32_t kCentralSig = 0x02014b50;
const uint32_t kLocalSig = 0x04034b50;

}  // namespace

std::wstring CZipReader::NormalizeName(const std::wstring& name) {
  std::wstring out;
  out.reserve(name.size());
  for (wchar_t c : name) out.push_back(c == L'\\' ? L'/' : static_cast<wchar_t>(std::towlower(c)));
  while (!out.empty() && out[0] == L'/') out.erase(0, 1);
  return out;
}

bool CZipReader::Open(std::string bytes) {
  m_open = false;
  m_entries.clear();
  m_data = std::move(bytes);
  const std::string& d = m_data;
  if (d.size() < 22) return false;
  // The end record lies within the last 22 + 65535 bytes (its comment).
  size_t lowest = d.size() > 22 + 65535 ? d.size() - 22 - 65535 : 0;
  size_t end = std::string::npos;
  for (size_t at = d.size() - 22 + 1; at-- > lowest;) {
    if (Read32(d, at) == kEndSig) {
      end = at;
      break;
    }
  }
  if (end == std::string::npos) return false;
  uint16_t count = Read16(d, end + 10);
  uint32_t dirSize = Read32(d, end + 12);
  uint32_t dirOffset = Read32(d, end + 16);
  if (!Fits(d, dirOffset, dirSize) || dirOffset + static_cast<uint64_t>(dirSize) > end) return false;
  size_t at = dirOffset;
  for (uint16_t i = 0; i < count; ++i) {
    if (!Fits(d, at, 46) || Read32(d, at) != kCentralSig) return false;
    uint16_t flags = Read16(d, at + 8);
    Entry e;
    e.method = Read16(d, at + 10);
    e.crc = Read32(d, at + 16);
    e.compressedSize = Read32(d, at + 20);
    e.size = Read32(d, at + 24);
    uint16_t nameLen = Read16(d, at + 28);
    uint16_t extraLen = Read16(d, at + 30);
    uint16_t commentLen = Read16(d, at + 32);
    e.localHeaderOffset = Read32(d, at + 42);
    uint64_t recordLen = 46ull + nameLen + extraLen + commentLen;
    if (!Fits(d, at, recordLen)) return false;
    e.name = DecodeName(d.data() + at + 46, nameLen, (flags & 0x0800) != 0);
    // Encrypted entries cannot be read; they are skipped, not trusted.
    if ((flags & 0x0001) == 0 && !e.name.empty()) m_entries.push_back(e);
    at += static_cast<size_t>(recordLen);
  }
  m_open = true;
  return true;
}

const CZipReader::Entry* CZipReader::Find(const std::wstring& name) const {
  std::wstring key = NormalizeName(name);
  for (const Entry& e : m_entries) {
    if (NormalizeName(e.name) == key) return &e;
  }
  return nullptr;
}

bool CZipReader::Extract(const std::wstring& name, std::string& out) const {
  out.clear();
  const Entry* e = Find(name);
  return e && Extract(*e, out);
}

bool CZipReader::Extract(const Entry& e, std::string& out) const {
  out.clear();
  if (!m_open) return false;
  const std::string& d = m_data;
  if (!Fits(d, e.localHeaderOffset, 30) || Read32(d, e.localHeaderOffset) != kLocalSig) return false;
  uint64_t dataAt =
      e.localHeaderOffset + 30ull + Read16(d, e.localHeaderOffset + 26) + Read16(d, e.localHeaderOffset + 28);
  if (!Fits(d, dataAt, e.compressedSize)) return false;
  if (e.size > kMaxEntrySize) return false;
  const char* src = d.data() + dataAt;
  if (e.method == 0) {
    if (e.compressedSize != e.size) return false;
    out.assign(src, e.size);
  } else if (e.method == 8) {
    out.resize(e.size);
    z_stream zs = {};
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) return false;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(src));
    zs.avail_in = e.compressedSize;
    // One spare byte tells an entry longer than announced from an exact one.
    std::string buf(static_cast<size_t>(e.size) + 1, '\0');
    zs.next_out = reinterpret_cast<Bytef*>(&buf[0]);
    zs.avail_out = static_cast<uInt>(buf.size());
    int rc = inflate(&zs, Z_FINISH);
    uLong produced = zs.total_out;
    inflateEnd(&zs);
    if (rc != Z_STREAM_END || produced != e.size) {
      out.clear();
      return false;
    }
    buf.resize(e.size);
    out.swap(buf);
  } else {
    return false;
  }
  uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(out.data()), static_cast<uInt>(out.size()));
  if (crc != e.crc) {
    out.clear();
    return false;
  }
  return true;
}
