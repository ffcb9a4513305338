#pragma once

#include <string>
#include <vector>

// The engine runs no script. It recognises the statements a page uses to
// open or close windows, so that those still work: window.open("url"
// [, "name"[, "features"]]) with string literal arguments, and
// window.close() / self.close().
struct ScriptCall {
  enum Kind { kOpen, kClose } kind = kOpen;
  std::wstring url;
  std::wstring name;
  std::wstring features;
};

std::vector<ScriptCall> ScanScript(const std::wstring& code);
