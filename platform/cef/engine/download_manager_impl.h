#pragma once

#include <string>

class EngineBrowser;

// Downloads: the client's download handler chooses the file
// (OnBeforeDownload) and follows the progress (OnDownloadUpdated); the bytes
// are fetched on a worker thread straight into that file. A paused download
// is reported once a second, so that a resume asked for in a report is seen.
class DownloadManagerImpl {
 public:
  // Starts a download of `url` for `browser` (engine UI thread).
  static void Start(EngineBrowser* browser, const std::wstring& url, const std::wstring& suggested_name = L"",
                    const std::wstring& mime_type = L"");
};
