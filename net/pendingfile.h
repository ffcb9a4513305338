#pragma once

#include <cstddef>
#include <string>

// The file a download writes: a temporary file beside the target, moved onto
// the target only when the download is complete. Until then a file of the
// target's name stays as it was; a download that fails or is cut short
// leaves neither a partial target nor its temporary file behind.
class PendingFile {
 public:
  explicit PendingFile(std::wstring target);
  // Removes the temporary file unless it was committed.
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Creates the temporary file in the target's folder; false when it cannot
  // be created (a missing folder, say).
  bool Open();
  // Appends |size| bytes; false when they cannot all be written.
  bool Write(const char* data, size_t size);
  // Writes the file through to the disk, closes it and moves it onto the
  // target, replacing a file of that name. False when that fails; the
  // temporary file is removed either way.
  bool Commit();

 private:
  void Discard();

  std::wstring m_target;
  std::wstring m_temporary;
  void* m_file;  // a HANDLE
};
