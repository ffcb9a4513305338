#pragma once

#include <cstdint>
#include <string>
#include <utility>

// One entry of a page's back and forward list, and the answer of a mirror
// lookup: the address the user sees, the address the engine loads, whether
// the two differ because of the mirror list, and the `history` row written
// for the entry.
class CHistoryItem {
 public:
  CHistoryItem() = default;
  CHistoryItem(std::wstring url, std::wstring realurl, bool isMap = false, int64_t id = 0)
      : m_url(std::move(url)), m_realurl(std::move(realurl)), m_isMap(isMap), m_id(id) {}

  // The address shown: the source address when the page came through a
  // mirror, empty for the new-tab page.
  std::wstring GetUrl() const { return m_url; }
  // The address loaded: the mirror address when mapped, else the same as
  // GetUrl.
  std::wstring GetRealUrl() const { return m_realurl; }
  // The entry came through the mirror list (also set for the new-tab page).
  bool IsMap() const { return m_isMap; }
  // The `history` row written for the entry; 0 when none was.
  int64_t GetId() const { return m_id; }

  void SetUrl(std::wstring value) { m_url = std::move(value); }
  void SetRealUrl(std::wstring value) { m_realurl = std::move(value); }
  void SetIsMap(bool value) { m_isMap = value; }
  void SetId(int64_t value) { m_id = value; }

 private:
  std::wstring m_url;
  std::wstring m_realurl;
  bool m_isMap = false;
  int64_t m_id = 0;
};
