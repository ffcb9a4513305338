#pragma once

#include <stdint.h>

#include "base/wstrbuf.h"

// A separate-chaining hash table from wide text to a pointer-sized value,
// used by the topic bus to find a topic's queue. The first node of every
// chain lives inline in the bucket array (zeroed while the bucket is empty);
// further nodes are allocated one by one. Not thread-safe: the bus guards it.
struct HashNode {
  HashNode* next;
  WStrBuf* key;  // owned by the table; null only in an empty bucket
  intptr_t value;
};

struct HashTable {
  int bucketCount;
  int count;  // number of keys
  HashNode* buckets;
};

// A table with |bucketCount| empty buckets, or null.
HashTable* HashTableNew(int bucketCount);
// Releases the nodes, the key copies and the table; the values are the caller's.
void HashTableFree(HashTable* table);

// The value of |key|; 0 when the key is absent, -1 for a null table.
intptr_t HashTableGet(const HashTable* table, const wchar_t* key);
// Stores a copy of |key| with |value|: 0 for a new key, the previous value
// when it replaced one, -1 on failure (null table, no memory). The table grows
// to 2n+3 buckets once a put would take the load above 0.7.
intptr_t HashTablePut(HashTable* table, const wchar_t* key, intptr_t value);
// The removed value; 0 when absent, -1 for a null table.
intptr_t HashTableRemove(HashTable* table, const wchar_t* key);
