#pragma once

#include <cstddef>
#include <functional>
#include <string>

class HttpFetchLimit;

// The request functions the rest of the browser uses. GET and POST go
// through the WinINet client, file downloads through the WinHTTP client.
// The synchronous ones return 0 on success and -1 on failure; an empty
// reply counts as failure, and so does an error status.

// Runs on the worker thread: status 0 success, -1 failure.
typedef void (*HttpAsyncCallback)(int status, std::string& reply, void* userValue);

// What a worker thread of the asynchronous functions is handed; it frees it.
struct HttpAsyncRequest {
  std::wstring first;   // the file path for a download, else the address
  std::wstring second;  // the address for a download, the body for POST, empty for GET
  HttpAsyncCallback callback = nullptr;
  void* userValue = nullptr;
};

int HttpGet(std::string& reply, std::wstring url);
// |body| is the caller's form text (name=value pairs joined by "&", values
// already percent-encoded); it is sent as UTF-8 with the form content type.
// The copies made here are wiped before they are released, as the form may
// carry a password or a token; so is the body the asynchronous form holds.
int HttpPost(std::string& reply, std::wstring url, std::wstring body);
// The limits of one request: it ends, from connecting to the reply's last
// byte, within |deadlineMs|, and takes a reply of at most |maxReply| bytes.
struct HttpReplyBounds {
  unsigned long deadlineMs = 0;
  size_t maxReply = 0;
};
// HttpPost within |bounds|: a request that passes its deadline or brings a
// longer reply fails.
int HttpPost(std::string& reply, std::wstring url, std::wstring body, const HttpReplyBounds& bounds);
// Downloads |url| into |path| (path first). A failed download leaves no file.
int HttpDownload(std::wstring path, std::wstring url);

// How one request of a page goes out, as its tab's engine sends it.
struct HttpRoute {
  // The IE engine's road: WinINet with the system's proxy settings, the
  // proxy fields unused. Otherwise WinHTTP through |proxy|.
  bool ieEngine = false;
  std::wstring proxy;  // "host:port"; empty: the system's own setting
  // The answer to the proxy's challenge (a 407 from |proxy| offering Basic
  // or Digest); an empty user answers none.
  std::wstring proxyUser;
  std::wstring proxyPassword;
  std::wstring cookie;  // the Cookie header's value; empty: none
};
// The route of a request to an address.
typedef std::function<HttpRoute(const std::wstring& url)> HttpRouteFor;

// The redirects a page's fetch follows at most, as a navigation does.
constexpr int kHttpMaxPageRedirects = 20;

// How one request ("hop") of a page's fetch ended: its body whole in the
// file, failed, sent on by a redirect (whose Location is handed back), or
// not read at all (the route's own client then reads it).
enum class HttpHopResult { Done, Failed, Redirected, NotRead };
// Reads the hop |url| along |route| into |path|, in place of the route's
// client, within |limit| (may be null); a redirect is not followed but its
// Location goes to |location|.
typedef std::function<HttpHopResult(const std::wstring& path, const std::wstring& url, const HttpRoute& route,
                                    HttpFetchLimit* limit, std::wstring* location)>
    HttpHopReader;

// Downloads |url| into |path| as the page's own requests would fetch it:
// the download follows redirects itself, each hop (the address, then every
// address a redirect sends it on to) along routeFor(that address), so a
// hop carries only the cookies held for its own address. A redirect
// without a usable Location, one from https to http, or more than
// kHttpMaxPageRedirects of them fail the download; a failed download
// leaves no file (as HttpDownload). With a |limit|, the whole download (every
// hop, routeFor included) ends within it, and fails when it ends before the
// body is whole. With a |reader|, each hop goes to it first. 0 on success,
// -1 on failure.
int HttpDownloadPage(std::wstring path, std::wstring url, const HttpRouteFor& routeFor,
                     HttpFetchLimit* limit = nullptr, const HttpHopReader& reader = nullptr);

// Where a redirect from |from| with the Location |location| leads: an
// absolute http or https address without fragment, its path's dot segments
// resolved. Empty when it leads nowhere a page's fetch may go: no
// Location, another scheme, or from https down to http.
std::wstring HttpRedirectTarget(const std::wstring& from, const std::wstring& location);

// The IE engine's cookies for |url| from WinINet's store, HttpOnly ones
// included, as a Cookie header's value; empty when it holds none.
std::wstring IeEngineCookies(const std::wstring& url);

// Each starts one detached thread and returns 0, or -1 when the thread
// could not be started (the callback then never runs).
int HttpGetAsync(std::wstring url, HttpAsyncCallback callback, void* userValue);
int HttpPostAsync(std::wstring url, std::wstring body, HttpAsyncCallback callback, void* userValue);
// The callback runs only on success, with the path as UTF-8.
int HttpDownloadAsync(std::wstring path, std::wstring url, HttpAsyncCallback callback, void* userValue);
