#pragma once

#include "include/base/cef_logging.h"
#include "include/cef_task.h"

// Thread assertions for handler code: a call on the wrong thread is logged as
// a fatal fault ("Check failed: CefCurrentlyOn(TID_UI). ").
#define CEF_REQUIRE_UI_THREAD() DCHECK(CefCurrentlyOn(TID_UI));
#define CEF_REQUIRE_IO_THREAD() DCHECK(CefCurrentlyOn(TID_IO));
#define CEF_REQUIRE_FILE_THREAD() DCHECK(CefCurrentlyOn(TID_FILE));
