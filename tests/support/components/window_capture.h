#pragma once

// Pictures of windows as they paint themselves (WM_PRINTCLIENT), which also
// works for windows that are not on the display (a window station of the
// test's own), or of the display itself, kept as PNG files among the build's
// artefacts.

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct WindowPicture {
  RECT screen = {0, 0, 0, 0};  // the part of the screen the picture covers
  int w = 0, h = 0;
  std::vector<uint32_t> bgra;  // top-down, 0x00RRGGBB
  uint32_t At(int x, int y) const { return bgra[static_cast<size_t>(y) * w + x] & 0xFFFFFF; }
  // The pixel at a screen point.
  uint32_t AtScreen(POINT pt) const { return At(pt.x - screen.left, pt.y - screen.top); }
  // How many pixels of |area| (screen coordinates) |match| accepts.
  int Count(RECT area, bool (*match)(uint32_t)) const;
};

// Colours the browser's pictures are checked for: the yellow of the folder
// icons, and dark pixels (text, lines).
bool IsFolderYellow(uint32_t pixel);
bool IsDark(uint32_t pixel);

// Paints each window's client area at its place on the screen, the later
// ones over the earlier, into one picture covering them all.
bool CaptureWindows(const std::vector<HWND>& windows, WindowPicture* out);
// The display's |area| (screen coordinates) as the user sees it.
bool CaptureScreen(const RECT& area, WindowPicture* out);
// "<build>/artifacts/<name>"; the folder is made when missing.
std::wstring ArtifactPath(const std::wstring& name);
bool SavePng(const WindowPicture& picture, const std::wstring& path);
