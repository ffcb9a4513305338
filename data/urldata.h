#pragma once

// One favourite or favourites folder, a plain record copied whole. The texts
// are fixed buffers: longer texts are cut to their first 255 characters.
class CUrlData {
 public:
  static const int kTextSize = 256;

  CUrlData();

  const wchar_t* GetUrl() const { return m_url; }
  const wchar_t* GetTitle() const { return m_title; }
  const wchar_t* GetIcon() const { return m_icon; }
  int GetId() const { return m_id; }
  int GetParentId() const { return m_parentId; }
  bool IsFolder() const { return m_isFolder; }

  void SetUrl(const wchar_t* url);
  void SetTitle(const wchar_t* title);
  void SetIcon(const wchar_t* icon);
  void SetId(int id) { m_id = id; }
  void SetParentId(int parentId) { m_parentId = parentId; }
  void SetFolder(bool folder) { m_isFolder = folder; }

  // The folder flag takes no part: a record read back without it still
  // equals the one that was stored.
  bool operator==(const CUrlData& other) const;
  bool operator!=(const CUrlData& other) const { return !(*this == other); }

 private:
  wchar_t m_url[kTextSize];
  wchar_t m_title[kTextSize];
  wchar_t m_icon[kTextSize];
  int m_parentId;
  int m_id;  // the row id; 0 for a record not stored yet and for the tree's root
  bool m_isFolder;
};
