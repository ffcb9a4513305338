#include "core/enginesettings.h"

#include <cstdlib>
#include <cstring>

#include "base/config.h"

const char kEngineUserAgent[] =
    "Mozilla/5.0 (Windows NT 6.2; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/54.0.2840.71 "
    "Safari/537.36";
const char kEngineLocale[] = "zh-CN";

namespace {

void ReleaseWithFree(char16* text) {
  free(text);
}

}  // namespace

void SetEnginePathString(cef_string_t* target, const std::wstring& path) {
  if (!target) return;
  cef_string_clear(target);
  if (path.empty()) return;
  // Paths of any length go through whole; nothing here assumes MAX_PATH.
  char16* buffer = static_cast<char16*>(calloc(path.size() + 1, sizeof(char16)));
  if (!buffer) return;
  memcpy(buffer, path.data(), path.size() * sizeof(char16));
  target->str = buffer;
  target->length = path.size();
  target->dtor = ReleaseWithFree;
}

void FillEngineCefSettings(CefSettings* settings) {
  if (!settings) return;
  settings->single_process = false;
  settings->no_sandbox = true;
  // The engine runs its own UI thread: the main thread only runs the main
  // window's loop, and engine callbacks arrive on the engine's thread.
  settings->multi_threaded_message_loop = true;
  settings->command_line_args_disabled = true;
  SetEnginePathString(&settings->cache_path, Config::Instance()->Get(L"appdata/cache"));

  std::wstring agent = CefString(kEngineUserAgent).ToWString();
  cef_string_utf16_set(agent.c_str(), agent.size(), &settings->user_agent, 1);
  cef_string_from_ascii(kEngineLocale, strlen(kEngineLocale), &settings->locale);

  SetEnginePathString(&settings->log_file, Config::Instance()->Get(L"appdata/log/cef.file"));
  // A page with a bad certificate fails to load rather than loading silently.
  settings->ignore_certificate_errors = false;
}
