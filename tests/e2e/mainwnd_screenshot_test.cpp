// The real program, started as the user starts it: its main window appears
// with its layout (tab strip, toolbar with the address and search boxes,
// body area), a picture of it is kept as a build artefact, and closing the
// window ends the program cleanly.
//
// The program runs from a copy of the build's folder with its own settings
// (the web API on a loopback port nobody serves) and its own data folder.

#include <gtest/gtest.h>
// Before windows.h, which would bring the old socket declarations.
#include <winsock2.h>
// GDI+ needs the COM declarations.
#include <objidl.h>
#include <windows.h>

#include <gdiplus.h>
#include <json/json.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/program_copy.h"
#include "tests/support/core/browser_process.h"
#include "tests/support/platform/temp_dir.h"

namespace {

// A loopback port with nothing behind it: every web-API call of the program
// is refused at once.
int UnusedLoopbackPort() {
  WSADATA wsa;
  WSAStartup(MAKEWORD(2, 2), &wsa);
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in addr = {};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  int port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) {
    int len = sizeof(addr);
    getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
  }
  closesocket(s);
  return port;
}

struct Shot {
  int w = 0, h = 0;
  std::vector<uint32_t> bgra;  // top-down
  uint32_t At(int x, int y) const { return bgra[static_cast<size_t>(y) * w + x] & 0xFFFFFF; }
};

bool Near(uint32_t rgb, uint32_t want, int tolerance = 12) {
  for (int shift = 0; shift <= 16; shift += 8) {
    int a = (rgb >> shift) & 0xFF, b = (want >> shift) & 0xFF;
    if (a - b > tolerance || b - a > tolerance) return false;
  }
  return true;
}

// The window's area of the display, as the user sees it.
HBITMAP CaptureWindow(HWND window, Shot* shot) {
  RECT rc = {};
  GetWindowRect(window, &rc);
  shot->w = rc.right - rc.left;
  shot->h = rc.bottom - rc.top;
  BITMAPINFO bmi = {};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = shot->w;
  bmi.bmiHeader.biHeight = -shot->h;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP dib = CreateDIBSection(screen, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC mem = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(mem, dib);
  BitBlt(mem, 0, 0, shot->w, shot->h, screen, rc.left, rc.top, SRCCOPY);
  GdiFlush();
  shot->bgra.assign(static_cast<uint32_t*>(bits), static_cast<uint32_t*>(bits) + shot->w * shot->h);
  SelectObject(mem, old);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return dib;
}

// Share of the pixels of row |y| (from |x0| to |x1|) near |color|.
double RowShare(const Shot& shot, int y, int x0, int x1, uint32_t color) {
  int matches = 0;
  for (int x = x0; x < x1; ++x) matches += Near(shot.At(x, y), color) ? 1 : 0;
  return static_cast<double>(matches) / (x1 - x0);
}

int RowCount(const Shot& shot, int y, bool (*match)(uint32_t)) {
  int count = 0;
  for (int x = 0; x < shot.w; ++x) count += match(shot.At(x, y)) ? 1 : 0;
  return count;
}

// What the layout puts where: the caption with the tab strip on the skin's
// grey, the white toolbar with its icons, the blue search button and the
// boxes' frames below it, a thin line, then the white body area.
std::string LayoutFaults(const Shot& shot) {
  std::string faults;
  if (shot.w < 400 || shot.h < 300) return "window too small";
  const uint32_t kCaption = 0xDEE1E6, kWhite = 0xFFFFFF, kLine = 0xD0D4DA;
  if (RowShare(shot, 4, 0, shot.w, kCaption) < 0.9) faults += "caption colour; ";
  if (RowShare(shot, 26, shot.w / 2, shot.w * 3 / 4, kCaption) < 0.9) faults += "tab strip colour; ";
  if (RowCount(shot, 26,
               [](uint32_t p) { return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 500; }) < 20) {
    faults += "caption icons; ";
  }
  if (RowShare(shot, 46, 0, shot.w, kWhite) < 0.6) faults += "toolbar background; ";
  if (RowCount(shot, 62, [](uint32_t p) { return Near(p, 0x3F70D8); }) < 12) faults += "search button; ";
  if (RowCount(shot, 62,
               [](uint32_t p) { return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 400; }) < 30) {
    faults += "toolbar icons; ";
  }
  // The top edge of the address and search boxes' frames: a grey line,
  // neither white nor dark, a few pixels below the toolbar's top.
  int frame = 0;
  for (int y = 44; y <= 52; ++y) {
    frame = std::max(frame, RowCount(shot, y, [](uint32_t p) {
                       int sum = ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
                       return sum > 450 && sum < 735;
                     }));
  }
  if (frame < 150) faults += "address and search boxes; ";
  if (RowShare(shot, 82, 0, shot.w, kLine) < 0.9) faults += "toolbar line; ";
  if (RowShare(shot, shot.h / 2, 0, shot.w, kWhite) < 0.95) faults += "body area; ";
  return faults;
}

bool SavePng(HBITMAP bitmap, const std::wstring& path) {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return false;
  bool saved = false;
  UINT count = 0, size = 0;
  Gdiplus::GetImageEncodersSize(&count, &size);
  std::vector<char> buffer(size);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  Gdiplus::GetImageEncoders(count, size, codecs);
  for (UINT i = 0; i < count && !saved; ++i) {
    if (wcscmp(codecs[i].MimeType, L"image/png") == 0) {
      Gdiplus::Bitmap image(bitmap, nullptr);
      saved = image.Save(path.c_str(), &codecs[i].Clsid, nullptr) == Gdiplus::Ok;
    }
  }
  Gdiplus::GdiplusShutdown(token);
  return saved;
}

TEST(MainWndScreenshotTest, TheProgramShowsItsMainWindowAndClosesCleanly) {
  TempDir program, appData;
  int port = UnusedLoopbackPort();
  ASSERT_GT(port, 0);
  ASSERT_TRUE(MakeProgramCopy(program.Path(), L"http://127.0.0.1:" + std::to_wstring(port) + L"/"));

  BrowserProcess browser;
  ASSERT_TRUE(browser.Start(program.Path() + L"zrbrowser.exe", L"", appData.Path()));
  HWND window = browser.WaitForWindow(L"ZRMainFrm", 90000);
  ASSERT_NE(window, nullptr) << "no main window";
  wchar_t title[64] = {};
  GetWindowTextW(window, title, 64);
  EXPECT_STREQ(title, L"维洛浏览器");
  // Above whatever other tests show on the shared display.
  SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

  // Painted once its set-up has run; other windows may pass over it meanwhile.
  Shot shot;
  HBITMAP picture = nullptr;
  std::string faults = "not captured";
  for (DWORD start = GetTickCount(); GetTickCount() - start < 30000; Sleep(250)) {
    if (picture) DeleteObject(picture);
    picture = CaptureWindow(window, &shot);
    faults = LayoutFaults(shot);
    if (faults.empty()) break;
  }
  CreateDirectoryW((TestProgramFolder() + L"..\\artifacts").c_str(), nullptr);
  EXPECT_TRUE(SavePng(picture, TestProgramFolder() + L"..\\artifacts\\mainwnd.png"));
  DeleteObject(picture);
  EXPECT_EQ(faults, "");

  // Its data went to the folder it was given.
  EXPECT_TRUE(FileExists(appData.Path() + L"VexloBrowser\\zr.dat"));

  PostMessageW(window, WM_CLOSE, 0, 0);
  DWORD exitCode = 1;
  ASSERT_TRUE(browser.WaitForExit(60000, &exitCode)) << "still running after its window was closed";
  EXPECT_EQ(exitCode, 0u);
}

}  // namespace
