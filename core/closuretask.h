#pragma once

#include <functional>
#include <utility>

#include "include/cef_task.h"

// A task that runs a function on the engine thread it is posted to.
class ClosureTask : public CefTask {
 public:
  explicit ClosureTask(std::function<void()> fn) : m_fn(std::move(fn)) {}
  void Execute() override {
    if (m_fn) m_fn();
  }

 private:
  std::function<void()> m_fn;
  IMPLEMENT_REFCOUNTING(ClosureTask);
};
