#pragma once

#include <windows.h>

// The work of the service thread, one call per step, in the order
// RunServiceSteps runs them. ServiceThreadProc runs the steps that talk to
// the web service and measure the mirrors.
class ServiceSteps {
 public:
  virtual ~ServiceSteps() = default;
  virtual void LaunchLog() = 0;
  virtual void LoadWhiteList() = 0;
  virtual void MeasureMirrors() = 0;
  virtual void UpdateTick() = 0;
  // Waits between two update ticks; false ends the loop (the service
  // thread's own steps never end it).
  virtual bool Pause(DWORD milliseconds) = 0;
};

// The pause between two update checks.
constexpr DWORD kUpdateIntervalMs = 2000;

// The service thread's order: the launch report, the white list, one
// measurement of the mirrors, then an update check every two seconds until
// |steps| ends the loop.
void RunServiceSteps(ServiceSteps* steps);

// The thread procedure: the steps that talk to the web service and measure
// the mirrors, for the life of the process.
DWORD WINAPI ServiceThreadProc(LPVOID);

// Starts ServiceThreadProc on a thread of its own and lets go of it (it is
// never joined); false when no thread could be started.
bool StartServiceThread();
