// The sizes that picture files give in their headers, read without decoding
// anything: the favicon manager refuses a picture too large before the
// decoder allocates it.

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/iconmanager.h"

namespace {

const char kPngSignature[] = "\x89PNG\r\n\x1a\n";

// Reads the header fields of |bytes|; every read checks the length first.
class Reader {
 public:
  explicit Reader(const std::string& bytes) : m_bytes(bytes) {}

  bool Has(size_t at, size_t count) const { return at <= m_bytes.size() && count <= m_bytes.size() - at; }
  uint32_t Byte(size_t at) const { return static_cast<unsigned char>(m_bytes[at]); }
  bool Le16(size_t at, uint32_t* value) const {
    if (!Has(at, 2)) return false;
    *value = Byte(at) | Byte(at + 1) << 8;
    return true;
  }
  bool Le32(size_t at, uint32_t* value) const {
    if (!Has(at, 4)) return false;
    *value = Byte(at) | Byte(at + 1) << 8 | Byte(at + 2) << 16 | Byte(at + 3) << 24;
    return true;
  }
  bool Be16(size_t at, uint32_t* value) const {
    if (!Has(at, 2)) return false;
    *value = Byte(at) << 8 | Byte(at + 1);
    return true;
  }
  bool Be32(size_t at, uint32_t* value) const {
    if (!Has(at, 4)) return false;
    *value = Byte(at) << 24 | Byte(at + 1) << 16 | Byte(at + 2) << 8 | Byte(at + 3);
    return true;
  }
  bool Matches(size_t at, const char* text, size_t count) const {
    return Has(at, count) && m_bytes.compare(at, count, text, count) == 0;
  }

 private:
  const std::string& m_bytes;
};

// A signed 32-bit header field as a length: its magnitude.
long long Magnitude(uint32_t field) {
  long long value = static_cast<int32_t>(field);
  return value < 0 ? -value : value;
}

bool PngSize(const Reader& in, size_t at, long long* width, long long* height) {
  uint32_t w = 0, h = 0;
  if (!in.Matches(at, kPngSignature, 8) || !in.Matches(at + 12, "IHDR", 4)) return false;
  if (!in.Be32(at + 16, &w) || !in.Be32(at + 20, &h)) return false;
  *width = w;
  *height = h;
  return true;
}

// A DIB header (BITMAPCOREHEADER or BITMAPINFOHEADER and its successors).
bool DibSize(const Reader& in, size_t at, long long* width, long long* height) {
  uint32_t size = 0, w = 0, h = 0;
  if (!in.Le32(at, &size)) return false;
  if (size == 12) {
    if (!in.Le16(at + 4, &w) || !in.Le16(at + 6, &h)) return false;
    *width = w;
    *height = h;
    return true;
  }
  if (size < 40 || !in.Le32(at + 4, &w) || !in.Le32(at + 8, &h)) return false;
  *width = Magnitude(w);
  *height = Magnitude(h);
  return true;
}

bool BmpSize(const Reader& in, long long* width, long long* height) {
  return in.Matches(0, "BM", 2) && DibSize(in, 14, width, height);
}

// Every picture of an icon file counts, as its directory gives it and as the
// picture's own header gives it: the decoder may take any of them.
bool IcoSize(const Reader& in, long long* width, long long* height) {
  uint32_t reserved = 1, type = 0, count = 0;
  if (!in.Le16(0, &reserved) || !in.Le16(2, &type) || !in.Le16(4, &count)) return false;
  if (reserved != 0 || (type != 1 && type != 2) || count == 0) return false;
  long long maxWidth = 0, maxHeight = 0;
  for (uint32_t i = 0; i < count; ++i) {
    size_t entry = 6 + static_cast<size_t>(i) * 16;
    uint32_t offset = 0;
    if (!in.Has(entry, 16) || !in.Le32(entry + 12, &offset)) return false;
    long long w = in.Byte(entry) ? in.Byte(entry) : 256;
    long long h = in.Byte(entry + 1) ? in.Byte(entry + 1) : 256;
    long long ownWidth = 0, ownHeight = 0;
    if (in.Matches(offset, kPngSignature, 8)) {
      if (!PngSize(in, offset, &ownWidth, &ownHeight)) return false;
    } else {
      if (!DibSize(in, offset, &ownWidth, &ownHeight)) return false;
      ownHeight /= 2;  // the colour and the mask picture, one above the other
    }
    maxWidth = std::max({maxWidth, w, ownWidth});
    maxHeight = std::max({maxHeight, h, ownHeight});
  }
  *width = maxWidth;
  *height = maxHeight;
  return true;
}

// The logical screen and every picture's place on it, which may reach
// beyond it, and how many pictures there are: the decoder reads every frame
// of the file when it opens it. A record of no known kind ends the walk as
// it ends the decoder's reading; the end of the bytes ends it too.
bool GifSize(const Reader& in, long long* width, long long* height, long long* frames) {
  uint32_t w = 0, h = 0, packed = 0;
  if (!(in.Matches(0, "GIF87a", 6) || in.Matches(0, "GIF89a", 6))) return false;
  if (!in.Le16(6, &w) || !in.Le16(8, &h) || !in.Has(10, 1)) return false;
  packed = in.Byte(10);
  size_t at = 13;
  if (packed & 0x80) at += static_cast<size_t>(3) << ((packed & 7) + 1);
  // Data sub-blocks, up to the empty one; |at| then lies past it.
  auto skipBlocks = [&in](size_t* at) {
    while (in.Has(*at, 1) && in.Byte(*at) != 0) *at += in.Byte(*at) + 1;
    ++*at;
  };
  long long maxWidth = w, maxHeight = h, count = 0;
  while (in.Has(at, 1)) {
    uint32_t kind = in.Byte(at);
    if (kind == 0x3B) break;  // the trailer
    if (kind == 0x21) {       // an extension: its label, then its blocks
      at += 2;
      skipBlocks(&at);
    } else if (kind == 0x2C) {  // a picture: its descriptor, colour table, code size and data
      uint32_t left = 0, top = 0, frameWidth = 0, frameHeight = 0;
      if (!in.Le16(at + 1, &left) || !in.Le16(at + 3, &top) || !in.Le16(at + 5, &frameWidth) ||
          !in.Le16(at + 7, &frameHeight) || !in.Has(at + 9, 1))
        return false;
      maxWidth = std::max<long long>(maxWidth, left + frameWidth);
      maxHeight = std::max<long long>(maxHeight, top + frameHeight);
      ++count;
      uint32_t local = in.Byte(at + 9);
      at += 10;
      if (local & 0x80) at += static_cast<size_t>(3) << ((local & 7) + 1);
      at += 1;
      skipBlocks(&at);
    } else {
      return false;
    }
  }
  *width = maxWidth;
  *height = maxHeight;
  *frames = count;
  return true;
}

// The first start-of-frame segment's size, where the decoder finds it.
// Both step over segments by their lengths alike; but the decoder looks for
// the next marker past any bytes that are no marker and past a stuffed
// "FF 00", where this walk cannot follow it, so either ends the walk (the
// picture is refused). So do a marker the decoder stops at and a length too
// short to hold itself.
bool JpegSize(const Reader& in, long long* width, long long* height) {
  if (!in.Matches(0, "\xFF\xD8", 2)) return false;
  size_t at = 2;
  for (;;) {
    if (!in.Has(at, 2) || in.Byte(at) != 0xFF) return false;
    uint32_t marker = in.Byte(at + 1);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      at += 2;
      continue;
    }
    bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    // The segments the decoder reads or passes over by their length:
    // tables, restart interval, line count, application data, comments.
    bool segment = marker == 0xC4 || marker == 0xCC || marker == 0xDB || marker == 0xDC || marker == 0xDD ||
                   (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE;
    if (!frame && !segment) return false;  // stuffed zero, data or the end before any frame, or unknown
    uint32_t length = 0;
    if (!in.Be16(at + 2, &length) || length < 2) return false;
    if (frame) {
      uint32_t h = 0, w = 0;
      if (!in.Be16(at + 5, &h) || !in.Be16(at + 7, &w) || h == 0) return false;
      *width = w;
      *height = h;
      return true;
    }
    at += 2 + length;
  }
}

}  // namespace

bool IconManager::PictureSize(const std::string& bytes, long long* width, long long* height,
                              long long* area) {
  Reader in(bytes);
  long long w = 0, h = 0, frames = 1;
  bool known = PngSize(in, 0, &w, &h) || IcoSize(in, &w, &h) || BmpSize(in, &w, &h) ||
               GifSize(in, &w, &h, &frames) || JpegSize(in, &w, &h);
  if (!known) return false;
  *width = w;
  *height = h;
  // Each frame of a GIF is a picture of the whole screen to the decoder.
  *area = w * h * frames;
  return true;
}
