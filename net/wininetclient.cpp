/*
 * A WinINet HTTP client. Request closes the handles of the previous request, opens a session,
 * connection and request, sends, and checks the response head and status. SendRequest then reads
 * the reply into a string through ReadChunk, which takes the bounded asynchronous road when
 * m_async is set. DownloadFile streams the body into a PendingFile, and DownloadToBuffer reads
 * exactly the announced length into a malloc block. Handles and m_async stay alive until the next
 * Request or the destructor, and each public call passes its outcome to Settle, whose result
 * decides whether to go on.
 */
#include "net/wininetclient.h"

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <utility>

#include "net/httputils.h"
#include "net/pendingfile.h"

namespace {

// Caps the raw-head buffer in Request; the head buffer has one more zeroed byte beyond it.
constexpr unsigned long kRequestHeadLimit = 4096;
// Downloads pass this smaller limit, so a download whose response head exceeds 1024 bytes fails
// with HttpErrorQuery.
constexpr unsigned long kDownloadHeadLimit = 1024;
// Equals the size of WininetAsyncCall's buffer, so ReadBounded never has to shrink a read of this
// size.
constexpr DWORD kReplyChunk = 4096;
// A download buffer is never smaller than this: an announced 1000 bytes still gets 64 KiB, as does
// a body without a length.
constexpr long long kMinFileBuffer = 64 * 1024;

// Creates every missing folder on the way to |path|.
void CreateParentFolders(const std::wstring& path) {
  // For "C:\a\b\f.txt" this tries "C:", "C:\a" and "C:\a\b"; the part after the last backslash is
  // never made a folder.
  for (size_t slash = path.find(L'\\'); slash != std::wstring::npos; slash = path.find(L'\\', slash + 1)) {
    // A leading backslash would yield an empty folder name.
    if (slash == 0) continue;
    std::wstring folder = path.substr(0, slash);
    // A failed CreateDirectoryW is ignored; opening the file afterwards reports the problem.
    if (GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES)
      CreateDirectoryW(folder.c_str(), nullptr);
  }
}

}  // namespace

// In bounded mode this also hands m_async over through ReleaseAsyncCall.
CWininetHttp::~CWininetHttp() {
  CloseHandles();
}

HttpInterfaceError CWininetHttp::SendFailureCode(unsigned long error) {
  // Only these two codes count as connect failures; every other code, timeouts included, counts as
  // a send failure.
  switch (error) {
    case ERROR_INTERNET_CANNOT_CONNECT:
    case ERROR_INTERNET_NAME_NOT_RESOLVED:
      return HttpErrorConnect;
    default:
      return HttpErrorSend;
  }
}

void CWininetHttp::SetRequestHeaders(std::wstring headers) {
  m_requestHeaders = std::move(headers);
}

void CWininetHttp::StopAtRedirects() {
  m_stopAtRedirects = true;
}

void CWininetHttp::SetTimeouts(int connectMs, int sendMs, int receiveMs) {
  int given[3] = {connectMs, sendMs, receiveMs};
  // Zero or negative becomes 0, which Request skips, leaving WinINet's own time-out.
  for (int i = 0; i < 3; ++i) m_timeouts[i] = given[i] > 0 ? static_cast<unsigned long>(given[i]) : 0;
}

void CWininetHttp::SetProgressCallback(IHttpProgress* callback, void* userValue) {
  StoreProgressCallback(callback, userValue);
}

void CWininetHttp::ReleaseInstance() {
  // The object must be heap-allocated and must not be touched after this call.
  delete this;
}

int CWininetHttp::LastError() {
  return m_lastError;
}

void CWininetHttp::CloseHandles() {
  // Recorded before closing, because ReleaseAsyncCall must know whether the request handle's
  // closing notification will free m_async.
  bool requestWasOpen = m_request != nullptr;
  // Child handles close before their parents: request, then connection, then session.
  for (void** handle : {&m_request, &m_connect, &m_internet}) {
    if (*handle) InternetCloseHandle(*handle);
    *handle = nullptr;
  }
  if (m_async) ReleaseAsyncCall(requestWasOpen);
}

HttpInterfaceError CWininetHttp::Request(const wchar_t* url, const wchar_t* verb, const wchar_t* headers,
                                         const char* body, unsigned long headLimit, bool bounded) {
  // Frees the previous request's handles and pending state before anything new is opened.
  CloseHandles();
  m_redirectLocation.clear();
  // PRECONFIG takes the system proxy; the asynchronous flag is set only for a bounded request.
  m_internet = InternetOpenW(L"Http-connect", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr,
                             bounded ? INTERNET_FLAG_ASYNC : 0);
  if (!m_internet) return HttpErrorOpen;
  // StartBounds records the start tick the deadline counts from, installs the status callback and
  // allocates m_async.
  if (bounded && !StartBounds()) return HttpErrorOpen;
  std::wstring host, path;
  unsigned short port = 0;
  bool secure = false;
  SplitUrl(url, host, path, port, &secure);
  m_connect = InternetConnectW(m_internet, host.c_str(), port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
  if (!m_connect) return HttpErrorConnect;
  // RELOAD with NO_CACHE_WRITE makes the request skip the cache both ways; SplitUrl's secure flag
  // selects TLS.
  DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | (secure ? INTERNET_FLAG_SECURE : 0);
  if (m_stopAtRedirects) flags |= INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_NO_COOKIES;
  m_request = HttpOpenRequestW(m_connect, verb, path.empty() ? nullptr : path.c_str(), L"HTTP/1.1", nullptr,
                               nullptr, flags, reinterpret_cast<DWORD_PTR>(BoundContext()));
  if (!m_request) return HttpErrorOpen;
  // On the request itself: a connection's handle does not pass them on
  // everywhere.
  const DWORD timeoutOptions[3] = {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT,
                                   INTERNET_OPTION_RECEIVE_TIMEOUT};
  // Only non-zero time-outs are set; on the bounded road BoundRequest later overwrites all three
  // with the deadline.
  for (int i = 0; i < 3; ++i) {
    if (m_timeouts[i])
      InternetSetOptionW(m_request, timeoutOptions[i], &m_timeouts[i], sizeof(m_timeouts[i]));
  }

  // Lengths come from wcslen and strlen, so a body stops at its first zero byte.
  DWORD headersLength = headers ? static_cast<DWORD>(wcslen(headers)) : 0;
  DWORD bodyLength = body ? static_cast<DWORD>(strlen(body)) : 0;
  if (m_async) {
    // Sets the deadline time-outs, then SendBounded copies the body into m_async, where a pending
    // send can still read it.
    BoundRequest();
    HttpInterfaceError sent = SendBounded(headersLength ? headers : nullptr, headersLength, body, bodyLength);
    if (sent != HttpErrorNone) return sent;
  } else if (!HttpSendRequestW(m_request, headersLength ? headers : nullptr, headersLength,
                               bodyLength ? const_cast<char*>(body) : nullptr, bodyLength)) {
    return SendFailureCode(GetLastError());
  }

  // The whole head must fit the limit; the status decides the rest.
  if (!m_stopAtRedirects) {
    // Skipped when stopping at redirects, so such heads have no size limit. A longer head makes
    // the query fail with HttpErrorQuery.
    char head[kRequestHeadLimit + 1] = {};
    DWORD headSize = std::min<DWORD>(headLimit, kRequestHeadLimit);
    if (!HttpQueryInfoA(m_request, HTTP_QUERY_RAW_HEADERS, head, &headSize, nullptr)) return HttpErrorQuery;
  }
  DWORD status = 0;
  DWORD statusSize = sizeof(status);
  if (!HttpQueryInfoW(m_request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &statusSize,
                      nullptr)) {
    return HttpErrorQuery;
  }
  // A connection closed without any answer shows as status 0.
  if (status < 100) return HttpErrorOpen;
  // 404 gets its own code ahead of the general error-status check.
  if (status == 404) return HttpErrorNotFound;
  if (IsHttpErrorStatus(static_cast<int>(status)) || status > 599) return HttpErrorStatus;
  // Without StopAtRedirects, a 3xx that reaches this point passes as HttpErrorNone.
  if (m_stopAtRedirects && status >= 300 && status <= 399) {
    m_redirectLocation = QueryLocation();
    return HttpErrorRedirect;
  }
  return HttpErrorNone;
}

std::wstring CWininetHttp::QueryLocation() {
  DWORD size = 0;
  // The first call only learns the size. Success or any error other than insufficient buffer means
  // there is no Location.
  if (HttpQueryInfoW(m_request, HTTP_QUERY_LOCATION, nullptr, &size, nullptr) ||
      GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) {
    return std::wstring();
  }
  // The size is in bytes; one extra character leaves room for the terminator.
  std::wstring location(size / sizeof(wchar_t) + 1, L'\0');
  if (!HttpQueryInfoW(m_request, HTTP_QUERY_LOCATION, &location[0], &size, nullptr)) return std::wstring();
  // After the second call, |size| holds the bytes written without the terminator, so the spare
  // characters are dropped.
  location.resize(size / sizeof(wchar_t));
  return location;
}

CWininetHttp::LengthState CWininetHttp::QueryContentLength(long long* length) {
  wchar_t text[32] = {};
  // 31 characters plus the terminator; a longer value fails with insufficient buffer and counts as
  // Invalid, not Absent.
  DWORD size = sizeof(text) - sizeof(wchar_t);
  if (!HttpQueryInfoW(m_request, HTTP_QUERY_CONTENT_LENGTH, text, &size, nullptr)) {
    return GetLastError() == ERROR_INSUFFICIENT_BUFFER ? LengthState::Invalid : LengthState::Absent;
  }
  return ParseContentLength(std::wstring(text), length) ? LengthState::Valid : LengthState::Invalid;
}

std::string CWininetHttp::SendRequest(const wchar_t* url, int method, const char* body,
                                      const wchar_t* headers) {
  std::string result;
  if (!url || !*url) {
    Settle(HttpErrorEmptyRequestUrl);
    return result;
  }
  bool get = method == HttpMethodGet;
  // A GET never sends a body; a non-zero deadline selects the bounded road.
  HttpInterfaceError error = Request(url, get ? L"GET" : L"POST", headers, get ? nullptr : body,
                                     kRequestHeadLimit, m_deadlineMs != 0);
  long long announced = 0;
  LengthState lengthState = LengthState::Absent;
  if (error == HttpErrorNone) {
    lengthState = QueryContentLength(&announced);
    if (lengthState == LengthState::Invalid) error = HttpErrorContentLength;
    // An announced length above the cap is refused before any byte is read.
    if (lengthState == LengthState::Valid && m_maxReply && announced > static_cast<long long>(m_maxReply))
      error = HttpErrorContentLength;
  }
  if (!Settle(error)) return result;

  // The reply is kept byte for byte, zero bytes included, up to the
  // announced length when there is one.
  char chunk[kReplyChunk];
  // With 10000 bytes announced, the loop reads 4096, 4096 and 1808 bytes, then stops because
  // nothing is missing.
  for (;;) {
    DWORD wanted = kReplyChunk;
    if (lengthState == LengthState::Valid) {
      long long missing = announced - static_cast<long long>(result.size());
      if (missing <= 0) break;
      wanted = static_cast<DWORD>(std::min<long long>(wanted, missing));
    }
    DWORD read = 0;
    error = ReadChunk(chunk, wanted, &read);
    // A read of zero bytes means the server has ended the body.
    if (error != HttpErrorNone || read == 0) break;
    // Checked on the running total, so replies without a length are capped too.
    if (m_maxReply && result.size() + read > m_maxReply) {
      error = HttpErrorContentLength;
      break;
    }
    result.append(chunk, read);
  }
  if (error == HttpErrorNone && lengthState == LengthState::Valid &&
      static_cast<long long>(result.size()) != announced) {
    error = HttpErrorRead;  // the connection ended before the announced length
  }
  // Any failure, even after some bytes arrived, returns an empty string.
  if (!Settle(error)) result.clear();
  return result;
}

HttpInterfaceError CWininetHttp::ReadChunk(char* buffer, unsigned long wanted, unsigned long* read) {
  // m_async is set only while a bounded request is open.
  if (m_async) return ReadBounded(buffer, wanted, read);
  DWORD got = 0;
  bool ok = InternetReadFile(m_request, buffer, wanted, &got);
  *read = got;
  return ok ? HttpErrorNone : HttpErrorRead;
}

std::string CWininetHttp::SendRequest(const char* url, int method, const char* body, const char* headers) {
  std::wstring wideUrl = url ? AnsiToWide(url) : std::wstring();
  std::wstring wideHeaders = headers ? AnsiToWide(headers) : std::wstring();
  // A null url becomes "", which SendRequest rejects; null headers stay null.
  return SendRequest(wideUrl.c_str(), method, body, headers ? wideHeaders.c_str() : nullptr);
}

HttpInterfaceError CWininetHttp::DownloadFile(const wchar_t* url, const wchar_t* path, double* total,
                                              double* received) {
  if (!url || !*url) return HttpErrorEmptyUrl;
  // Downloads always take the unbounded road.
  HttpInterfaceError error = Request(url, L"GET", DownloadHeaders(), nullptr, kDownloadHeadLimit);
  if (error != HttpErrorNone) return error;
  long long announced = 0;
  switch (QueryContentLength(&announced)) {
    case LengthState::Absent:
      // A page's body without a length runs to the end of the connection.
      if (!m_stopAtRedirects) return HttpErrorQuery;
      announced = -1;
      break;
    case LengthState::Invalid:
      return HttpErrorContentLength;
    case LengthState::Valid:
      break;
  }
  const bool hasLength = announced >= 0;
  *total = hasLength ? static_cast<double>(announced) : 0;
  // The announced length only sizes the buffer within fixed bounds.
  size_t bufferSize = static_cast<size_t>(
      hasLength ? std::clamp<long long>(announced, kMinFileBuffer, kHttpMaxBufferBody) : kMinFileBuffer);
  char* buffer = static_cast<char*>(malloc(bufferSize));
  if (!buffer) return HttpErrorRead;
  // A null path becomes an empty path, which has no backslash, so no folder is made.
  CreateParentFolders(path ? path : L"");
  PendingFile file(path ? path : L"");
  if (!file.Open()) {
    free(buffer);
    return HttpErrorCreateFile;
  }
  long long got = 0;
  // Reading stops at the announced length: bytes a broken server sends
  // beyond it are not part of the body.
  while (!hasLength || got < announced) {
    // Checked before every read, so a stop ends the download between pieces.
    if (StopRequested()) {
      error = HttpErrorCancelled;
      break;
    }
    long long wanted = static_cast<long long>(bufferSize);
    if (hasLength) wanted = std::min(wanted, announced - got);
    // A read waits until it has all it asked for; asking only for what has
    // arrived lets a stop be heard while a slow server sends.
    DWORD available = 0;
    DWORD read = 0;
    BOOL ok = InternetQueryDataAvailable(m_request, &available, 0, 0);
    // When nothing is available the read is skipped and |read| stays 0, which ends the loop.
    if (ok && available > 0)
      ok = InternetReadFile(m_request, buffer, static_cast<DWORD>(std::min<long long>(wanted, available)),
                            &read);
    if (!ok) {
      // With a length, the error stays unset here, and the short count check after the loop turns
      // it into HttpErrorRead.
      if (!hasLength) error = HttpErrorRead;
      break;
    }
    if (read == 0) break;
    if (!file.Write(buffer, read)) {
      error = HttpErrorCreateFile;
      break;
    }
    got += read;
    *received = static_cast<double>(got);
    Report(HttpProgressRunning, *total, *received);
  }
  free(buffer);
  // A connection that ends early with a length announced fails here.
  if (error == HttpErrorNone && hasLength && got != announced) error = HttpErrorRead;
  // Only a whole body replaces the file; anything else leaves it as it was.
  if (error == HttpErrorNone && !file.Commit()) error = HttpErrorCreateFile;
  return error;
}

bool CWininetHttp::DownloadToFile(const wchar_t* url, const wchar_t* path) {
  double total = 0, received = 0;
  HttpInterfaceError error = DownloadFile(url, path, &total, &received);
  if (error != HttpErrorNone) {
    // Failure reports zeros as progress.
    Report(HttpProgressFailed, 0, 0);
    return Settle(error);
  }
  Report(HttpProgressDone, total, received);
  return true;
}

bool CWininetHttp::DownloadToBuffer(const wchar_t* url, void** buffer, int* length) {
  if (!url || !*url) return Settle(HttpErrorEmptyUrl);
  if (!Settle(Request(url, L"GET", DownloadHeaders(), nullptr, kDownloadHeadLimit))) return false;
  long long announced = 0;
  // Unlike DownloadFile, a missing length is an error even when stopping at redirects.
  switch (QueryContentLength(&announced)) {
    case LengthState::Absent:
      return Settle(HttpErrorQuery);
    case LengthState::Invalid:
      return Settle(HttpErrorContentLength);
    case LengthState::Valid:
      break;
  }
  // Also keeps the later int cast of the length within the buffer cap.
  if (announced > kHttpMaxBufferBody) return Settle(HttpErrorContentLength);
  // The spare byte keeps a zero-length body from being a zero-byte malloc, whose null result would
  // read as failure.
  char* result = static_cast<char*>(malloc(static_cast<size_t>(announced) + 1));
  if (!result) return Settle(HttpErrorRead);
  long long got = 0;
  while (got < announced) {
    DWORD read = 0;
    // Reads straight into the result, with no progress reports, stop checks or deadline.
    if (!InternetReadFile(m_request, result + got, static_cast<DWORD>(announced - got), &read) || read == 0) {
      break;
    }
    got += read;
  }
  // The block comes from malloc, so the caller releases it with free.
  if (got != announced) {
    free(result);
    return Settle(HttpErrorRead);
  }
  *buffer = result;
  *length = static_cast<int>(got);
  return true;
}
