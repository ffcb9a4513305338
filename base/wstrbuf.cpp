/*
 * Builds, joins and reads WStrBuf blocks. Every constructor goes through AllocBlock, whose zero
 * fill puts the terminating NUL after the text without writing it. Join is the one copying path
 * behind WStrBufNew, WStrBufConcat and WStrBufAppend. Each call returns a new block that the
 * caller releases with WStrBufFree, and any size that does not fit the int fields, or a failed
 * allocation, gives null.
 */
#include "base/wstrbuf.h"

#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

namespace {

// One zero-filled block with room for |capacity| units after the header.
WStrBuf* AllocBlock(size_t capacity) {
  // The capacity field is an int, so a larger request fails here instead of being truncated.
  if (capacity > static_cast<size_t>(INT_MAX)) return nullptr;
  void* block = calloc(1, offsetof(WStrBuf, text) + capacity * sizeof(wchar_t));
  if (!block) return nullptr;
  WStrBuf* buf = static_cast<WStrBuf*>(block);
  buf->capacity = static_cast<int>(capacity);
  return buf;
}

// A buffer holding |first| followed by |second| (either may be empty).
WStrBuf* Join(const wchar_t* first, size_t firstLen, const wchar_t* second, size_t secondLen) {
  size_t length = firstLen + secondLen;
  // Rejecting INT_MAX as well keeps length + 1, the capacity, within int.
  if (length >= static_cast<size_t>(INT_MAX)) return nullptr;
  WStrBuf* buf = AllocBlock(length + 1);
  if (!buf) return nullptr;
  if (firstLen) memcpy(buf->text, first, firstLen * sizeof(wchar_t));
  if (secondLen) memcpy(buf->text + firstLen, second, secondLen * sizeof(wchar_t));
  // The NUL at text[length] is already there from calloc.
  buf->length = static_cast<int>(length);
  return buf;
}

}  // namespace

WStrBuf* WStrBufNew(const wchar_t* text) {
  if (!text) return AllocBlock(0);
  return Join(text, wcslen(text), nullptr, 0);
}

void WStrBufFree(WStrBuf* buf) {
  free(buf);
}

int WStrBufCompare(const WStrBuf* a, const WStrBuf* b) {
  // Both null gives 0 - 0 = 0; only |a| null gives 0 - 1 = -1; only |b| null gives 1 - 0 = 1.
  if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
  // Length decides first, so "b" sorts before "aa".
  if (a->length != b->length) return a->length < b->length ? -1 : 1;
  for (int i = 0; i < a->length; ++i) {
    if (a->text[i] != b->text[i]) return a->text[i] < b->text[i] ? -1 : 1;
  }
  return 0;
}

int WStrBufHash(const WStrBuf* buf) {
  if (!buf) return 0;
  // Unsigned so that a very long text wraps instead of overflowing.
  unsigned int sum = 0;
  for (int i = 0; i < buf->length; ++i) sum += static_cast<unsigned short>(buf->text[i]);
  return static_cast<int>(sum);
}

WStrBuf* WStrBufClone(const WStrBuf* buf) {
  if (!buf) return nullptr;
  // The whole capacity is copied, spare room included; a capacity-0 buffer made from a null text
  // copies nothing.
  WStrBuf* copy = AllocBlock(buf->capacity);
  if (!copy) return nullptr;
  memcpy(copy->text, buf->text, buf->capacity * sizeof(wchar_t));
  copy->length = buf->length;
  return copy;
}

WStrBuf* WStrBufConcat(const WStrBuf* buf, const wchar_t* text) {
  if (!buf) return WStrBufNew(text);
  if (!text) return WStrBufClone(buf);
  return Join(buf->text, buf->length, text, wcslen(text));
}

WStrBuf* WStrBufAppend(const WStrBuf* buf, const WStrBuf* other) {
  if (!buf) return WStrBufClone(other);
  if (!other) return WStrBufClone(buf);
  return Join(buf->text, buf->length, other->text, other->length);
}

WStrBuf* WStrBufAlloc(int units) {
  if (units < 0) return nullptr;
  return AllocBlock(static_cast<size_t>(units));
}

WStrBuf* WStrBufFormat(const wchar_t* format, ...) {
  if (!format) return nullptr;
  va_list args;
  va_start(args, format);
  int length = _vscwprintf(format, args);  // the sizing pass
  va_end(args);
  if (length < 0 || length == INT_MAX) return nullptr;
  WStrBuf* buf = AllocBlock(static_cast<size_t>(length) + 1);
  if (!buf) return nullptr;
  va_start(args, format);
  // The list was used up by the sizing pass, so it is started again for the writing pass.
  int written = _vsnwprintf(buf->text, static_cast<size_t>(length) + 1, format, args);
  va_end(args);
  if (written < 0) {
    free(buf);
    return nullptr;
  }
  buf->length = written;
  return buf;
}

int WStrBufToInt(const WStrBuf* buf) {
  if (!buf || buf->length == 0) return 0;
  // Parsing stops at the first non-digit: "12px" gives 12, and text without leading digits gives
  // 0.
  return static_cast<int>(wcstol(buf->text, nullptr, 10));
}
