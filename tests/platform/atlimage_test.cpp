// CImage: pictures read and written through GDI+.

#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/atl/atlimage.h"
#include "tests/support/platform/icon_file.h"
#include "tests/support/platform/temp_dir.h"

namespace {

// The colour of the picture's pixel (x, y), as COLORREF, read back through
// a device context.
COLORREF PixelOf(const CImage& image, int x, int y) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, static_cast<HBITMAP>(image));
  COLORREF color = GetPixel(dc, x, y);
  SelectObject(dc, old);
  DeleteDC(dc);
  return color;
}

TEST(CImageTest, IconBecomesAPngWithItsSizeAndColours) {
  TempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir.File(L"icon.ico"), IconFileBytes(24, RGB(200, 30, 60))));
  CImage icon;
  ASSERT_EQ(S_OK, icon.Load(dir.File(L"icon.ico").c_str()));
  EXPECT_FALSE(icon.IsNull());
  EXPECT_EQ(icon.GetWidth(), 24);
  EXPECT_EQ(icon.GetHeight(), 24);
  // The source file is let go at once.
  EXPECT_TRUE(DeleteFileW(dir.File(L"icon.ico").c_str()));

  ASSERT_EQ(S_OK, icon.Save(dir.File(L"icon.png").c_str()));
  std::string png = ReadFileBytes(dir.File(L"icon.png"));
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  CImage back;
  ASSERT_EQ(S_OK, back.Load(dir.File(L"icon.png").c_str()));
  EXPECT_EQ(back.GetWidth(), 24);
  EXPECT_EQ(PixelOf(back, 0, 0), RGB(200, 30, 60));
  EXPECT_EQ(PixelOf(back, 23, 23), RGB(200, 30, 60));
}

TEST(CImageTest, WhatCannotBeReadOrWrittenFailsAndChangesNothing) {
  TempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir.File(L"garbage.ico"), "<html>no picture</html>"));
  ASSERT_TRUE(WriteFileBytes(dir.File(L"cut.ico"), IconFileBytes(16, RGB(1, 2, 3)).substr(0, 40)));
  ASSERT_TRUE(WriteFileBytes(dir.File(L"good.ico"), IconFileBytes(16, RGB(1, 2, 3))));
  CImage image;
  ASSERT_EQ(S_OK, image.Load(dir.File(L"good.ico").c_str()));
  for (const wchar_t* name : {L"garbage.ico", L"cut.ico", L"missing.ico", L""}) {
    EXPECT_TRUE(FAILED(image.Load(dir.File(name).c_str()))) << name;
    EXPECT_EQ(image.GetWidth(), 16) << "the picture read before stays";
  }
  // Formats are chosen by extension; one without a known extension fails.
  EXPECT_TRUE(FAILED(image.Save(dir.File(L"picture.xyz").c_str())));
  EXPECT_TRUE(FAILED(image.Save(dir.File(L"noextension").c_str())));
  EXPECT_FALSE(FileExists(dir.File(L"picture.xyz")));
  EXPECT_EQ(S_OK, image.Save(dir.File(L"picture.bmp").c_str()));
  EXPECT_EQ(ReadFileBytes(dir.File(L"picture.bmp")).substr(0, 2), "BM");
  // A folder that does not exist is a failure, not a crash.
  EXPECT_TRUE(FAILED(image.Save(dir.File(L"nowhere\\picture.png").c_str())));

  CImage empty;
  EXPECT_TRUE(empty.IsNull());
  EXPECT_TRUE(FAILED(empty.Save(dir.File(L"empty.png").c_str())));
  image.Destroy();
  EXPECT_TRUE(image.IsNull());
}

}  // namespace
