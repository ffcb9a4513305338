#pragma once

#include "include/cef_app.h"

// The engine's side of the start-up: the application object every process of
// the browser hands to the engine, and the engine settings of the browser
// process. The browser's engine application fills these in.

// A new application object, held by the caller for CefExecuteProcess and
// CefInitialize.
CefRefPtr<CefApp> CreateEngineApp();

// Fills |settings| for CefInitialize from the browser's settings.
void FillEngineSettings(CefSettings* settings);
