#pragma once

#include <sstream>
#include <string>

extern "C" {
// Writes one message to the engine's log. Severities: the LOG_* values below.
void cef_log(const char* file, int line, int severity, const char* message);
// The lowest severity that is written (from the engine settings).
int cef_get_min_log_level();
}

namespace logging {

typedef int LogSeverity;
const LogSeverity LOG_VERBOSE = -1;
const LogSeverity LOG_INFO = 0;
const LogSeverity LOG_WARNING = 1;
const LogSeverity LOG_ERROR = 2;
// A fatal message marks a fault of the program: it is written to the log and
// counted (see the engine's fault counter); the process goes on, so that a
// test can look at the fault instead of dying on it.
const LogSeverity LOG_FATAL = 3;

// Collects one message and writes it to the log when it goes out of scope.
class LogMessage {
 public:
  LogMessage(const char* file, int line, LogSeverity severity)
      : m_file(file), m_line(line), m_severity(severity) {}
  // A failed check: the message starts with "Check failed: <condition>. ".
  LogMessage(const char* file, int line, const char* condition)
      : m_file(file), m_line(line), m_severity(LOG_FATAL) {
    m_stream << "Check failed: " << condition << ". ";
  }
  ~LogMessage() { cef_log(m_file, m_line, m_severity, m_stream.str().c_str()); }
  std::ostream& stream() { return m_stream; }

 private:
  const char* m_file;
  int m_line;
  LogSeverity m_severity;
  std::ostringstream m_stream;
};

// Swallows a stream expression when the message is not written.
class LogMessageVoidify {
 public:
  void operator&(std::ostream&) {}
};

}  // namespace logging

#define LOG(severity) ::logging::LogMessage(__FILE__, __LINE__, ::logging::LOG_##severity).stream()
#define LOG_IF(severity, condition) !(condition) ? (void)0 : ::logging::LogMessageVoidify() & LOG(severity)
#define CHECK(condition) \
  (condition)            \
      ? (void)0          \
      : ::logging::LogMessageVoidify() & ::logging::LogMessage(__FILE__, __LINE__, #condition).stream()
// Checked in every build: this engine is small enough to afford it, and the
// faults it finds are the ones its tests look for.
#define DCHECK(condition) CHECK(condition)
#define DCHECK_EQ(a, b) CHECK((a) == (b))
#define DCHECK_NE(a, b) CHECK((a) != (b))
#define NOTREACHED() DCHECK(false)
#define DLOG(severity) LOG(severity)
