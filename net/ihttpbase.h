#pragma once

#include <string>

// The error codes of the HTTP clients. A client stores the code of the last
// failure for LastError; a later success does not clear it.
enum HttpInterfaceError {
  HttpErrorNone = 0,
  HttpErrorOpen = 1,                // session or request handle, or no response
  HttpErrorConnect = 2,             // the server could not be reached
  HttpErrorSend = 3,                // sending the request failed (TLS refusal included)
  HttpErrorQuery = 4,               // response headers or Content-Length unreadable
  HttpErrorNotFound = 5,            // status 404
  HttpErrorEmptyUrl = 6,            // a download was given no address
  HttpErrorCreateFile = 7,          // the output file could not be created
  HttpErrorRead = 8,                // reading the body failed, or it was cut short
  HttpErrorResolve = 9,             // the host name did not resolve
  HttpErrorSocket = 10,             // socket creation or receive failed (time-out included)
  HttpErrorCancelled = 11,          // the progress callback asked to stop
  HttpErrorContentLength = 12,      // Content-Length missing where required, malformed or too large,
                                    // or a body past the size its request takes
  HttpErrorHeaderEnd = 13,          // the response head never ended
  HttpErrorEmptyRequestUrl = 14,    // SendRequest was given no address
  HttpErrorStatus = 15,             // an error status other than 404 (4xx, 5xx), or no status at all
  HttpErrorRedirect = 16,           // too many redirects, or one without a usable Location
  HttpErrorUnsupportedScheme = 17,  // an https address where this client cannot speak TLS
  HttpErrorRequestField = 18,       // a request field too long for the request or holding control characters
  HttpErrorDeadline = 19,           // the request's overall deadline passed before its last byte
};

// The largest body DownloadToBuffer keeps in memory.
constexpr int kHttpMaxBufferBody = 8 * 1024 * 1024;

enum HttpProgressState {
  HttpProgressRunning = 0,  // a chunk arrived and was written
  HttpProgressFailed = 1,   // the download failed (both counts 0)
  HttpProgressDone = 2,     // the download is complete
};

// SendRequest's method: 1 is GET, every other value POST.
enum HttpMethod {
  HttpMethodPost = 0,
  HttpMethodGet = 1,
};

// Progress of DownloadToFile, implemented by callers of the exported
// factory. |userValue| is the pointer given to SetProgressCallback.
class IHttpProgress {
 public:
  virtual void OnProgress(void* userValue, int state, double total, double received) = 0;
  // Polled by the socket, WinHTTP and WinINet clients before each receive
  // of a downloaded body; true stops the download.
  virtual bool ShouldStop() = 0;

 protected:
  ~IHttpProgress() = default;
};

// The interfaces below are what users of the export see: no data, no
// virtual destructor (ReleaseInstance ends an object's life).
class IHttpBase {
 public:
  virtual void SetProgressCallback(IHttpProgress* callback, void* userValue) = 0;
  // GETs |url| into the file at |path|; true when the whole body was written.
  // The body goes to a temporary file beside |path| that replaces |path|
  // only when complete: a failed download leaves a file there as it was.
  virtual bool DownloadToFile(const wchar_t* url, const wchar_t* path) = 0;
  // GETs |url| into a buffer from malloc, handed out with its length on
  // success (the caller frees it with free); on failure nothing is handed out.
  virtual bool DownloadToBuffer(const wchar_t* url, void** buffer, int* length) = 0;
  virtual void ReleaseInstance() = 0;
  virtual int LastError() = 0;

 protected:
  ~IHttpBase() = default;
};

class IWininetHttp : public IHttpBase {
 public:
  // Sends a GET (method 1) or POST (any other) and returns the response body
  // as bytes, empty on failure. |body| is sent as its strlen bytes for POST;
  // |headers| are extra "Name: value" lines or null.
  virtual std::string SendRequest(const wchar_t* url, int method, const char* body,
                                  const wchar_t* headers) = 0;
  virtual std::string SendRequest(const char* url, int method, const char* body, const char* headers) = 0;

 protected:
  ~IWininetHttp() = default;
};

class IWinHttp : public IWininetHttp {
 public:
  // Connect, send and receive time-outs in milliseconds, applied from the next request on.
  virtual void SetTimeouts(int connectMs, int sendMs, int receiveMs) = 0;

 protected:
  ~IWinHttp() = default;
};

class ISocketHttp : public IHttpBase {
 public:
  // The dotted IPv4 address last resolved; empty before the first connection.
  virtual const wchar_t* ResolvedIp() = 0;

 protected:
  ~ISocketHttp() = default;
};
