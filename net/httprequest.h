#pragma once

#include <string>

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
// Downloads |url| into |path| (path first). A failed download leaves no file.
int HttpDownload(std::wstring path, std::wstring url);

// How a request goes out when it is to go as a page's own do.
struct HttpRoute {
  std::wstring proxy;  // "host:port"; empty: the system's own setting
  // The answer to the proxy's challenge; an empty user answers none.
  std::wstring proxyUser;
  std::wstring proxyPassword;
  std::wstring cookie;  // the Cookie header's value; empty: none
};
// HttpDownload along |route|.
int HttpDownload(std::wstring path, std::wstring url, const HttpRoute& route);

// Each starts one detached thread and returns 0, or -1 when the thread
// could not be started (the callback then never runs).
int HttpGetAsync(std::wstring url, HttpAsyncCallback callback, void* userValue);
int HttpPostAsync(std::wstring url, std::wstring body, HttpAsyncCallback callback, void* userValue);
// The callback runs only on success, with the path as UTF-8.
int HttpDownloadAsync(std::wstring path, std::wstring url, HttpAsyncCallback callback, void* userValue);
