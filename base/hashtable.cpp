#include "base/hashtable.h"

#include <stdlib.h>

namespace {

size_t BucketIndex(const WStrBuf* key, int bucketCount) {
  // The hash is a plain sum; taken unsigned so that a wrapped sum never gives
  // a negative index.
  return static_cast<unsigned int>(WStrBufHash(key)) % static_cast<unsigned int>(bucketCount);
}

// Inserts |key| (ownership moves to the bucket array on success) into
// |buckets|. An equal key gets the new value and the new key buffer; its old
// value goes to |*replaced| and |*isNew| stays false. Returns false only when
// a chain node cannot be allocated, in which case nothing changed.
bool InsertNode(HashNode* buckets, int bucketCount, WStrBuf* key, intptr_t value, bool* isNew,
                intptr_t* replaced) {
  HashNode* node = &buckets[BucketIndex(key, bucketCount)];
  *isNew = false;
  *replaced = 0;
  if (!node->key) {
    node->key = key;
    node->value = value;
    *isNew = true;
    return true;
  }
  for (;;) {
    if (WStrBufCompare(node->key, key) == 0) {
      WStrBufFree(node->key);
      node->key = key;
      *replaced = node->value;
      node->value = value;
      return true;
    }
    if (!node->next) break;
    node = node->next;
  }
  HashNode* added = static_cast<HashNode*>(calloc(1, sizeof(HashNode)));
  if (!added) return false;
  added->key = key;
  added->value = value;
  node->next = added;
  *isNew = true;
  return true;
}

// Releases the separately allocated chain nodes of |buckets| (not the keys)
// and the array itself.
void FreeChains(HashNode* buckets, int bucketCount) {
  for (int i = 0; i < bucketCount; ++i) {
    HashNode* node = buckets[i].next;
    while (node) {
      HashNode* next = node->next;
      free(node);
      node = next;
    }
  }
  free(buckets);
}

// Rebuilds the table with 2n+3 buckets and the new key in it. False when
// memory runs out; the table is then exactly as before.
bool GrowAndInsert(HashTable* table, WStrBuf* key, intptr_t value, intptr_t* result) {
  int newCount = table->bucketCount * 2 + 3;
  if (newCount <= table->bucketCount) return false;
  HashNode* buckets = static_cast<HashNode*>(calloc(static_cast<size_t>(newCount), sizeof(HashNode)));
  if (!buckets) return false;
  int count = 0;
  bool isNew = false;
  intptr_t replaced = 0;
  for (int i = 0; i < table->bucketCount; ++i) {
    for (HashNode* node = &table->buckets[i]; node && node->key; node = node->next) {
      // The key buffers move; the old nodes keep pointing at them until the
      // old array is released, so a failure here leaves the table intact.
      if (!InsertNode(buckets, newCount, node->key, node->value, &isNew, &replaced)) {
        FreeChains(buckets, newCount);
        return false;
      }
      ++count;
    }
  }
  if (!InsertNode(buckets, newCount, key, value, &isNew, &replaced)) {
    FreeChains(buckets, newCount);
    return false;
  }
  if (isNew) ++count;
  FreeChains(table->buckets, table->bucketCount);
  table->buckets = buckets;
  table->bucketCount = newCount;
  table->count = count;
  *result = isNew ? 0 : replaced;
  return true;
}

}  // namespace

HashTable* HashTableNew(int bucketCount) {
  if (bucketCount <= 0) return nullptr;
  HashTable* table = static_cast<HashTable*>(calloc(1, sizeof(HashTable)));
  if (!table) return nullptr;
  table->buckets = static_cast<HashNode*>(calloc(static_cast<size_t>(bucketCount), sizeof(HashNode)));
  if (!table->buckets) {
    free(table);
    return nullptr;
  }
  table->bucketCount = bucketCount;
  return table;
}

void HashTableFree(HashTable* table) {
  if (!table) return;
  for (int i = 0; i < table->bucketCount; ++i) {
    for (HashNode* node = &table->buckets[i]; node && node->key; node = node->next) WStrBufFree(node->key);
  }
  FreeChains(table->buckets, table->bucketCount);
  free(table);
}

intptr_t HashTableGet(const HashTable* table, const wchar_t* key) {
  if (!table) return -1;
  WStrBuf* probe = WStrBufNew(key);
  if (!probe) return -1;
  intptr_t value = 0;
  for (const HashNode* node = &table->buckets[BucketIndex(probe, table->bucketCount)]; node && node->key;
       node = node->next) {
    if (WStrBufCompare(node->key, probe) == 0) {
      value = node->value;
      break;
    }
  }
  WStrBufFree(probe);
  return value;
}

intptr_t HashTablePut(HashTable* table, const wchar_t* key, intptr_t value) {
  if (!table) return -1;
  WStrBuf* copy = WStrBufNew(key);
  if (!copy) return -1;
  intptr_t result = 0;
  if (static_cast<double>(table->count + 1) / table->bucketCount > 0.7 &&
      GrowAndInsert(table, copy, value, &result)) {
    return result;
  }
  bool isNew = false;
  if (!InsertNode(table->buckets, table->bucketCount, copy, value, &isNew, &result)) {
    WStrBufFree(copy);
    return -1;
  }
  if (isNew) ++table->count;
  return result;
}

intptr_t HashTableRemove(HashTable* table, const wchar_t* key) {
  if (!table) return -1;
  WStrBuf* probe = WStrBufNew(key);
  if (!probe) return -1;
  HashNode* head = &table->buckets[BucketIndex(probe, table->bucketCount)];
  intptr_t value = 0;
  HashNode* previous = nullptr;
  for (HashNode* node = head; node && node->key; previous = node, node = node->next) {
    if (WStrBufCompare(node->key, probe) != 0) continue;
    value = node->value;
    WStrBufFree(node->key);
    if (node == head) {
      // The inline first node takes over its successor (or becomes empty).
      HashNode* next = head->next;
      if (next) {
        *head = *next;
        free(next);
      } else {
        *head = HashNode{};
      }
    } else {
      previous->next = node->next;
      free(node);
    }
    --table->count;
    break;
  }
  WStrBufFree(probe);
  return value;
}
