#pragma once

#include "include/cef_base.h"

// The state of one download at the moment of a handler call.
class CefDownloadItem : public virtual CefBase {
 public:
  virtual bool IsValid() = 0;
  virtual bool IsInProgress() = 0;
  virtual bool IsComplete() = 0;
  // Cancelled through its callback.
  virtual bool IsCanceled() = 0;
  // Ended before all of its body arrived (the server stopped, the
  // connection broke, or the answer was an error).
  virtual bool IsInterrupted() = 0;
  // Bytes per second.
  virtual int64 GetCurrentSpeed() = 0;
  // -1 when the size is unknown.
  virtual int GetPercentComplete() = 0;
  virtual int64 GetTotalBytes() = 0;
  virtual int64 GetReceivedBytes() = 0;
  virtual CefTime GetStartTime() = 0;
  virtual CefTime GetEndTime() = 0;
  virtual CefString GetFullPath() = 0;
  virtual uint32 GetId() = 0;
  virtual CefString GetURL() = 0;
  virtual CefString GetOriginalUrl() = 0;
  virtual CefString GetSuggestedFileName() = 0;
  virtual CefString GetContentDisposition() = 0;
  virtual CefString GetMimeType() = 0;
};
