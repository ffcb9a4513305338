/*
 * Pairs a POSIX mutex with a data pointer. New and Free manage records on the heap, while Init and
 * Destroy handle records the caller holds. Free hands the data back to the caller.
 */
#include "base/guardedptr.h"

#include <stdlib.h>

GuardedPtr* GuardedPtrNew() {
  GuardedPtr* guarded = static_cast<GuardedPtr*>(calloc(1, sizeof(GuardedPtr)));
  if (!guarded) return nullptr;
  // If the mutex cannot be initialised, the record is released and the caller gets null.
  if (GuardedPtrInit(guarded, nullptr) != 0) {
    free(guarded);
    return nullptr;
  }
  return guarded;
}

int GuardedPtrInit(GuardedPtr* guarded, void* data) {
  if (!guarded) return -1;
  guarded->data = data;
  return pthread_mutex_init(&guarded->mutex, nullptr);
}

int GuardedPtrLock(GuardedPtr* guarded) {
  return guarded ? pthread_mutex_lock(&guarded->mutex) : -1;
}

int GuardedPtrUnlock(GuardedPtr* guarded) {
  return guarded ? pthread_mutex_unlock(&guarded->mutex) : -1;
}

void GuardedPtrDestroy(GuardedPtr* guarded) {
  if (!guarded) return;
  pthread_mutex_destroy(&guarded->mutex);
  guarded->data = nullptr;
}

void* GuardedPtrFree(GuardedPtr* guarded) {
  if (!guarded) return nullptr;
  void* data = guarded->data;
  pthread_mutex_destroy(&guarded->mutex);
  free(guarded);
  return data;
}
