/*
 * Runs HTTP fetches that another thread can cancel, plus small helpers for headers, auth
 * challenges and redirects. Run checks the address and registers the fetch's Canceller in a
 * process-wide set while it runs. It then hands the exchange to RunOverSocket with the Canceller's
 * event, so any network wait can end early. Cancel sets a locked flag and that event; CancelAll
 * does so for every registered fetch.
 */
#include "platform/cef/engine/http_fetch.h"

#include <windows.h>

#include <mutex>
#include <set>

#include "include/internal/cef_types.h"
#include "platform/cef/engine/text_util.h"
#include "platform/cef/engine/url_util.h"

class HttpFetch::Canceller {
 public:
  // The event is manual-reset and starts unset, so once Cancel sets it, every later wait on it
  // returns at once.
  Canceller() : wake(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~Canceller() {
    if (wake) CloseHandle(wake);
  }
  Canceller(const Canceller&) = delete;
  Canceller& operator=(const Canceller&) = delete;

  std::mutex lock;
  bool cancelled = false;
  // Set when the fetch is cancelled: wakes it while it waits for the network.
  HANDLE wake;
};

namespace {

// Guards g_active, whose shared_ptrs keep each registered Canceller alive while CancelAll uses it.
std::mutex g_activeLock;
std::set<std::shared_ptr<HttpFetch::Canceller>> g_active;

// While a fetch runs it is among the running ones (HttpFetch::CancelAll).
struct Running {
  explicit Running(std::shared_ptr<HttpFetch::Canceller> c) : canceller(std::move(c)) {
    std::lock_guard<std::mutex> guard(g_activeLock);
    g_active.insert(canceller);
  }
  ~Running() {
    std::lock_guard<std::mutex> guard(g_activeLock);
    g_active.erase(canceller);
  }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

  std::shared_ptr<HttpFetch::Canceller> canceller;
};

}  // namespace

std::wstring EscapeRequestTarget(const std::wstring& target) {
  // Escapes bytes above 0x7f and those up to 0x20 (controls and space); other characters pass as
  // given.
  return PercentEncodeUtf8(target, [](unsigned char c) { return c >= 0x80 || c <= 0x20; });
}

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
  // With no space, sp is npos and the whole text becomes the scheme.
  size_t sp = h.find(L' ');
  *scheme = text_util::ToLower(h.substr(0, sp));
  realm->clear();
  std::wstring lower = text_util::ToLower(h);
  // Searched in a lower-case copy so "REALM=" matches too; the realm is cut from the original
  // text, keeping its case.
  size_t r = lower.find(L"realm=");
  if (r == std::wstring::npos) return;
  size_t start = r + 6;
  // A quoted value such as realm="a b" gives a b, and an unclosed quote takes the rest; an
  // unquoted realm=a, x stops at the comma or space, giving a.
  if (start < h.size() && h[start] == L'"') {
    size_t end = h.find(L'"', start + 1);
    *realm = h.substr(start + 1, end == std::wstring::npos ? std::wstring::npos : end - start - 1);
  } else {
    size_t end = h.find_first_of(L", ", start);
    *realm = h.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
  }
}

std::wstring ChooseChallenge(const std::vector<std::wstring>& offered) {
  for (const std::wstring& challenge : offered) {
    std::wstring scheme, realm;
    ParseChallenge(challenge, &scheme, &realm);
    if (scheme == L"basic") return challenge;
  }
  return offered.empty() ? std::wstring() : offered.front();
}

int RedirectRefusal(const Url& moved, int hop) {
  if (!moved.valid) return ERR_INVALID_URL;
  if (moved.scheme != L"http" && moved.scheme != L"https") return ERR_UNSAFE_REDIRECT;
  // With kMaxFetchRedirects at 20, hop 20 is allowed and hop 21 refused.
  return hop > kMaxFetchRedirects ? ERR_TOO_MANY_REDIRECTS : 0;
}

void FetchRequest::AddAuthorizations(const std::wstring& proxyAuthorization, const std::wstring& proxyFor,
                                     const std::wstring& serverAuthorization) {
  // Proxy credentials go out only when a proxy is set and it is the one proxyFor names.
  if (!proxyAuthorization.empty() && !proxy.empty() && proxyFor == proxy.Name())
    headers.emplace_back(L"Proxy-Authorization", proxyAuthorization);
  if (!serverAuthorization.empty()) headers.emplace_back(L"Authorization", serverAuthorization);
}

std::shared_ptr<HttpFetch::Canceller> HttpFetch::NewCanceller() {
  return std::make_shared<Canceller>();
}

void HttpFetch::Cancel(const std::shared_ptr<Canceller>& canceller) {
  if (!canceller) return;
  std::lock_guard<std::mutex> guard(canceller->lock);
  canceller->cancelled = true;
  SetEvent(canceller->wake);
}

bool HttpFetch::WaitUnlessCancelled(const std::shared_ptr<Canceller>& canceller, HANDLE event) {
  if (!canceller || !canceller->wake) return WaitForSingleObject(event, INFINITE) == WAIT_OBJECT_0;
  HANDLE handles[2] = {canceller->wake, event};
  // wake comes first: when both are set, WaitForMultipleObjects reports the lowest index, so
  // cancellation wins and false comes back.
  return WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0 + 1;
}

bool HttpFetch::Cancelled(const std::shared_ptr<Canceller>& canceller) {
  if (!canceller) return false;
  std::lock_guard<std::mutex> guard(canceller->lock);
  return canceller->cancelled;
}

void HttpFetch::CancelAll() {
  std::set<std::shared_ptr<Canceller>> active;
  {
    std::lock_guard<std::mutex> guard(g_activeLock);
    // Copied under the lock and cancelled outside it, so g_activeLock is never held while each
    // Canceller's lock is taken.
    active = g_active;
  }
  for (auto& c : active) Cancel(c);
}

FetchResponse HttpFetch::Run(const FetchRequest& req, const std::shared_ptr<Canceller>& cancellerIn) {
  FetchResponse out;
  // A caller without a canceller gets a private one, so RunOverSocket always has a wake event.
  std::shared_ptr<Canceller> canceller = cancellerIn ? cancellerIn : NewCanceller();
  Url url = Url::Parse(req.url);
  if (!url.valid || (url.scheme != L"http" && url.scheme != L"https") || url.host.empty()) {
    out.error = ERR_INVALID_URL;
    return out;
  }
  if (!canceller->wake) {
    out.error = ERR_FAILED;
    return out;
  }
  Running running(canceller);
  // Checked only after registering: a Cancel made earlier shows in the flag, a later one through
  // the set and the event.
  if (Cancelled(canceller)) {
    out.error = ERR_ABORTED;
    return out;
  }
  out = RunOverSocket(req, canceller->wake);
  // Any failure after a cancel is reported as ERR_ABORTED, whatever the socket said; an answer
  // that arrived whole keeps error 0.
  if (out.error && Cancelled(canceller)) out.error = ERR_ABORTED;
  return out;
}
