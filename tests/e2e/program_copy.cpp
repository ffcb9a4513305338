/*
 * Prepares a runnable copy of the program for end-to-end tests and holds the waits and inputs
 * those tests share. MakeProgramCopy copies the build's executable, start page, skins, languages
 * and icons and writes settings whose web API points at the given URL. WaitFor and RepeatUntil
 * poll a condition on the test's thread, while ClickPageUntil and TypeAddress post input into the
 * program's queue.
 */
#include "tests/e2e/program_copy.h"

#include <windows.h>

#include <memory>

#include "base/strconv.h"
#include "data/database.h"
#include "tests/support/core/browser_process.h"
#include "tests/support/platform/temp_dir.h"

namespace {

// Copies plain files matching the pattern, not subfolders; from must end with a backslash since
// names are appended to it. No match returns false, and after the first failed copy the rest are
// skipped.
bool CopyFiles(const std::wstring& from, const std::wstring& to, const wchar_t* pattern) {
  CreateDirectoryW(to.c_str(), nullptr);
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((from + pattern).c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  do {
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      ok = ok && CopyFileW((from + data.cFileName).c_str(), (to + data.cFileName).c_str(), FALSE);
    }
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return ok;
}

bool HasClass(HWND window, const wchar_t* className) {
  wchar_t name[64] = {};
  return window && GetClassNameW(window, name, 64) && _wcsicmp(name, className) == 0;
}

}  // namespace

Json::Value HtmlPage(const std::string& title) {
  Json::Value program;
  program["content_type"] = "text/html; charset=utf-8";
  program["body"] = "<html><head><title>" + title + "</title></head><body><p>" + title + "</p></body></html>";
  return program;
}

bool WriteProgramSettings(const std::wstring& path, const std::wstring& apiUrl) {
  Json::Value settings;
  Json::CharReaderBuilder reader;
  std::string text = ReadFileBytes(TestProgramFolder() + L"settings.json"), errors;
  std::unique_ptr<Json::CharReader> parser(reader.newCharReader());
  if (!parser->parse(text.data(), text.data() + text.size(), &settings, &errors)) return false;
  settings["app/apiurl_pro"] = WideToUtf8(apiUrl);
  settings["app/apiurl_dev"] = WideToUtf8(apiUrl + L"dev/");
  return WriteFileBytes(path, Json::writeString(Json::StreamWriterBuilder(), settings));
}

bool MakeProgramCopy(const std::wstring& folder, const std::wstring& apiUrl) {
  const std::wstring bin = TestProgramFolder();
  // The chain stops at the first failing step; files already in the folder are overwritten.
  return CopyFileW((bin + L"zrbrowser.exe").c_str(), (folder + L"zrbrowser.exe").c_str(), FALSE) &&
         CopyFileW((bin + L"home.html").c_str(), (folder + L"home.html").c_str(), FALSE) &&
         CopyFiles(bin + L"skin\\", folder + L"skin\\", L"*.dat") &&
         CopyFiles(bin + L"lang\\", folder + L"lang\\", L"*.json") &&
         CopyFiles(bin + L"Favicon\\", folder + L"Favicon\\", L"*.ico") &&
         WriteProgramSettings(folder + L"settings.json", apiUrl);
}

bool WaitFor(const std::function<bool()>& done) {
  for (DWORD start = GetTickCount(); GetTickCount() - start < 30000; Sleep(50)) {
    if (done()) return true;
  }
  // A last check after the 30 seconds, so a condition met during the final sleep still counts.
  return done();
}

bool RepeatUntil(const std::function<void()>& act, const std::function<bool()>& done) {
  // Up to six actions, each followed by up to 8 seconds of polling, so a lost click is sent again;
  // about 48 seconds at most.
  for (int attempt = 0; attempt < 6; ++attempt) {
    act();
    for (DWORD start = GetTickCount(); GetTickCount() - start < 8000; Sleep(50)) {
      if (done()) return true;
    }
  }
  return done();
}

bool ClickPageUntil(HWND mainWindow, POINT at, const std::function<bool()>& done) {
  HWND view = nullptr;
  // The clicks go to the page's own child window, with at in its client coordinates.
  if (!WaitFor([&] { return (view = ShownChildOf(mainWindow, L"CefBrowserWindow")) != nullptr; }))
    return false;
  const LPARAM where = MAKELPARAM(at.x, at.y);
  return RepeatUntil(
      [&] {
        PostMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON, where);
        PostMessageW(view, WM_LBUTTONUP, 0, where);
      },
      done);
}

std::vector<std::wstring> StoredRows(const char* sql) {
  std::vector<std::wstring> rows;
  Database::Instance()->Query(
      sql,
      [](int nrow, int ncol, char** table, void* user) {
        auto* out = static_cast<std::vector<std::wstring>*>(user);
        // Starting at row 1 skips the first ncol entries; each later row's values are joined with
        // |, a null counting as empty, e.g. a and b give a|b.
        for (int row = 1; row <= nrow; ++row) {
          std::wstring line;
          for (int col = 0; col < ncol; ++col) {
            const char* value = table[row * ncol + col];
            line += (col ? L"|" : L"") + Utf8ToWide(value ? value : "");
          }
          out->push_back(line);
        }
      },
      &rows);
  return rows;
}

std::vector<std::wstring> HistoryUrls() {
  return StoredRows("SELECT url FROM history ORDER BY id;");
}

std::wstring WindowTextOf(HWND window) {
  wchar_t text[512] = {};
  SendMessageW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text));
  return text;
}

HWND AwaitShownWindowOf(DWORD pid, const wchar_t* className) {
  HWND window = nullptr;
  WaitFor([&] { return (window = ShownWindowOf(pid, className)) != nullptr; });
  return window;
}

HWND FileNameEdit(HWND dialog) {
  // The item itself when it is an Edit, otherwise its shown Edit child, or nullptr when the dialog
  // has no such item.
  HWND box = GetDlgItem(dialog, 0x47c);
  if (HasClass(box, L"Edit")) return box;
  return box ? ShownChildOf(box, L"Edit") : nullptr;
}

void TypeAddress(HWND edit, const std::wstring& text) {
  // As a user does, through the program's own queue in this order: a click
  // into the edit (which takes the focus), the whole text selected, the
  // keys, Enter.
  const LPARAM inside = MAKELPARAM(2, 2);
  PostMessageW(edit, WM_LBUTTONDOWN, MK_LBUTTON, inside);
  PostMessageW(edit, WM_LBUTTONUP, 0, inside);
  // Selecting everything first makes the typed text replace what the bar held.
  PostMessageW(edit, EM_SETSEL, 0, -1);
  for (wchar_t c : text) PostMessageW(edit, WM_CHAR, c, 1);
  PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 0x001C0001);
  PostMessageW(edit, WM_KEYUP, VK_RETURN, 0xC01C0001);
}
