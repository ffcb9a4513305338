#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

// A picture of a part of the display, as the user sees it: 32-bit pixels,
// top row first.
struct ScreenShot {
  int w = 0, h = 0;
  std::vector<uint32_t> bgra;
  // The pixel's colour as 0xRRGGBB.
  uint32_t At(int x, int y) const { return bgra[static_cast<size_t>(y) * w + x] & 0xFFFFFF; }
};

// Takes |rc| (screen coordinates) into |shot|. Returns the picture as a
// bitmap the caller deletes (for saving), or null when nothing was taken.
HBITMAP CaptureScreen(const RECT& rc, ScreenShot* shot);
