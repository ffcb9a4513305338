/*
 * Keeps a doubly linked list of calloc'd nodes; every push and pop updates head, tail and count
 * together. FifoNew and FifoFree work on records on the heap. FifoInit and FifoClear work on
 * records the caller holds elsewhere.
 */
#include "base/fifo.h"

#include <stdlib.h>

Fifo* FifoNew() {
  return static_cast<Fifo*>(calloc(1, sizeof(Fifo)));
}

void FifoInit(Fifo* fifo) {
  // Fifo{} holds null pointers and a zero count, which is the empty queue.
  if (fifo) *fifo = Fifo{};
}

void FifoFree(Fifo* fifo) {
  FifoClear(fifo);
  free(fifo);
}

void FifoClear(Fifo* fifo) {
  if (!fifo) return;
  FifoNode* node = fifo->head;
  while (node) {
    FifoNode* next = node->next;
    free(node);
    node = next;
  }
  // Resets head, tail and count once the nodes are gone, leaving an empty queue that can be
  // reused.
  FifoInit(fifo);
}

int FifoCount(const Fifo* fifo) {
  return fifo ? fifo->count : 0;
}

int FifoPushBack(Fifo* fifo, void* data) {
  if (!fifo) return -1;
  FifoNode* node = static_cast<FifoNode*>(calloc(1, sizeof(FifoNode)));
  if (!node) return -1;
  node->data = data;
  node->prev = fifo->tail;
  if (fifo->tail) fifo->tail->next = node;
  fifo->tail = node;
  // The first node pushed into an empty queue becomes both head and tail.
  if (!fifo->head) fifo->head = node;
  ++fifo->count;
  return 0;
}

int FifoPushFront(Fifo* fifo, void* data) {
  if (!fifo) return -1;
  FifoNode* node = static_cast<FifoNode*>(calloc(1, sizeof(FifoNode)));
  if (!node) return -1;
  node->data = data;
  node->next = fifo->head;
  if (fifo->head) fifo->head->prev = node;
  fifo->head = node;
  if (!fifo->tail) fifo->tail = node;
  ++fifo->count;
  return 0;
}

void* FifoPopFront(Fifo* fifo) {
  if (!fifo || !fifo->head) return nullptr;
  FifoNode* node = fifo->head;
  fifo->head = node->next;
  if (fifo->head) {
    fifo->head->prev = nullptr;
  } else {
    // Popping the only node empties both ends.
    fifo->tail = nullptr;
  }
  --fifo->count;
  void* data = node->data;
  free(node);
  return data;
}
