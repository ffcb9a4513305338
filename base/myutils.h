#pragma once

// Two growable arrays in plain memory: PointerArray holds untyped pointers
// (it does not own what they point at), ValueArray holds fixed-size elements
// copied in by value. Adding grows the storage ahead of need: when the count
// reaches the capacity, the capacity doubles (11 when it was 0). A failed
// growth leaves the array as it was and the add reports false.
//
// Copies are deep: each array owns its storage, so a copy never frees the
// original's memory.

class PointerArray {
 public:
  explicit PointerArray(int iPreallocSize = 0);
  PointerArray(const PointerArray& other);
  PointerArray& operator=(const PointerArray& other);
  ~PointerArray();

  void Empty();
  // Empty, then |n| null slots in use.
  void Resize(int n);
  bool IsEmpty() const { return m_nCount == 0; }
  bool Add(void* p);
  // Inserts before |iIndex|; an index equal to the count appends.
  bool InsertAt(int iIndex, void* p);
  bool SetAt(int iIndex, void* p);
  bool Remove(int iIndex);
  // The first index holding |p|, -1 when none.
  int Find(void* p) const;
  int GetSize() const { return m_nCount; }
  void** GetData() const { return items; }
  // Null outside the range.
  void* GetAt(int iIndex) const;
  void*& operator[](int iIndex) const;

 private:
  bool Grow();
  void Swap(PointerArray& other);

  void** items = nullptr;
  int m_nCount = 0;
  int capacity = 0;
};

class ValueArray {
 public:
  ValueArray(int iElementSize, int iPreallocSize = 0);
  ValueArray(const ValueArray& other);
  ValueArray& operator=(const ValueArray& other);
  ~ValueArray();

  // Count 0; the storage is kept for reuse.
  void Empty() { m_nCount = 0; }
  bool IsEmpty() const { return m_nCount == 0; }
  // Copies one element (the element size in bytes) from |p| to the end.
  bool Add(const void* p);
  bool Remove(int iIndex);
  int GetSize() const { return m_nCount; }
  void* GetData() const { return data; }
  // The element's address, null outside the range.
  void* GetAt(int iIndex) const;
  void* operator[](int iIndex) const;

 private:
  bool Grow();
  void Swap(ValueArray& other);

  unsigned char* data = nullptr;
  int elementSize;
  int m_nCount = 0;
  int capacity = 0;
};
