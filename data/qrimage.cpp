#include "data/qrimage.h"

#include <qrencode.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "data/wholefile.h"

namespace {

const int kModulePixels = 8;
const size_t kHeaderSize = 54;  // file header (14) + information header (40)

struct QrCodeDeleter {
  void operator()(QRcode* code) const { QRcode_free(code); }
};

void Put16(unsigned char* at, uint16_t value) {
  at[0] = static_cast<unsigned char>(value);
  at[1] = static_cast<unsigned char>(value >> 8);
}

void Put32(unsigned char* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

void WriteHeaders(unsigned char* out, uint32_t pixels, uint32_t pixelBytes) {
  Put16(out + 0, 0x4D42);  // "BM"
  Put32(out + 2, static_cast<uint32_t>(kHeaderSize) + pixelBytes);
  Put32(out + 10, static_cast<uint32_t>(kHeaderSize));
  Put32(out + 14, 40);
  Put32(out + 18, pixels);
  // A negative height makes the rows run top to bottom.
  Put32(out + 22, static_cast<uint32_t>(-static_cast<int32_t>(pixels)));
  Put16(out + 26, 1);
  Put16(out + 28, 24);
  // Compression, image size, resolutions and colour counts stay 0.
}

}  // namespace

int WriteQrBmp(const wchar_t* path, const char* text) {
  if (!path || !text) return -1;
  std::unique_ptr<QRcode, QrCodeDeleter> code(QRcode_encodeString(text, 0, QR_ECLEVEL_H, QR_MODE_8, 1));
  if (!code) {
    printf("NULL returned");
    return -1;
  }

  const int width = code->width;
  const uint32_t pixels = static_cast<uint32_t>(width) * kModulePixels;
  // Three bytes a pixel and eight pixels a module: a row is 24 bytes a module,
  // always a multiple of four, so rows need no padding.
  const size_t rowBytes = static_cast<size_t>(pixels) * 3;
  const size_t pixelBytes = rowBytes * pixels;

  std::vector<unsigned char> file;
  try {
    file.assign(kHeaderSize + pixelBytes, 0xFF);
  } catch (const std::bad_alloc&) {
    printf("Out of memory");
    return -1;
  }
  std::fill(file.begin(), file.begin() + kHeaderSize, 0);
  WriteHeaders(file.data(), pixels, static_cast<uint32_t>(pixelBytes));

  unsigned char* image = file.data() + kHeaderSize;
  for (int i = 0; i < width; ++i) {
    for (int j = 0; j < width; ++j) {
      if (!(code->data[i * width + j] & 1)) continue;  // a light module stays white
      for (int y = 0; y < kModulePixels; ++y) {
        unsigned char* pixel = image + (static_cast<size_t>(i) * kModulePixels + y) * rowBytes +
                               static_cast<size_t>(j) * kModulePixels * 3;
        for (int x = 0; x < kModulePixels; ++x, pixel += 3) {
          pixel[0] = 0xFF;  // blue
          pixel[1] = 0x00;  // green
          pixel[2] = 0x00;  // red
        }
      }
    }
  }

  if (!WriteWholeFile(path, file.data(), file.size())) {
    printf("Unable to open file");
    return -1;
  }
  return 0;
}
