#pragma once

#include <windows.h>

#include <string>

// The proxy the system's settings (the current user's Internet options, as
// WinHTTP reads them) give for |url|: "host:port", a list by scheme
// ("http=host:port;https=host:port"), or empty for a direct connection. An
// automatic configuration (a script at an address, or one the network
// announces) is run by WinHTTP within |waitMs|; when it gives no answer the
// manual settings hold.
std::wstring SystemProxyFor(const std::wstring& url, DWORD waitMs);

// Whether the system's bypass list |bypass| exempts |host| from the proxy:
// its entries (separated by ';' or blanks) are host names or addresses in
// which '*' stands for any run of characters, compared without regard to
// case, and "<local>" stands for any host name without a dot. Loopback
// hosts (localhost, 127.*, [::1]) are exempt unless the list holds
// "<-loopback>", as WinINet has them.
bool SystemProxyBypasses(const std::wstring& bypass, const std::wstring& host);
