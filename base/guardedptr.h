#pragma once

#include <pthread.h>

// A mutex with the pointer it guards. The topic bus keeps one for its topic
// table and one per topic queue.
struct GuardedPtr {
  pthread_mutex_t mutex;
  void* data;
};

// A record usable without any call first (static storage, the bus's table).
#define GUARDED_PTR_INITIALIZER \
  { PTHREAD_MUTEX_INITIALIZER, nullptr }

// A new record with an initialised mutex and null data, or null.
GuardedPtr* GuardedPtrNew();
// Initialises the mutex and sets the data; the POSIX result.
int GuardedPtrInit(GuardedPtr* guarded, void* data);
// The POSIX result, -1 for a null record.
int GuardedPtrLock(GuardedPtr* guarded);
int GuardedPtrUnlock(GuardedPtr* guarded);
// Destroys the mutex and clears the data.
void GuardedPtrDestroy(GuardedPtr* guarded);
// Destroys the mutex, releases the record and returns its data.
void* GuardedPtrFree(GuardedPtr* guarded);
