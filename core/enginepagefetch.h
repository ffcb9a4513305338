#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

class HttpFetchLimit;

// A page fetched again for its save the way its tab's engine requests it.
// Every request of it (the address, then each redirect, by
// HttpDownloadPage's rules) is read by the engine's own HTTP reader, a URL
// request made on the engine's UI thread, which judges where the body ends:
// a body cut short of its length or of its last chunk is no page. The
// save's thread only waits for what the request hands over and writes it,
// within the save's limit; a limit that ends cancels the request.
//
// A Chromium tab's page goes as its own requests go: in the engine's global
// request context, through the VPN node while the connection sends the
// address through it (the node's challenge answered as the engine client
// answers it), with the engine's cookies (HttpOnly ones included), keeping
// those the answers set.
//
// An IE tab's page goes in a request context of the save's own, never
// through the node: through the proxy the system's settings give for each
// address, with the IE engine's cookies and none of the Chromium engine's,
// keeping none. When the system's proxy or the server asks for credentials,
// which the engine cannot give, the rest of the save is read by WinINet,
// which answers them as the IE engine does; the end of its bodies is then
// judged as WinINet judges it.
class EnginePageFetch {
 public:
  // The system's proxy for an address, within |waitMs| (SystemProxyFor).
  typedef std::function<std::wstring(const std::wstring& url, DWORD waitMs)> ProxyFor;

  static EnginePageFetch ForChromiumTab();
  static EnginePageFetch ForIeTab(ProxyFor systemProxy);

  // Fetches |url| into |path| within |limit| (null: none); 0 when the page
  // came whole, -1 otherwise.
  int Into(const std::wstring& path, const std::wstring& url, HttpFetchLimit* limit);

 private:
  struct Road;
  explicit EnginePageFetch(std::shared_ptr<Road> road) : m_road(std::move(road)) {}

  std::shared_ptr<Road> m_road;
};
