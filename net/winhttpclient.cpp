/*
 * Implements an HTTP client on WinHTTP. Every request goes through SendAndReceive, which closes
 * the previous request's handles and opens a new session with the current proxy and time-outs.
 * CheckStatus and QueryContentLength then judge the answer, and ReadBody streams the body in
 * chunks into a sink that writes a file, fills a malloc'd buffer or appends to a string. The
 * session, connection and request handles are members that each of these steps reuses, so one
 * object runs one request at a time. The handles stay open after a request until the next one or
 * the destructor.
 */
#include "net/winhttpclient.h"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "base/debuglog.h"
#include "net/httputils.h"
#include "net/pendingfile.h"

namespace {

// This is the most ReadBody asks WinHTTP for at once; its buffer of this size is allocated once
// per body.
constexpr DWORD kReadChunk = 1024 * 1024;

// The request failed before any answer: tell an unreachable server apart
// from a failure while sending (a refused TLS certificate, say).
HttpInterfaceError SendFailureCode(DWORD error) {
  // A failed name lookup also counts as an unreachable server; any code not listed here is a send
  // failure.
  switch (error) {
    case ERROR_WINHTTP_CANNOT_CONNECT:
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
    case ERROR_WINHTTP_CONNECTION_ERROR:
      return HttpErrorConnect;
    default:
      return HttpErrorSend;
  }
}

// Only these five codes are logged by name; any other error goes unlogged.
void LogHeaderQueryFailure(DWORD error) {
  const wchar_t* name = nullptr;
  switch (error) {
    case ERROR_WINHTTP_HEADER_NOT_FOUND:
      name = L"ERROR_WINHTTP_HEADER_NOT_FOUND";
      break;
    case ERROR_WINHTTP_INCORRECT_HANDLE_STATE:
      name = L"ERROR_WINHTTP_INCORRECT_HANDLE_STATE";
      break;
    case ERROR_WINHTTP_INCORRECT_HANDLE_TYPE:
      name = L"ERROR_WINHTTP_INCORRECT_HANDLE_TYPE";
      break;
    case ERROR_WINHTTP_INTERNAL_ERROR:
      name = L"ERROR_WINHTTP_INTERNAL_ERROR";
      break;
    case ERROR_NOT_ENOUGH_MEMORY:
      name = L"ERROR_NOT_ENOUGH_MEMORY";
      break;
    default:
      return;
  }
  DebugLog(L"%ls\n", name);
}

}  // namespace

// The first request closes this session and opens its own.
CWinHttp::CWinHttp() {
  OpenSession();
}

CWinHttp::~CWinHttp() {
  CloseHandles();
  SecureZeroMemory(&m_proxyPassword[0], m_proxyPassword.size() * sizeof(wchar_t));
}

// The old password is overwritten before it is replaced. Proxy settings take effect at the next
// request, since SendAndReceive reopens the session.
void CWinHttp::SetProxy(std::wstring server, std::wstring user, std::wstring password) {
  m_proxy = std::move(server);
  m_proxyUser = std::move(user);
  SecureZeroMemory(&m_proxyPassword[0], m_proxyPassword.size() * sizeof(wchar_t));
  m_proxyPassword = std::move(password);
}

void CWinHttp::SetRequestHeaders(std::wstring headers) {
  m_requestHeaders = std::move(headers);
}

// No call clears this again. From here on, redirects and cookies are off, and a 3xx answer is
// reported with its Location stored.
void CWinHttp::StopAtRedirects() {
  m_stopAtRedirects = true;
}

void CWinHttp::SetProgressCallback(IHttpProgress* callback, void* userValue) {
  StoreProgressCallback(callback, userValue);
}

// The object deletes itself, so it must have been created with new and must not be touched after
// this call.
void CWinHttp::ReleaseInstance() {
  delete this;
}

int CWinHttp::LastError() {
  return m_lastError;
}

void CWinHttp::SetTimeouts(int connectMs, int sendMs, int receiveMs) {
  m_connectTimeout = connectMs;
  m_sendTimeout = sendMs;
  m_receiveTimeout = receiveMs;
}

void CWinHttp::CloseHandles() {
  // The handles close in the order request, connection, session, so each one closes before the
  // handle it was opened from. Each is set to null, so a second call closes nothing twice.
  for (void** handle : {&m_request, &m_connect, &m_session}) {
    if (*handle) WinHttpCloseHandle(*handle);
    *handle = nullptr;
  }
}

bool CWinHttp::OpenSession() {
  // An empty proxy means the system's proxy setting is used; otherwise traffic goes to the named
  // proxy.
  if (m_proxy.empty()) {
    m_session = WinHttpOpen(L"Microsoft Internet Explorer", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                            WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
  } else {
    m_session = WinHttpOpen(L"Microsoft Internet Explorer", WINHTTP_ACCESS_TYPE_NAMED_PROXY, m_proxy.c_str(),
                            WINHTTP_NO_PROXY_BYPASS, 0);
  }
  if (!m_session) {
    m_lastError = HttpErrorOpen;
    return false;
  }
  WinHttpSetTimeouts(m_session, 0, m_connectTimeout, m_sendTimeout, m_receiveTimeout);
  return true;
}

HttpInterfaceError CWinHttp::SendAndReceive(const wchar_t* url, int method, const char* body,
                                            const wchar_t* headers) {
  // Nothing from the previous request survives: the handles and the stored redirect target are
  // cleared before any step that can fail.
  CloseHandles();
  m_redirectLocation.clear();
  if (!OpenSession()) return HttpErrorOpen;
  std::wstring host, path;
  unsigned short port = 0;
  bool secure = false;
  SplitUrl(url, host, path, port, &secure);
  m_connect = WinHttpConnect(m_session, host.c_str(), port, 0);
  if (!m_connect) return HttpErrorConnect;
  // Every method other than HttpMethodGet is sent as POST.
  const wchar_t* verb = method == HttpMethodGet ? L"GET" : L"POST";
  m_request =
      WinHttpOpenRequest(m_connect, verb, path.empty() ? nullptr : path.c_str(), nullptr, WINHTTP_NO_REFERER,
                         WINHTTP_DEFAULT_ACCEPT_TYPES, secure ? WINHTTP_FLAG_SECURE : 0);
  if (!m_request) return HttpErrorOpen;
  // The receive time-out also bounds the wait for the response head; some
  // WinHTTP implementations keep a separate, unlimited value for that.
  DWORD responseTimeout = static_cast<DWORD>(m_receiveTimeout);
  WinHttpSetOption(m_request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &responseTimeout,
                   sizeof(responseTimeout));
  // Through the node no challenge is ever answered with the Windows
  // account's own credentials; the system's road keeps the platform's
  // default, which a company proxy may rely on.
  if (!m_proxy.empty()) {
    DWORD policy = WINHTTP_AUTOLOGON_SECURITY_LEVEL_HIGH;
    if (!WinHttpSetOption(m_request, WINHTTP_OPTION_AUTOLOGON_POLICY, &policy, sizeof(policy)))
      return HttpErrorOpen;
  }
  if (m_stopAtRedirects) {
    DWORD features = WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_COOKIES;
    if (!WinHttpSetOption(m_request, WINHTTP_OPTION_DISABLE_FEATURE, &features, sizeof(features)))
      return HttpErrorOpen;
  }
  // A GET carries no body, whatever the caller passed.
  DWORD bodyLength = body && method != HttpMethodGet ? static_cast<DWORD>(strlen(body)) : 0;
  // The body length comes from strlen, so the body must be zero-terminated text and ends at its
  // first zero byte. Example: the first send gets a 407 that offers Basic, the credentials are set
  // and the request goes out once more; a 407 to that second send is what CheckStatus then sees.
  HttpInterfaceError error = SendOnce(headers, body, bodyLength);
  // The proxy's challenge is answered once; a second one means the proxy
  // refused the credentials, and stays the answer.
  if (error == HttpErrorNone && AnswerProxyChallenge()) error = SendOnce(headers, body, bodyLength);
  return error;
}

HttpInterfaceError CWinHttp::SendOnce(const wchar_t* headers, const char* body, unsigned long bodyLength) {
  // A header length of -1 tells WinHTTP the headers end at their terminating zero. The whole body
  // goes in this one call, so its length is also the total length.
  BOOL sent = WinHttpSendRequest(
      m_request, headers ? headers : WINHTTP_NO_ADDITIONAL_HEADERS, headers ? static_cast<DWORD>(-1L) : 0,
      bodyLength ? const_cast<char*>(body) : WINHTTP_NO_REQUEST_DATA, bodyLength, bodyLength, 0);
  if (!sent) {
    DWORD error = GetLastError();
    DebugLog(L"http error code:%d\n", static_cast<int>(error));
    return SendFailureCode(error);
  }
  // A failure while waiting for the head of the answer reports HttpErrorOpen.
  if (!WinHttpReceiveResponse(m_request, nullptr)) return HttpErrorOpen;
  return HttpErrorNone;
}

bool CWinHttp::AnswerProxyChallenge() {
  // Only a proxied request with a user name can answer a challenge, and only a 407 status counts
  // as one.
  if (m_proxy.empty() || m_proxyUser.empty()) return false;
  DWORD status = 0;
  DWORD size = sizeof(status);
  if (!WinHttpQueryHeaders(m_request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX) ||
      status != HTTP_STATUS_PROXY_AUTH_REQ) {
    return false;
  }
  DWORD supported = 0, first = 0, target = 0;
  // The challenge must come from the proxy, not from the target server.
  if (!WinHttpQueryAuthSchemes(m_request, &supported, &first, &target) || target != WINHTTP_AUTH_TARGET_PROXY)
    return false;
  // Only the schemes that carry the name and the password themselves: the
  // Windows account's own credentials never go to the node.
  DWORD scheme = 0;
  // Basic is chosen when both it and Digest are offered.
  if (supported & WINHTTP_AUTH_SCHEME_BASIC) {
    scheme = WINHTTP_AUTH_SCHEME_BASIC;
  } else if (supported & WINHTTP_AUTH_SCHEME_DIGEST) {
    scheme = WINHTTP_AUTH_SCHEME_DIGEST;
  } else {
    return false;
  }
  return WinHttpSetCredentials(m_request, WINHTTP_AUTH_TARGET_PROXY, scheme, m_proxyUser.c_str(),
                               m_proxyPassword.c_str(), nullptr) != FALSE;
}

HttpInterfaceError CWinHttp::CheckStatus() {
  DWORD status = 0;
  DWORD size = sizeof(status);
  if (!WinHttpQueryHeaders(m_request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
    return HttpErrorQuery;
  }
  // The order matters. A 404 gets its own code before the general error check, and a 3xx counts as
  // a redirect only with StopAtRedirects; otherwise it falls through to the last check.
  if (status < 100) return HttpErrorOpen;  // no real answer
  if (status == 404) return HttpErrorNotFound;
  if (m_stopAtRedirects && status >= 300 && status <= 399) {
    m_redirectLocation = QueryLocation();
    return HttpErrorRedirect;
  }
  if (IsHttpErrorStatus(static_cast<int>(status)) || status > 599) return HttpErrorStatus;
  return HttpErrorNone;
}

std::wstring CWinHttp::QueryLocation() {
  DWORD size = 0;
  // The header is first queried with no buffer. The expected outcome is a failure with
  // ERROR_INSUFFICIENT_BUFFER that gives the size in bytes; a success or any other error means
  // there is no Location to read.
  if (WinHttpQueryHeaders(m_request, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX,
                          WINHTTP_NO_OUTPUT_BUFFER, &size, WINHTTP_NO_HEADER_INDEX) ||
      GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) {
    return std::wstring();
  }
  // One extra character is allocated, and the string is then cut to the size the second query
  // returns.
  std::wstring location(size / sizeof(wchar_t) + 1, L'\0');
  if (!WinHttpQueryHeaders(m_request, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX, &location[0],
                           &size, WINHTTP_NO_HEADER_INDEX)) {
    return std::wstring();
  }
  location.resize(size / sizeof(wchar_t));
  return location;
}

CWinHttp::LengthState CWinHttp::QueryContentLength(long long* length) {
  wchar_t text[30] = {};
  // The size leaves the last character free, so the text stays zero-terminated for the conversion
  // below.
  DWORD size = sizeof(text) - sizeof(wchar_t);
  if (!WinHttpQueryHeaders(m_request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, text, &size,
                           WINHTTP_NO_HEADER_INDEX)) {
    DWORD error = GetLastError();
    LogHeaderQueryFailure(error);
    // A value too long for the buffer is no length this client could take.
    return error == ERROR_INSUFFICIENT_BUFFER ? LengthState::Invalid : LengthState::Absent;
  }
  return ParseContentLength(std::wstring(text), length) ? LengthState::Valid : LengthState::Invalid;
}

// A |limit| of -1 means no limit: the body then ends when WinHTTP has no more data or a read
// returns nothing. A stop request is checked before each chunk, and a sink error ends reading with
// that error.
HttpInterfaceError CWinHttp::ReadBody(
    long long limit, const std::function<HttpInterfaceError(const char*, unsigned long)>& sink) {
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[kReadChunk]);
  if (!buffer) return HttpErrorRead;
  long long got = 0;
  for (;;) {
    // Reading stops at the announced length: bytes a broken server sends
    // beyond it are not part of the body.
    if (limit >= 0 && got >= limit) return HttpErrorNone;
    if (StopRequested()) return HttpErrorCancelled;
    DWORD available = 0;
    if (!WinHttpQueryDataAvailable(m_request, &available)) return HttpErrorRead;
    if (available == 0) return HttpErrorNone;
    DWORD wanted = std::min(available, kReadChunk);
    // Example: with 2.5 MiB announced, the reads are 1 MiB, 1 MiB and 0.5 MiB; the last one is cut
    // to what remains even if more data is available.
    if (limit >= 0) wanted = static_cast<DWORD>(std::min<long long>(wanted, limit - got));
    DWORD read = 0;
    if (!WinHttpReadData(m_request, buffer.get(), wanted, &read)) return HttpErrorRead;
    if (read == 0) return HttpErrorNone;
    got += read;
    HttpInterfaceError error = sink(buffer.get(), read);
    if (error != HttpErrorNone) return error;
  }
}

bool CWinHttp::DownloadToFile(const wchar_t* url, const wchar_t* path) {
  // A failed send or an error status ends the download here, before any file is opened.
  HttpInterfaceError error = SendAndReceive(url, HttpMethodGet, nullptr, DownloadHeaders());
  if (error == HttpErrorNone) error = CheckStatus();
  if (!Settle(error)) return false;  // an error status leaves any existing file alone
  long long total = 0;
  LengthState lengthState = QueryContentLength(&total);
  if (lengthState == LengthState::Invalid) return Settle(HttpErrorContentLength);
  // Without a length the body runs to the end of the connection; the code
  // is kept for LastError but the download goes on.
  if (lengthState == LengthState::Absent) m_lastError = HttpErrorQuery;
  const bool hasLength = lengthState == LengthState::Valid;

  PendingFile file(path ? path : L"");
  if (!file.Open()) return Settle(HttpErrorCreateFile);
  long long received = 0;
  // Each written chunk is reported with the running count; |total| stays 0 when no length was
  // announced.
  error = ReadBody(hasLength ? total : -1, [&](const char* data, DWORD size) {
    if (!file.Write(data, size)) return HttpErrorCreateFile;
    received += size;
    Report(HttpProgressRunning, static_cast<double>(total), static_cast<double>(received));
    return HttpErrorNone;
  });
  // An empty body still gets its one report.
  if (error == HttpErrorNone && received == 0) Report(HttpProgressRunning, static_cast<double>(total), 0);
  // A connection that ends before the announced length is a cut body.
  if (error == HttpErrorNone && hasLength && received != total) error = HttpErrorRead;
  // Only a whole body replaces the file; anything else leaves it as it was.
  if (error == HttpErrorNone && !file.Commit()) error = HttpErrorCreateFile;
  return Settle(error);
}

// Unlike the other requests, this one needs a Content-Length of at most kHttpMaxBufferBody, and it
// turns every send failure into HttpErrorOpen. On success the caller owns *buffer and releases it
// with free; on failure neither output is written.
bool CWinHttp::DownloadToBuffer(const wchar_t* url, void** buffer, int* length) {
  HttpInterfaceError error = SendAndReceive(url, HttpMethodGet, nullptr, DownloadHeaders());
  if (error != HttpErrorNone) return Settle(HttpErrorOpen);
  if (!Settle(CheckStatus())) return false;
  long long announced = 0;
  LengthState lengthState = QueryContentLength(&announced);
  if (lengthState == LengthState::Absent) return Settle(HttpErrorQuery);
  if (lengthState == LengthState::Invalid || announced > kHttpMaxBufferBody) {
    return Settle(HttpErrorContentLength);
  }
  DWORD available = 0;
  if (!WinHttpQueryDataAvailable(m_request, &available)) return Settle(HttpErrorQuery);

  char* result = static_cast<char*>(malloc(static_cast<size_t>(announced) + 1));
  if (!result) return Settle(HttpErrorRead);
  long long received = 0;
  // The copy stays within the allocation because ReadBody never passes more than |announced| bytes
  // in total.
  error = ReadBody(announced, [&](const char* data, DWORD size) {
    memcpy(result + received, data, size);
    received += size;
    return HttpErrorNone;
  });
  if (error == HttpErrorNone && received != announced) error = HttpErrorRead;
  if (error != HttpErrorNone) {
    free(result);
    return Settle(error);
  }
  *buffer = result;
  *length = static_cast<int>(received);
  return true;
}

// Returns the body, or an empty string on any failure, including an empty or null url.
std::string CWinHttp::SendRequest(const wchar_t* url, int method, const char* body, const wchar_t* headers) {
  std::string result;
  if (!url || !*url) {
    Settle(HttpErrorEmptyRequestUrl);
    return result;
  }
  HttpInterfaceError error = SendAndReceive(url, method, body, headers);
  if (error == HttpErrorNone) error = CheckStatus();
  long long announced = 0;
  LengthState lengthState = LengthState::Absent;
  if (error == HttpErrorNone) {
    lengthState = QueryContentLength(&announced);
    if (lengthState == LengthState::Invalid) error = HttpErrorContentLength;
  }
  if (!Settle(error)) return result;
  const bool hasLength = lengthState == LengthState::Valid;
  // The reply is kept byte for byte, binary data included.
  error = ReadBody(hasLength ? announced : -1, [&](const char* data, DWORD size) {
    result.append(data, size);
    return HttpErrorNone;
  });
  if (error == HttpErrorNone && hasLength && static_cast<long long>(result.size()) != announced) {
    error = HttpErrorRead;
  }
  // A body cut short or failing mid-read is dropped, so a partial reply is never returned.
  if (!Settle(error)) result.clear();
  return result;
}

std::string CWinHttp::SendRequest(const char* url, int method, const char* body, const char* headers) {
  // Null headers stay null, so no extra headers are sent; a null url becomes empty, and the wide
  // overload refuses it.
  std::wstring wideUrl = url ? AnsiToWide(url) : std::wstring();
  std::wstring wideHeaders = headers ? AnsiToWide(headers) : std::wstring();
  return SendRequest(wideUrl.c_str(), method, body, headers ? wideHeaders.c_str() : nullptr);
}
