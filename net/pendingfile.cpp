#include "net/pendingfile.h"

#include <windows.h>

#include <vector>

PendingFile::PendingFile(std::wstring target) : m_target(std::move(target)), m_file(INVALID_HANDLE_VALUE) {}

PendingFile::~PendingFile() {
  Discard();
}

bool PendingFile::Open() {
  Discard();
  if (m_target.empty()) return false;
  std::wstring folder = m_target.substr(0, m_target.find_last_of(L"\\/") + 1);
  if (folder.empty()) folder = L".";
  // A name of its own in the same folder, so the final move stays on one
  // volume and two downloads of one target never share a temporary file.
  std::vector<wchar_t> name(MAX_PATH + 1, L'\0');
  if (GetTempFileNameW(folder.c_str(), L"zrd", 0, name.data()) == 0) return false;
  m_temporary = name.data();
  m_file = CreateFileW(m_temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
  if (m_file == INVALID_HANDLE_VALUE) {
    DeleteFileW(m_temporary.c_str());
    m_temporary.clear();
    return false;
  }
  return true;
}

bool PendingFile::Write(const char* data, size_t size) {
  if (m_file == INVALID_HANDLE_VALUE) return false;
  while (size > 0) {
    DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(m_file, data, chunk, &written, nullptr) || written != chunk) return false;
    data += chunk;
    size -= chunk;
  }
  return true;
}

bool PendingFile::Commit() {
  if (m_file == INVALID_HANDLE_VALUE) return false;
  // The bytes reach the disk before the name moves: after a power cut the
  // target is the old file or the whole new one, never an unwritten one.
  bool flushed = FlushFileBuffers(m_file) != FALSE;
  bool closed = CloseHandle(m_file) != FALSE;
  m_file = INVALID_HANDLE_VALUE;
  bool moved = flushed && closed &&
               MoveFileExW(m_temporary.c_str(), m_target.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
  if (moved) m_temporary.clear();
  Discard();
  return moved;
}

void PendingFile::Discard() {
  if (m_file != INVALID_HANDLE_VALUE) CloseHandle(m_file);
  m_file = INVALID_HANDLE_VALUE;
  if (!m_temporary.empty()) DeleteFileW(m_temporary.c_str());
  m_temporary.clear();
}
