// Saving the active page from the main menu: as HTML fetched again from the
// address its tab loaded, the way its tab's engine requests it, its body
// judged whole by the engine's own reader (EnginePageFetch); or as a PNG
// picture of its body window. Either is written under a temporary name in
// the chosen folder and moved onto the chosen name only when complete, so a
// failed save leaves no file and keeps the one it would have replaced.
//
// The HTML save fetches in the background (the page collection's saves):
// the browser goes on answering while it runs, the whole save has one time
// limit, and its outcome is told on the main thread.

#include <windows.h>
// Need the base types first.
#include <commdlg.h>
#include <gdiplus.h>

#include <functional>
#include <string>

#include "base/languagemanager.h"
#include "base/savefiledialog.h"
#include "core/browserurl.h"
#include "core/enginepagefetch.h"
#include "core/page.h"
#include "core/pages.h"
#include "net/httpfetchlimit.h"
#include "net/systemproxy.h"
#include "platform/atl/atlimage.h"
#include "views/dialogs.h"
#include "views/menuwnd.h"

namespace {

const wchar_t kHtmlFilter[] = L"Html Files(.html)\0*.html\0All Files\0*.*\0";
const wchar_t kPngFilter[] = L"Png Files(.png)\0*.png\0All Files\0*.*\0";

bool EndsWith(const std::wstring& text, const std::wstring& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool FileExists(const std::wstring& path) {
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The name the user chose in the Save dialog, owned by |owner|, which asks
// before it replaces a file and leaves the current folder as it is; empty
// when cancelled. A name typed without an extension gets |extension|.
std::wstring AskFileName(HWND owner, const wchar_t* filter, const wchar_t* extension) {
  SaveFileRequest request;
  request.owner = owner;
  request.filter = filter;
  request.defaultExtension = extension;
  request.flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
  return ChooseSaveFile(request);
}

// |chosen| ending with |extension| (compared exactly), which is appended
// otherwise. A name that the rule changed into one that exists is replaced
// only when the user agrees, as the dialog asked for the name it gave.
std::wstring FinalName(HWND owner, const std::wstring& chosen, const std::wstring& extension) {
  if (EndsWith(chosen, extension)) return chosen;
  std::wstring name = chosen + extension;
  if (FileExists(name) &&
      !ShowMessageBox(owner, LanguageManager::Instance()->GetString(L"menu/replacefile"), true))
    return std::wstring();
  return name;
}

// Has |write| fill a new temporary file beside |path| and moves it onto
// |path| when it succeeded; otherwise the temporary file goes. False when
// nothing was saved.
bool WriteThroughTemporary(const std::wstring& path, const std::function<bool(const std::wstring&)>& write) {
  size_t slash = path.find_last_of(L"\\/");
  std::wstring folder = slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash + 1);
  wchar_t temp[MAX_PATH] = {};
  if (!::GetTempFileNameW(folder.c_str(), L"zrb", 0, temp)) return false;
  if (write(temp) && ::MoveFileExW(temp, path.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  ::DeleteFileW(temp);
  return false;
}

// A copy of |window|'s client area as it is on show; null when it has none.
HBITMAP CopyClientArea(HWND window) {
  RECT rc = {};
  if (!window || !::GetClientRect(window, &rc) || rc.right <= 0 || rc.bottom <= 0) return nullptr;
  HDC dc = ::GetDC(window);
  if (!dc) return nullptr;
  HDC memory = ::CreateCompatibleDC(dc);
  HBITMAP bitmap = ::CreateCompatibleBitmap(dc, rc.right, rc.bottom);
  bool copied = false;
  if (memory && bitmap) {
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    copied = ::BitBlt(memory, 0, 0, rc.right, rc.bottom, dc, 0, 0, SRCCOPY) != FALSE;
    ::SelectObject(memory, old);
  }
  if (memory) ::DeleteDC(memory);
  ::ReleaseDC(window, dc);
  if (!copied && bitmap) {
    ::DeleteObject(bitmap);
    bitmap = nullptr;
  }
  return bitmap;
}

}  // namespace

void MenuWnd::SavePageAsHtml() {
  Page* page = m_pages.GetActive();
  if (!page) return;
  // What the tab loaded: the mirror when the page came through one.
  std::wstring url = page->GetCurrentRealUrl();
  bool ieEngine = page->GetEngineKind() == ENGINE_IE;
  std::wstring chosen = AskFileName(m_mainWnd, kHtmlFilter, L"html");
  if (chosen.empty()) return;
  std::wstring path = FinalName(m_mainWnd, chosen, L".html");
  if (path.empty()) return;
  HWND owner = m_mainWnd;
  auto tell = [owner](bool saved) {
    if (!saved) ShowMessageBox(owner, LanguageManager::Instance()->GetString(L"menu/savefailed"), false);
  };
  if (url.empty()) {
    tell(false);
    return;
  }
  EnginePageFetch fetch =
      ieEngine ? EnginePageFetch::ForIeTab(SystemProxyFor) : EnginePageFetch::ForChromiumTab();
  bool started = m_pages.Saves().Start(
      [url, fetch, path](HttpFetchLimit& limit) mutable {
        return WriteThroughTemporary(path, [&](const std::wstring& temp) {
          // A save stopped or out of time is no save, even whole.
          return fetch.Into(temp, url, &limit) == 0 && !limit.Ended();
        });
      },
      tell);
  if (!started) tell(false);
}

void MenuWnd::SavePageAsPicture() {
  if (!m_pages.GetActive()) return;
  std::wstring chosen = AskFileName(m_mainWnd, kPngFilter, L"png");
  if (chosen.empty()) return;
  std::wstring path = FinalName(m_mainWnd, chosen, L".png");
  if (path.empty()) return;
  // The dialogs have gone: the body is on show as the user sees it.
  Page* page = m_pages.GetActive();
  HWND body = page ? page->GetBodyHwnd() : nullptr;
  bool saved = WriteThroughTemporary(path, [body](const std::wstring& temp) {
    CImage picture;
    picture.Attach(CopyClientArea(body));
    return !picture.IsNull() && SUCCEEDED(picture.Save(temp.c_str(), Gdiplus::ImageFormatPNG));
  });
  if (!saved) ShowMessageBox(m_mainWnd, LanguageManager::Instance()->GetString(L"menu/savefailed"), false);
}
