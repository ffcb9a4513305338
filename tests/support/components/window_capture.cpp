#include "tests/support/components/window_capture.h"

// GDI+ needs the COM declarations.
#include <objidl.h>

#include <gdiplus.h>

#include "base/sysutils.h"

int WindowPicture::Count(RECT area, bool (*match)(uint32_t)) const {
  int count = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      int px = x - screen.left, py = y - screen.top;
      if (px >= 0 && py >= 0 && px < w && py < h && match(At(px, py))) ++count;
    }
  }
  return count;
}

bool CaptureWindows(const std::vector<HWND>& windows, WindowPicture* out) {
  RECT all = {0, 0, 0, 0};
  for (HWND hwnd : windows) {
    RECT rc = {};
    if (!::GetWindowRect(hwnd, &rc)) return false;
    if (all.right <= all.left)
      all = rc;
    else
      ::UnionRect(&all, &all, &rc);
  }
  out->screen = all;
  out->w = all.right - all.left;
  out->h = all.bottom - all.top;
  if (out->w <= 0 || out->h <= 0) return false;
  BITMAPINFO bmi = {};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = out->w;
  bmi.bmiHeader.biHeight = -out->h;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC screen = ::GetDC(nullptr);
  HBITMAP dib = ::CreateDIBSection(screen, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC mem = ::CreateCompatibleDC(screen);
  ::ReleaseDC(nullptr, screen);
  if (!dib || !mem) return false;
  HGDIOBJ old = ::SelectObject(mem, dib);
  RECT back = {0, 0, out->w, out->h};
  ::FillRect(mem, &back, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  for (HWND hwnd : windows) {
    POINT origin = {0, 0};
    ::ClientToScreen(hwnd, &origin);
    ::SetViewportOrgEx(mem, origin.x - all.left, origin.y - all.top, nullptr);
    ::SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(mem), PRF_CLIENT);
  }
  ::SetViewportOrgEx(mem, 0, 0, nullptr);
  ::GdiFlush();
  out->bgra.assign(static_cast<uint32_t*>(bits), static_cast<uint32_t*>(bits) + out->w * out->h);
  ::SelectObject(mem, old);
  ::DeleteDC(mem);
  ::DeleteObject(dib);
  return true;
}

std::wstring ArtifactPath(const std::wstring& name) {
  std::wstring folder = GetExeFolder() + L"..\\artifacts\\";
  ::CreateDirectoryW(folder.c_str(), nullptr);
  return folder + name;
}

bool SavePng(const WindowPicture& picture, const std::wstring& path) {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return false;
  bool saved = false;
  {
    std::vector<uint32_t> opaque(picture.bgra);
    for (uint32_t& p : opaque) p |= 0xFF000000;
    Gdiplus::Bitmap image(picture.w, picture.h, picture.w * 4, PixelFormat32bppARGB,
                          reinterpret_cast<BYTE*>(opaque.data()));
    UINT count = 0, size = 0;
    Gdiplus::GetImageEncodersSize(&count, &size);
    std::vector<char> buffer(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    Gdiplus::GetImageEncoders(count, size, codecs);
    for (UINT i = 0; i < count && !saved; ++i) {
      if (wcscmp(codecs[i].MimeType, L"image/png") == 0)
        saved = image.Save(path.c_str(), &codecs[i].Clsid, nullptr) == Gdiplus::Ok;
    }
  }
  Gdiplus::GdiplusShutdown(token);
  return saved;
}
