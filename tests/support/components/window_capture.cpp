/*
 * Captures windows or a screen area into a WindowPicture of 32-bit pixels, counts pixels that pass
 * a colour test, and saves pictures as PNG. Both capture paths size the picture from a screen
 * rectangle. PictureCanvas then creates a matching top-down DIB selected into a memory DC, the
 * capture draws into it, and Take copies the pixels out before the canvas frees its GDI objects.
 * CaptureWindows has each window paint its own client area with WM_PRINTCLIENT, while
 * CaptureScreen copies what the display shows.
 */
#include "tests/support/components/window_capture.h"

// GDI+ needs the COM declarations.
#include <objidl.h>

#include <gdiplus.h>

#include "base/sysutils.h"

int WindowPicture::Count(RECT area, bool (*match)(uint32_t)) const {
  int count = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      // The area is in screen coordinates, and points outside the picture are skipped, so an area
      // that only partly overlaps the picture counts only the overlap.
      int px = x - screen.left, py = y - screen.top;
      if (px >= 0 && py >= 0 && px < w && py < h && match(At(px, py))) ++count;
    }
  }
  return count;
}

bool IsFolderYellow(uint32_t p) {
  // Splits 0x00RRGGBB into channels; 0xF0C040 gives r 240, g 192, b 64, which counts as yellow.
  int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  return r > 200 && g > 140 && b < 120;
}

bool IsDark(uint32_t p) {
  // The channel sum must be under 300: 0x606060 sums to 288 and is dark, while 0x808080 sums to
  // 384 and is not.
  return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 300;
}

namespace {

// A top-down 32-bit bitmap of the picture's size, selected into a memory
// device context; Take copies its pixels into the picture and frees both.
class PictureCanvas {
 public:
  explicit PictureCanvas(WindowPicture* picture) : m_picture(picture) {
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = picture->w;
    // A negative height makes the DIB top-down, so row 0 is the top row, matching how At indexes
    // rows.
    bmi.bmiHeader.biHeight = -picture->h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    HDC screen = ::GetDC(nullptr);
    m_dib = ::CreateDIBSection(screen, &bmi, DIB_RGB_COLORS, &m_bits, nullptr, 0);
    m_dc = ::CreateCompatibleDC(screen);
    ::ReleaseDC(nullptr, screen);
    // m_old is set only when both objects exist and the select succeeds; Ready depends on it, and
    // the destructor restores it before deleting the DC.
    if (m_dib && m_dc) m_old = ::SelectObject(m_dc, m_dib);
  }
  ~PictureCanvas() {
    if (m_old) ::SelectObject(m_dc, m_old);
    if (m_dc) ::DeleteDC(m_dc);
    if (m_dib) ::DeleteObject(m_dib);
  }
  bool Ready() const { return m_old != nullptr; }
  HDC Dc() const { return m_dc; }
  void Take() {
    ::GdiFlush();
    const uint32_t* bits = static_cast<const uint32_t*>(m_bits);
    // At 32 bits per pixel the rows need no padding, so the bits are exactly w*h pixels, row after
    // row.
    m_picture->bgra.assign(bits, bits + m_picture->w * m_picture->h);
  }

 private:
  WindowPicture* m_picture;
  HBITMAP m_dib = nullptr;
  HDC m_dc = nullptr;
  HGDIOBJ m_old = nullptr;
  void* m_bits = nullptr;
};

}  // namespace

bool CaptureWindows(const std::vector<HWND>& windows, WindowPicture* out) {
  RECT all = {0, 0, 0, 0};
  for (HWND hwnd : windows) {
    RECT rc = {};
    // If any window's rectangle cannot be read, the whole capture fails.
    if (!::GetWindowRect(hwnd, &rc)) return false;
    // all starts empty, so the first window's rectangle becomes it and the later ones are unioned
    // in.
    if (all.right <= all.left)
      all = rc;
    else
      ::UnionRect(&all, &all, &rc);
  }
  out->screen = all;
  out->w = all.right - all.left;
  out->h = all.bottom - all.top;
  if (out->w <= 0 || out->h <= 0) return false;
  PictureCanvas canvas(out);
  if (!canvas.Ready()) return false;
  HDC mem = canvas.Dc();
  RECT back = {0, 0, out->w, out->h};
  ::FillRect(mem, &back, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  for (HWND hwnd : windows) {
    // The client origin on screen, less the union's top-left corner, places each window's drawing
    // where it is on screen; a client area at (110, 220) with the union at (100, 200) draws from
    // (10, 20).
    POINT origin = {0, 0};
    ::ClientToScreen(hwnd, &origin);
    ::SetViewportOrgEx(mem, origin.x - all.left, origin.y - all.top, nullptr);
    ::SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(mem), PRF_CLIENT);
  }
  ::SetViewportOrgEx(mem, 0, 0, nullptr);
  canvas.Take();
  return true;
}

bool CaptureScreen(const RECT& area, WindowPicture* out) {
  out->screen = area;
  out->w = area.right - area.left;
  out->h = area.bottom - area.top;
  if (out->w <= 0 || out->h <= 0) return false;
  PictureCanvas canvas(out);
  if (!canvas.Ready()) return false;
  HDC screen = ::GetDC(nullptr);
  ::BitBlt(canvas.Dc(), 0, 0, out->w, out->h, screen, area.left, area.top, SRCCOPY);
  ::ReleaseDC(nullptr, screen);
  canvas.Take();
  return true;
}

std::wstring ArtifactPath(const std::wstring& name) {
  // If the folder already exists, CreateDirectoryW fails, and its result is not checked here.
  std::wstring folder = GetExeFolder() + L"..\\artifacts\\";
  ::CreateDirectoryW(folder.c_str(), nullptr);
  return folder + name;
}

bool SavePng(const WindowPicture& picture, const std::wstring& path) {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  // GDI+ is started and shut down around each save, so callers need no GDI+ setup of their own.
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return false;
  bool saved = false;
  {
    std::vector<uint32_t> opaque(picture.bgra);
    // The captured pixels' top byte is not an alpha value, so setting it to 0xFF keeps the ARGB
    // image fully opaque.
    for (uint32_t& p : opaque) p |= 0xFF000000;
    // The Bitmap uses opaque's memory with a stride of w*4 bytes; the inner block destroys it
    // before GdiplusShutdown runs.
    Gdiplus::Bitmap image(picture.w, picture.h, picture.w * 4, PixelFormat32bppARGB,
                          reinterpret_cast<BYTE*>(opaque.data()));
    UINT count = 0, size = 0;
    Gdiplus::GetImageEncodersSize(&count, &size);
    std::vector<char> buffer(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    Gdiplus::GetImageEncoders(count, size, codecs);
    // Searches the installed encoders for the PNG one by its MIME type; the result is false when
    // there is none or when Save fails.
    for (UINT i = 0; i < count && !saved; ++i) {
      if (wcscmp(codecs[i].MimeType, L"image/png") == 0)
        saved = image.Save(path.c_str(), &codecs[i].Clsid, nullptr) == Gdiplus::Ok;
    }
  }
  Gdiplus::GdiplusShutdown(token);
  return saved;
}
