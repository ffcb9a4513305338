#include "base/publicsuffix.h"

#include <cstring>

#include "base/urlutils.h"

namespace {

const unsigned kHashOffset = 2166136261u;
const unsigned kHashPrime = 16777619u;

bool ProbeIndex(unsigned hash, const char* text, size_t length) {
  for (unsigned slot = hash & PublicSuffixIndexMask;; slot = (slot + 1) & PublicSuffixIndexMask) {
    int entry = PublicSuffixIndex[slot];
    if (entry == 0) return false;
    const PublicSuffixRule& rule = PublicSuffixTable[entry - 1];
    if (static_cast<size_t>(rule.length) == length && memcmp(rule.text, text, length) == 0) return true;
  }
}

// |dot| is the position of the '.' that stands before the matched rule. The
// registrable domain is the label left of it; a host that has no such label
// (the walk reaches the host's first byte) or an empty one is taken whole.
size_t StartFromRuleDot(const char* host, size_t dot) {
  size_t q = dot - 1;
  while (q > 0 && host[q] != '.') --q;
  if (q == 0) return 0;
  if (q + 1 == dot) return 0;  // Empty label: "..rule".
  return q + 1;
}

}  // namespace

unsigned PublicSuffixHash(const char* text, size_t length) {
  unsigned hash = kHashOffset;
  for (size_t i = length; i > 0; --i) hash = (hash ^ static_cast<unsigned char>(text[i - 1])) * kHashPrime;
  return hash;
}

bool IsPublicSuffixRule(const char* text, size_t length) {
  return ProbeIndex(PublicSuffixHash(text, length), text, length);
}

size_t RegistrableDomainStartScan(const char* host, size_t length) {
  for (int i = 0; i < PublicSuffixCount; ++i) {
    const PublicSuffixRule& rule = PublicSuffixTable[i];
    if (static_cast<size_t>(rule.length) >= length) continue;
    const char* dot =
        EndsWithDotSuffix(host, static_cast<unsigned>(length), rule.text, static_cast<unsigned>(rule.length));
    if (dot) return StartFromRuleDot(host, static_cast<size_t>(dot - host));
  }
  return 0;
}

size_t RegistrableDomainStart(const char* host, size_t length) {
  // One pass from the end: the running hash is always that of the suffix
  // after the current byte, so each dot probes the index with its suffix at
  // no extra cost. The leftmost hit is the longest rule. A rule must leave at
  // least one byte before its dot, so the first byte is never that dot.
  size_t ruleDot = 0;
  unsigned hash = kHashOffset;
  for (size_t i = length; i-- > 1;) {
    const unsigned char c = static_cast<unsigned char>(host[i]);
    if (c == '.' && i + 1 < length && ProbeIndex(hash, host + i + 1, length - i - 1)) ruleDot = i;
    hash = (hash ^ c) * kHashPrime;
  }
  return ruleDot ? StartFromRuleDot(host, ruleDot) : 0;
}
