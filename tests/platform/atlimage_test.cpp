// CImage: pictures read and written through GDI+.

#include <windows.h>
// Needs the base types first.
#include <gdiplus.h>

#include <memory>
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

TEST(CImageTest, AnAttachedBitmapIsSavedOpaqueAtItsSize) {
  TempDir dir;
  // A picture drawn as a window's copy is: a bitmap compatible with the
  // screen, red with a blue corner.
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 30, 20);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all = {0, 0, 30, 20}, corner = {20, 10, 30, 20};
  HBRUSH red = CreateSolidBrush(RGB(220, 20, 20)), blue = CreateSolidBrush(RGB(20, 20, 220));
  FillRect(dc, &all, red);
  FillRect(dc, &corner, blue);
  DeleteObject(red);
  DeleteObject(blue);
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);

  CImage image;
  image.Attach(bitmap);
  ASSERT_FALSE(image.IsNull());
  EXPECT_EQ(image.GetWidth(), 30);
  EXPECT_EQ(image.GetHeight(), 20);
  EXPECT_EQ(GetObjectType(bitmap), 0u) << "the attached handle is the picture's to delete";
  ASSERT_EQ(S_OK, image.Save(dir.File(L"shot.png").c_str()));

  // Read back as any viewer does: every pixel opaque. (GDI+ stays started,
  // as the picture code keeps it.)
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartupInput input;
  ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
  {
    std::unique_ptr<Gdiplus::Bitmap> png(Gdiplus::Bitmap::FromFile(dir.File(L"shot.png").c_str()));
    ASSERT_TRUE(png && png->GetLastStatus() == Gdiplus::Ok);
    EXPECT_EQ(png->GetWidth(), 30u);
    EXPECT_EQ(png->GetHeight(), 20u);
    Gdiplus::Color at;
    ASSERT_EQ(png->GetPixel(2, 2, &at), Gdiplus::Ok);
    EXPECT_EQ(at.GetValue(), Gdiplus::Color::MakeARGB(255, 220, 20, 20));
    ASSERT_EQ(png->GetPixel(25, 15, &at), Gdiplus::Ok);
    EXPECT_EQ(at.GetValue(), Gdiplus::Color::MakeARGB(255, 20, 20, 220));
  }

  // What is no bitmap gives no picture, and takes the one held before.
  image.Attach(nullptr);
  EXPECT_TRUE(image.IsNull());
  image.Attach(reinterpret_cast<HBITMAP>(CreateSolidBrush(RGB(1, 2, 3))));
  EXPECT_TRUE(image.IsNull());
  EXPECT_TRUE(FAILED(image.Save(dir.File(L"none.png").c_str())));
}

}  // namespace
