// The icon control: where it draws, what an inset does, and what it draws
// when there is nothing to draw.

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "components/ciconui.h"
#include "tests/support/platform/icon_file.h"
#include "tests/support/platform/temp_dir.h"

namespace {

const COLORREF kBackground = RGB(255, 255, 255);
const COLORREF kRed = RGB(255, 0, 0);

// A 32-bit top-down bitmap of |size| x |size| pixels.
HBITMAP Dib(int size, void** bits) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = size;
  info.bmiHeader.biHeight = -size;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

// A 32 x 32 icon of one opaque colour.
HICON SolidIcon(COLORREF color) {
  void* bits = nullptr;
  HBITMAP colour = Dib(32, &bits);
  uint32_t pixel = 0xFF000000u | (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
  for (int i = 0; i < 32 * 32; ++i) static_cast<uint32_t*>(bits)[i] = pixel;
  std::vector<BYTE> zeros(32 * 4, 0);
  HBITMAP mask = CreateBitmap(32, 32, 1, 1, zeros.data());
  ICONINFO ii = {TRUE, 0, 0, mask, colour};
  HICON icon = CreateIconIndirect(&ii);
  DeleteObject(colour);
  DeleteObject(mask);
  return icon;
}

// A 40 x 40 white canvas the control paints into.
class Canvas {
 public:
  Canvas() {
    m_dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    m_bitmap = Dib(40, &bits);
    m_old = SelectObject(m_dc, m_bitmap);
    RECT all = {0, 0, 40, 40};
    HBRUSH white = CreateSolidBrush(kBackground);
    FillRect(m_dc, &all, white);
    DeleteObject(white);
  }
  ~Canvas() {
    SelectObject(m_dc, m_old);
    DeleteObject(m_bitmap);
    DeleteDC(m_dc);
  }
  HDC Dc() const { return m_dc; }
  COLORREF At(int x, int y) const { return GetPixel(m_dc, x, y); }
  // The box around every pixel that is not the background; empty when none.
  RECT Painted() const {
    RECT box = {40, 40, 0, 0};
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x)
        if (At(x, y) != kBackground) {
          box.left = std::min<LONG>(box.left, x);
          box.top = std::min<LONG>(box.top, y);
          box.right = std::max<LONG>(box.right, x + 1);
          box.bottom = std::max<LONG>(box.bottom, y + 1);
        }
    return box.left < box.right ? box : RECT{0, 0, 0, 0};
  }

 private:
  HDC m_dc;
  HBITMAP m_bitmap;
  HGDIOBJ m_old;
};

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Describe(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

TEST(CIconUITest, InsetPlacesTheIconAndAnEmptyAreaDrawsNothing) {
  struct Case {
    const wchar_t* inset;  // null: none set
    RECT painted;          // what the icon covers; empty: nothing drawn
  };
  // The control covers 10,10 to 30,30.
  // clang-format off
  const Case cases[] = {
    {nullptr,          {10, 10, 30, 30}},
    {L"2,2,2,2",       {12, 12, 28, 28}},
    {L"0,5,10,0",      {10, 15, 20, 30}},
    {L"10,10,10,10",   {0, 0, 0, 0}},   // empty
    {L"15,15,15,15",   {0, 0, 0, 0}},   // inverted
    {L"0,0,25,0",      {0, 0, 0, 0}},   // inverted in one direction
  };
  // clang-format on
  HICON red = SolidIcon(kRed);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inset ? std::string(c.inset, c.inset + wcslen(c.inset)) : std::string("none"));
    Canvas canvas;
    CIconUI icon;
    icon.SetPos(RECT{10, 10, 30, 30});
    icon.SetIcon(red);
    if (c.inset) icon.SetAttribute(L"inset", c.inset);
    EXPECT_TRUE(icon.DoPaint(canvas.Dc(), RECT{0, 0, 40, 40}, nullptr));
    RECT painted = canvas.Painted();
    EXPECT_TRUE(SameRect(painted, c.painted)) << Describe(painted);
    if (!IsRectEmpty(&c.painted)) {
      EXPECT_EQ(canvas.At(c.painted.left, c.painted.top), kRed);
    }
  }
  // The owner's icon outlives every paint.
  ICONINFO info;
  EXPECT_TRUE(GetIconInfo(red, &info));
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  DestroyIcon(red);
}

TEST(CIconUITest, MalformedInsetLeavesTheInsetAsItWas) {
  const wchar_t* malformed[] = {L"", L"2,2", L"2,2,2,", L"a,b,c,d", L"1,2,3,4,5", L"1,2,3,4x", L"2,,2,2"};
  for (const wchar_t* text : malformed) {
    CIconUI icon;
    icon.SetAttribute(L"inset", L"1,2,3,4");
    icon.SetAttribute(L"inset", text);
    RECT inset = icon.GetIconInset();
    EXPECT_TRUE(SameRect(inset, RECT{1, 2, 3, 4}))
        << Describe(inset) << " after \"" << std::string(text, text + wcslen(text)) << "\"";
  }
  CIconUI icon;
  icon.SetAttribute(L"inset", L"-1,0,7,12");
  EXPECT_TRUE(SameRect(icon.GetIconInset(), RECT{-1, 0, 7, 12}));
}

TEST(CIconUITest, PaintsOnlyWhereAskedAndFallsBackToTheBlankFavicon) {
  HICON red = SolidIcon(kRed);
  {
    // Outside the paint rectangle, or as the stop control: nothing.
    Canvas canvas;
    CIconUI icon;
    icon.SetPos(RECT{10, 10, 30, 30});
    icon.SetIcon(red);
    EXPECT_FALSE(icon.DoPaint(canvas.Dc(), RECT{31, 31, 40, 40}, nullptr));
    EXPECT_FALSE(icon.DoPaint(canvas.Dc(), RECT{0, 0, 40, 40}, &icon));
    RECT painted = canvas.Painted();
    EXPECT_TRUE(IsRectEmpty(&painted));
  }
  {
    // The icon file of the layout, when there is no handle.
    TempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.File(L"green.ico"), IconFileBytes(32, RGB(0, 255, 0))));
    Canvas canvas;
    CIconUI icon;
    icon.SetPos(RECT{10, 10, 30, 30});
    icon.SetAttribute(L"icon", dir.File(L"green.ico").c_str());
    EXPECT_TRUE(icon.DoPaint(canvas.Dc(), RECT{0, 0, 40, 40}, nullptr));
    EXPECT_EQ(canvas.At(20, 20), RGB(0, 255, 0));
  }
  {
    // A missing file: the program's blank favicon, drawn the same way.
    Canvas expected;
    HICON blank = static_cast<HICON>(LoadImageW(nullptr, L"Favicon\\blank_favicon.ico", IMAGE_ICON, 0, 0,
                                                LR_DEFAULTSIZE | LR_LOADFROMFILE));
    ASSERT_NE(blank, nullptr);
    DrawIconEx(expected.Dc(), 10, 10, blank, 20, 20, 0, nullptr, DI_NORMAL);
    DestroyIcon(blank);
    Canvas canvas;
    CIconUI icon;
    icon.SetPos(RECT{10, 10, 30, 30});
    icon.SetAttribute(L"icon", L"missing\\nothing.ico");
    EXPECT_TRUE(icon.DoPaint(canvas.Dc(), RECT{0, 0, 40, 40}, nullptr));
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) ASSERT_EQ(canvas.At(x, y), expected.At(x, y)) << x << "," << y;
  }
  DestroyIcon(red);

  CIconUI icon;
  EXPECT_EQ(std::wstring(icon.GetClass()), L"IconUI");
  EXPECT_EQ(icon.GetInterface(L"Icon"), &icon);
  EXPECT_EQ(icon.GetInterface(L"Nothing"), nullptr);
}

}  // namespace
