#pragma once

// Where the kit finds its layouts and pictures: a folder, or a zip archive
// (the skin archive) inside that folder. Names use '\' or '/' alike; an
// absolute path (drive letter or UNC) is always read from the disk.

#include <windows.h>

#include <string>

class CSkinResources {
 public:
  static void SetInstance(HINSTANCE instance);
  static HINSTANCE GetInstance();
  // The executable's folder with a trailing backslash.
  static std::wstring GetInstancePath();
  static void SetResourcePath(const std::wstring& path);
  static std::wstring GetResourcePath();
  // Archive name relative to the resource path; empty turns the archive off.
  static void SetResourceZip(const std::wstring& name, bool cached);
  static std::wstring GetResourceZip();
  static bool IsCachedResourceZip();

  // Reads one resource; false when it does not exist or cannot be read.
  static bool Load(const std::wstring& name, std::string& bytes);
  static bool IsAbsolutePath(const std::wstring& name);
};
