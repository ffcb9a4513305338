#include <windows.h>

// The program's entry point. Start-up grows here as the browser's parts land.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
  MessageBoxW(nullptr, L"维洛浏览器", L"ZRBrowser", MB_OK);
  return 0;
}
