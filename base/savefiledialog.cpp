/*
 * Fills an OPENFILENAMEW from a SaveFileRequest, runs the dialog through System() and returns the
 * chosen path.
 */
#include "base/savefiledialog.h"

#include <vector>

#include "base/systemcalls.h"

std::wstring ChooseSaveFile(const SaveFileRequest& request) {
  std::vector<wchar_t> name(MAX_PATH, L'\0');
  // At most MAX_PATH - 1 characters go into the zeroed buffer, so the name stays terminated.
  request.suggestedName.copy(name.data(), MAX_PATH - 1);
  OPENFILENAMEW dialog = {};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = request.owner;
  dialog.lpstrFilter = request.filter;
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = name.data();
  dialog.nMaxFile = MAX_PATH;
  dialog.lpstrDefExt = request.defaultExtension;
  dialog.Flags = request.flags | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST;
  if (!System().ShowSaveDialog(&dialog)) return std::wstring();
  name[MAX_PATH - 1] = L'\0';
  return name.data();
}
