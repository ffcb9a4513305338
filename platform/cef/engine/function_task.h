#pragma once

#include <functional>
#include <utility>

#include "include/cef_task.h"

// A task that runs a function: how the engine queues its own work.
class FunctionTask : public CefTask {
 public:
  explicit FunctionTask(std::function<void()> fn) : m_fn(std::move(fn)) {}
  void Execute() override {
    if (m_fn) m_fn();
  }

 private:
  std::function<void()> m_fn;
  IMPLEMENT_REFCOUNTING(FunctionTask);
};

inline CefRefPtr<CefTask> MakeTask(std::function<void()> fn) {
  return new FunctionTask(std::move(fn));
}
