/*
 * Stores cookies: it parses Set-Cookie headers into Cookie records and matches them to request
 * URLs by domain, path and scheme. It also keeps them in a tab-separated file that several stores
 * share. Every change runs under m_lock and notes its key in m_setHere or m_deletedHere before
 * SaveLocked runs. SaveLocked takes the per-file named mutex, rereads the file and merges it with
 * those notes in MergeLocked. It then writes the result, forgetting the notes only when the write
 * succeeds. SetStoragePath loads the file, and ResetForStart forgets it.
 */
#include "platform/cef/engine/cookie_manager_impl.h"

#include <windows.h>

#include <algorithm>
#include <sstream>

#include "platform/cef/engine/text_util.h"
#include "platform/cef/engine/url_util.h"

namespace {

// A host-only cookie needs the exact host. Otherwise a subdomain also matches, but only at a dot:
// domain "example.com" matches "a.example.com" and not "notexample.com", whose character before
// the suffix is 't'.
bool DomainMatches(const CookieManagerImpl::Cookie& c, const std::wstring& host) {
  if (c.hostOnly) return host == c.domain;
  if (host == c.domain) return true;
  return host.size() > c.domain.size() &&
         host.compare(host.size() - c.domain.size(), c.domain.size(), c.domain) == 0 &&
         host[host.size() - c.domain.size() - 1] == L'.';
}

// Prefix match on a path boundary: "/docs" matches "/docs" and "/docs/a" but not "/docsx"; a
// cookie path ending in '/', such as "/docs/", matches any path that starts with it.
bool PathMatches(const std::wstring& cookiePath, const std::wstring& path) {
  if (path == cookiePath) return true;
  if (path.compare(0, cookiePath.size(), cookiePath) != 0) return false;
  return cookiePath.back() == L'/' || (path.size() > cookiePath.size() && path[cookiePath.size()] == L'/');
}

// The request path up to its last slash: "/a/b/page" gives "/a/b"; "/page", an empty path or one
// without a slash gives "/".
std::wstring DefaultPath(const std::wstring& path) {
  size_t slash = path.rfind(L'/');
  if (slash == std::wstring::npos || slash == 0) return L"/";
  return path.substr(0, slash);
}

// "Wed, 09 Jun 2021 10:18:14 GMT" and its common variants.
time_t ParseCookieDate(const std::wstring& text) {
  static const wchar_t* kMonths[] = {L"jan", L"feb", L"mar", L"apr", L"may", L"jun",
                                     L"jul", L"aug", L"sep", L"oct", L"nov", L"dec"};
  std::wstring t = text_util::ToLower(text);
  // Separators become spaces so that "09-jun-2021 10:18:14" splits into separate words.
  for (wchar_t& ch : t)
    if (ch == L',' || ch == L'-' || ch == L':') ch = L' ';
  std::wistringstream in(t);
  std::wstring word;
  int day = -1, month = -1, year = -1, h = 0, m = 0, s = 0;
  std::vector<int> numbers;
  while (in >> word) {
    for (int i = 0; i < 12; ++i)
      if (word.compare(0, 3, kMonths[i]) == 0) month = i;
    // Only words beginning with a digit count as numbers, so weekday names and "gmt" are skipped.
    if (iswdigit(word[0])) numbers.push_back(_wtoi(word.c_str()));
  }
  // Numbers in order: day, year, hour, minute, second (time after the year).
  if (numbers.size() >= 5) {
    day = numbers[0];
    year = numbers[1];
    h = numbers[2];
    m = numbers[3];
    s = numbers[4];
  } else if (numbers.size() >= 2) {
    day = numbers[0];
    year = numbers[1];
  }
  // An unparsed date returns 0, which the rest of the store treats as a session cookie.
  if (day < 1 || month < 0 || year < 0) return 0;
  // Two-digit years: 0 to 69 become 2000 to 2069 and 70 to 99 become 1970 to 1999, so "21" gives
  // 2021 and "99" gives 1999.
  if (year < 70)
    year += 2000;
  else if (year < 100)
    year += 1900;
  SYSTEMTIME st = {};
  st.wYear = static_cast<WORD>(year);
  st.wMonth = static_cast<WORD>(month + 1);
  st.wDay = static_cast<WORD>(day);
  st.wHour = static_cast<WORD>(h);
  st.wMinute = static_cast<WORD>(m);
  st.wSecond = static_cast<WORD>(s);
  FILETIME ft;
  // Impossible dates, such as day 32, fail the conversion and return 0.
  if (!SystemTimeToFileTime(&st, &ft)) return 0;
  ULARGE_INTEGER u;
  u.LowPart = ft.dwLowDateTime;
  u.HighPart = ft.dwHighDateTime;
  // FILETIME counts 100-nanosecond ticks since 1601; dividing by 10,000,000 gives seconds, and the
  // subtraction moves the count to start at 1970.
  long long secs = static_cast<long long>(u.QuadPart / 10000000ULL) - 11644473600LL;
  // A date at or before 1970 becomes 1 rather than 0, so it stays an expired cookie instead of
  // turning into a session cookie.
  return secs <= 0 ? 1 : static_cast<time_t>(secs);
}

std::wstring Escape(const std::wstring& s) {
  std::wstring out;
  for (wchar_t c : s) {
    // These characters would split a line or a field of the file or be misread by Unescape, so
    // they become %XX; a tab becomes "%09".
    if (c == L'\t' || c == L'\n' || c == L'\r' || c == L'%') {
      wchar_t buf[8];
      swprintf(buf, 8, L"%%%02X", static_cast<unsigned>(c));
      out += buf;
    } else {
      out += c;
    }
  }
  return out;
}

std::wstring Unescape(const std::wstring& s) {
  std::wstring out;
  for (size_t i = 0; i < s.size(); ++i) {
    // Takes the two hex digits after '%' as one character; a '%' too close to the end is kept
    // literally.
    if (s[i] == L'%' && i + 2 < s.size()) {
      out += static_cast<wchar_t>(wcstol(s.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

using Cookie = CookieManagerImpl::Cookie;

// A cookie is known by its name, domain and path.
std::wstring KeyOf(const Cookie& c) {
  // Used as the key of m_setHere and m_deletedHere and as the identity that MergeLocked compares.
  return c.name + L"\t" + c.domain + L"\t" + c.path;
}

// How long a store waits for another one to finish writing the file; a
// store that waits in vain writes its changes the next time.
const DWORD kFileLockWaitMs = 5000;

// The lock every store of one cookie file takes, in any process, while it
// reads and writes the file: a named mutex whose name comes from the file's
// full path.
class CookieFileLock {
 public:
  // The mutex name comes from a 64-bit hash of the lower-cased full path, so different spellings
  // of one file's path share a lock.
  explicit CookieFileLock(const std::wstring& file) {
    wchar_t full[MAX_PATH * 2];
    DWORD n = GetFullPathNameW(file.c_str(), MAX_PATH * 2, full, nullptr);
    // Falls back to the path as given when GetFullPathNameW fails or its result does not fit.
    std::wstring path = text_util::ToLower(n > 0 && n < MAX_PATH * 2 ? std::wstring(full, n) : file);
    unsigned long long hash = 14695981039346656037ULL;
    for (wchar_t c : path) {
      hash ^= static_cast<unsigned long long>(c);
      hash *= 1099511628211ULL;
    }
    wchar_t name[64];
    swprintf(name, 64, L"ZRBrowserCookieFile.%016llx", hash);
    m_mutex = CreateMutexW(nullptr, FALSE, name);
    // Without a mutex Held stays false, and SaveLocked then skips writing.
    if (!m_mutex) return;
    // An abandoned lock belonged to a process that ended: it is ours now.
    DWORD waited = WaitForSingleObject(m_mutex, kFileLockWaitMs);
    m_held = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
  }
  ~CookieFileLock() {
    if (m_held) ReleaseMutex(m_mutex);
    if (m_mutex) CloseHandle(m_mutex);
  }
  CookieFileLock(const CookieFileLock&) = delete;
  CookieFileLock& operator=(const CookieFileLock&) = delete;
  bool Held() const { return m_held; }

 private:
  HANDLE m_mutex = nullptr;
  bool m_held = false;
};

// The cookies of the file; a missing file holds none. False when the file
// is there but cannot be read.
bool ReadCookieFile(const std::wstring& file, std::vector<Cookie>* out) {
  out->clear();
  std::string content;
  // When the read fails, success means only that the file does not exist, so a first run starts
  // empty; an existing unreadable file gives false, so it is not overwritten.
  if (!text_util::ReadWholeFile(file, &content))
    return GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES;
  std::istringstream in(content);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::wstring> f = text_util::Split(text_util::FromUtf8(line), L'\t');
    // Lines without exactly nine fields, such as an empty one, are skipped rather than failing the
    // read.
    if (f.size() != 9) continue;
    Cookie c;
    c.name = Unescape(f[0]);
    c.value = Unescape(f[1]);
    c.domain = Unescape(f[2]);
    c.path = Unescape(f[3]);
    c.hostOnly = f[4] == L"1";
    c.secure = f[5] == L"1";
    c.httpOnly = f[6] == L"1";
    // Text that is not a number parses as 0, which for the expiry means a session cookie.
    c.expires = static_cast<time_t>(_wtoi64(f[7].c_str()));
    c.creation = static_cast<time_t>(_wtoi64(f[8].c_str()));
    out->push_back(c);
  }
  return true;
}

std::string CookieLine(const Cookie& c) {
  std::wstring line = Escape(c.name) + L"\t" + Escape(c.value) + L"\t" + Escape(c.domain) + L"\t" +
                      Escape(c.path) + L"\t" + (c.hostOnly ? L"1" : L"0") + L"\t" + (c.secure ? L"1" : L"0") +
                      L"\t" + (c.httpOnly ? L"1" : L"0") + L"\t" +
                      std::to_wstring(static_cast<long long>(c.expires)) + L"\t" +
                      std::to_wstring(static_cast<long long>(c.creation));
  return text_util::ToUtf8(line) + "\n";
}

}  // namespace

// A function-local static, created once on the first call (thread-safe since C++11) and kept until
// the process ends.
CefRefPtr<CookieManagerImpl> CookieManagerImpl::Global() {
  static CefRefPtr<CookieManagerImpl> global = new CookieManagerImpl();
  return global;
}

CefRefPtr<CookieManagerImpl> CookieManagerImpl::CreateForTesting() {
  return new CookieManagerImpl();
}

CefRefPtr<CefCookieManager> CefCookieManager::GetGlobalManager(CefRefPtr<CefCompletionCallback> callback) {
  // The store needs no setup, so the callback completes before the manager is even returned.
  if (callback) callback->OnComplete();
  return CookieManagerImpl::Global().get();
}

// Also forgets the file, so nothing is loaded or saved until SetStoragePath names one again.
void CookieManagerImpl::ResetForStart(bool persist_session_cookies) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_cookies.clear();
  m_setHere.clear();
  m_deletedHere.clear();
  m_file.clear();
  m_persistSession = persist_session_cookies;
}

void CookieManagerImpl::FlushNow() {
  std::lock_guard<std::mutex> guard(m_lock);
  SaveLocked();
}

void CookieManagerImpl::DropExpired() {
  time_t now = time(nullptr);
  // An expiry of 0 marks a session cookie, which is never dropped here.
  m_cookies.erase(std::remove_if(m_cookies.begin(), m_cookies.end(),
                                 [now](const Cookie& c) { return c.expires != 0 && c.expires <= now; }),
                  m_cookies.end());
}

// Each note removes the opposite one, so a key is in at most one of the two sets.
void CookieManagerImpl::NoteSet(const Cookie& cookie) {
  std::wstring key = KeyOf(cookie);
  m_deletedHere.erase(key);
  m_setHere.insert(key);
}

void CookieManagerImpl::NoteDeleted(const Cookie& cookie, time_t when) {
  std::wstring key = KeyOf(cookie);
  m_setHere.erase(key);
  m_deletedHere[key] = when;
}

// Name, domain and path identify a cookie: an existing one with the same three is replaced, not
// duplicated.
void CookieManagerImpl::Store(const Cookie& cookie) {
  for (auto it = m_cookies.begin(); it != m_cookies.end(); ++it) {
    if (it->name == cookie.name && it->domain == cookie.domain && it->path == cookie.path) {
      m_cookies.erase(it);
      break;
    }
  }
  time_t now = time(nullptr);
  // An expiry already past deletes the cookie; Max-Age=0 yields expiry 1, which arrives here as a
  // deletion.
  if (cookie.expires == 0 || cookie.expires > now) {
    m_cookies.push_back(cookie);
    NoteSet(cookie);
  } else {
    // Set to expire: the cookie is deleted, in the file as well.
    NoteDeleted(cookie, now);
  }
  SaveLocked();
}

void CookieManagerImpl::SetFromResponse(const std::wstring& url, const std::wstring& set_cookie) {
  Url u = Url::Parse(url);
  if (!u.valid || u.host.empty()) return;
  std::vector<std::wstring> parts = text_util::Split(set_cookie, L';');
  // The first part must be name=value; without '=' the whole header is ignored.
  size_t eq = parts[0].find(L'=');
  if (eq == std::wstring::npos) return;
  Cookie c;
  c.name = text_util::Trim(parts[0].substr(0, eq));
  c.value = text_util::Trim(parts[0].substr(eq + 1));
  if (c.name.empty()) return;
  // Until a Domain attribute says otherwise the cookie is host-only, for the request's own host.
  c.domain = text_util::ToLower(u.host);
  c.path = DefaultPath(u.path);
  c.creation = time(nullptr);
  bool maxAgeSeen = false;
  for (size_t i = 1; i < parts.size(); ++i) {
    std::wstring attr = text_util::Trim(parts[i]);
    size_t aeq = attr.find(L'=');
    std::wstring key = text_util::ToLower(text_util::Trim(attr.substr(0, aeq)));
    std::wstring val = aeq == std::wstring::npos ? std::wstring() : text_util::Trim(attr.substr(aeq + 1));
    if (key == L"domain" && !val.empty()) {
      // A leading dot is ignored, so Domain=.example.com equals Domain=example.com.
      if (val[0] == L'.') val = val.substr(1);
      val = text_util::ToLower(val);
      Cookie probe;
      probe.domain = val;
      probe.hostOnly = false;
      // A server may only set cookies for its own domain or a parent of it.
      if (!DomainMatches(probe, c.domain)) return;
      c.domain = val;
      c.hostOnly = false;
    } else if (key == L"path" && !val.empty() && val[0] == L'/') {
      c.path = val;
    } else if (key == L"secure") {
      c.secure = true;
    } else if (key == L"httponly") {
      c.httpOnly = true;
    } else if (key == L"max-age") {
      maxAgeSeen = true;
      long long secs = _wtoi64(val.c_str());
      // Max-Age=3600 gives an expiry one hour from now; zero or negative gives 1, long past, so
      // Store deletes the cookie.
      c.expires = secs <= 0 ? 1 : time(nullptr) + static_cast<time_t>(secs);
    } else if (key == L"expires" && !maxAgeSeen) {
      c.expires = ParseCookieDate(val);
    }
  }
  // Parsing needs no lock; only the change to the store does.
  std::lock_guard<std::mutex> guard(m_lock);
  Store(c);
}

std::vector<CookieManagerImpl::Cookie> CookieManagerImpl::Matching(const std::wstring& url,
                                                                   bool include_http_only) {
  std::vector<Cookie> out;
  Url u = Url::Parse(url);
  if (!u.valid || u.host.empty()) return out;
  std::wstring host = text_util::ToLower(u.host);
  std::lock_guard<std::mutex> guard(m_lock);
  DropExpired();
  for (const Cookie& c : m_cookies) {
    // A URL with an empty path is matched as "/".
    if (!DomainMatches(c, host) || !PathMatches(c.path, u.path.empty() ? L"/" : u.path)) continue;
    // Secure cookies go only to https URLs.
    if (c.secure && u.scheme != L"https") continue;
    if (c.httpOnly && !include_http_only) continue;
    out.push_back(c);
  }
  // Longer paths first, as browsers send them.
  std::stable_sort(out.begin(), out.end(),
                   [](const Cookie& a, const Cookie& b) { return a.path.size() > b.path.size(); });
  return out;
}

std::wstring CookieManagerImpl::CookieHeaderFor(const std::wstring& url) {
  std::wstring header;
  for (const Cookie& c : Matching(url, true)) {
    if (!header.empty()) header += L"; ";
    // HttpOnly cookies are included because the header goes out with network requests.
    header += c.name + L"=" + c.value;
  }
  return header;
}

void CookieManagerImpl::SetSupportedSchemes(const std::vector<CefString>&,
                                            CefRefPtr<CefCompletionCallback> callback) {
  if (callback) callback->OnComplete();
}

// Takes its own copy so the visitor runs without m_lock held; each removal locks only for that
// cookie.
bool CookieManagerImpl::Visit(std::vector<Cookie> cookies, CefRefPtr<CefCookieVisitor> visitor) {
  if (!visitor) return false;
  int total = static_cast<int>(cookies.size());
  for (int i = 0; i < total; ++i) {
    const Cookie& c = cookies[i];
    CefCookie cc;
    CefString(&cc.name) = c.name;
    CefString(&cc.value) = c.value;
    // Domain cookies are reported with a leading dot, which SetCookie strips again when given one.
    CefString(&cc.domain) = c.hostOnly ? c.domain : L"." + c.domain;
    CefString(&cc.path) = c.path;
    cc.secure = c.secure;
    cc.httponly = c.httpOnly;
    cef_time_from_timet(c.creation, &cc.creation);
    cc.has_expires = c.expires != 0;
    if (c.expires) cef_time_from_timet(c.expires, &cc.expires);
    bool remove = false;
    // The index and total count the snapshot, not the live store.
    bool more = visitor->Visit(cc, i, total, remove);
    if (remove) {
      std::lock_guard<std::mutex> guard(m_lock);
      m_cookies.erase(std::remove_if(m_cookies.begin(), m_cookies.end(),
                                     [&c](const Cookie& x) {
                                       return x.name == c.name && x.domain == c.domain && x.path == c.path;
                                     }),
                      m_cookies.end());
      NoteDeleted(c, time(nullptr));
      SaveLocked();
    }
    // The visitor returning false stops the walk after any removal it asked for.
    if (!more) break;
  }
  return true;
}

bool CookieManagerImpl::VisitAllCookies(CefRefPtr<CefCookieVisitor> visitor) {
  std::vector<Cookie> all;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    DropExpired();
    all = m_cookies;
  }
  return Visit(all, visitor);
}

bool CookieManagerImpl::VisitUrlCookies(const CefString& url, bool includeHttpOnly,
                                        CefRefPtr<CefCookieVisitor> visitor) {
  return Visit(Matching(url.ToWString(), includeHttpOnly), visitor);
}

bool CookieManagerImpl::SetCookie(const CefString& url, const CefCookie& cookie,
                                  CefRefPtr<CefSetCookieCallback> callback) {
  Url u = Url::Parse(url.ToWString());
  // A usable URL with a host and a non-empty cookie name are required; otherwise nothing changes
  // and the callback hears false.
  bool ok = u.valid && !u.host.empty() && cookie.name.length > 0;
  if (ok) {
    Cookie c;
    c.name = CefString(&cookie.name).ToWString();
    c.value = CefString(&cookie.value).ToWString();
    std::wstring domain = text_util::ToLower(CefString(&cookie.domain).ToWString());
    // No domain makes a host-only cookie for the URL's host.
    c.hostOnly = domain.empty();
    c.domain = domain.empty() ? text_util::ToLower(u.host) : (domain[0] == L'.' ? domain.substr(1) : domain);
    c.path = cookie.path.length ? CefString(&cookie.path).ToWString() : std::wstring(L"/");
    c.secure = cookie.secure != 0;
    c.httpOnly = cookie.httponly != 0;
    c.creation = time(nullptr);
    // Without has_expires the expiry stays 0, a session cookie.
    if (cookie.has_expires) cef_time_to_timet(&cookie.expires, &c.expires);
    std::lock_guard<std::mutex> guard(m_lock);
    Store(c);
  }
  if (callback) callback->OnComplete(ok);
  return ok;
}

bool CookieManagerImpl::DeleteCookies(const CefString& url, const CefString& cookie_name,
                                      CefRefPtr<CefDeleteCookiesCallback> callback) {
  std::wstring name = cookie_name.ToWString();
  std::wstring host;
  // An empty URL matches every host.
  if (!url.empty()) {
    Url u = Url::Parse(url.ToWString());
    if (!u.valid) {
      if (callback) callback->OnComplete(0);
      return false;
    }
    host = text_util::ToLower(u.host);
  }
  int removed = 0;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    size_t before = m_cookies.size();
    time_t now = time(nullptr);
    // An empty name matches every name, so an empty URL and an empty name delete every cookie.
    m_cookies.erase(std::remove_if(m_cookies.begin(), m_cookies.end(),
                                   [&](const Cookie& c) {
                                     if (!host.empty() && !DomainMatches(c, host)) return false;
                                     if (!name.empty() && c.name != name) return false;
                                     NoteDeleted(c, now);
                                     return true;
                                   }),
                    m_cookies.end());
    removed = static_cast<int>(before - m_cookies.size());
    SaveLocked();
  }
  if (callback) callback->OnComplete(removed);
  return true;
}

bool CookieManagerImpl::SetStoragePath(const CefString& path, bool persist_session_cookies,
                                       CefRefPtr<CefCompletionCallback> callback) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    std::wstring folder = path.ToWString();
    // A folder given with or without a trailing slash yields the same file path.
    if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
    // The result is not checked; a folder that already exists is fine.
    if (!folder.empty()) CreateDirectoryW(folder.c_str(), nullptr);
    m_file = folder.empty() ? std::wstring() : folder + L"Cookies";
    m_persistSession = persist_session_cookies;
    m_cookies.clear();
    m_setHere.clear();
    m_deletedHere.clear();
    // Memory is cleared before loading, so the store holds only what the file has; an empty path
    // leaves it empty and memory-only.
    LoadLocked();
  }
  if (callback) callback->OnComplete();
  return true;
}

bool CookieManagerImpl::FlushStore(CefRefPtr<CefCompletionCallback> callback) {
  FlushNow();
  if (callback) callback->OnComplete();
  return true;
}

void CookieManagerImpl::LoadLocked() {
  if (m_file.empty()) return;
  // Read whole: no other store is half-way through writing it.
  CookieFileLock lock(m_file);
  std::vector<Cookie> onDisk;
  // An unreadable file leaves the store empty.
  if (!ReadCookieFile(m_file, &onDisk)) return;
  m_cookies.insert(m_cookies.end(), onDisk.begin(), onDisk.end());
  DropExpired();
}

void CookieManagerImpl::MergeLocked(const std::vector<Cookie>& onDisk) {
  std::vector<Cookie> merged;
  std::set<std::wstring> inFile;
  for (const Cookie& theirs : onDisk) {
    std::wstring key = KeyOf(theirs);
    inFile.insert(key);
    // Deleted here, and not set again elsewhere since.
    auto deleted = m_deletedHere.find(key);
    // Deleted at 100: a file copy created at 90 stays deleted, one created at 120 was set again
    // elsewhere and is kept.
    if (deleted != m_deletedHere.end() && theirs.creation <= deleted->second) continue;
    // Stays null unless this store set the key; on a tie of creation times this store's copy wins.
    const Cookie* mine = nullptr;
    if (m_setHere.count(key)) {
      for (const Cookie& c : m_cookies) {
        if (KeyOf(c) == key) mine = &c;
      }
    }
    // Set here and in the file: the later set stays.
    merged.push_back(mine && mine->creation >= theirs.creation ? *mine : theirs);
  }
  // A cookie missing from the file stays only if this store set it or it is never written (a
  // session cookie not persisted); otherwise another store deleted it.
  for (const Cookie& mine : m_cookies) {
    // Set here, or never written down (a session cookie); any other has
    // gone from the file because another store deleted it.
    if (!inFile.count(KeyOf(mine)) && (m_setHere.count(KeyOf(mine)) || !Kept(mine))) merged.push_back(mine);
  }
  m_cookies.swap(merged);
  DropExpired();
}

void CookieManagerImpl::SaveLocked() {
  if (m_file.empty()) return;
  CookieFileLock lock(m_file);
  // Another store is still writing, or the file cannot be read: nothing is
  // overwritten, and this store's changes stay noted for its next write.
  std::vector<Cookie> onDisk;
  // The lock timing out or an unreadable file means no write, and the notes remain for the next
  // one.
  if (!lock.Held() || !ReadCookieFile(m_file, &onDisk)) return;
  MergeLocked(onDisk);
  std::string out;
  for (const Cookie& c : m_cookies) {
    // Unkept session cookies stay in memory only.
    if (Kept(c)) out += CookieLine(c);
  }
  if (!text_util::WriteWholeFile(m_file, out)) return;
  // Notes are cleared only after a successful write, so a failed write retries these changes
  // later.
  m_setHere.clear();
  m_deletedHere.clear();
}
