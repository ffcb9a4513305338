#pragma once

// The window library's module object: the program's instance handle, the
// count of live COM objects the library made, and the hand-over of a window
// object to the first message of the window being created for it.

#include <windows.h>

#include <mutex>
#include <vector>

#include "platform/atl/atlcomcli.h"

class CComModule {
 public:
  CComModule() = default;
  CComModule(const CComModule&) = delete;
  CComModule& operator=(const CComModule&) = delete;

  // Called once by the program's entry before any window is made.
  HRESULT Init(HINSTANCE instance);
  // Called once when the program ends.
  void Term();
  // The instance given to Init; the executable's own handle before that.
  HINSTANCE GetModuleInstance() const;

  // Counts the COM objects of this library that are alive: each adds one
  // while it lives.
  LONG Lock() { return ::InterlockedIncrement(&m_lockCount); }
  LONG Unlock() { return ::InterlockedDecrement(&m_lockCount); }
  LONG GetLockCount() const { return m_lockCount; }

  // A window object about to create its window on this thread; the window's
  // first message takes it back with ExtractCreateWndData.
  void AddCreateWndData(void* object);
  // The object this thread added last, removed; null when none waits.
  void* ExtractCreateWndData();
  // Takes back an object whose window was never made.
  void RemoveCreateWndData(void* object);

 private:
  struct CreateWndData {
    DWORD thread;
    void* object;
  };

  HINSTANCE m_instance = nullptr;
  volatile LONG m_lockCount = 0;
  std::mutex m_lock;
  std::vector<CreateWndData> m_creating;
};

// The process's module object, constructed before the entry point runs.
extern CComModule _Module;
