#include "tests/support/components/loop_script.h"

#include <map>

namespace {

// Stalls longer than this end the loop (a loaded machine is slow, a fault is
// stuck for ever).
const DWORD kStallMs = 20000;

std::map<UINT_PTR, LoopScript*>& Scripts() {
  static std::map<UINT_PTR, LoopScript*> scripts;
  return scripts;
}

}  // namespace

LoopScript::LoopScript(std::vector<Step> steps) : m_steps(std::move(steps)) {
  m_lastProgress = ::GetTickCount();
  m_timer = ::SetTimer(nullptr, 0, 10, &LoopScript::Tick);
  Scripts()[m_timer] = this;
}

LoopScript::~LoopScript() {
  ::KillTimer(nullptr, m_timer);
  Scripts().erase(m_timer);
}

void CALLBACK LoopScript::Tick(HWND, UINT, UINT_PTR id, DWORD) {
  auto it = Scripts().find(id);
  if (it != Scripts().end()) it->second->Run();
}

void LoopScript::Run() {
  // A step that pumps messages itself must not re-enter the script.
  if (m_running || m_stalled) return;
  m_running = true;
  while (!Done() && m_steps[m_next]()) {
    ++m_next;
    m_lastProgress = ::GetTickCount();
  }
  if (!Done() && ::GetTickCount() - m_lastProgress > kStallMs) {
    m_stalled = true;
    ::PostQuitMessage(kStallQuitCode);
  }
  m_running = false;
}

void LoopScript::DrainStallQuit() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}
