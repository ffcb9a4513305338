/*
 * Keeps the settings in a map behind a singleton that is never destroyed. Get copies a value out
 * and returns empty for unknown keys.
 */
#include "base/config.h"

Config* Config::Instance() {
  static Config* instance = new Config();  // Lives until the process ends.
  return instance;
}

std::wstring Config::Get(std::wstring key) const {
  auto it = m_values.find(key);
  return it == m_values.end() ? std::wstring() : it->second;
}

void Config::Set(std::wstring key, std::wstring value) {
  m_values[std::move(key)] = std::move(value);
}
