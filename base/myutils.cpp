/*
 * Implements two growable arrays over malloc'd storage: PointerArray stores raw pointers,
 * ValueArray stores elementSize-byte copies in one byte buffer. Every add goes through Grow, which
 * raises the count before checking room, doubles the storage through NextCapacity and undoes the
 * count when growth fails. Copying builds fresh storage and assignment copies then swaps, so each
 * object frees only its own buffer.
 */
#include "base/myutils.h"

#include <cassert>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// The capacity after growing from |capacity|, or -1 when it would overflow
// |elementSize|-byte elements.
int NextCapacity(int capacity, size_t elementSize) {
  // An empty array starts at 11 slots; from then on the capacity doubles, e.g. 11, 22, 44.
  if (capacity == 0) return 11;
  // Refuses a doubling that would overflow int or whose byte count would overflow size_t; callers
  // treat -1 as a failed growth.
  if (capacity > INT_MAX / 2) return -1;
  int next = capacity * 2;
  if (static_cast<size_t>(next) > SIZE_MAX / elementSize) return -1;
  return next;
}

}  // namespace

PointerArray::PointerArray(int iPreallocSize) {
  assert(iPreallocSize >= 0);
  if (iPreallocSize > 0) {
    capacity = iPreallocSize;
    items = static_cast<void**>(malloc(static_cast<size_t>(iPreallocSize) * sizeof(void*)));
    // A failed allocation leaves capacity 0; the first Add then grows through realloc of a null
    // pointer.
    if (!items) capacity = 0;
  }
}

PointerArray::PointerArray(const PointerArray& other) : PointerArray(0) {
  for (int i = 0; i < other.m_nCount; ++i) Add(other.items[i]);
}

PointerArray& PointerArray::operator=(const PointerArray& other) {
  if (this != &other) {
    PointerArray copy(other);
    Swap(copy);
  }
  return *this;
}

PointerArray::~PointerArray() {
  free(items);
}

void PointerArray::Swap(PointerArray& other) {
  std::swap(items, other.items);
  std::swap(m_nCount, other.m_nCount);
  std::swap(capacity, other.capacity);
}

// Unlike ValueArray::Empty, this frees the storage, so capacity drops to 0.
void PointerArray::Empty() {
  free(items);
  items = nullptr;
  m_nCount = 0;
  capacity = 0;
}

void PointerArray::Resize(int n) {
  Empty();
  if (n <= 0) return;
  // calloc zeroes the slots, so all n entries read as null; when it fails the array stays empty.
  items = static_cast<void**>(calloc(static_cast<size_t>(n), sizeof(void*)));
  if (!items) return;
  m_nCount = n;
  capacity = n;
}

// Makes room for one more element: the count goes up first, and the storage
// doubles when the new count reaches the capacity, so one slot always stays
// spare after a growth.
bool PointerArray::Grow() {
  if (m_nCount == INT_MAX) return false;
  ++m_nCount;
  // From empty, the first Add makes the count 1 against capacity 0 and grows to 11; the eleventh
  // makes it 11 and grows to 22.
  if (m_nCount >= capacity) {
    int next = NextCapacity(capacity, sizeof(void*));
    void** grown =
        next < 0 ? nullptr : static_cast<void**>(realloc(items, static_cast<size_t>(next) * sizeof(void*)));
    if (!grown) {
      --m_nCount;
      return false;
    }
    items = grown;
    capacity = next;
  }
  return true;
}

bool PointerArray::Add(void* p) {
  if (!Grow()) return false;
  items[m_nCount - 1] = p;
  return true;
}

bool PointerArray::InsertAt(int iIndex, void* p) {
  if (iIndex == m_nCount) return Add(p);
  if (iIndex < 0 || iIndex > m_nCount) return false;
  if (!Grow()) return false;
  // Grow already counted the new slot, so this moves the old count minus iIndex elements: count 3,
  // inserting at 1, items 1..2 shift to 2..3.
  memmove(&items[iIndex + 1], &items[iIndex], static_cast<size_t>(m_nCount - iIndex - 1) * sizeof(void*));
  items[iIndex] = p;
  return true;
}

bool PointerArray::SetAt(int iIndex, void* p) {
  if (iIndex < 0 || iIndex >= m_nCount) return false;
  items[iIndex] = p;
  return true;
}

bool PointerArray::Remove(int iIndex) {
  if (iIndex < 0 || iIndex >= m_nCount) return false;
  --m_nCount;
  // The count is already one less: count 4, removing 1 gives count 3 and shifts items 2..3 to
  // 1..2; removing the last moves nothing.
  if (iIndex < m_nCount)
    memmove(&items[iIndex], &items[iIndex + 1], static_cast<size_t>(m_nCount - iIndex) * sizeof(void*));
  return true;
}

int PointerArray::Find(void* p) const {
  for (int i = 0; i < m_nCount; ++i) {
    if (items[i] == p) return i;
  }
  return -1;
}

void* PointerArray::GetAt(int iIndex) const {
  if (iIndex < 0 || iIndex >= m_nCount) return nullptr;
  return items[iIndex];
}

void*& PointerArray::operator[](int iIndex) const {
  // The assert checks only in builds without NDEBUG, so callers must keep the index in range.
  assert(iIndex >= 0 && iIndex < m_nCount);
  return items[iIndex];
}

ValueArray::ValueArray(int iElementSize, int iPreallocSize) : elementSize(iElementSize) {
  assert(iElementSize > 0);
  assert(iPreallocSize >= 0);
  // Skips allocation when the byte count would overflow size_t, leaving capacity 0 so the first
  // Add allocates.
  if (iElementSize > 0 && iPreallocSize > 0 &&
      static_cast<size_t>(iPreallocSize) <= SIZE_MAX / static_cast<size_t>(iElementSize)) {
    data = static_cast<unsigned char*>(
        malloc(static_cast<size_t>(iPreallocSize) * static_cast<size_t>(iElementSize)));
    if (data) capacity = iPreallocSize;
  }
}

ValueArray::ValueArray(const ValueArray& other) : ValueArray(other.elementSize, 0) {
  if (other.m_nCount == 0) return;
  // Takes other's capacity but copies only its m_nCount elements; the bytes beyond them are left
  // unset.
  size_t bytes = static_cast<size_t>(other.capacity) * static_cast<size_t>(elementSize);
  data = static_cast<unsigned char*>(malloc(bytes));
  if (!data) return;  // An empty copy: the original stays intact either way.
  memcpy(data, other.data, static_cast<size_t>(other.m_nCount) * static_cast<size_t>(elementSize));
  m_nCount = other.m_nCount;
  capacity = other.capacity;
}

ValueArray& ValueArray::operator=(const ValueArray& other) {
  if (this != &other) {
    ValueArray copy(other);
    Swap(copy);
  }
  return *this;
}

ValueArray::~ValueArray() {
  free(data);
}

void ValueArray::Swap(ValueArray& other) {
  std::swap(data, other.data);
  // Because elementSize is swapped too, assignment adopts the other array's element size.
  std::swap(elementSize, other.elementSize);
  std::swap(m_nCount, other.m_nCount);
  std::swap(capacity, other.capacity);
}

bool ValueArray::Grow() {
  if (elementSize <= 0 || m_nCount == INT_MAX) return false;
  ++m_nCount;
  if (m_nCount >= capacity) {
    int next = NextCapacity(capacity, static_cast<size_t>(elementSize));
    unsigned char* grown = next < 0
                               ? nullptr
                               : static_cast<unsigned char*>(realloc(
                                     data, static_cast<size_t>(next) * static_cast<size_t>(elementSize)));
    if (!grown) {
      --m_nCount;
      return false;
    }
    data = grown;
    capacity = next;
  }
  return true;
}

bool ValueArray::Add(const void* p) {
  if (!Grow()) return false;
  memcpy(data + static_cast<size_t>(m_nCount - 1) * static_cast<size_t>(elementSize), p,
         static_cast<size_t>(elementSize));
  return true;
}

bool ValueArray::Remove(int iIndex) {
  if (iIndex < 0 || iIndex >= m_nCount) return false;
  --m_nCount;
  if (iIndex < m_nCount) {
    size_t size = static_cast<size_t>(elementSize);
    memmove(data + static_cast<size_t>(iIndex) * size, data + static_cast<size_t>(iIndex + 1) * size,
            static_cast<size_t>(m_nCount - iIndex) * size);
  }
  return true;
}

void* ValueArray::GetAt(int iIndex) const {
  if (iIndex < 0 || iIndex >= m_nCount) return nullptr;
  // realloc may move the storage on the next growth, so this address is valid only until the next
  // Add.
  return data + static_cast<size_t>(iIndex) * static_cast<size_t>(elementSize);
}

void* ValueArray::operator[](int iIndex) const {
  assert(iIndex >= 0 && iIndex < m_nCount);
  return data + static_cast<size_t>(iIndex) * static_cast<size_t>(elementSize);
}
