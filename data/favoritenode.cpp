#include "data/favoritenode.h"

#include <vector>

namespace {

bool Matches(const FavoritePredicate& pred, CUrlData* data) {
  return data && pred(data) == 0;
}

void PushChain(FavoriteNode* head, std::vector<FavoriteNode*>* pending) {
  if (head) pending->push_back(head);
}

}  // namespace

// Frees the children and the following siblings without recursing: each node
// is emptied of its links before it is deleted, so its own destructor stops at
// its record.
FavoriteNode::~FavoriteNode() {
  delete data;
  std::vector<FavoriteNode*> pending;
  PushChain(firstChild, &pending);
  PushChain(nextSibling, &pending);
  while (!pending.empty()) {
    FavoriteNode* node = pending.back();
    pending.pop_back();
    PushChain(node->firstChild, &pending);
    PushChain(node->nextSibling, &pending);
    node->firstChild = nullptr;
    node->nextSibling = nullptr;
    delete node;
  }
}

void FavoriteNode::AppendChild(FavoriteNode* node) {
  if (!node) return;
  FavoriteNode** slot = &firstChild;
  while (*slot) slot = &(*slot)->nextSibling;
  *slot = node;
}

FavoriteNode* FavoriteNode::Find(const FavoritePredicate& pred) {
  // Each entry is a chain to scan. The children of a chain are pushed in
  // chain order, so the last node's children come off the stack first: the
  // same order as checking a node, then its siblings, then its children.
  std::vector<FavoriteNode*> chains{this};
  while (!chains.empty()) {
    FavoriteNode* node = chains.back();
    chains.pop_back();
    for (; node; node = node->nextSibling) {
      if (Matches(pred, node->data)) return node;
      if (node->firstChild) chains.push_back(node->firstChild);
    }
  }
  return nullptr;
}

int FavoriteNode::Remove(const FavoritePredicate& pred) {
  bool self = Matches(pred, data);
  std::vector<FavoriteNode**> slots{&nextSibling};
  if (self) {
    delete data;
    data = nullptr;
    delete firstChild;
    firstChild = nullptr;
  } else {
    slots.push_back(&firstChild);
  }
  while (!slots.empty()) {
    FavoriteNode** slot = slots.back();
    slots.pop_back();
    while (*slot) {
      FavoriteNode* node = *slot;
      if (Matches(pred, node->data)) {
        *slot = node->nextSibling;
        node->nextSibling = nullptr;
        delete node;
      } else {
        if (node->firstChild) slots.push_back(&node->firstChild);
        slot = &node->nextSibling;
      }
    }
  }
  return self ? 1 : 0;
}

FavoriteNode* FavoriteNode::Detach(const FavoritePredicate& pred) {
  // The same order as Find, over the links that lead to each node.
  std::vector<FavoriteNode**> chains{&nextSibling};
  if (firstChild) chains.insert(chains.begin(), &firstChild);
  while (!chains.empty()) {
    FavoriteNode** slot = chains.back();
    chains.pop_back();
    for (; *slot; slot = &(*slot)->nextSibling) {
      FavoriteNode* node = *slot;
      if (Matches(pred, node->data)) {
        *slot = node->nextSibling;
        node->nextSibling = nullptr;
        return node;
      }
      if (node->firstChild) chains.push_back(&node->firstChild);
    }
  }
  return nullptr;
}
