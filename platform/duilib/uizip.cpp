#include "platform/duilib/uizip.h"

#include <windows.h>
#include <zip.h>

#include <cstring>
#include <cwctype>

namespace {

// A zip's end record alone takes 22 bytes.
const size_t kMinArchiveSize = 22;

std::wstring FromUtf8(const char* text) {
  int len = text ? static_cast<int>(strlen(text)) : 0;
  if (len == 0) return std::wstring();
  int n = MultiByteToWideChar(CP_UTF8, 0, text, len, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring out(n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, len, &out[0], n);
  return out;
}

// Opens |bytes| as an archive; null when libzip cannot read its directory
// (or, with ZIP_CHECKCONS, when a local header disagrees with it).
zip_t* OpenArchive(const std::string& bytes, int flags) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY | flags, &error) : nullptr;
  zip_error_fini(&error);
  if (!archive && source) zip_source_free(source);
  return archive;
}

}  // namespace

CZipReader::~CZipReader() {
  Close();
}

void CZipReader::Close() {
  if (m_archive) zip_discard(m_archive);
  m_archive = nullptr;
  m_entries.clear();
}

std::wstring CZipReader::NormalizeName(const std::wstring& name) {
  std::wstring out;
  out.reserve(name.size());
  for (wchar_t c : name) out.push_back(c == L'\\' ? L'/' : static_cast<wchar_t>(std::towlower(c)));
  while (!out.empty() && out[0] == L'/') out.erase(0, 1);
  return out;
}

bool CZipReader::Open(std::string bytes) {
  std::lock_guard<std::mutex> hold(m_lock);
  Close();
  m_data = std::move(bytes);
  // libzip takes an empty buffer for a new, empty archive.
  if (m_data.size() < kMinArchiveSize) return false;
  zip_t* archive = OpenArchive(m_data, ZIP_CHECKCONS);
  m_consistent = archive != nullptr;
  if (!archive) archive = OpenArchive(m_data, 0);
  if (!archive) return false;
  zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0) continue;
    Entry e;
    // Names not marked UTF-8 are code page 437, which libzip converts.
    e.name = FromUtf8(stat.name);
    e.method = static_cast<uint16_t>(stat.comp_method);
    e.crc = stat.crc;
    e.compressedSize = static_cast<uint32_t>(stat.comp_size);
    e.size = static_cast<uint32_t>(stat.size);
    e.index = static_cast<uint64_t>(i);
    // Encrypted entries cannot be read; they are skipped, not trusted.
    if (stat.encryption_method == ZIP_EM_NONE && !e.name.empty()) m_entries.push_back(e);
  }
  m_archive = archive;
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
  if (e.size > kMaxEntrySize) return false;
  std::lock_guard<std::mutex> hold(m_lock);
  if (!m_archive || !m_consistent) return false;
  zip_file_t* file = zip_fopen_index(m_archive, e.index, 0);
  if (!file) return false;
  // One spare byte tells an entry longer than announced from an exact one;
  // reading on to the end makes libzip check the checksum.
  std::string buf(static_cast<size_t>(e.size) + 1, '\0');
  zip_uint64_t total = 0;
  bool ok = true;
  for (;;) {
    zip_int64_t n = zip_fread(file, &buf[total], buf.size() - total);
    if (n < 0) ok = false;
    if (n <= 0) break;
    total += static_cast<zip_uint64_t>(n);
    if (total == buf.size()) {
      ok = false;
      break;
    }
  }
  if (zip_fclose(file) != 0) ok = false;
  if (!ok || total != e.size) return false;
  buf.resize(e.size);
  out.swap(buf);
  return true;
}
