#pragma once

// Counts how often chosen heap blocks are deleted, to show that an object
// handed over in a posted message is released exactly once. The test
// program's operator delete reports every block it releases here.

// Starts counting the deletions of |block| (its count starts at 0).
void WatchHeapBlock(const void* block);
// How often |block| was deleted since WatchHeapBlock, until the allocator
// handed it out again (deletions after that belong to another object).
int HeapBlockDeletions(const void* block);
