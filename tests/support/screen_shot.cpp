/*
 * Copies a screen rectangle into a 32-bit DIB section, which is returned, and also into the
 * caller's pixel vector.
 */
#include "tests/support/screen_shot.h"

HBITMAP CaptureScreen(const RECT& rc, ScreenShot* shot) {
  shot->w = rc.right - rc.left;
  shot->h = rc.bottom - rc.top;
  shot->bgra.clear();
  if (shot->w <= 0 || shot->h <= 0) return nullptr;
  BITMAPINFO bmi = {};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = shot->w;
  // A negative height makes the DIB top-down, so row 0 of the copied pixels is the top row.
  bmi.bmiHeader.biHeight = -shot->h;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP dib = CreateDIBSection(screen, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!dib) {
    ReleaseDC(nullptr, screen);
    return nullptr;
  }
  HDC mem = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(mem, dib);
  BitBlt(mem, 0, 0, shot->w, shot->h, screen, rc.left, rc.top, SRCCOPY);
  // Makes sure the BitBlt has reached the DIB's memory before its bits are copied out.
  GdiFlush();
  shot->bgra.assign(static_cast<uint32_t*>(bits), static_cast<uint32_t*>(bits) + shot->w * shot->h);
  SelectObject(mem, old);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return dib;
}
