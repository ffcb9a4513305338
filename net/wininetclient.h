#pragma once

#include <cstddef>
#include <string>

#include "net/ihttp.h"
#include "net/ihttpbase.h"

struct WininetAsyncCall;

// The HTTP client over WinINet (kind 1 of CreateInstance), which carries
// every web-API request. WinINet brings the system's proxy settings; every
// request bypasses its cache and writes nothing to it. "https://" addresses
// go over TLS with certificate checks. The handles of one request stay open
// until the next request or the destructor.
class CWininetHttp final : public IWininetHttp, public IHttp {
 public:
  CWininetHttp() = default;
  virtual ~CWininetHttp();
  CWininetHttp(const CWininetHttp&) = delete;
  CWininetHttp& operator=(const CWininetHttp&) = delete;

  void SetProgressCallback(IHttpProgress* callback, void* userValue) override;
  bool DownloadToFile(const wchar_t* url, const wchar_t* path) override;
  bool DownloadToBuffer(const wchar_t* url, void** buffer, int* length) override;
  void ReleaseInstance() override;
  int LastError() override;
  std::string SendRequest(const wchar_t* url, int method, const char* body, const wchar_t* headers) override;
  std::string SendRequest(const char* url, int method, const char* body, const char* headers) override;

  // Header lines ("Name: value", each ended by CR LF) sent with the GET of
  // DownloadToFile and DownloadToBuffer.
  void SetRequestHeaders(std::wstring headers);
  // Makes the next requests go one hop at a time, as a page's own requests
  // do: a redirect (3xx) ends the request with HttpErrorRedirect, its
  // Location in RedirectLocation (empty when it has none), for the caller
  // to follow; the client neither sends nor keeps cookies of its own store;
  // the response head has no size limit, and a download without
  // Content-Length runs to the end of the connection.
  void StopAtRedirects();
  const std::wstring& RedirectLocation() const { return m_redirectLocation; }
  // The connect, send and receive time-outs (milliseconds) of the next
  // requests; until set, WinINet's own.
  void SetTimeouts(int connectMs, int sendMs, int receiveMs);
  // Bounds every later SendRequest: the whole request, from opening the
  // connection to the reply's last byte, ends within |deadlineMs|
  // (HttpErrorDeadline), and a reply of more than |maxReply| bytes ends it
  // (HttpErrorContentLength). Such a request runs in WinINet's asynchronous
  // mode while the calling thread waits for each step no longer than the
  // time left, so a server that stalls, trickles or never ends its answer
  // holds the caller no longer than the deadline. 0 for |deadlineMs| leaves
  // the requests unbounded.
  void SetReplyBounds(unsigned long deadlineMs, size_t maxReply);

 private:
  enum class LengthState { Absent, Valid, Invalid };

  // Opens session, connection and request for |url|; then sends it and
  // checks the response head (its size against |headLimit| and its status).
  // With |bounded|, within the bounds of SetReplyBounds.
  HttpInterfaceError Request(const wchar_t* url, const wchar_t* verb, const wchar_t* headers,
                             const char* body, unsigned long headLimit, bool bounded = false);
  static HttpInterfaceError SendFailureCode(unsigned long error);
  // One read of the reply, bounded when the request is.
  HttpInterfaceError ReadChunk(char* buffer, unsigned long wanted, unsigned long* read);
  LengthState QueryContentLength(long long* length);
  std::wstring QueryLocation();
  const wchar_t* DownloadHeaders() const {
    return m_requestHeaders.empty() ? nullptr : m_requestHeaders.c_str();
  }
  HttpInterfaceError DownloadFile(const wchar_t* url, const wchar_t* path, double* total, double* received);
  void CloseHandles();

  // The bounded road (wininetclient_bounds.cpp): the session made
  // asynchronous, the request's own time-outs, and the waits.
  bool StartBounds();
  void BoundRequest();
  void* BoundContext() const;
  HttpInterfaceError SendBounded(const wchar_t* headers, unsigned long headersLength, const char* body,
                                 unsigned long bodyLength);
  HttpInterfaceError ReadBounded(char* buffer, unsigned long wanted, unsigned long* read);
  unsigned long TimeLeft() const;
  // Waits for the operation WinINet left pending: its error, or
  // ERROR_INTERNET_TIMEOUT once the deadline passes.
  unsigned long AwaitCompletion();
  // Hands the pending state to WinINet, which frees it when it closes the
  // request handle, or frees it here when there is no request handle.
  void ReleaseAsyncCall(bool requestWasOpen);

  // WinINet handles (HINTERNET), opaque here; see winhttpclient.h.
  void* m_internet = nullptr;
  void* m_connect = nullptr;
  void* m_request = nullptr;
  std::wstring m_requestHeaders;
  bool m_stopAtRedirects = false;
  std::wstring m_redirectLocation;
  // Connect, send and receive; 0: WinINet's own.
  unsigned long m_timeouts[3] = {0, 0, 0};
  unsigned long m_deadlineMs = 0;
  size_t m_maxReply = 0;
  unsigned long m_startedAt = 0;        // GetTickCount when the bounded request began
  WininetAsyncCall* m_async = nullptr;  // the bounded request in flight, if any
};
