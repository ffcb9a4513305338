#pragma once

// A doubly linked first-in-first-out queue of untyped pointers; the queue
// never owns the data. Not thread-safe: the topic bus guards each queue.
struct FifoNode {
  FifoNode* prev;
  FifoNode* next;
  void* data;
};

struct Fifo {
  FifoNode* head;
  FifoNode* tail;
  int count;
};

// A new empty queue, or null.
Fifo* FifoNew();
// Zeroes a queue record in place (it must hold no nodes).
void FifoInit(Fifo* fifo);
// Empties the queue and releases it.
void FifoFree(Fifo* fifo);
// Releases every node, not the data.
void FifoClear(Fifo* fifo);
int FifoCount(const Fifo* fifo);
// 0, or -1 when there is no queue or no memory.
int FifoPushBack(Fifo* fifo, void* data);
int FifoPushFront(Fifo* fifo, void* data);
// The head's data, or null when the queue is empty.
void* FifoPopFront(Fifo* fifo);
