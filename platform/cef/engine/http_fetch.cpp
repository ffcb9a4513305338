#include "platform/cef/engine/http_fetch.h"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <mutex>
#include <set>

#include "include/internal/cef_types.h"
#include "platform/cef/engine/text_util.h"
#include "platform/cef/engine/url_util.h"

class HttpFetch::Canceller {
 public:
  std::mutex lock;
  bool cancelled = false;
  HINTERNET request = nullptr;
  HINTERNET connect = nullptr;
  HINTERNET session = nullptr;

  void CloseLocked() {
    if (request) WinHttpCloseHandle(request);
    if (connect) WinHttpCloseHandle(connect);
    if (session) WinHttpCloseHandle(session);
    request = connect = session = nullptr;
  }
};

namespace {

std::mutex g_activeLock;
std::set<std::shared_ptr<HttpFetch::Canceller>> g_active;

struct SecureFailure {
  DWORD flags = 0;
};

void CALLBACK StatusCallback(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD) {
  if (status == WINHTTP_CALLBACK_STATUS_SECURE_FAILURE && context && info)
    reinterpret_cast<SecureFailure*>(context)->flags = *static_cast<DWORD*>(info);
}

int CertStatusFrom(DWORD flags) {
  int status = 0;
  if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID) status |= CERT_STATUS_COMMON_NAME_INVALID;
  if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID) status |= CERT_STATUS_DATE_INVALID;
  if (flags & WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA) status |= CERT_STATUS_AUTHORITY_INVALID;
  if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_REVOKED) status |= CERT_STATUS_REVOKED;
  if (flags & (WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CERT | WINHTTP_CALLBACK_STATUS_FLAG_CERT_WRONG_USAGE))
    status |= CERT_STATUS_INVALID;
  return status;
}

int CertErrorFrom(int certStatus) {
  if (certStatus & CERT_STATUS_COMMON_NAME_INVALID) return ERR_CERT_COMMON_NAME_INVALID;
  if (certStatus & CERT_STATUS_DATE_INVALID) return ERR_CERT_DATE_INVALID;
  if (certStatus & CERT_STATUS_AUTHORITY_INVALID) return ERR_CERT_AUTHORITY_INVALID;
  if (certStatus & CERT_STATUS_REVOKED) return ERR_CERT_REVOKED;
  if (certStatus & CERT_STATUS_INVALID) return ERR_CERT_INVALID;
  return ERR_SSL_PROTOCOL_ERROR;
}

int NetErrorFrom(DWORD error, bool viaProxy, int certStatus) {
  switch (error) {
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
      return viaProxy ? ERR_PROXY_CONNECTION_FAILED : ERR_NAME_NOT_RESOLVED;
    case ERROR_WINHTTP_CANNOT_CONNECT:
      return viaProxy ? ERR_PROXY_CONNECTION_FAILED : ERR_CONNECTION_REFUSED;
    case ERROR_WINHTTP_TIMEOUT:
      return ERR_TIMED_OUT;
    case ERROR_WINHTTP_CONNECTION_ERROR:
      return ERR_CONNECTION_RESET;
    case ERROR_WINHTTP_SECURE_FAILURE:
      return CertErrorFrom(certStatus);
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
      return ERR_CERT_DATE_INVALID;
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
      return ERR_CERT_COMMON_NAME_INVALID;
    case ERROR_WINHTTP_SECURE_INVALID_CA:
      return ERR_CERT_AUTHORITY_INVALID;
    case ERROR_WINHTTP_SECURE_CERT_REVOKED:
      return ERR_CERT_REVOKED;
    case ERROR_WINHTTP_SECURE_INVALID_CERT:
      return ERR_CERT_INVALID;
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
      return ERR_INVALID_RESPONSE;
    case ERROR_WINHTTP_OPERATION_CANCELLED:
    case ERROR_INVALID_HANDLE:
      return ERR_ABORTED;
    case ERROR_WINHTTP_INVALID_URL:
    case ERROR_WINHTTP_UNRECOGNIZED_SCHEME:
      return ERR_INVALID_URL;
    default:
      return ERR_FAILED;
  }
}

// Non-ASCII characters of the request target are sent as UTF-8 escapes.
std::wstring EscapeTarget(const std::wstring& target) {
  std::wstring out;
  std::string bytes = text_util::ToUtf8(target);
  for (unsigned char c : bytes) {
    if (c >= 0x80 || c <= 0x20) {
      wchar_t buf[4];
      swprintf(buf, 4, L"%%%02X", c);
      out += buf;
    } else {
      out += static_cast<wchar_t>(c);
    }
  }
  return out;
}

void ParseHeaders(const std::wstring& raw, FetchResponse* out) {
  std::vector<std::wstring> lines = text_util::Split(raw, L'\n');
  for (size_t i = 0; i < lines.size(); ++i) {
    std::wstring line = lines[i];
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    if (i == 0) {
      // "HTTP/1.1 200 OK"
      size_t sp = line.find(L' ');
      if (sp != std::wstring::npos) {
        size_t sp2 = line.find(L' ', sp + 1);
        if (sp2 != std::wstring::npos) out->statusText = line.substr(sp2 + 1);
      }
      continue;
    }
    size_t colon = line.find(L':');
    if (colon == std::wstring::npos) continue;
    out->headers.emplace_back(text_util::ToLower(text_util::Trim(line.substr(0, colon))),
                              text_util::Trim(line.substr(colon + 1)));
  }
}

}  // namespace

std::wstring FetchResponse::Header(const std::wstring& lower_name) const {
  for (auto& h : headers)
    if (h.first == lower_name) return h.second;
  return std::wstring();
}

std::vector<std::wstring> FetchResponse::AllHeaders(const std::wstring& lower_name) const {
  std::vector<std::wstring> out;
  for (auto& h : headers)
    if (h.first == lower_name) out.push_back(h.second);
  return out;
}

void ParseChallenge(const std::wstring& header, std::wstring* scheme, std::wstring* realm) {
  std::wstring h = text_util::Trim(header);
  size_t sp = h.find(L' ');
  *scheme = text_util::ToLower(h.substr(0, sp));
  realm->clear();
  std::wstring lower = text_util::ToLower(h);
  size_t r = lower.find(L"realm=");
  if (r == std::wstring::npos) return;
  size_t start = r + 6;
  if (start < h.size() && h[start] == L'"') {
    size_t end = h.find(L'"', start + 1);
    *realm = h.substr(start + 1, end == std::wstring::npos ? std::wstring::npos : end - start - 1);
  } else {
    size_t end = h.find_first_of(L", ", start);
    *realm = h.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
  }
}

std::shared_ptr<HttpFetch::Canceller> HttpFetch::NewCanceller() {
  return std::make_shared<Canceller>();
}

void HttpFetch::Cancel(const std::shared_ptr<Canceller>& canceller) {
  if (!canceller) return;
  std::lock_guard<std::mutex> guard(canceller->lock);
  canceller->cancelled = true;
  canceller->CloseLocked();
}

void HttpFetch::CancelAll() {
  std::set<std::shared_ptr<Canceller>> active;
  {
    std::lock_guard<std::mutex> guard(g_activeLock);
    active = g_active;
  }
  for (auto& c : active) Cancel(c);
}

FetchResponse HttpFetch::Run(const FetchRequest& req, const std::shared_ptr<Canceller>& cancellerIn) {
  FetchResponse out;
  std::shared_ptr<Canceller> canceller = cancellerIn ? cancellerIn : NewCanceller();
  Url url = Url::Parse(req.url);
  if (!url.valid || (url.scheme != L"http" && url.scheme != L"https") || url.host.empty()) {
    out.error = ERR_INVALID_URL;
    return out;
  }
  {
    std::lock_guard<std::mutex> guard(g_activeLock);
    g_active.insert(canceller);
  }
  struct Unregister {
    std::shared_ptr<Canceller> c;
    ~Unregister() {
      {
        std::lock_guard<std::mutex> guard(c->lock);
        c->CloseLocked();
      }
      std::lock_guard<std::mutex> guard(g_activeLock);
      g_active.erase(c);
    }
  } unregister{canceller};

  bool viaProxy = !req.proxy.empty();
  std::wstring proxyName =
      viaProxy ? req.proxy.host + L":" + std::to_wstring(req.proxy.port) : std::wstring();
  HINTERNET session = WinHttpOpen(
      req.userAgent.c_str(), viaProxy ? WINHTTP_ACCESS_TYPE_NAMED_PROXY : WINHTTP_ACCESS_TYPE_NO_PROXY,
      viaProxy ? proxyName.c_str() : WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
  if (!session) {
    out.error = ERR_FAILED;
    return out;
  }
  WinHttpSetTimeouts(session, 15000, 15000, 30000, 30000);
  HINTERNET connect =
      WinHttpConnect(session, url.host.c_str(), static_cast<INTERNET_PORT>(url.EffectivePort()), 0);
  HINTERNET request = nullptr;
  if (connect) {
    DWORD flags = WINHTTP_FLAG_ESCAPE_DISABLE | WINHTTP_FLAG_ESCAPE_DISABLE_QUERY;
    if (url.scheme == L"https") flags |= WINHTTP_FLAG_SECURE;
    request = WinHttpOpenRequest(connect, req.method.c_str(), EscapeTarget(url.PathAndQuery()).c_str(),
                                 nullptr, WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, flags);
  }
  {
    std::lock_guard<std::mutex> guard(canceller->lock);
    canceller->session = session;
    canceller->connect = connect;
    canceller->request = request;
    if (canceller->cancelled) {
      out.error = ERR_ABORTED;
      return out;
    }
  }
  if (!request) {
    out.error = ERR_FAILED;
    return out;
  }
  // Redirects, credentials and cookies are the engine's business, not WinHTTP's.
  for (DWORD feature :
       {static_cast<DWORD>(WINHTTP_DISABLE_REDIRECTS), static_cast<DWORD>(WINHTTP_DISABLE_COOKIES),
        static_cast<DWORD>(WINHTTP_DISABLE_AUTHENTICATION)}) {
    WinHttpSetOption(request, WINHTTP_OPTION_DISABLE_FEATURE, &feature, sizeof(feature));
  }
  if (req.ignoreCertificateErrors && url.scheme == L"https") {
    DWORD sec = SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_CERT_DATE_INVALID |
                SECURITY_FLAG_IGNORE_CERT_CN_INVALID | SECURITY_FLAG_IGNORE_CERT_WRONG_USAGE;
    WinHttpSetOption(request, WINHTTP_OPTION_SECURITY_FLAGS, &sec, sizeof(sec));
  }
  SecureFailure secure;
  DWORD_PTR context = reinterpret_cast<DWORD_PTR>(&secure);
  WinHttpSetOption(request, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof(context));
  WinHttpSetStatusCallback(request, StatusCallback, WINHTTP_CALLBACK_FLAG_SECURE_FAILURE, 0);

  std::wstring headers;
  for (auto& h : req.headers) headers += h.first + L": " + h.second + L"\r\n";
  BOOL ok =
      WinHttpSendRequest(request, headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
                         headers.empty() ? 0 : static_cast<DWORD>(-1), WINHTTP_NO_REQUEST_DATA, 0, 0, 0);
  if (ok) ok = WinHttpReceiveResponse(request, nullptr);
  if (!ok) {
    DWORD err = GetLastError();
    out.certStatus = CertStatusFrom(secure.flags);
    bool cancelled;
    {
      std::lock_guard<std::mutex> guard(canceller->lock);
      cancelled = canceller->cancelled;
    }
    out.error = cancelled ? static_cast<int>(ERR_ABORTED) : NetErrorFrom(err, viaProxy, out.certStatus);
    return out;
  }
  DWORD status = 0, size = sizeof(status);
  WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                      WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX);
  out.status = static_cast<int>(status);
  size = 0;
  WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &size,
                      WINHTTP_NO_HEADER_INDEX);
  if (size > 0) {
    std::wstring raw(size / sizeof(wchar_t) + 1, L'\0');
    if (WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, &raw[0],
                            &size, WINHTTP_NO_HEADER_INDEX)) {
      raw.resize(size / sizeof(wchar_t));
      ParseHeaders(raw, &out);
    }
  }
  int64 total = -1;
  std::wstring length = out.Header(L"content-length");
  if (!length.empty()) total = _wtoi64(length.c_str());

  std::vector<char> buf(64 * 1024);
  for (;;) {
    // What has arrived is taken as it comes (a read of a whole buffer waits
    // for the buffer to fill), so a slow or stalled answer is seen as far as
    // it got.
    DWORD available = 0;
    DWORD got = 0;
    if (!WinHttpQueryDataAvailable(request, &available) ||
        !WinHttpReadData(request, buf.data(), std::min<DWORD>(available ? available : 1, buf.size()), &got)) {
      bool cancelled;
      {
        std::lock_guard<std::mutex> guard(canceller->lock);
        cancelled = canceller->cancelled;
      }
      out.error = cancelled ? static_cast<int>(ERR_ABORTED) : NetErrorFrom(GetLastError(), viaProxy, 0);
      break;
    }
    if (got == 0) break;
    if (req.sink) {
      if (!req.sink(buf.data(), got, total)) {
        out.error = ERR_ABORTED;
        break;
      }
      continue;
    }
    size_t room = req.maxBody > out.body.size() ? req.maxBody - out.body.size() : 0;
    out.body.append(buf.data(), std::min<size_t>(room, got));
    if (got > room) {
      out.truncated = true;
      break;
    }
  }
  return out;
}
