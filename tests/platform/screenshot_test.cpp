/*
 * Builds a skin archive in a temporary directory holding a layout and a generated PNG, points the
 * paint manager's global resource path and zip at it, and opens a window from the layout. The
 * client area is read back through WM_PRINTCLIENT into a DIB and checked by colour: the
 * background, the red and green parts of the picture, and dark and white pixels in the label. Each
 * title character is also drawn on its own and compared with the picture of a character that no
 * font has. The global resource settings are saved first and restored at the end, and the
 * picture's cache entry is dropped, so later tests see the state they had before.
 */
#include <gtest/gtest.h>
#include <objidl.h>
#include <windows.h>
// GDI+ needs the COM declarations above.
#include <gdiplus.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "tests/platform/test_windows.h"
#include "tests/platform/zip_writer.h"
#include "tests/support/platform/temp_dir.h"

namespace {

// A minimal PNG writer (8-bit RGBA, no filtering) for the test's picture.
std::string MakePng(int w, int h, const std::vector<uint32_t>& rgba) {
  // Appends v as four bytes, highest byte first.
  auto be32 = [](std::string& s, uint32_t v) {
    for (int i = 3; i >= 0; --i) s.push_back(static_cast<char>((v >> (i * 8)) & 0xFF));
  };
  // A chunk's length counts only its data, while the CRC covers the four type bytes and the data.
  auto chunk = [&](std::string& out, const char* type, const std::string& data) {
    be32(out, static_cast<uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    be32(out, crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
  };
  std::string raw;
  for (int y = 0; y < h; ++y) {
    // Each row starts with a zero filter byte, so the raw size is h * (1 + 4w): 64 * 257 = 16448
    // bytes for the test picture.
    raw.push_back('\0');
    for (int x = 0; x < w; ++x) {
      // Pixels are packed as 0xRRGGBBAA and written highest byte first.
      uint32_t p = rgba[static_cast<size_t>(y) * w + x];
      raw.push_back(static_cast<char>(p >> 24));
      raw.push_back(static_cast<char>(p >> 16));
      raw.push_back(static_cast<char>(p >> 8));
      raw.push_back(static_cast<char>(p));
    }
  }
  // Sizes the buffer for zlib's worst case, then shrinks it to the length compress actually wrote.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string z(size, '\0');
  compress(reinterpret_cast<Bytef*>(&z[0]), &size, reinterpret_cast<const Bytef*>(raw.data()),
           static_cast<uLong>(raw.size()));
  z.resize(size);
  std::string ihdr;
  be32(ihdr, static_cast<uint32_t>(w));
  be32(ihdr, static_cast<uint32_t>(h));
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);
  std::string png = "\x89PNG\r\n\x1a\n";
  chunk(png, "IHDR", ihdr);
  chunk(png, "IDAT", z);
  chunk(png, "IEND", "");
  return png;
}

// The same text as the title label, used below to draw its characters one by one.
const wchar_t kTitle[] = L"维洛浏览器";

// |text| drawn black on white in |font| on a 48-pixel square.
std::vector<uint32_t> GlyphPicture(HFONT font, const std::wstring& text) {
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = 48;
  // A negative height makes the DIB top-down, so row 0 of bits is the top row.
  bi.bmiHeader.biHeight = -48;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC dc = ::CreateCompatibleDC(nullptr);
  HBITMAP dib = ::CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ oldBitmap = ::SelectObject(dc, dib);
  HGDIOBJ oldFont = ::SelectObject(dc, font);
  RECT rc = {0, 0, 48, 48};
  ::FillRect(dc, &rc, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  ::SetBkMode(dc, TRANSPARENT);
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rc, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  ::GdiFlush();
  std::vector<uint32_t> picture(static_cast<uint32_t*>(bits), static_cast<uint32_t*>(bits) + 48 * 48);
  ::SelectObject(dc, oldFont);
  ::SelectObject(dc, oldBitmap);
  ::DeleteObject(dib);
  ::DeleteDC(dc);
  return picture;
}

// The picture control covers 20 to 84 on both axes, exactly the 64 by 64 PNG, and the label covers
// 110 to 300 by 20 to 80, the area scanned below.
const char kLayout[] =
    u8R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="320,200">
  <Font id="1" name="微软雅黑" size="24"/>
  <VerticalLayout name="root" bkcolor="#FF2050A0">
    <Control name="picture" float="true" pos="20,20,84,84" bkimage="file='Shot\flag.png'"/>
    <Label name="title" float="true" pos="110,20,300,80" bkcolor="#FFFFFFFF" textcolor="#FF000000"
           font="1" align="center" text="维洛浏览器"/>
  </VerticalLayout>
</Window>)";

class ShotWnd : public SkinWnd {
 public:
  // The layout is named by file, so it is loaded through the resource path and zip set in the
  // test.
  ShotWnd() : SkinWnd(L"shot.xml") {}
};

struct Pixels {
  int w = 0, h = 0;
  std::vector<uint32_t> bgra;  // top-down
  // Masks off the top byte so that only the three colour channels are compared.
  uint32_t At(int x, int y) const { return bgra[static_cast<size_t>(y) * w + x] & 0xFFFFFF; }
};

// True when each of the three channels is within 8 of the wanted value.
bool Near(uint32_t rgb, uint32_t want) {
  for (int shift = 0; shift <= 16; shift += 8) {
    int a = (rgb >> shift) & 0xFF, b = (want >> shift) & 0xFF;
    if (a - b > 8 || b - a > 8) return false;
  }
  return true;
}

bool SavePng(HBITMAP bmp, const std::wstring& path) {
  EnsureGdiplusStarted();
  UINT count = 0, size = 0;
  // GDI+'s two-call pattern: first the count and byte size, then the codec list into a buffer of
  // that size.
  Gdiplus::GetImageEncodersSize(&count, &size);
  std::vector<char> buf(size);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buf.data());
  Gdiplus::GetImageEncoders(count, size, codecs);
  for (UINT i = 0; i < count; ++i) {
    // Only the PNG encoder is used; false if none is found.
    if (wcscmp(codecs[i].MimeType, L"image/png") == 0) {
      Gdiplus::Bitmap image(bmp, nullptr);
      return image.Save(path.c_str(), &codecs[i].Clsid, nullptr) == Gdiplus::Ok;
    }
  }
  return false;
}

TEST(Screenshot, WindowFromASkinArchivePaintsColourPictureAndChineseText) {
  // The picture: red with a green square in the middle, so that a plain
  // fill cannot pass for it.
  std::vector<uint32_t> px(64 * 64, 0xE02020FF);
  // The green square covers picture pixels 24 to 40; with the control at 20, it is 44 to 60 in the
  // window, so 52,52 lies in its middle and 25,25 lies in the red part.
  for (int y = 24; y < 40; ++y)
    for (int x = 24; x < 40; ++x) px[static_cast<size_t>(y) * 64 + x] = 0x20C020FF;
  TempDir dir;
  ASSERT_TRUE(
      WriteFileBytes(dir.File(L"skin.zip"),
                     BuildZip({{"shot.xml", kLayout, true}, {"Shot/flag.png", MakePng(64, 64, px), false}})));
  // Saved so that the global settings can be restored at the end.
  std::wstring oldPath = CPaintManagerUI::GetResourcePath(), oldZip = CPaintManagerUI::GetResourceZip();
  CPaintManagerUI::SetResourcePath(dir.Path().c_str());
  CPaintManagerUI::SetResourceZip(L"skin.zip", false);

  ShotWnd wnd;
  // Created at 100 by 100; the checks below expect the client size to come from the layout
  // instead.
  ASSERT_NE(nullptr, wnd.Create(nullptr, L"shot", WS_POPUP, 0, 30, 30, 100, 100));
  RECT rc = {};
  ::GetClientRect(wnd.GetHWND(), &rc);
  EXPECT_EQ(320, rc.right);  // the layout's size
  EXPECT_EQ(200, rc.bottom);
  ::ShowWindow(wnd.GetHWND(), SW_SHOWNOACTIVATE);
  ::UpdateWindow(wnd.GetHWND());

  // Read the client area back through WM_PRINTCLIENT into a DIB: other
  // windows on the shared display cannot spoil it.
  Pixels shot;
  shot.w = rc.right;
  shot.h = rc.bottom;
  BITMAPINFO bmi = {};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = shot.w;
  bmi.bmiHeader.biHeight = -shot.h;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC screen = ::GetDC(nullptr);
  HBITMAP dib = ::CreateDIBSection(screen, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC mem = ::CreateCompatibleDC(screen);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(mem, dib);
  ::SendMessageW(wnd.GetHWND(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(mem), PRF_CLIENT);
  ::GdiFlush();
  // 320 * 200 pixels, top-down like the DIB.
  shot.bgra.assign(static_cast<uint32_t*>(bits), static_cast<uint32_t*>(bits) + shot.w * shot.h);

  EXPECT_TRUE(Near(shot.At(5, 5), 0x2050A0)) << std::hex << shot.At(5, 5);
  EXPECT_TRUE(Near(shot.At(315, 195), 0x2050A0));
  EXPECT_TRUE(Near(shot.At(25, 25), 0xE02020)) << std::hex << shot.At(25, 25);  // picture, red part
  EXPECT_TRUE(Near(shot.At(52, 52), 0x20C020)) << std::hex << shot.At(52, 52);  // its green square
  int dark = 0, white = 0;
  // Scans the label's 190 by 60 pixels; a channel sum below 200 counts as glyph ink and above 740
  // as the label's white.
  for (int y = 20; y < 80; ++y) {
    for (int x = 110; x < 300; ++x) {
      uint32_t p = shot.At(x, y);
      int lum = ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
      if (lum < 200) ++dark;
      if (lum > 740) ++white;
    }
  }
  EXPECT_GT(dark, 300);    // five glyphs of 24 px
  EXPECT_GT(white, 3000);  // on the label's own white
  // Every character is drawn from a real glyph (of the font or of a font
  // linked to it), not as the box of a character that no font has (an
  // unassigned code point).
  for (int i = 0; i < 5; ++i) {
    // Each title character, drawn alone in font 1, must differ from the picture of the reference
    // character named in the comment above.
    EXPECT_NE(GlyphPicture(wnd.Manager().GetFont(1), std::wstring(1, wchar_t(0x0378))),
              GlyphPicture(wnd.Manager().GetFont(1), std::wstring(1, kTitle[i])))
        << i;
  }

  ::SelectObject(mem, old);
  ::CreateDirectoryW(L"..\\artifacts", nullptr);
  EXPECT_TRUE(SavePng(dib, L"..\\artifacts\\uikit_screenshot.png"));
  ::DeleteDC(mem);
  ::DeleteObject(dib);
  ::DestroyWindow(wnd.GetHWND());
  // Drops the cached picture, whose archive lives in a temporary directory, so that a later load
  // of the same name does not reuse it.
  RemoveCachedImage(L"Shot\\flag.png");
  CPaintManagerUI::SetResourcePath(oldPath.c_str());
  CPaintManagerUI::SetResourceZip(oldZip.c_str(), false);
}

}  // namespace
