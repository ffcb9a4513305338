/*
 * Holds the process-wide log behind one mutex: the file handle, its path, the severity floor and
 * the fault counter. Write formats a prefix without the lock, then under it counts fatal messages,
 * copies warnings and worse to the debugger output, and appends to the file when it is open and
 * the message meets the floor. cef_log sends CEF's own logging macros through the same Write.
 */
#include "platform/cef/engine/engine_log.h"

#include <windows.h>

#include <cstdio>
#include <mutex>

#include "include/base/cef_logging.h"

namespace engine_log {
namespace {

std::mutex g_lock;
HANDLE g_file = INVALID_HANDLE_VALUE;
std::wstring g_path;
int g_minSeverity = logging::LOG_INFO;
int g_faults = 0;
std::string g_lastFault;

const char* SeverityName(int severity) {
  switch (severity) {
    case logging::LOG_VERBOSE:
      return "VERBOSE";
    case logging::LOG_INFO:
      return "INFO";
    case logging::LOG_WARNING:
      return "WARNING";
    case logging::LOG_ERROR:
      return "ERROR";
    default:
      return "FATAL";
  }
}

// Only the file name: full build paths say nothing useful in a user's log.
const char* BaseName(const char* file) {
  if (!file) return "";
  const char* name = file;
  for (const char* p = file; *p; ++p) {
    if (*p == '/' || *p == '\\') name = p + 1;
  }
  return name;
}

}  // namespace

// Any previous file is closed first. The path and floor are kept even when nothing is opened, so
// Path reports the configured file.
bool Open(const std::wstring& path, int min_severity) {
  std::lock_guard<std::mutex> guard(g_lock);
  if (g_file != INVALID_HANDLE_VALUE) CloseHandle(g_file);
  g_file = INVALID_HANDLE_VALUE;
  g_path = path;
  g_minSeverity = min_severity;
  if (path.empty() || min_severity > logging::LOG_FATAL) return false;
  // FILE_APPEND_DATA makes every write land at the end of the file. The share flags let other
  // processes read, write or delete the log while it is open.
  g_file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  return g_file != INVALID_HANDLE_VALUE;
}

void Close() {
  std::lock_guard<std::mutex> guard(g_lock);
  if (g_file != INVALID_HANDLE_VALUE) CloseHandle(g_file);
  g_file = INVALID_HANDLE_VALUE;
}

bool IsOpen() {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_file != INVALID_HANDLE_VALUE;
}

std::wstring Path() {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_path;
}

void Write(int severity, const char* file, int line, const std::string& message) {
  SYSTEMTIME st;
  GetLocalTime(&st);
  char prefix[160];
  // Example prefix: "[1234/0315/142501.007:INFO:engine(0)] " for process 1234 at 14:25:01.007 on
  // March 15. snprintf truncates a longer prefix to fit the 160-byte buffer.
  snprintf(prefix, sizeof(prefix), "[%04lu/%02d%02d/%02d%02d%02d.%03d:%s:%s(%d)] ",
           static_cast<unsigned long>(GetCurrentProcessId()), st.wMonth, st.wDay, st.wHour, st.wMinute,
           st.wSecond, st.wMilliseconds, SeverityName(severity), BaseName(file), line);
  std::string text = prefix + message + "\n";
  std::lock_guard<std::mutex> guard(g_lock);
  // Faults are counted before the file and floor checks, so they are tallied even when logging is
  // off.
  if (severity >= logging::LOG_FATAL) {
    ++g_faults;
    g_lastFault = message;
  }
  if (severity >= logging::LOG_WARNING) OutputDebugStringA(text.c_str());
  if (g_file == INVALID_HANDLE_VALUE || severity < g_minSeverity) return;
  DWORD written = 0;
  // The handle was opened for append, so the lock only keeps whole lines from interleaving.
  WriteFile(g_file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void Info(const std::string& message) {
  Write(logging::LOG_INFO, "engine", 0, message);
}
void Warning(const std::string& message) {
  Write(logging::LOG_WARNING, "engine", 0, message);
}
void Error(const std::string& message) {
  Write(logging::LOG_ERROR, "engine", 0, message);
}
void Fault(const std::string& message) {
  Write(logging::LOG_FATAL, "engine", 0, message);
}

int FaultCount() {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_faults;
}

std::string LastFault() {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_lastFault;
}

void ResetFaults() {
  std::lock_guard<std::mutex> guard(g_lock);
  g_faults = 0;
  g_lastFault.clear();
}

}  // namespace engine_log

extern "C" void cef_log(const char* file, int line, int severity, const char* message) {
  engine_log::Write(severity, file, line, message ? message : "");
}

// Always reports LOG_INFO, whatever the configured floor; Write still drops messages below the
// floor given to Open.
extern "C" int cef_get_min_log_level() {
  return logging::LOG_INFO;
}
