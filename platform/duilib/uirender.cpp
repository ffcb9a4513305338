/*
 * Small GDI helpers that take 0xAARRGGBB colours. A fully opaque fill uses a solid brush; a
 * translucent fill stretches one premultiplied pixel with AlphaBlend; borders are four fills; text
 * goes through DrawTextW. The text helper restores the mode, colour and font it changes.
 */
#include "platform/duilib/uirender.h"

#include "platform/duilib/uiutil.h"

COLORREF DuiRgb(DWORD argb) {
  // The alpha byte is dropped. Example: 0xFF336699 gives RGB(0x33, 0x66, 0x99).
  return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

void DuiFillColor(HDC hDC, const RECT& rc, DWORD argb) {
  BYTE alpha = static_cast<BYTE>(argb >> 24);
  if (alpha == 0 || RectIsEmpty(rc)) return;
  if (alpha == 255) {
    HBRUSH brush = CreateSolidBrush(DuiRgb(argb));
    FillRect(hDC, &rc, brush);
    DeleteObject(brush);
    return;
  }
  // A one-pixel premultiplied bitmap stretched over the rectangle.
  BITMAPINFO bmi = {};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = 1;
  bmi.bmiHeader.biHeight = 1;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(hDC, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!dib) return;
  BYTE* p = static_cast<BYTE*>(bits);
  // The bytes are in blue, green, red, alpha order and premultiplied by alpha, as AC_SRC_ALPHA
  // requires. Example: 0x80FF0000 gives a red byte of 255*128/255 = 128.
  p[0] = static_cast<BYTE>((argb & 0xFF) * alpha / 255);
  p[1] = static_cast<BYTE>(((argb >> 8) & 0xFF) * alpha / 255);
  p[2] = static_cast<BYTE>(((argb >> 16) & 0xFF) * alpha / 255);
  p[3] = alpha;
  HDC mem = CreateCompatibleDC(hDC);
  HGDIOBJ old = SelectObject(mem, dib);
  BLENDFUNCTION bf = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  // The single pixel is stretched over the whole rectangle, with a constant alpha of 255 so only
  // the pixel's own alpha applies.
  AlphaBlend(hDC, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, mem, 0, 0, 1, 1, bf);
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(dib);
}

void DuiDrawBorder(HDC hDC, const RECT& rc, int size, DWORD argb) {
  if (size <= 0) return;
  // The top and bottom strips span the full width, and the side strips fill only between them. No
  // corner is painted twice, so a translucent border does not come out darker at its corners.
  DuiFillColor(hDC, RECT{rc.left, rc.top, rc.right, rc.top + size}, argb);
  DuiFillColor(hDC, RECT{rc.left, rc.bottom - size, rc.right, rc.bottom}, argb);
  DuiFillColor(hDC, RECT{rc.left, rc.top + size, rc.left + size, rc.bottom - size}, argb);
  DuiFillColor(hDC, RECT{rc.right - size, rc.top + size, rc.right, rc.bottom - size}, argb);
}

void DuiDrawText(HDC hDC, const RECT& rc, const std::wstring& text, DWORD argb, HFONT font, UINT style) {
  if (text.empty() || RectIsEmpty(rc)) return;
  RECT r = rc;
  int oldMode = SetBkMode(hDC, TRANSPARENT);
  COLORREF oldColor = SetTextColor(hDC, DuiRgb(argb));
  // The font is selected only when one is given; otherwise the DC's current font is used and
  // nothing needs restoring.
  HGDIOBJ oldFont = font ? SelectObject(hDC, font) : nullptr;
  // DT_NOPREFIX makes an "&" show as itself instead of underlining the next character.
  DrawTextW(hDC, text.c_str(), static_cast<int>(text.size()), &r, style | DT_NOPREFIX);
  if (oldFont) SelectObject(hDC, oldFont);
  SetTextColor(hDC, oldColor);
  SetBkMode(hDC, oldMode);
}
