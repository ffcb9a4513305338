#pragma once

#include <functional>
#include <string>

#include "net/ihttp.h"
#include "net/ihttpbase.h"

// The HTTP client over WinHTTP in synchronous mode (kind 2 of CreateInstance),
// used for file downloads. "https://" addresses go over TLS with the
// platform's certificate checks. The handles of one request stay open until
// the next request or the destructor; every request opens a fresh session so
// that SetTimeouts takes effect with it.
class CWinHttp final : public IWinHttp, public IHttp {
 public:
  CWinHttp();
  virtual ~CWinHttp();
  CWinHttp(const CWinHttp&) = delete;
  CWinHttp& operator=(const CWinHttp&) = delete;

  void SetProgressCallback(IHttpProgress* callback, void* userValue) override;
  bool DownloadToFile(const wchar_t* url, const wchar_t* path) override;
  bool DownloadToBuffer(const wchar_t* url, void** buffer, int* length) override;
  void ReleaseInstance() override;
  int LastError() override;
  std::string SendRequest(const wchar_t* url, int method, const char* body, const wchar_t* headers) override;
  std::string SendRequest(const char* url, int method, const char* body, const char* headers) override;
  void SetTimeouts(int connectMs, int sendMs, int receiveMs) override;

  // The road of the next requests: through the proxy |server| ("host:port"),
  // whose own challenge (407) is answered once with |user| and |password|,
  // in Basic or Digest only; no other challenge is answered with them, and
  // the Windows account's credentials are never offered on this road (the
  // automatic logon policy is high). An empty server leaves the requests on
  // the system's own setting, with the platform's default logon policy.
  void SetProxy(std::wstring server, std::wstring user, std::wstring password);
  // Header lines ("Name: value", each ended by CR LF) sent with the GET of
  // DownloadToFile and DownloadToBuffer.
  void SetRequestHeaders(std::wstring headers);
  // Makes the next requests go one hop at a time, as a page's own requests
  // do: a redirect (3xx) ends the request with HttpErrorRedirect, its
  // Location in RedirectLocation (empty when it has none), for the caller
  // to follow; the client neither sends nor keeps cookies of its own.
  void StopAtRedirects();
  const std::wstring& RedirectLocation() const { return m_redirectLocation; }

 private:
  enum class LengthState { Absent, Valid, Invalid };

  bool OpenSession();
  HttpInterfaceError SendAndReceive(const wchar_t* url, int method, const char* body, const wchar_t* headers);
  // Sends the open request and waits for its answer.
  HttpInterfaceError SendOnce(const wchar_t* headers, const char* body, unsigned long bodyLength);
  // The proxy's challenge met with the proxy credentials: true when they
  // were set on the request, which is then to be sent again.
  bool AnswerProxyChallenge();
  const wchar_t* DownloadHeaders() const {
    return m_requestHeaders.empty() ? nullptr : m_requestHeaders.c_str();
  }
  // The status decides: an error status fails, and so does a redirect
  // when the client stops at redirects.
  HttpInterfaceError CheckStatus();
  std::wstring QueryLocation();
  LengthState QueryContentLength(long long* length);
  // Reads the body piece by piece into |sink|, at most |limit| bytes when
  // |limit| is not negative.
  HttpInterfaceError ReadBody(long long limit,
                              const std::function<HttpInterfaceError(const char*, unsigned long)>& sink);
  void CloseHandles();

  // WinHTTP handles (HINTERNET), kept opaque so that this header does not
  // drag winhttp.h, which clashes with wininet.h, into its includers.
  void* m_session = nullptr;
  void* m_connect = nullptr;
  void* m_request = nullptr;
  int m_connectTimeout = 5000;
  int m_sendTimeout = 5000;
  int m_receiveTimeout = 5000;
  std::wstring m_proxy;
  std::wstring m_proxyUser;
  std::wstring m_proxyPassword;
  std::wstring m_requestHeaders;
  bool m_stopAtRedirects = false;
  std::wstring m_redirectLocation;
};
