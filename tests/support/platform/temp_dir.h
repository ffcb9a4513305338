#pragma once

#include <string>
#include <vector>

// A fresh folder under the system's temporary folder, removed with
// everything in it when the object goes away. Path() ends with a backslash.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::wstring& Path() const { return m_path; }
  std::wstring File(const std::wstring& name) const { return m_path + name; }

 private:
  std::wstring m_path;
};

// Reads or writes a whole file as bytes; false / empty on failure.
bool WriteFileBytes(const std::wstring& path, const std::string& bytes);
std::string ReadFileBytes(const std::wstring& path);
bool FileExists(const std::wstring& path);
// The names of the files (not the folders) in |folder|, a path that ends
// with a backslash; empty when it does not exist.
std::vector<std::wstring> FilesIn(const std::wstring& folder);
// The Linux path Wine maps a Windows path to, for the Linux programs a test
// starts; empty when the test does not run under Wine.
std::string WineUnixPath(const std::wstring& path);
