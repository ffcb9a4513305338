#pragma once

#include <string>

class EngineBrowser;

// Downloads: the client's download handler chooses the file
// (OnBeforeDownload) and follows the progress (OnDownloadUpdated); the bytes
// are fetched on a worker thread straight into that file. Pause, resume and
// cancel act at once through the item's callback; a paused download takes no
// bytes and sends no reports until it is resumed or cancelled, and the
// engine's shutdown cancels it.
class DownloadManagerImpl {
 public:
  // Starts a download of `url` for `browser` (engine UI thread). The
  // suggested name (SuggestedDownloadName) comes from the response's
  // Content-Disposition when it names a file, else from the address.
  static void Start(EngineBrowser* browser, const std::wstring& url, const std::wstring& mime_type = L"",
                    const std::wstring& content_disposition = L"");
};

// The file name a Content-Disposition header gives ("filename*=UTF-8''..."
// before "filename=..."), without any folder part; empty when it names none.
std::wstring DispositionFileName(const std::wstring& header);
