#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>

#include "data/qrimage.h"
#include "tests/support/platform/temp_dir.h"

namespace {

uint32_t Read32(const std::string& file, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(file[at + i]);
  return value;
}

uint16_t Read16(const std::string& file, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(file[at]) |
                               (static_cast<unsigned char>(file[at + 1]) << 8));
}

// Reads a QR bitmap back into modules: true for a dark (blue) module. Each
// 8x8 block must be one colour, blue on white and nothing else.
class QrBitmap {
 public:
  explicit QrBitmap(const std::string& file) : m_file(file) {}

  // Checks the headers and returns the width in modules, 0 when they are wrong.
  int CheckHeaders() const {
    EXPECT_GE(m_file.size(), 54u);
    if (m_file.size() < 54) return 0;
    uint32_t pixels = Read32(m_file, 18);
    EXPECT_EQ("BM", m_file.substr(0, 2));
    EXPECT_EQ(m_file.size(), Read32(m_file, 2));
    EXPECT_EQ(0u, Read32(m_file, 6));
    EXPECT_EQ(54u, Read32(m_file, 10));
    EXPECT_EQ(40u, Read32(m_file, 14));
    EXPECT_EQ(-static_cast<int32_t>(pixels), static_cast<int32_t>(Read32(m_file, 22)));
    EXPECT_EQ(1, Read16(m_file, 26));
    EXPECT_EQ(24, Read16(m_file, 28));
    for (size_t at = 30; at < 54; at += 4) EXPECT_EQ(0u, Read32(m_file, at)) << at;
    EXPECT_EQ(0u, pixels % 8);
    EXPECT_EQ(54u + pixels * 3 * pixels, m_file.size());
    return static_cast<int>(pixels / 8);
  }

  bool Dark(int width, int row, int column) const {
    size_t rowBytes = static_cast<size_t>(width) * 24;
    const std::string blue("\xff\x00\x00", 3);
    const std::string white("\xff\xff\xff", 3);
    bool dark = Pixel(rowBytes, row * 8, column * 8) == blue;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        std::string pixel = Pixel(rowBytes, row * 8 + y, column * 8 + x);
        EXPECT_EQ(dark ? blue : white, pixel) << "module " << row << "," << column;
      }
    return dark;
  }

 private:
  std::string Pixel(size_t rowBytes, int y, int x) const {
    return m_file.substr(54 + y * rowBytes + x * 3, 3);
  }
  std::string m_file;
};

// The 7x7 finder pattern whose top-left module is (row, column): a dark ring,
// a light ring and a dark 3x3 centre.
bool IsFinder(const QrBitmap& bitmap, int width, int row, int column) {
  for (int i = 0; i < 7; ++i)
    for (int j = 0; j < 7; ++j) {
      bool ring = i == 0 || i == 6 || j == 0 || j == 6;
      bool centre = i >= 2 && i <= 4 && j >= 2 && j <= 4;
      if (bitmap.Dark(width, row + i, column + j) != (ring || centre)) return false;
    }
  return true;
}

void CheckQrLayout(const std::string& file, int expectedWidth) {
  QrBitmap bitmap(file);
  int width = bitmap.CheckHeaders();
  ASSERT_GT(width, 0);
  if (expectedWidth) {
    EXPECT_EQ(expectedWidth, width);
  }
  EXPECT_EQ(0, (width - 17) % 4);  // 17 + 4 x version modules
  // Finder patterns in three corners, none in the fourth: the picture is
  // neither flipped nor mirrored.
  EXPECT_TRUE(IsFinder(bitmap, width, 0, 0));
  EXPECT_TRUE(IsFinder(bitmap, width, 0, width - 7));
  EXPECT_TRUE(IsFinder(bitmap, width, width - 7, 0));
  EXPECT_FALSE(IsFinder(bitmap, width, width - 7, width - 7));
  // The timing patterns alternate between the finders.
  for (int k = 8; k < width - 8; ++k) {
    EXPECT_EQ(k % 2 == 0, bitmap.Dark(width, 6, k)) << k;
    EXPECT_EQ(k % 2 == 0, bitmap.Dark(width, k, 6)) << k;
  }
}

}  // namespace

TEST(QrImage, ShortTextIsVersionOneBitmap) {
  TempDir dir;
  std::wstring path = dir.File(L"二维码.bmp");
  ASSERT_EQ(0, WriteQrBmp(path.c_str(), "ZR-1234"));
  std::string file = ReadFileBytes(path);
  EXPECT_EQ(54u + 504u * 168u, file.size());
  CheckQrLayout(file, 21);

  // The system's own bitmap loader reads it as a 168 x 168 picture.
  HBITMAP loaded = static_cast<HBITMAP>(
      LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  ASSERT_TRUE(loaded);
  BITMAP info = {};
  GetObjectW(loaded, sizeof(info), &info);
  EXPECT_EQ(168, info.bmWidth);
  EXPECT_EQ(168, std::abs(info.bmHeight));
  EXPECT_EQ(24, info.bmBitsPixel);
  DeleteObject(loaded);
}

TEST(QrImage, LongTextGetsALargerVersion) {
  TempDir dir;
  std::wstring path = dir.File(L"long.bmp");
  std::string text;
  for (int i = 0; text.size() < 700; ++i) text += "https://example.com/中文/" + std::to_string(i) + "?q=a&b ";
  ASSERT_EQ(0, WriteQrBmp(path.c_str(), text.c_str()));
  std::string file = ReadFileBytes(path);
  CheckQrLayout(file, 0);
  EXPECT_GT(Read32(file, 18), 21u * 8u * 4u);
}

TEST(QrImage, FailuresWriteNoFile) {
  TempDir dir;
  // Beyond what any version holds at level H (1,273 bytes).
  std::string tooLong(3000, 'x');
  EXPECT_EQ(-1, WriteQrBmp(dir.File(L"big.bmp").c_str(), tooLong.c_str()));
  EXPECT_FALSE(FileExists(dir.File(L"big.bmp")));
  EXPECT_EQ(-1, WriteQrBmp(dir.File(L"missing\\qr.bmp").c_str(), "text"));
  EXPECT_EQ(-1, WriteQrBmp(nullptr, "text"));
  EXPECT_EQ(-1, WriteQrBmp(dir.File(L"null.bmp").c_str(), nullptr));
  EXPECT_FALSE(FileExists(dir.File(L"null.bmp")));

  // A failed rewrite keeps the picture that was there.
  std::wstring path = dir.File(L"keep.bmp");
  ASSERT_EQ(0, WriteQrBmp(path.c_str(), "first"));
  std::string before = ReadFileBytes(path);
  EXPECT_EQ(-1, WriteQrBmp(path.c_str(), tooLong.c_str()));
  EXPECT_EQ(before, ReadFileBytes(path));
}
