#pragma once

#include <stddef.h>

// A length-prefixed wide text in one heap block, the usual payload of the
// topic bus and the key type of HashTable. Allocated zero-filled with malloc
// and released with free (WStrBufFree), so a receiver needs no C++ runtime
// knowledge of who made it.
struct WStrBuf {
  int length;      // UTF-16 units, without the terminating NUL
  int capacity;    // UTF-16 units including the NUL; 0 for a buffer made from a null text
  wchar_t text[];  // |capacity| units
};

// A copy of |text| (NUL included, capacity = length + 1). A null text gives
// length 0 and capacity 0. Null when memory runs out.
WStrBuf* WStrBufNew(const wchar_t* text);
void WStrBufFree(WStrBuf* buf);

// 0 when equal; negative when |a| sorts first. A null buffer sorts before any
// other, then the shorter text, then the first differing code unit.
int WStrBufCompare(const WStrBuf* a, const WStrBuf* b);

// The sum of the text's code units (0 for a null buffer).
int WStrBufHash(const WStrBuf* buf);

WStrBuf* WStrBufClone(const WStrBuf* buf);
// A new buffer holding |buf|'s text followed by |text|; a null side gives a
// copy of the other.
WStrBuf* WStrBufConcat(const WStrBuf* buf, const wchar_t* text);
WStrBuf* WStrBufAppend(const WStrBuf* buf, const WStrBuf* other);
// An empty, zero-filled buffer with room for |units| code units (NUL included).
WStrBuf* WStrBufAlloc(int units);
// A new buffer from a printf-style wide format (%ls for wide texts).
WStrBuf* WStrBufFormat(const wchar_t* format, ...);
// The text's integer value; 0 for a null or empty buffer.
int WStrBufToInt(const WStrBuf* buf);
