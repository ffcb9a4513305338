#pragma once

#include "include/cef_base.h"
#include "include/cef_browser.h"
#include "include/cef_download_item.h"

// Lets a download start: Continue with the file to write.
class CefBeforeDownloadCallback : public virtual CefBase {
 public:
  virtual void Continue(const CefString& download_path, bool show_dialog) = 0;
};

// Controls a running download.
class CefDownloadItemCallback : public virtual CefBase {
 public:
  virtual void Cancel() = 0;
  virtual void Pause() = 0;
  virtual void Resume() = 0;
};

// Downloads, called on the engine's UI thread.
class CefDownloadHandler : public virtual CefBase {
 public:
  // A download is about to start. Without a Continue the download is dropped.
  virtual void OnBeforeDownload(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> download_item,
                                const CefString& suggested_name,
                                CefRefPtr<CefBeforeDownloadCallback> callback) = 0;
  // Progress, pause, completion or cancellation.
  virtual void OnDownloadUpdated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> download_item,
                                 CefRefPtr<CefDownloadItemCallback> callback) {}
};
