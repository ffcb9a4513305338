#pragma once

#include <map>
#include <string>

// A small ordered record of wide texts by key: one VPN node ("id",
// "country_id", "country", "ip", "area", "port", "status"), one country
// ("country_id", "country", "region_num") or one area ("id", "area", "ping").
// Reading a key the record lacks gives the empty text and adds nothing.
class TextRecord {
 public:
  TextRecord() = default;
  TextRecord(std::initializer_list<std::pair<const std::wstring, std::wstring>> values) : m_values(values) {}

  std::wstring Get(const std::wstring& key) const {
    auto it = m_values.find(key);
    return it == m_values.end() ? std::wstring() : it->second;
  }
  std::wstring operator[](const std::wstring& key) const { return Get(key); }
  bool Has(const std::wstring& key) const { return m_values.count(key) != 0; }
  void Set(const std::wstring& key, std::wstring value) { m_values[key] = std::move(value); }
  // Stores the pair only when the key is still absent.
  void SetIfAbsent(const std::wstring& key, const std::wstring& value) { m_values.emplace(key, value); }
  bool Empty() const { return m_values.empty(); }
  const std::map<std::wstring, std::wstring>& Values() const { return m_values; }

  bool operator==(const TextRecord& other) const { return m_values == other.m_values; }

 private:
  std::map<std::wstring, std::wstring> m_values;
};

using NodeRecord = TextRecord;
using CountryRecord = TextRecord;
using AreaRecord = TextRecord;
