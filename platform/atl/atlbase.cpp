/*
 * Keeps the process's instance handle and a mutex-guarded list of thread and window-object pairs:
 * AddCreateWndData records an object before its window is created, and ExtractCreateWndData or
 * RemoveCreateWndData takes it back on the same thread.
 */
#include "platform/atl/atlbase.h"

#include <algorithm>
#include <iterator>

CComModule _Module;

HRESULT CComModule::Init(HINSTANCE instance) {
  m_instance = instance;
  return S_OK;
}

void CComModule::Term() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_creating.clear();
}

HINSTANCE CComModule::GetModuleInstance() const {
  return m_instance ? m_instance : ::GetModuleHandleW(nullptr);
}

void CComModule::AddCreateWndData(void* object) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_creating.push_back({::GetCurrentThreadId(), object});
}

void* CComModule::ExtractCreateWndData() {
  DWORD thread = ::GetCurrentThreadId();
  std::lock_guard<std::mutex> hold(m_lock);
  // Searching from the back pairs nested creations on one thread last in, first out.
  for (auto it = m_creating.rbegin(); it != m_creating.rend(); ++it) {
    if (it->thread != thread) continue;
    void* object = it->object;
    // std::next(it).base() is the forward iterator of the element that it points at.
    m_creating.erase(std::next(it).base());
    return object;
  }
  return nullptr;
}

void CComModule::RemoveCreateWndData(void* object) {
  DWORD thread = ::GetCurrentThreadId();
  std::lock_guard<std::mutex> hold(m_lock);
  m_creating.erase(
      std::remove_if(m_creating.begin(), m_creating.end(),
                     [&](const CreateWndData& d) { return d.thread == thread && d.object == object; }),
      m_creating.end());
}
