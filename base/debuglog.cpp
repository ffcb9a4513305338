/*
 * Formats printf-style text into a 1024-character stack buffer and sends it to the debugger
 * output, in wide or narrow form.
 */
#include "base/debuglog.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>

void DebugLog(const wchar_t* format, ...) {
  wchar_t buffer[1024];
  va_list args;
  va_start(args, format);
  _vsnwprintf(buffer, sizeof(buffer) / sizeof(buffer[0]) - 1, format, args);
  va_end(args);
  // _vsnwprintf does not terminate truncated output, so the last slot is set here.
  buffer[sizeof(buffer) / sizeof(buffer[0]) - 1] = L'\0';
  OutputDebugStringW(buffer);
}

void DebugLogA(const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, sizeof(buffer) - 1, format, args);
  va_end(args);
  buffer[sizeof(buffer) - 1] = '\0';
  OutputDebugStringA(buffer);
}
