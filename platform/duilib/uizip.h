#pragma once

// Reads entries of a zip archive held in memory through libzip: stored and
// deflated entries found through the central directory. A damaged archive
// or entry gives a clear failure, never a read outside it: an archive whose
// local headers disagree with its central directory (offsets or sizes
// outside it, another method, size or checksum) lists its entries but gives
// none of them; an entry whose data is broken (wrong checksum, bad deflate
// stream) is refused on its own.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct zip;

class CZipReader {
 public:
  struct Entry {
    std::wstring name;  // as stored, with '/' separators
    uint16_t method = 0;
    uint32_t crc = 0;
    uint32_t compressedSize = 0;
    uint32_t size = 0;
    uint64_t index = 0;  // the entry's place in the central directory
  };

  // Entries larger than this are refused (a guard against bombs).
  static const uint32_t kMaxEntrySize = 64u * 1024u * 1024u;

  CZipReader() = default;
  ~CZipReader();
  CZipReader(const CZipReader&) = delete;
  CZipReader& operator=(const CZipReader&) = delete;

  // Takes the whole archive; false when its central directory is unusable.
  bool Open(std::string bytes);
  bool IsOpen() const { return m_archive != nullptr; }
  const std::vector<Entry>& Entries() const { return m_entries; }

  // Looks a name up without regard to case, '\' and '/' alike.
  const Entry* Find(const std::wstring& name) const;
  // The entry's bytes; false when missing, damaged or of an unknown method.
  // Safe to call from several threads.
  bool Extract(const std::wstring& name, std::string& out) const;
  bool Extract(const Entry& entry, std::string& out) const;

  static std::wstring NormalizeName(const std::wstring& name);

 private:
  void Close();

  std::string m_data;
  struct zip* m_archive = nullptr;
  bool m_consistent = false;  // every local header agrees with the directory
  std::vector<Entry> m_entries;
  mutable std::mutex m_lock;  // libzip reads through one position per archive
};
