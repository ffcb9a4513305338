/*
 * Finds the proxy that the current user's Internet options give for an address, as WinHTTP reads
 * them. When auto-detection or a configuration script is set, that automatic answer is tried
 * first. The manual proxy is used only when the automatic step gives no answer, and then only if
 * the bypass list does not exempt the host.
 */
#include "net/systemproxy.h"

#include <winhttp.h>

#include <cwctype>
#include <vector>

#include "base/urlutils.h"

namespace {

// Takes a WinHTTP string, releasing it.
std::wstring Take(LPWSTR text) {
  // WinHTTP hands these strings to the caller, who frees them with GlobalFree; a null gives an
  // empty text.
  if (!text) return std::wstring();
  std::wstring taken = text;
  GlobalFree(text);
  return taken;
}

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(towlower(c));
  return text;
}

// Whether |text| matches |pattern|, in which '*' stands for any run.
bool Matches(const wchar_t* pattern, const wchar_t* text) {
  if (*pattern == L'\0') return *text == L'\0';
  // A '*' either matches nothing or takes one character and tries again. Example: "*.corp" matches
  // "a.corp".
  if (*pattern == L'*') return Matches(pattern + 1, text) || (*text && Matches(pattern, text + 1));
  return *text == *pattern && Matches(pattern + 1, text + 1);
}

std::vector<std::wstring> Entries(const std::wstring& list) {
  std::vector<std::wstring> entries;
  std::wstring entry;
  // The appended ';' flushes the last entry. Example: "a; b;;c" gives "a", "b" and "c".
  for (wchar_t c : list + L";") {
    if (c == L';' || iswspace(c)) {
      if (!entry.empty()) entries.push_back(entry);
      entry.clear();
    } else {
      entry += c;
    }
  }
  return entries;
}

// The first proxy of an automatic configuration's answer.
std::wstring FirstProxy(const std::wstring& list) {
  std::vector<std::wstring> entries = Entries(list);
  return entries.empty() ? std::wstring() : entries.front();
}

// What an automatic configuration gives for |url|; false when it gives no
// answer.
bool AutomaticProxy(const std::wstring& url, bool detect, const std::wstring& script, DWORD waitMs,
                    std::wstring* proxy) {
  // The session itself uses no proxy, so detection and the script download go out directly.
  HINTERNET session = WinHttpOpen(L"Microsoft Internet Explorer", WINHTTP_ACCESS_TYPE_NO_PROXY,
                                  WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
  if (!session) return false;
  int wait = static_cast<int>(waitMs);
  // The same wait bounds the resolve, connect, send and receive steps of the detection.
  WinHttpSetTimeouts(session, wait, wait, wait, wait);
  WINHTTP_AUTOPROXY_OPTIONS options = {};
  if (detect) {
    options.dwFlags |= WINHTTP_AUTOPROXY_AUTO_DETECT;
    options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
  }
  if (!script.empty()) {
    options.dwFlags |= WINHTTP_AUTOPROXY_CONFIG_URL;
    options.lpszAutoConfigUrl = script.c_str();
  }
  options.fAutoLogonIfChallenged = TRUE;
  WINHTTP_PROXY_INFO info = {};
  bool answered = WinHttpGetProxyForUrl(session, url.c_str(), &options, &info) != FALSE;
  // Both strings are released whether or not an answer came.
  std::wstring named = Take(info.lpszProxy);
  Take(info.lpszProxyBypass);
  WinHttpCloseHandle(session);
  if (!answered) return false;
  *proxy = info.dwAccessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY ? FirstProxy(named) : std::wstring();
  return true;
}

}  // namespace

bool SystemProxyBypasses(const std::wstring& bypass, const std::wstring& host) {
  std::wstring name = Lower(host);
  // Loopback hosts are exempt by default, even with an empty list.
  bool loopback = name == L"localhost" || name.compare(0, 4, L"127.") == 0 || name == L"[::1]";
  for (const std::wstring& raw : Entries(bypass)) {
    std::wstring entry = Lower(raw);
    // "<-loopback>" only clears the default exemption. An entry earlier in the list that matches
    // still returns true first.
    if (entry == L"<-loopback>") {
      loopback = false;
    } else if (entry == L"<local>") {
      // "<local>" matches a name with no dot and no colon, so bare IPv6 forms are left out too.
      if (name.find(L'.') == std::wstring::npos && name.find(L':') == std::wstring::npos) return true;
    } else if (Matches(entry.c_str(), name.c_str())) {
      return true;
    }
  }
  return loopback;
}

std::wstring SystemProxyFor(const std::wstring& url, DWORD waitMs) {
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config = {};
  // Settings that cannot be read mean a direct connection.
  if (!WinHttpGetIEProxyConfigForCurrentUser(&config)) return std::wstring();
  std::wstring script = Take(config.lpszAutoConfigUrl);
  std::wstring proxy = Take(config.lpszProxy);
  std::wstring bypass = Take(config.lpszProxyBypass);
  std::wstring automatic;
  if ((config.fAutoDetect || !script.empty()) &&
      AutomaticProxy(url, config.fAutoDetect, script, waitMs, &automatic))
    return automatic;
  // With no manual proxy, or with the host exempted, the connection is direct.
  if (proxy.empty() || SystemProxyBypasses(bypass, UrlHost(url))) return std::wstring();
  return proxy;
}
