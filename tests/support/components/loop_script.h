#pragma once

// Drives code that runs a message loop of its own (a popup menu, a dialog):
// the steps run one after another from a thread timer that the loop itself
// dispatches. A step is tried again on every tick until it returns true, so
// each step waits for its condition, never for a time. When the steps stall
// for long (a fault), WM_QUIT ends the loop; Stalled() then tells.

#include <windows.h>

#include <functional>
#include <vector>

class LoopScript {
 public:
  using Step = std::function<bool()>;
  explicit LoopScript(std::vector<Step> steps);
  ~LoopScript();
  LoopScript(const LoopScript&) = delete;
  LoopScript& operator=(const LoopScript&) = delete;

  // Every step has run.
  bool Done() const { return m_next >= m_steps.size(); }
  // The steps stalled and WM_QUIT was posted to end the loop.
  bool Stalled() const { return m_stalled; }
  // Removes the WM_QUIT that a stall posted (it was posted again by the
  // loop that it ended).
  static void DrainStallQuit();

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD);
  void Run();

  std::vector<Step> m_steps;
  size_t m_next = 0;
  UINT_PTR m_timer = 0;
  DWORD m_lastProgress = 0;
  bool m_stalled = false;
  bool m_running = false;
};

// The exit code of the WM_QUIT that a stalled script posts.
const int kStallQuitCode = 0x5157;
