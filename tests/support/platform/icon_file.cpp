#include "tests/support/platform/icon_file.h"

namespace {

void Put16(std::string* out, uint16_t v) {
  out->push_back(static_cast<char>(v & 0xFF));
  out->push_back(static_cast<char>(v >> 8));
}

void Put32(std::string* out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v & 0xFFFF));
  Put16(out, static_cast<uint16_t>(v >> 16));
}

}  // namespace

std::string IconFileBytes(int size, uint32_t bgr) {
  // The image: a bitmap header of twice the height (colour, then mask).
  std::string image;
  Put32(&image, 40);
  Put32(&image, static_cast<uint32_t>(size));
  Put32(&image, static_cast<uint32_t>(size * 2));
  Put16(&image, 1);
  Put16(&image, 32);
  for (int i = 0; i < 6; ++i) Put32(&image, 0);
  // Pixels are stored blue, green, red, alpha.
  uint32_t pixel = 0xFF000000u | ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
  for (int i = 0; i < size * size; ++i) Put32(&image, pixel);
  // The AND mask, rows padded to 32 bits: every pixel shown.
  image.append(static_cast<size_t>(((size + 31) / 32) * 4 * size), '\0');

  std::string file;
  Put16(&file, 0);
  Put16(&file, 1);  // an icon
  Put16(&file, 1);  // one image
  file.push_back(static_cast<char>(size >= 256 ? 0 : size));
  file.push_back(static_cast<char>(size >= 256 ? 0 : size));
  file.push_back(0);
  file.push_back(0);
  Put16(&file, 1);
  Put16(&file, 32);
  Put32(&file, static_cast<uint32_t>(image.size()));
  Put32(&file, 22);
  return file + image;
}
