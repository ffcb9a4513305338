#include "core/enginestartup.h"

#include "base/config.h"

namespace {

// The plain application object: no switches of its own.
class StartupEngineApp : public CefApp {
 public:
  IMPLEMENT_REFCOUNTING(StartupEngineApp);
};

void SetSettingsString(cef_string_t* target, const std::wstring& text) {
  CefString(target).FromWString(text);
}

}  // namespace

CefRefPtr<CefApp> CreateEngineApp() {
  return new StartupEngineApp();
}

void FillEngineSettings(CefSettings* settings) {
  settings->single_process = false;
  settings->no_sandbox = true;
  // The engine runs its own UI thread; the main thread only runs the main
  // window's modal loop.
  settings->multi_threaded_message_loop = true;
  settings->command_line_args_disabled = true;
  settings->ignore_certificate_errors = false;
  SetSettingsString(&settings->cache_path, Config::Instance()->Get(L"appdata/cache"));
  SetSettingsString(&settings->log_file, Config::Instance()->Get(L"appdata/log/cef.file"));
  SetSettingsString(&settings->locale, L"zh-CN");
}
