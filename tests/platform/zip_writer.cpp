/*
 * Builds small zip archives in memory from name/data entries, and offers little-endian patch
 * helpers for tests that damage them. For each entry, BuildZip writes a local header followed by
 * the name and the body, which is either stored or raw-deflated. At the same time it collects the
 * matching central-directory record in a second buffer. After the last entry it appends that
 * buffer and an end record that points at it. ZipCentralDirOffset reads that pointer back, and
 * PutLE16/PutLE32 overwrite fields in place.
 */
#include "tests/platform/zip_writer.h"

#include <zlib.h>

namespace {

// Low byte first, so 0x1234 is written as 0x34 then 0x12.
void Add16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

void Add32(std::string& out, uint32_t v) {
  Add16(out, static_cast<uint16_t>(v & 0xFFFF));
  Add16(out, static_cast<uint16_t>(v >> 16));
}

std::string RawDeflate(const std::string& data) {
  z_stream zs = {};
  // Negative window bits make zlib write raw deflate data, with no zlib header or Adler-32
  // trailer, which is the form zip method 8 stores.
  deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // deflateBound is the worst-case output size for one Z_FINISH call, so a single deflate call has
  // room to finish; total_out then trims the unused slack.
  std::string out(deflateBound(&zs, static_cast<uLong>(data.size())) + 16, '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(&out[0]);
  zs.avail_out = static_cast<uInt>(out.size());
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

bool IsAscii(const std::string& s) {
  for (unsigned char c : s) {
    if (c >= 0x80) return false;
  }
  return true;
}

}  // namespace

std::string BuildZip(const std::vector<ZipTestEntry>& entries) {
  std::string out, central;
  for (const ZipTestEntry& e : entries) {
    // The CRC covers the uncompressed data and goes into both the local and the central header.
    uint32_t crc = crc32(0L, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size()));
    std::string body = e.deflate ? RawDeflate(e.data) : e.data;
    uint16_t method = e.deflate ? 8 : 0;
    // Bit 11 (0x0800) marks the name as UTF-8; names that are pure ASCII leave it clear.
    uint16_t flags = IsAscii(e.name) ? 0 : 0x0800;
    // Taken before the local header is written, so the central record points at that header's
    // first byte.
    uint32_t offset = static_cast<uint32_t>(out.size());
    Add32(out, 0x04034b50);
    Add16(out, 20);
    Add16(out, flags);
    Add16(out, method);
    // DOS time and date are both zero; next come the CRC, then the compressed size, then the
    // uncompressed size.
    Add32(out, 0);
    Add32(out, crc);
    Add32(out, static_cast<uint32_t>(body.size()));
    Add32(out, static_cast<uint32_t>(e.data.size()));
    Add16(out, static_cast<uint16_t>(e.name.size()));
    // There is no extra field, so the name follows the 30-byte local header directly and the body
    // follows the name.
    Add16(out, 0);
    out += e.name;
    out += body;
    Add32(central, 0x02014b50);
    // Version made by and version needed, both 20.
    Add16(central, 20);
    Add16(central, 20);
    Add16(central, flags);
    Add16(central, method);
    Add32(central, 0);
    Add32(central, crc);
    Add32(central, static_cast<uint32_t>(body.size()));
    Add32(central, static_cast<uint32_t>(e.data.size()));
    Add16(central, static_cast<uint16_t>(e.name.size()));
    // Extra length, comment length, disk start, internal attributes and external attributes are
    // all zero.
    Add16(central, 0);
    Add16(central, 0);
    Add16(central, 0);
    Add16(central, 0);
    Add32(central, 0);
    Add32(central, offset);
    central += e.name;
  }
  // The central directory starts right after the last entry's body.
  uint32_t dirOffset = static_cast<uint32_t>(out.size());
  out += central;
  Add32(out, 0x06054b50);
  // Both disk numbers are zero, and the entries on this disk equal the total: a single-disk
  // archive.
  Add16(out, 0);
  Add16(out, 0);
  Add16(out, static_cast<uint16_t>(entries.size()));
  Add16(out, static_cast<uint16_t>(entries.size()));
  Add32(out, static_cast<uint32_t>(central.size()));
  Add32(out, dirOffset);
  // The comment length is zero, so the end record is exactly the archive's last 22 bytes.
  Add16(out, 0);
  return out;
}

uint32_t ZipCentralDirOffset(const std::string& zip) {
  // Relies on the 22-byte end record having no comment, as BuildZip writes it; the
  // central-directory offset sits 16 bytes into it. The archive must be at least 22 bytes long.
  size_t end = zip.size() - 22;
  return static_cast<uint32_t>(static_cast<unsigned char>(zip[end + 16]) |
                               (static_cast<unsigned char>(zip[end + 17]) << 8) |
                               (static_cast<unsigned char>(zip[end + 18]) << 16) |
                               (static_cast<uint32_t>(static_cast<unsigned char>(zip[end + 19])) << 24));
}

// Overwrites bytes that already exist; at + 1 must lie inside the string, and PutLE32 needs at + 3
// inside it.
void PutLE16(std::string& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>(value >> 8);
}

void PutLE32(std::string& bytes, size_t at, uint32_t value) {
  PutLE16(bytes, at, static_cast<uint16_t>(value & 0xFFFF));
  PutLE16(bytes, at + 2, static_cast<uint16_t>(value >> 16));
}
