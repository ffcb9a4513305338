/* A stand-in for an update installer: it only leaves "<its own path>.ran"
   beside itself, so a test can see that it was started. */
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
  wchar_t path[MAX_PATH + 8];
  DWORD length = GetModuleFileNameW(NULL, path, MAX_PATH);
  HANDLE marker;
  (void)instance;
  (void)previous;
  (void)commandLine;
  (void)show;
  if (length == 0 || length >= MAX_PATH) return 1;
  lstrcatW(path, L".ran");
  marker = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (marker == INVALID_HANDLE_VALUE) return 1;
  CloseHandle(marker);
  return 0;
}
