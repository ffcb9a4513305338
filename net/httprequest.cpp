/*
 * Carries out the browser's plain HTTP requests. GET and POST build a CWininetHttp per call and
 * treat an empty answer as failure; a single-file download takes a WinHTTP client from
 * CreateInstance and releases it. HttpDownloadPage runs a loop of hops: for each address it asks
 * routeFor for the route, lets the optional reader or else DownloadHop fetch it without following
 * redirects, and resolves any Location through HttpRedirectTarget before the next hop. The
 * asynchronous forms allocate an HttpAsyncRequest on the heap, which the started thread consumes
 * and deletes.
 */
#include "net/httprequest.h"

#include <pthread.h>
#include <windows.h>

#include <wininet.h>

#include <algorithm>
#include <cwctype>
#include <utility>
#include <vector>

#include "base/strconv.h"
#include "net/httpfactory.h"
#include "net/httpfetchlimit.h"
#include "net/winhttpclient.h"
#include "net/wininetclient.h"

namespace {

const wchar_t kFormContentType[] = L"Content-Type: application/x-www-form-urlencoded";

// Overwrites a text before its memory goes back: a form may carry a password
// or a token.
template <typename Text>
void Wipe(Text* text) {
  // The emptiness check is needed because &(*text)[0] only names real storage when the text has
  // characters. SecureZeroMemory is used because its writes are not removed as dead stores.
  if (!text->empty()) SecureZeroMemory(&(*text)[0], text->size() * sizeof((*text)[0]));
  text->clear();
}

int SendWithWininet(std::string& reply, const std::wstring& url, int method, const std::string& body,
                    const wchar_t* headers, const HttpReplyBounds& bounds = HttpReplyBounds()) {
  CWininetHttp client;
  client.SetReplyBounds(bounds.deadlineMs, bounds.maxReply);
  // A GET passes a null body so that no request body is sent at all.
  std::string answer =
      client.SendRequest(url.c_str(), method, method == HttpMethodGet ? nullptr : body.c_str(), headers);
  // An empty answer counts as failure and leaves |reply| as the caller had it.
  if (answer.empty()) return -1;
  reply = std::move(answer);
  return 0;
}

DWORD WINAPI HttpDownloadThread(LPVOID parameter) {
  HttpAsyncRequest* request = static_cast<HttpAsyncRequest*>(parameter);
  // |first| is the path and |second| the address, as HttpDownloadAsync packs them. The callback
  // gets status 0 and the path only after a successful download.
  if (HttpDownload(request->first, request->second) == 0 && request->callback) {
    std::string path = WideToUtf8(request->first);
    request->callback(0, path, request->userValue);
  }
  // The thread owns the request and frees it on every outcome.
  delete request;
  return 0;
}

DWORD WINAPI HttpGetThread(LPVOID parameter) {
  HttpAsyncRequest* request = static_cast<HttpAsyncRequest*>(parameter);
  std::string reply;
  int status = HttpGet(reply, request->first);
  if (request->callback) request->callback(status, reply, request->userValue);
  delete request;
  return 0;
}

void* HttpPostThread(void* parameter) {
  HttpAsyncRequest* request = static_cast<HttpAsyncRequest*>(parameter);
  std::string reply;
  // The body is moved into HttpPost, which wipes its own copy once it has been converted.
  int status = HttpPost(reply, request->first, std::move(request->second));
  if (request->callback) request->callback(status, reply, request->userValue);
  delete request;
  return nullptr;
}

// The client's usual wait for each step of a request.
constexpr int kHopWaitMs = 5000;

// One hop of a page's fetch along |route|: the body into |path|, or the
// Location of the redirect it was sent, which it does not follow. Within
// |limit|, when given: its waits held to what is left, its body's reading
// stopped once the limit has ended.
template <typename Client>
HttpHopResult DownloadWith(Client* client, const std::wstring& path, const std::wstring& url,
                           const HttpRoute& route, HttpFetchLimit* limit, std::wstring* location) {
  // Redirects are handed back as Location rather than followed, so that HttpDownloadPage can
  // choose each hop's route and cookies itself.
  client->StopAtRedirects();
  if (limit) {
    client->SetProgressCallback(limit, nullptr);
    // All three client time-outs share one value held within what is left of the limit, for
    // example 5000 ms shrinking to 800 ms near the end.
    int wait = limit->Waits(kHopWaitMs);
    client->SetTimeouts(wait, wait, wait);
  }
  // The header line ends in CRLF because SetRequestHeaders takes raw header text.
  if (!route.cookie.empty()) client->SetRequestHeaders(L"Cookie: " + route.cookie + L"\r\n");
  if (client->DownloadToFile(url.c_str(), path.c_str())) return HttpHopResult::Done;
  // Only a redirect error that carries a non-empty Location counts as a redirect; any other
  // failure ends the hop.
  if (client->LastError() != HttpErrorRedirect || client->RedirectLocation().empty())
    return HttpHopResult::Failed;
  *location = client->RedirectLocation();
  return HttpHopResult::Redirected;
}

HttpHopResult DownloadHop(const std::wstring& path, const std::wstring& url, const HttpRoute& route,
                          HttpFetchLimit* limit, std::wstring* location) {
  // On the IE engine's route the proxy fields are ignored, and WinINet uses the system settings.
  if (route.ieEngine) {
    CWininetHttp client;
    return DownloadWith(&client, path, url, route, limit, location);
  }
  CWinHttp client;
  if (!route.proxy.empty()) client.SetProxy(route.proxy, route.proxyUser, route.proxyPassword);
  return DownloadWith(&client, path, url, route, limit, location);
}

// An absolute address cut into its parts; the scheme in lower case.
struct UrlParts {
  std::wstring scheme;
  std::wstring authority;
  std::wstring path;      // "/" when the address has none
  std::wstring query;     // with its "?", or empty
  std::wstring fragment;  // with its "#", or empty
};

std::wstring Trimmed(const std::wstring& text) {
  const wchar_t* blanks = L" \t\r\n";
  size_t first = text.find_first_not_of(blanks);
  if (first == std::wstring::npos) return std::wstring();
  // For example, " \tabc\r\n" gives "abc", and a text made only of blanks gives an empty one.
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Whether |ref| starts with a scheme ("name:" before any '/', '?' or '#').
bool HasScheme(const std::wstring& ref) {
  size_t colon = ref.find(L':');
  // The colon must come before any '/', '?' or '#'. So "mailto:x" has a scheme, while "/a:b" and
  // "?x:y" do not. When none of those characters appears, find_first_of returns npos and any colon
  // qualifies.
  if (colon == std::wstring::npos || colon == 0 || colon > ref.find_first_of(L"/?#")) return false;
  if (!iswalpha(ref[0])) return false;
  for (size_t i = 1; i < colon; ++i) {
    if (!iswalnum(ref[i]) && ref[i] != L'+' && ref[i] != L'-' && ref[i] != L'.') return false;
  }
  return true;
}

// Cuts an absolute http or https address; false for anything else.
bool SplitAbsolute(const std::wstring& url, UrlParts* parts) {
  size_t colon = url.find(L"://");
  if (!HasScheme(url) || colon == std::wstring::npos || colon != url.find(L':')) return false;
  parts->scheme = url.substr(0, colon);
  std::transform(parts->scheme.begin(), parts->scheme.end(), parts->scheme.begin(), towlower);
  if (parts->scheme != L"http" && parts->scheme != L"https") return false;
  size_t start = colon + 3;
  size_t end = url.find_first_of(L"/?#\\", start);
  if (end == std::wstring::npos) end = url.size();
  parts->authority = url.substr(start, end - start);
  if (parts->authority.empty()) return false;
  std::wstring rest = url.substr(end);
  // The fragment is cut off before the query is looked for, so a '?' inside "#a?b" is not taken as
  // a query.
  size_t hash = rest.find(L'#');
  parts->fragment = hash == std::wstring::npos ? std::wstring() : rest.substr(hash);
  if (hash != std::wstring::npos) rest.erase(hash);
  size_t question = rest.find(L'?');
  parts->query = question == std::wstring::npos ? std::wstring() : rest.substr(question);
  parts->path = rest.substr(0, question);
  if (parts->path.empty()) parts->path = L"/";
  return true;
}

// |path| with its "." and ".." segments resolved.
std::wstring WithoutDotSegments(const std::wstring& path) {
  // For example, "/a/./b/../c" keeps "a" then "c" and gives "/a/c". Going above the root just
  // drops the "..".
  std::vector<std::wstring> kept;
  size_t start = 1;  // past the leading '/'
  for (;;) {
    size_t slash = path.find(L'/', start);
    std::wstring segment =
        path.substr(start, slash == std::wstring::npos ? std::wstring::npos : slash - start);
    bool last = slash == std::wstring::npos;
    if (segment == L"..") {
      if (!kept.empty()) kept.pop_back();
      // A final "." or ".." leaves an empty last segment, so "/a/b/.." gives "/a/" with its
      // trailing slash.
      if (last) kept.emplace_back();
    } else if (segment == L".") {
      if (last) kept.emplace_back();
    } else {
      kept.push_back(segment);
    }
    if (last) break;
    start = slash + 1;
  }
  std::wstring out;
  for (const std::wstring& segment : kept) out += L"/" + segment;
  return out.empty() ? std::wstring(L"/") : out;
}

int StartThread(LPTHREAD_START_ROUTINE routine, HttpAsyncRequest* request) {
  // If the thread cannot start, the request is freed here. On success the handle is closed at
  // once, so the thread runs detached and frees the request itself.
  HANDLE thread = CreateThread(nullptr, 0, routine, request, 0, nullptr);
  if (!thread) {
    delete request;
    return -1;
  }
  CloseHandle(thread);
  return 0;
}

}  // namespace

int HttpGet(std::string& reply, std::wstring url) {
  return SendWithWininet(reply, url, HttpMethodGet, std::string(), nullptr);
}

int HttpPost(std::string& reply, std::wstring url, std::wstring body) {
  return HttpPost(reply, std::move(url), std::move(body), HttpReplyBounds());
}

int HttpPost(std::string& reply, std::wstring url, std::wstring body, const HttpReplyBounds& bounds) {
  std::string form = WideToUtf8(body);
  Wipe(&body);
  int result = SendWithWininet(reply, url, HttpMethodPost, form, kFormContentType, bounds);
  Wipe(&form);
  return result;
}

int HttpDownload(std::wstring path, std::wstring url) {
  IHttpBase* client = nullptr;
  if (!CreateInstance(&client, HttpClientWinHttp)) return -1;
  bool ok = client->DownloadToFile(url.c_str(), path.c_str());
  client->ReleaseInstance();
  return ok ? 0 : -1;
}

int HttpDownloadPage(std::wstring path, std::wstring url, const HttpRouteFor& routeFor, HttpFetchLimit* limit,
                     const HttpHopReader& reader) {
  // Passing the address as both base and Location checks that it is absolute http or https, drops
  // its fragment and resolves its dot segments. Anything else fails before any request is sent.
  std::wstring hop = HttpRedirectTarget(url, url);
  if (hop.empty()) return -1;
  for (int redirects = 0;; ++redirects) {
    // The route is asked for before the limit is checked, and its proxy password is wiped on every
    // path out of the iteration.
    HttpRoute route = routeFor ? routeFor(hop) : HttpRoute();
    if (limit && limit->Ended()) {
      Wipe(&route.proxyPassword);
      return -1;
    }
    std::wstring location;
    HttpHopResult result = reader ? reader(path, hop, route, limit, &location) : HttpHopResult::NotRead;
    // A reader that declines the hop, or no reader at all, falls back to the route's own client.
    if (result == HttpHopResult::NotRead) result = DownloadHop(path, hop, route, limit, &location);
    Wipe(&route.proxyPassword);
    if (result != HttpHopResult::Redirected) return result == HttpHopResult::Done ? 0 : -1;
    // The first hop counts as 0, so up to kHttpMaxPageRedirects redirects are followed and the
    // next one fails.
    if (redirects >= kHttpMaxPageRedirects) return -1;
    hop = HttpRedirectTarget(hop, location);
    if (hop.empty()) return -1;
  }
}

std::wstring HttpRedirectTarget(const std::wstring& from, const std::wstring& location) {
  UrlParts base;
  if (!SplitAbsolute(from, &base)) return std::wstring();
  std::wstring ref = Trimmed(location);
  if (ref.empty()) return std::wstring();
  UrlParts target;
  if (HasScheme(ref)) {
    if (!SplitAbsolute(ref, &target)) return std::wstring();
  } else if (ref.compare(0, 2, L"//") == 0) {
    if (!SplitAbsolute(base.scheme + L":" + ref, &target)) return std::wstring();
  } else {
    target = base;
    target.fragment.clear();
    std::wstring rest = ref;
    size_t hash = rest.find(L'#');
    if (hash != std::wstring::npos) rest.erase(hash);
    size_t question = rest.find(L'?');
    std::wstring path = rest.substr(0, question);
    // A Location of "?p=1" keeps the base path and replaces the query. A bare "#f" keeps both the
    // path and the query.
    if (question != std::wstring::npos) {
      target.query = rest.substr(question);
    } else if (!path.empty()) {
      target.query.clear();
    }
    if (!path.empty() && path[0] == L'/') {
      target.path = path;
    } else if (!path.empty()) {
      size_t slash = base.path.find_last_of(L'/');
      // A relative path is joined to the base path up to and including its last slash, so "/x/y"
      // with "z" gives "/x/z".
      target.path =
          (slash == std::wstring::npos ? std::wstring(L"/") : base.path.substr(0, slash + 1)) + path;
    }
  }
  // Moving from https down to http is refused even when the Location is otherwise valid.
  if (base.scheme == L"https" && target.scheme == L"http") return std::wstring();
  return target.scheme + L"://" + target.authority + WithoutDotSegments(target.path) + target.query;
}

std::wstring IeEngineCookies(const std::wstring& url) {
  // The first call tries a buffer of 4096 characters. A second call is made only when WinINet
  // reports the buffer too small.
  std::wstring cookies(4096, L'\0');
  DWORD size = static_cast<DWORD>(cookies.size());
  if (!InternetGetCookieExW(url.c_str(), nullptr, &cookies[0], &size, INTERNET_COOKIE_HTTPONLY, nullptr)) {
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return std::wstring();
    // The size asked for, taken as characters: bytes would only be more.
    cookies.assign(size + 1, L'\0');
    size = static_cast<DWORD>(cookies.size());
    if (!InternetGetCookieExW(url.c_str(), nullptr, &cookies[0], &size, INTERNET_COOKIE_HTTPONLY, nullptr))
      return std::wstring();
  }
  // The text is cut at the first NUL, since the buffer is longer than the cookie string written
  // into it.
  cookies.resize(wcsnlen(cookies.c_str(), cookies.size()));
  // A cookie that would break the header line is no cookie to send.
  if (cookies.find_first_of(L"\r\n") != std::wstring::npos) return std::wstring();
  return cookies;
}

int HttpGetAsync(std::wstring url, HttpAsyncCallback callback, void* userValue) {
  return StartThread(HttpGetThread,
                     new HttpAsyncRequest{std::move(url), std::wstring(), callback, userValue});
}

int HttpPostAsync(std::wstring url, std::wstring body, HttpAsyncCallback callback, void* userValue) {
  HttpAsyncRequest* request = new HttpAsyncRequest{std::move(url), std::move(body), callback, userValue};
  pthread_t thread;
  // The POST worker is started through pthreads, not CreateThread. On failure the request is freed
  // here, and the callback never runs.
  if (pthread_create(&thread, nullptr, HttpPostThread, request) != 0) {
    delete request;
    return -1;
  }
  pthread_detach(thread);
  return 0;
}

int HttpDownloadAsync(std::wstring path, std::wstring url, HttpAsyncCallback callback, void* userValue) {
  return StartThread(HttpDownloadThread,
                     new HttpAsyncRequest{std::move(path), std::move(url), callback, userValue});
}
