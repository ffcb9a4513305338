/*
 * Downloads over plain HTTP/1.1 on a blocking IPv4 TCP socket. OpenResponse resolves and connects,
 * sends a GET, gathers the response head, follows redirects and checks the status and framing.
 * ReceiveFile or ReceiveBuffer then reads the body, starting with the bytes that arrived with the
 * head. DownloadToFile and DownloadToBuffer chain these steps and turn the outcome into progress
 * reports and a settled error. All steps share the one socket in m_socket, and Connect closes any
 * earlier one before it opens a new one.
 */
#include "net/socketclient.h"

// winsock2.h must come before windows.h.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "net/httprequesthead.h"
#include "net/httputils.h"
#include "net/pendingfile.h"

namespace {

// Connect applies this to both sends and receives, so a silent peer makes recv fail after ten
// seconds and the read ends with HttpErrorSocket.
constexpr DWORD kReceiveTimeoutMs = 10000;
// The file download takes up to this much per receive; the head it reads
// first may not grow past kFileHeadLimit.
constexpr int kFileReceiveBuffer = kHttpMaxBufferBody;
constexpr size_t kFileHeadLimit = 64 * 1024;
// Buffer downloads accept a smaller head than file downloads and read their body in 4096-byte
// chunks.
constexpr size_t kBufferHeadLimit = 4096;
constexpr int kBufferReceiveChunk = 4096;

// A text shorter than the prefix never matches; letters compare without regard to case.
bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix) {
  size_t n = wcslen(prefix);
  return text.size() >= n && _wcsnicmp(text.c_str(), prefix, n) == 0;
}

// Where a Location header points, seen from the address that answered.
std::wstring ResolveLocation(const std::wstring& location, const std::wstring& host, unsigned short port,
                             const std::wstring& path) {
  if (StartsWithNoCase(location, L"http://") || StartsWithNoCase(location, L"https://")) return location;
  if (location.compare(0, 2, L"//") == 0) return L"http:" + location;
  std::wstring origin = L"http://" + host;
  if (port != 80) origin += L":" + std::to_wstring(port);
  if (!location.empty() && location[0] == L'/') return origin + location;
  // Relative to the folder of the current path (its query left out).
  std::wstring folder = path.substr(0, path.find_first_of(L"?#"));
  size_t slash = folder.rfind(L'/');
  folder = slash == std::wstring::npos ? L"/" : folder.substr(0, slash + 1);
  return origin + folder + location;
}

}  // namespace

// Carries the parsed head, any early body bytes and the announced length from OpenResponse to the
// body readers.
struct CHttpSocket::Response {
  std::unique_ptr<CHttpHeader> header;
  std::string bodyStart;  // body bytes that arrived together with the head
  bool hasLength = false;
  long long length = 0;
};

// Each instance starts Winsock and the destructor calls WSACleanup, so the two calls stay paired
// per object.
CHttpSocket::CHttpSocket() : m_socket(INVALID_SOCKET) {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
}

CHttpSocket::~CHttpSocket() {
  CloseSocket();
  WSACleanup();
}

void CHttpSocket::SetProgressCallback(IHttpProgress* callback, void* userValue) {
  StoreProgressCallback(callback, userValue);
}

// The object deletes itself, so it must have been created with new and must not be touched after
// this call.
void CHttpSocket::ReleaseInstance() {
  delete this;
}

int CHttpSocket::LastError() {
  return m_lastError;
}

// The pointer refers to m_resolvedIp, so the next Connect or the object's release can change or
// free the text.
const wchar_t* CHttpSocket::ResolvedIp() {
  return m_resolvedIp.c_str();
}

void CHttpSocket::CloseSocket() {
  if (m_socket != INVALID_SOCKET) closesocket(static_cast<SOCKET>(m_socket));
  m_socket = INVALID_SOCKET;
}

// Only IPv4 is asked for, and only the first address found is tried.
HttpInterfaceError CHttpSocket::Connect(const std::string& host, unsigned short port) {
  addrinfo hints = {};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* found = nullptr;
  if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
    return HttpErrorResolve;
  // The address is copied out before freeaddrinfo releases the list it points into.
  sockaddr_in address = *reinterpret_cast<sockaddr_in*>(found->ai_addr);
  freeaddrinfo(found);
  address.sin_port = htons(port);
  const unsigned char* b = reinterpret_cast<const unsigned char*>(&address.sin_addr);
  wchar_t dotted[16];
  swprintf(dotted, 16, L"%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
  m_resolvedIp = dotted;

  // Closes the socket of an earlier hop, for example the previous one in a redirect chain.
  CloseSocket();
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return HttpErrorSocket;
  m_socket = s;
  DWORD timeout = kReceiveTimeoutMs;
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof(timeout));
  setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&timeout), sizeof(timeout));
  // After a failed connect the socket is closed again, so m_socket holds no half-open handle.
  if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    CloseSocket();
    return HttpErrorConnect;
  }
  return HttpErrorNone;
}

// send may accept fewer bytes than offered, so the loop repeats until all are out. A zero or
// negative result fails the whole send.
bool CHttpSocket::SendAll(const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    int n =
        send(static_cast<SOCKET>(m_socket), bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

int CHttpSocket::Receive(char* buffer, int size) {
  return recv(static_cast<SOCKET>(m_socket), buffer, size, 0);
}

HttpInterfaceError CHttpSocket::OpenResponse(const wchar_t* url, size_t headLimit, bool pollStop,
                                             Response* response, bool* connectFailed) {
  std::wstring current = url ? url : L"";
  // Each pass sends one request. The counter counts the redirects already followed.
  for (int redirects = 0;; ++redirects) {
    std::wstring host, path;
    unsigned short port = 0;
    bool secure = false;
    SplitUrl(current.c_str(), host, path, port, &secure);
    // An https address is refused before anything is resolved or sent.
    if (secure) return HttpErrorUnsupportedScheme;

    HttpRequestHead head;
    head.Setup();
    if (!head.SetHost(WideToAnsi(host)) || !head.Fill(WideToAnsi(path), HttpMethodGet, "", "*/*")) {
      return HttpErrorRequestField;
    }
    // Only this path sets *connectFailed, so callers can tell a failed connection apart from a
    // failed request.
    HttpInterfaceError error = Connect(WideToAnsi(host), port);
    if (error != HttpErrorNone) {
      *connectFailed = true;
      return error;
    }
    if (!SendAll(head.Format())) return HttpErrorSend;

    // The head may arrive in pieces; gather it up to its limit.
    std::string received;
    size_t end = std::string::npos;
    char chunk[4096];
    // Example with headLimit 4096: if 4096 bytes arrive with no blank line, the read fails. If the
    // peer closes first (n == 0), it fails as well.
    while (end == std::string::npos) {
      if (pollStop && StopRequested()) return HttpErrorCancelled;
      int n = Receive(chunk, sizeof(chunk));
      if (n < 0) return HttpErrorSocket;
      if (n == 0) return HttpErrorHeaderEnd;
      received.append(chunk, static_cast<size_t>(n));
      end = received.find("\r\n\r\n");
      if (end == std::string::npos && received.size() >= headLimit) return HttpErrorHeaderEnd;
    }
    // The head and its blank line must fit the limit. A blank line found inside a chunk that ran
    // past the limit is still refused.
    if (end + 4 > headLimit) return HttpErrorHeaderEnd;
    // The parsed head leaves out the terminating CRLF CRLF; whatever follows it is the start of
    // the body.
    response->header.reset(new CHttpHeader(received.substr(0, end)));
    response->bodyStart = received.substr(end + 4);

    int status = response->header->StatusCode();
    if (status == 0) return HttpErrorStatus;  // not a response this client understands
    if (status == 404) return HttpErrorNotFound;
    // Every status from 301 to 399 is treated as a redirect. The counter starts at 0, so five
    // redirects are followed and a sixth fails.
    if (status >= 301 && status <= 399) {
      std::wstring location = AnsiToWide(response->header->Value("Location"));
      if (location.empty() || redirects >= kMaxRedirects) return HttpErrorRedirect;
      current = ResolveLocation(location, host, port, path);
      // The check runs on the resolved address, so a redirect to https is refused before any
      // connection is made.
      if (StartsWithNoCase(current, L"https://")) return HttpErrorUnsupportedScheme;
      // The old connection is dropped before the next hop; Connect would otherwise close it
      // itself.
      CloseSocket();
      continue;
    }
    if (IsHttpErrorStatus(status)) return HttpErrorStatus;
    // Chunked framing is not spoken here; its bytes would corrupt the body.
    std::string coding = response->header->Value("Transfer-Encoding");
    // Any Transfer-Encoding other than "identity", in any letter case, ends the download.
    if (!coding.empty() && _stricmp(coding.c_str(), "identity") != 0) return HttpErrorRead;
    // A present but unparsable Content-Length fails; a missing one leaves hasLength false.
    response->hasLength = response->header->Has("Content-Length");
    if (response->hasLength &&
        !ParseContentLength(response->header->Value("Content-Length"), &response->length)) {
      return HttpErrorContentLength;
    }
    return HttpErrorNone;
  }
}

HttpInterfaceError CHttpSocket::ReceiveFile(Response& response, const wchar_t* path, double* total,
                                            double* received) {
  // Without Content-Length the body runs to the end of the connection.
  const bool hasLength = response.hasLength;
  const long long length = response.length;
  *total = hasLength ? static_cast<double>(length) : 0;
  PendingFile file(path ? path : L"");
  if (!file.Open()) return HttpErrorCreateFile;

  long long got = 0;
  HttpInterfaceError error = HttpErrorNone;
  // Writes what fits the announced length: extra bytes never reach the file.
  auto take = [&](const char* data, size_t size) {
    // Example: with length 10 and 15 early body bytes, only 10 are written and got reaches 10.
    if (hasLength)
      size = static_cast<size_t>(std::min<long long>(static_cast<long long>(size), length - got));
    if (size && !file.Write(data, size)) return false;
    got += static_cast<long long>(size);
    *received = static_cast<double>(got);
    // Progress is reported after every write, including the early bytes that came with the head.
    Report(HttpProgressRunning, *total, *received);
    return true;
  };
  if (!response.bodyStart.empty() && !take(response.bodyStart.data(), response.bodyStart.size())) {
    error = HttpErrorCreateFile;
  }
  char* buffer = nullptr;
  // The receive buffer is allocated only while body bytes are still missing. A Content-Length of 0
  // skips the loop and goes straight to Commit.
  if (error == HttpErrorNone && !(hasLength && got >= length)) {
    buffer = static_cast<char*>(malloc(kFileReceiveBuffer + 1));
    if (!buffer) error = HttpErrorRead;
  }
  while (buffer && error == HttpErrorNone && !(hasLength && got >= length)) {
    // Cancellation is checked before each receive, so a stop takes effect within one receive
    // timeout at most.
    if (StopRequested()) {
      error = HttpErrorCancelled;
      break;
    }
    int n = Receive(buffer, kFileReceiveBuffer);
    if (n < 0) {
      error = HttpErrorSocket;
    } else if (n == 0) {
      // With no announced length, a closed connection is the normal end of the body.
      if (hasLength) error = HttpErrorRead;  // cut short
      break;
    } else if (!take(buffer, static_cast<size_t>(n))) {
      error = HttpErrorCreateFile;
    }
  }
  free(buffer);
  // Only a whole body replaces the file; anything else leaves it as it was.
  if (error == HttpErrorNone && !file.Commit()) error = HttpErrorCreateFile;
  return error;
}

HttpInterfaceError CHttpSocket::ReceiveBuffer(Response& response, std::string* body) {
  // A buffer body must announce between 1 and kHttpMaxBufferBody bytes; an announced length of 0
  // is refused.
  if (response.hasLength && (response.length < 1 || response.length > kHttpMaxBufferBody)) {
    return HttpErrorContentLength;
  }
  // Without Content-Length the body runs to the end of the connection, up
  // to the same limit.
  const long long limit = response.hasLength ? response.length : kHttpMaxBufferBody;
  body->reserve(static_cast<size_t>(response.hasLength ? response.length : kBufferReceiveChunk));
  // The early bytes are cut to the limit. With an announced length the surplus is dropped; without
  // one, the next check turns it into an error.
  body->assign(
      response.bodyStart, 0,
      static_cast<size_t>(std::min<long long>(static_cast<long long>(response.bodyStart.size()), limit)));
  if (!response.hasLength && response.bodyStart.size() > static_cast<size_t>(limit))
    return HttpErrorContentLength;
  char chunk[kBufferReceiveChunk];
  // With a length the loop runs until the body is full. Without one it runs until the peer closes
  // or the limit is passed.
  while (static_cast<long long>(body->size()) < limit || !response.hasLength) {
    int n = Receive(chunk, sizeof(chunk));
    if (n < 0) return HttpErrorSocket;
    if (n == 0) break;
    long long room = limit - static_cast<long long>(body->size());
    // Without a length, a chunk that overruns the limit fails. With one, min(n, room) drops the
    // surplus.
    if (!response.hasLength && n > room) return HttpErrorContentLength;
    body->append(chunk, static_cast<size_t>(std::min<long long>(n, room)));
  }
  // A connection that closes before the announced length has arrived is a read error.
  if (response.hasLength && static_cast<long long>(body->size()) < response.length) return HttpErrorRead;
  // No length and no bytes before the close also counts as a length error.
  if (body->empty()) return HttpErrorContentLength;
  return HttpErrorNone;
}

bool CHttpSocket::DownloadToFile(const wchar_t* url, const wchar_t* path) {
  Response response;
  bool connectFailed = false;
  double total = 0, received = 0;
  // File downloads poll for a stop while reading the head; buffer downloads never do.
  HttpInterfaceError error = OpenResponse(url, kFileHeadLimit, true, &response, &connectFailed);
  if (connectFailed) return Settle(error);  // nothing was asked, nothing is reported
  if (error == HttpErrorNone) error = ReceiveFile(response, path, &total, &received);
  if (error != HttpErrorNone) {
    Report(HttpProgressFailed, 0, 0);
    return Settle(error);
  }
  Report(HttpProgressDone, total, received);
  return true;
}

bool CHttpSocket::DownloadToBuffer(const wchar_t* url, void** buffer, int* length) {
  Response response;
  bool connectFailed = false;
  HttpInterfaceError error = OpenResponse(url, kBufferHeadLimit, false, &response, &connectFailed);
  // A connection failure is reported as HttpErrorOpen, whatever error Connect gave.
  if (connectFailed) return Settle(HttpErrorOpen);
  std::string body;
  if (error == HttpErrorNone) error = ReceiveBuffer(response, &body);
  // The copy is made only when Settle accepts the outcome.
  if (!Settle(error)) return false;
  // The body is never empty here, so the block has a size of at least one. The caller owns it and
  // must release it with free.
  void* result = malloc(body.size());
  if (!result) return Settle(HttpErrorRead);
  memcpy(result, body.data(), body.size());
  *buffer = result;
  *length = static_cast<int>(body.size());
  return true;
}
