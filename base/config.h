#pragma once

#include <map>
#include <string>

// The process-wide dictionary of the browser's settings. It is filled once
// during start-up on the main thread, before any other thread exists, and
// only read afterwards, so it takes no lock.
class Config {
 public:
  static Config* Instance();

  // The value of |key|, or an empty text when the key was never set.
  std::wstring Get(std::wstring key) const;
  void Set(std::wstring key, std::wstring value);

 private:
  Config() = default;
  std::map<std::wstring, std::wstring> m_values;
};
