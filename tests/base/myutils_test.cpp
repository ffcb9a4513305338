/*
 * Tests for PointerArray, an array of untyped pointers, and ValueArray, which stores copies of
 * fixed-size elements. The first group checks growth through many Adds, and the range checks on
 * InsertAt, Remove, SetAt and GetAt. It also checks what Resize and Empty leave behind, and that
 * copies and assignments get storage of their own. The ValueArray group checks that stored
 * elements are copies, that Remove shifts later elements down, and that assignment also takes over
 * the element size.
 */
#include "base/myutils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Turns a small integer into a recognisable pointer value; these pointers are only compared, never
// dereferenced.
void* P(intptr_t n) {
  return reinterpret_cast<void*>(n);
}

// Reads every slot back as an integer so a whole array can be compared with one vector.
std::vector<intptr_t> Contents(const PointerArray& array) {
  std::vector<intptr_t> out;
  for (int i = 0; i < array.GetSize(); ++i) out.push_back(reinterpret_cast<intptr_t>(array.GetAt(i)));
  return out;
}

TEST(PointerArrayTest, AddInsertSetRemoveFind) {
  PointerArray array;
  EXPECT_TRUE(array.IsEmpty());
  for (intptr_t i = 1; i <= 30; ++i) ASSERT_TRUE(array.Add(P(i)));  // Grows past 11 and 22.
  EXPECT_EQ(30, array.GetSize());
  EXPECT_EQ(P(30), array[29]);

  // Inserting 100 at 0 and then 200 at 2 gives 100, 1, 200, 2, … because index 2 is counted after
  // the first insert.
  EXPECT_TRUE(array.InsertAt(0, P(100)));
  EXPECT_TRUE(array.InsertAt(2, P(200)));
  EXPECT_TRUE(array.InsertAt(array.GetSize(), P(300)));  // At the end: appends.
  EXPECT_FALSE(array.InsertAt(-1, P(1)));
  EXPECT_FALSE(array.InsertAt(array.GetSize() + 1, P(1)));
  std::vector<intptr_t> expected = {100, 1, 200};
  for (intptr_t i = 2; i <= 30; ++i) expected.push_back(i);
  expected.push_back(300);
  EXPECT_EQ(expected, Contents(array));

  // After index 0 goes, the former index 1 has shifted down, so Remove(1) drops 200; the last
  // Remove drops 300, giving back 1 to 30.
  EXPECT_TRUE(array.Remove(0));
  EXPECT_TRUE(array.Remove(1));
  EXPECT_TRUE(array.Remove(array.GetSize() - 1));
  EXPECT_FALSE(array.Remove(array.GetSize()));
  EXPECT_FALSE(array.Remove(-1));
  expected.clear();
  for (intptr_t i = 1; i <= 30; ++i) expected.push_back(i);
  EXPECT_EQ(expected, Contents(array));

  // Index 6 still holds 7 as well, so Find must return the lower index.
  EXPECT_TRUE(array.SetAt(4, P(7)));
  EXPECT_FALSE(array.SetAt(30, P(7)));
  EXPECT_FALSE(array.SetAt(-1, P(7)));
  EXPECT_EQ(4, array.Find(P(7)));  // The first of the two.
  EXPECT_EQ(-1, array.Find(P(999)));
  // An out-of-range read gives null instead of failing.
  EXPECT_EQ(nullptr, array.GetAt(30));
  EXPECT_EQ(nullptr, array.GetAt(-1));
  array[0] = P(42);
  EXPECT_EQ(P(42), array.GetAt(0));
}

TEST(PointerArrayTest, PreallocResizeAndEmpty) {
  PointerArray array(4);
  for (intptr_t i = 0; i < 4; ++i) ASSERT_TRUE(array.Add(P(i + 1)));
  EXPECT_EQ((std::vector<intptr_t>{1, 2, 3, 4}), Contents(array));

  // The test expects the five slots to read as zero, so the earlier 1 to 4 do not survive the
  // Resize.
  array.Resize(5);
  EXPECT_EQ(5, array.GetSize());
  EXPECT_EQ((std::vector<intptr_t>{0, 0, 0, 0, 0}), Contents(array));
  EXPECT_TRUE(array.Add(P(9)));  // Growing out of an exact fit.
  EXPECT_EQ(P(9), array.GetAt(5));

  // Unlike ValueArray's Empty, this one leaves no storage behind.
  array.Empty();
  EXPECT_TRUE(array.IsEmpty());
  EXPECT_EQ(nullptr, array.GetData());
  EXPECT_TRUE(array.Add(P(1)));
  EXPECT_EQ(1, array.GetSize());
}

// Copies own their storage: changing or destroying one never touches the
// other (a shallow copy would free the same block twice).
TEST(PointerArrayTest, CopiesAreDeep) {
  // Twelve entries take the array past its growth at 11 before it is copied.
  PointerArray original;
  for (intptr_t i = 1; i <= 12; ++i) original.Add(P(i));
  {
    PointerArray copy(original);
    EXPECT_NE(original.GetData(), copy.GetData());
    EXPECT_EQ(Contents(original), Contents(copy));
    copy.SetAt(0, P(99));
    copy.Add(P(13));
    PointerArray assigned;
    assigned.Add(P(5));
    assigned = copy;
    EXPECT_NE(copy.GetData(), assigned.GetData());
    EXPECT_EQ(Contents(copy), Contents(assigned));
    assigned = assigned;  // Self-assignment keeps the contents.
    EXPECT_EQ(Contents(copy), Contents(assigned));
  }
  EXPECT_EQ(12, original.GetSize());
  EXPECT_EQ(P(1), original.GetAt(0));
  EXPECT_TRUE(original.Add(P(13)));
  // Copying a temporary that holds no storage must still give an empty array.
  PointerArray emptyCopy{PointerArray()};
  EXPECT_TRUE(emptyCopy.IsEmpty());
}

// Mixes an int, a double and a char array so that whole elements are copied byte for byte.
struct Record {
  int id;
  double value;
  char name[5];
};

Record MakeRecord(int id) {
  Record r = {};
  r.id = id;
  r.value = id * 1.5;
  // Taking the id modulo 1000 keeps the name to at most "r" and three digits plus the terminator,
  // which fits the five bytes.
  snprintf(r.name, sizeof(r.name), "r%d", id % 1000);
  return r;
}

TEST(ValueArrayTest, CopiesElementsInAndShiftsOnRemove) {
  ValueArray array(sizeof(Record), 2);
  for (int i = 0; i < 25; ++i) {
    Record r = MakeRecord(i);
    ASSERT_TRUE(array.Add(&r));
    r.id = -1;  // The array holds its own copy.
  }
  EXPECT_EQ(25, array.GetSize());
  EXPECT_EQ(24, static_cast<Record*>(array[24])->id);
  EXPECT_STREQ("r24", static_cast<Record*>(array.GetAt(24))->name);

  // Remove(0) drops id 0, so index 10 then holds id 11, and the last Remove drops id 24; 22
  // elements remain.
  EXPECT_TRUE(array.Remove(0));
  EXPECT_TRUE(array.Remove(10));
  EXPECT_TRUE(array.Remove(array.GetSize() - 1));
  EXPECT_FALSE(array.Remove(array.GetSize()));
  EXPECT_FALSE(array.Remove(-1));
  std::vector<int> ids;
  for (int i = 0; i < array.GetSize(); ++i) ids.push_back(static_cast<Record*>(array.GetAt(i))->id);
  std::vector<int> expected;
  for (int i = 1; i < 24; ++i) {
    if (i != 11) expected.push_back(i);
  }
  EXPECT_EQ(expected, ids);
  // Index 21 now holds id 23, whose value is 23 × 1.5 = 34.5.
  EXPECT_EQ(1.5 * 23, static_cast<Record*>(array.GetAt(21))->value);
  EXPECT_EQ(nullptr, array.GetAt(22));
  EXPECT_EQ(nullptr, array.GetAt(-1));

  void* storage = array.GetData();
  array.Empty();  // Keeps the storage for reuse.
  EXPECT_TRUE(array.IsEmpty());
  Record r = MakeRecord(7);
  EXPECT_TRUE(array.Add(&r));
  EXPECT_EQ(storage, array.GetData());
  EXPECT_EQ(7, static_cast<Record*>(array.GetAt(0))->id);
}

TEST(ValueArrayTest, CopiesAreDeep) {
  ValueArray original(sizeof(int));
  for (int i = 0; i < 15; ++i) original.Add(&i);
  {
    ValueArray copy(original);
    ASSERT_EQ(15, copy.GetSize());
    EXPECT_NE(original.GetData(), copy.GetData());
    EXPECT_EQ(0, memcmp(original.GetData(), copy.GetData(), 15 * sizeof(int)));
    *static_cast<int*>(copy.GetAt(0)) = 99;
    // Built for doubles, but assignment replaces the element size with the int size of the copy.
    ValueArray assigned(sizeof(double));
    assigned = copy;
    EXPECT_NE(copy.GetData(), assigned.GetData());
    EXPECT_EQ(99, *static_cast<int*>(assigned.GetAt(0)));
    int more = 15;
    EXPECT_TRUE(assigned.Add(&more));  // Takes the copied element size.
    EXPECT_EQ(15, *static_cast<int*>(assigned.GetAt(15)));
  }
  // The copy's write of 99 never reached the original's storage.
  EXPECT_EQ(0, *static_cast<int*>(original.GetAt(0)));
  int more = 15;
  EXPECT_TRUE(original.Add(&more));
  EXPECT_EQ(16, original.GetSize());
}

}  // namespace
