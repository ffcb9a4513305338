#pragma once

#include <string>

// Cutting addresses into the pieces the browser compares, and the encoders
// and paths built from them. Every cutting function works on an ASCII-lower-
// cased copy of the address. The recognised prefixes are "http://",
// "https://" and the user-centre scheme (the "usercenter/http" setting); at
// most one is removed. The authority after the prefix is cut by
// CutAuthority, the one rule every layer goes by.
// All functions are re-entrant and may be called from any thread.

// Where the parts of the authority that starts at |from| lie in |url| (|n|
// units): it ends at the first '/', '?', '#' or '\'; user info
// ("user:password@") runs to its last '@' and is no part of the host; the
// host ends at the ':' before a port (a bracketed IPv6 host keeps its
// brackets). Anything from hostEnd to end is the ':' and the port.
struct UrlAuthority {
  size_t hostBegin;
  size_t hostEnd;
  size_t end;  // where the path, query or fragment begins
};
UrlAuthority CutAuthority(const wchar_t* url, size_t n, size_t from);
UrlAuthority CutAuthority(const char* url, size_t n, size_t from);

// The host: no user info ("user:password@"), no port. An address without a
// recognised prefix is cut at its first ':', '/', '?', '#' or '\', so another
// scheme yields its name. A bracketed IPv6 host keeps its brackets.
std::wstring UrlHost(const std::wstring& url);
// The lower-cased prefix, host and port ("https://host:port"), without user
// info. Without a recognised prefix, the lower-cased address up to the end of
// the authority that starts it.
std::wstring UrlHostPort(const std::wstring& url);
// What follows the authority: path, query and fragment (empty when nothing
// follows it). Without a recognised prefix, the whole lower-cased address.
// For an address with a recognised prefix and no user info, UrlHostPort +
// UrlRest is the lower-cased address.
std::wstring UrlRest(const std::wstring& url);
// The same piece with the address's own letters: only the scheme and the
// host are compared without regard to case, never the path or the query.
std::wstring UrlRestAsWritten(const std::wstring& url);

// Whether |host| (as UrlHost gives it) is an IP address: a bracketed IPv6
// address, or a host whose last label is a number (decimal, or hexadecimal
// after "0x"), which no public suffix is. Such a host has no registrable
// domain to share with other hosts.
bool IsIpAddressHost(const std::wstring& host);

// The registrable domain of the address's host: the label left of the longest
// public-suffix rule the host ends with, with that rule ("a.b.com.cn" gives
// "b.com.cn"); the whole host when no rule leaves such a label. Rules are
// compared as literal text, so wildcard ("*.") and exception ("!") rules
// never match a real host name. Empty when the host is empty.
std::wstring RegistrableDomain(const std::wstring& url);
// The same result by a linear scan of the rule table; kept as the reference
// that the fast lookup is checked and measured against.
std::wstring RegistrableDomainScan(const std::wstring& url);

// The '.' in |host| that stands right before a trailing copy of |rule|, or
// null. Needs at least one byte before that dot (hostLen >= ruleLen + 2).
const char* EndsWithDotSuffix(const char* host, unsigned hostLen, const char* rule, unsigned ruleLen);

// The first IPv4 address of |host| as dotted text; empty when it does not
// resolve.
std::string ResolveHostIp(const std::string& host);

// The file in the favicon cache folder ("appdata/cache") for the address's
// host: host + ".png" for a plain host name (letters, digits, dots, hyphens,
// not starting with a dot, not a device name); any other host gets a name
// made from its hash, so the path never leaves the cache folder. Empty when
// the cache folder is not set.
std::wstring FaviconCachePath(const std::wstring& url);

// "file:///" + the URL-encoded path of home.html beside the executable.
std::wstring HomePageUrl();

// Keeps ASCII letters, digits and ":/.()_"; every other byte becomes "%XX".
std::string UrlEncode(const std::string& text);
// Form encoding: letters and digits kept, white space "+", the rest "%XX".
std::string UrlEncodeW(const std::string& text);
// Keeps ASCII letters, digits and "-._~"; every other byte becomes "%XX", so
// no character of a form field or query value can end it.
std::string UrlEncodeKeepingUnreserved(const std::string& text);
// "%XX" becomes the byte, "+" a space; everything else is copied.
std::string UrlDecode(const std::string& text);

// '0'-'9', 'A'-'F' for 0 to 15.
char HexDigitChar(unsigned char n);
// The value of a hexadecimal digit (either case), -1 for any other byte.
int HexDigitValue(unsigned char c);

// An address as the user writes it (in the address bar or on the command
// line), made one to load: text that names its scheme ("http:", "https:" or
// "file:", or any "scheme://", in any letter case) stays as written;
// anything else is read as a host name and gets "http://". Empty stays
// empty.
std::wstring AddressWithScheme(const std::wstring& text);

// "http(s)://host[:port]/favicon.ico" of the address ("http://" added when
// the address has neither prefix).
std::wstring FaviconUrl(const std::wstring& url);
