#pragma once

#include <optional>
#include <string>

#include "core/historyitem.h"

// The engine that shows an address.
enum EngineKind {
  ENGINE_CEF = 1,  // Chromium
  ENGINE_IE = 2,   // the Internet Explorer WebBrowser control
};

// An address and what CBrowserUrl::Resolve gave for it. A navigation carries
// it from the step that resolved its address to the later steps that act on
// the same address, which take it instead of asking again.
struct ResolvedUrl {
  std::wstring address;
  CHistoryItem item;
};

// Answers two questions for every address the browser is about to load:
// which address stands behind it in the domain mirror list, and which engine
// must show it. It keeps no state; every answer reads the mirror switch, the
// mirror list and the bank-site table through the shared database
// connection, so any thread may ask.
class CBrowserUrl {
 public:
  // The process-wide object, created on the first call and never destroyed.
  static CBrowserUrl* GetInstance();

  virtual ~CBrowserUrl() = default;

  // {address to show, address to load, mapped}. With the mirror switch on, a
  // mirror address gives {its source, itself, true} and a source address
  // {itself, its mirror, true}, each keeping the rest of |url| behind the
  // host; anything else gives {url, url, false}.
  CHistoryItem Resolve(const std::wstring& url);
  // |known| when it is the resolution of exactly |url|, else a new one.
  ResolvedUrl ResolveUnlessKnown(const std::wstring& url, const std::optional<ResolvedUrl>& known);
  // ENGINE_IE for a bank site and for a mirrored address other than the
  // user-centre pages; ENGINE_CEF otherwise.
  int GetEngineKind(const std::wstring& url);
  // The same for an address already resolved.
  int GetEngineKind(const ResolvedUrl& resolved);
  // Whether the host of |url| is listed as a bank site (exact host, any
  // letter case, any port).
  bool IsBankDomain(const std::wstring& url);

  // Every Resolve call is reported to |observer| with its address, on the
  // calling thread; null reports nothing.
  static void SetResolveObserverForTesting(void (*observer)(const std::wstring& url));
};
