#pragma once

// Writes small zip archives in memory for the kit's tests: stored or
// deflated entries, with a central directory, like the build's packer.

#include <cstdint>
#include <string>
#include <vector>

struct ZipTestEntry {
  std::string name;  // UTF-8
  std::string data;
  bool deflate = true;
};

std::string BuildZip(const std::vector<ZipTestEntry>& entries);

// Offsets inside an archive built by BuildZip, for tests that damage it.
uint32_t ZipCentralDirOffset(const std::string& zip);
void PutLE32(std::string& bytes, size_t at, uint32_t value);
void PutLE16(std::string& bytes, size_t at, uint16_t value);
