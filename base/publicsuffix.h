#pragma once

#include <cstddef>

// The rules of the Public Suffix List, generated at build time from the list
// file (scripts/gen_public_suffix.py). Each rule is its literal UTF-8 text, so
// rules that begin with "*." or "!" are plain texts here. The table runs from
// the longest rule to the shortest.
struct PublicSuffixRule {
  const char* text;
  int length;  // In bytes.
};

extern const PublicSuffixRule PublicSuffixTable[];
extern const int PublicSuffixCount;

// An open-addressing hash index over the table: slot values are table
// positions plus one, 0 marks an empty slot; probing is linear.
extern const int PublicSuffixIndex[];
extern const unsigned PublicSuffixIndexMask;

// The 32-bit FNV-1a hash of |length| bytes taken from the last to the first,
// so that a host's suffixes hash in one pass from its end; the generator
// indexes the rules with it.
unsigned PublicSuffixHash(const char* text, size_t length);

// Whether the |length| bytes at |text| are exactly the text of a rule.
bool IsPublicSuffixRule(const char* text, size_t length);

// Where the registrable domain of the UTF-8 host |host| (|length| bytes)
// starts: the label left of the longest rule that the host ends with (after a
// dot, with at least one byte before that dot), with that rule. 0 means the
// whole host. Both give the same answer for every host: the scan walks the
// table from the longest rule down and takes the first match; the fast form
// probes the index with each suffix of the host that follows a dot, longest
// first.
size_t RegistrableDomainStartScan(const char* host, size_t length);
size_t RegistrableDomainStart(const char* host, size_t length);
