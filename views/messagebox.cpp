#include "views/dialogs.h"

// The system's message box, with an OK button and a Cancel button on request.
bool ShowMessageBox(HWND parent, const std::wstring& text, bool showCancel) {
  return MessageBoxW(parent, text.c_str(), L"", showCancel ? MB_OKCANCEL : MB_OK) == IDOK;
}
