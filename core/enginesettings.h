#pragma once

#include <string>

#include "include/cef_base.h"

// The engine settings of the browser process, as CefInitialize gets them.

// The user agent Chrome 54 sends from a 32-bit process on 64-bit Windows 8:
// sites serve the browser the pages they serve that Chrome.
extern const char kEngineUserAgent[];
// The engine's interface language.
extern const char kEngineLocale[];

// Fills |settings| from the browser's settings (the cache folder under
// "appdata/cache", the log file under "appdata/log/cef.file"). Fields it does
// not name keep their zero defaults. The strings it sets belong to |settings|,
// which releases them when it goes.
void FillEngineCefSettings(CefSettings* settings);

// Hands |path| to the engine as a string that |target| owns: a zero-filled
// heap buffer of (length + 1) UTF-16 units holding the whole path, released
// with free. Any text |target| held before is released first.
void SetEnginePathString(cef_string_t* target, const std::wstring& path);
