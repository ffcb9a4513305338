#pragma once

#include <windows.h>

#include <string>

#include "include/cef_browser.h"

// Views into the engine from outside it: its fault count (a fault is a
// misuse such as shutting down with browsers open, or a failed thread check)
// and where a text shows in a browser window, the point a click on that text
// lands on.
int EngineFaultCount();
std::string EngineLastFault();
void EngineResetFaults();

// The client point at the middle of the first shown occurrence of `text`,
// scrolled into view. Waits for the engine's UI thread; false when the text
// is not shown.
bool EngineTextPoint(CefRefPtr<CefBrowser> browser, const std::wstring& text, POINT* client);

// The text a browser window shows now, one line of the page per line, as
// its paint draws it; `right`, when given, gets the right edge of the
// rightmost text drawn, in client coordinates. Waits for the engine's UI
// thread.
std::wstring EngineDrawnTextForTesting(CefRefPtr<CefBrowser> browser, int* right = nullptr);

// How far the page had been read and laid out when its first text was
// painted, and whether it is laid out whole by now.
struct EnginePaintProgress {
  bool painted = false;
  bool laidOutWholeAtFirstPaint = false;
  size_t readAtFirstPaint = 0;
  size_t sourceLength = 0;
  bool laidOutWhole = false;
};
EnginePaintProgress EnginePaintProgressForTesting(CefRefPtr<CefBrowser> browser);
