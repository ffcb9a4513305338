#include "net/httprequest.h"

#include <pthread.h>
#include <windows.h>

#include <utility>

#include "base/strconv.h"
#include "net/httpfactory.h"
#include "net/winhttpclient.h"

namespace {

const wchar_t kFormContentType[] = L"Content-Type: application/x-www-form-urlencoded";

// Overwrites a text before its memory goes back: a form may carry a password
// or a token.
template <typename Text>
void Wipe(Text* text) {
  if (!text->empty()) SecureZeroMemory(&(*text)[0], text->size() * sizeof((*text)[0]));
  text->clear();
}

int SendWithWininet(std::string& reply, const std::wstring& url, int method, const std::string& body,
                    const wchar_t* headers) {
  IHttpBase* base = nullptr;
  if (!CreateInstance(&base, HttpClientWininet)) return -1;
  IWininetHttp* client = static_cast<IWininetHttp*>(base);
  std::string answer =
      client->SendRequest(url.c_str(), method, method == HttpMethodGet ? nullptr : body.c_str(), headers);
  client->ReleaseInstance();
  if (answer.empty()) return -1;
  reply = std::move(answer);
  return 0;
}

DWORD WINAPI HttpDownloadThread(LPVOID parameter) {
  HttpAsyncRequest* request = static_cast<HttpAsyncRequest*>(parameter);
  if (HttpDownload(request->first, request->second) == 0 && request->callback) {
    std::string path = WideToUtf8(request->first);
    request->callback(0, path, request->userValue);
  }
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
  int status = HttpPost(reply, request->first, std::move(request->second));
  if (request->callback) request->callback(status, reply, request->userValue);
  delete request;
  return nullptr;
}

int StartThread(LPTHREAD_START_ROUTINE routine, HttpAsyncRequest* request) {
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
  std::string form = WideToUtf8(body);
  Wipe(&body);
  int result = SendWithWininet(reply, url, HttpMethodPost, form, kFormContentType);
  Wipe(&form);
  return result;
}

int HttpDownload(std::wstring path, std::wstring url) {
  return HttpDownload(std::move(path), std::move(url), HttpRoute());
}

int HttpDownload(std::wstring path, std::wstring url, const HttpRoute& route) {
  IHttpBase* base = nullptr;
  if (!CreateInstance(&base, HttpClientWinHttp)) return -1;
  CWinHttp* client = static_cast<CWinHttp*>(static_cast<IWinHttp*>(base));
  if (!route.proxy.empty()) client->SetProxy(route.proxy, route.proxyUser, route.proxyPassword);
  if (!route.cookie.empty()) client->SetRequestHeaders(L"Cookie: " + route.cookie + L"\r\n");
  bool ok = client->DownloadToFile(url.c_str(), path.c_str());
  client->ReleaseInstance();
  return ok ? 0 : -1;
}

int HttpGetAsync(std::wstring url, HttpAsyncCallback callback, void* userValue) {
  return StartThread(HttpGetThread,
                     new HttpAsyncRequest{std::move(url), std::wstring(), callback, userValue});
}

int HttpPostAsync(std::wstring url, std::wstring body, HttpAsyncCallback callback, void* userValue) {
  HttpAsyncRequest* request = new HttpAsyncRequest{std::move(url), std::move(body), callback, userValue};
  pthread_t thread;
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
