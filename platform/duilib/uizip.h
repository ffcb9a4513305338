#pragma once

// Reads entries of a zip archive held in memory: stored and deflated entries
// found through the central directory. Every offset and size read from the
// archive is checked against the buffer, so a damaged archive gives a clear
// failure, never a read outside it.

#include <cstdint>
#include <string>
#include <vector>

class CZipReader {
 public:
  struct Entry {
    std::wstring name;  // as stored, with '/' separators
    uint16_t method = 0;
    uint32_t crc = 0;
    uint32_t compressedSize = 0;
    uint32_t size = 0;
    uint32_t localHeaderOffset = 0;
  };

  // Entries larger than this are refused (a guard against bombs).
  static const uint32_t kMaxEntrySize = 64u * 1024u * 1024u;

  // Takes the whole archive; false when its central directory is unusable.
  bool Open(std::string bytes);
  bool IsOpen() const { return m_open; }
  const std::vector<Entry>& Entries() const { return m_entries; }

  // Looks a name up without regard to case, '\' and '/' alike.
  const Entry* Find(const std::wstring& name) const;
  // The entry's bytes; false when missing, damaged or of an unknown method.
  bool Extract(const std::wstring& name, std::string& out) const;
  bool Extract(const Entry& entry, std::string& out) const;

  static std::wstring NormalizeName(const std::wstring& name);

 private:
  std::string m_data;
  std::vector<Entry> m_entries;
  bool m_open = false;
};
