#include "base/messagebus.h"

#include <new>
#include <utility>

#include "base/fifo.h"
#include "base/hashtable.h"

namespace {

const int kInitialBuckets = 13;

// The process-wide bus. Its mutex works before InitMessageBus, so early posts
// fail cleanly instead of touching an uninitialised lock.
GuardedPtr* ProcessBus() {
  static GuardedPtr bus = GUARDED_PTR_INITIALIZER;
  return &bus;
}

// A new topic record: its own mutex guarding an empty queue.
GuardedPtr* NewTopic() {
  GuardedPtr* topic = GuardedPtrNew();
  if (!topic) return nullptr;
  Fifo* queue = FifoNew();
  if (!queue) {
    GuardedPtrFree(topic);
    return nullptr;
  }
  topic->data = queue;
  return topic;
}

void FreeTopic(GuardedPtr* topic) {
  FifoFree(static_cast<Fifo*>(GuardedPtrFree(topic)));
}

}  // namespace

int InitMessageBusRecord(GuardedPtr* bus) {
  if (GuardedPtrLock(bus) != 0) return -1;
  int result = 0;
  // A second call keeps the existing table and the topics in it.
  if (!bus->data) {
    HashTable* table = HashTableNew(kInitialBuckets);
    if (table) {
      bus->data = table;
    } else {
      result = -1;
    }
  }
  GuardedPtrUnlock(bus);
  return result;
}

int PostBusMessageTo(GuardedPtr* bus, const wchar_t* topic, void* payload) {
  if (!topic) return -1;
  if (GuardedPtrLock(bus) != 0) return -1;
  HashTable* table = static_cast<HashTable*>(bus->data);
  intptr_t found = HashTableGet(table, topic);
  if (found == -1) {
    GuardedPtrUnlock(bus);
    return -1;
  }
  GuardedPtr* record = reinterpret_cast<GuardedPtr*>(found);
  if (!record) {
    record = NewTopic();
    if (!record || HashTablePut(table, topic, reinterpret_cast<intptr_t>(record)) == -1) {
      if (record) FreeTopic(record);
      GuardedPtrUnlock(bus);
      return -1;
    }
  }
  // Never hold the table's lock and a queue's lock together.
  GuardedPtrUnlock(bus);

  if (GuardedPtrLock(record) != 0) return -1;
  int result = FifoPushBack(static_cast<Fifo*>(record->data), payload);
  GuardedPtrUnlock(record);
  return result;
}

void* PopBusMessageFrom(GuardedPtr* bus, const wchar_t* topic) {
  if (!topic) return nullptr;
  if (GuardedPtrLock(bus) != 0) return nullptr;
  intptr_t found = HashTableGet(static_cast<HashTable*>(bus->data), topic);
  GuardedPtrUnlock(bus);
  if (found == 0 || found == -1) return nullptr;

  // Topics are never removed, so the record outlives the table's lock.
  GuardedPtr* record = reinterpret_cast<GuardedPtr*>(found);
  if (GuardedPtrLock(record) != 0) return nullptr;
  void* payload = FifoPopFront(static_cast<Fifo*>(record->data));
  GuardedPtrUnlock(record);
  return payload;
}

int InitMessageBus() {
  return InitMessageBusRecord(ProcessBus());
}

int PostBusMessage(const wchar_t* topic, void* payload) {
  return PostBusMessageTo(ProcessBus(), topic, payload);
}

void* PopBusMessage(const wchar_t* topic) {
  return PopBusMessageFrom(ProcessBus(), topic);
}

int PostBusText(const wchar_t* topic, const wchar_t* text) {
  WStrBuf* payload = WStrBufNew(text);
  if (!payload) return -1;
  int result = PostBusMessage(topic, payload);
  if (result != 0) WStrBufFree(payload);
  return result;
}

int PostBusInt(const wchar_t* topic, intptr_t value) {
  return PostBusMessage(topic, reinterpret_cast<void*>(value));
}

int PostBusUrlList(const wchar_t* topic, BusUrlList urls) {
  BusUrlList* payload = new (std::nothrow) BusUrlList(std::move(urls));
  if (!payload) return -1;
  int result = PostBusMessage(topic, payload);
  if (result != 0) delete payload;
  return result;
}
