#pragma once

#include <string>

// The engine's log file (settings.log_file) and its fault counter. A fault is
// a fatal message: a failed check or a misuse of the engine such as shutting
// it down with browsers still open. Each fault is written and counted, and
// the count tells whether a run was orderly; the process is not stopped.
namespace engine_log {

// Opens (appends to) the log file; `min_severity` is a logging::LOG_* value,
// or a value above LOG_FATAL to write nothing.
bool Open(const std::wstring& path, int min_severity);
void Close();
bool IsOpen();
std::wstring Path();

void Write(int severity, const char* file, int line, const std::string& message);
void Info(const std::string& message);
void Warning(const std::string& message);
void Error(const std::string& message);
// Writes a fatal message and counts a fault.
void Fault(const std::string& message);

int FaultCount();
std::string LastFault();
void ResetFaults();

}  // namespace engine_log
