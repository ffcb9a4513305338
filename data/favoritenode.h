#pragma once

#include <functional>

#include "data/urldata.h"

// A favourites predicate: 0 for a match, -1 otherwise.
using FavoritePredicate = std::function<int(CUrlData*)>;

// One node of the favourites tree. A node owns its record, its chain of
// children and the chain of siblings that follow it, so deleting the root
// frees the whole tree; a node unlinked from its chain (Detach, Remove) is
// freed alone with its own subtree. Walks and deletions use explicit stacks:
// a long chain or a deep folder nest never recurses on the call stack.
class FavoriteNode {
 public:
  FavoriteNode() = default;
  explicit FavoriteNode(CUrlData* data) : data(data) {}
  ~FavoriteNode();
  FavoriteNode(const FavoriteNode&) = delete;
  FavoriteNode& operator=(const FavoriteNode&) = delete;

  CUrlData* Data() const { return data; }
  void SetData(CUrlData* value) { data = value; }
  FavoriteNode* NextSibling() const { return nextSibling; }
  void SetNextSibling(FavoriteNode* node) { nextSibling = node; }
  FavoriteNode* FirstChild() const { return firstChild; }

  // Appends |node| and every sibling that follows it to the end of the
  // children.
  void AppendChild(FavoriteNode* node);

  // The first node that matches: this node, then the following siblings, then
  // the children (a later top-level entry is found before a match deep inside
  // an earlier folder). Null when none matches.
  FavoriteNode* Find(const FavoritePredicate& pred);

  // Unlinks and deletes, with their subtrees, every matching node among the
  // following siblings and below; the nodes around a removed one stay linked.
  // When this node matches itself its record and children are freed and 1 is
  // returned: the caller unlinks and deletes it. Otherwise 0.
  int Remove(const FavoritePredicate& pred);

  // Unlinks the first matching node below this one or among its following
  // siblings (searched as Find does), keeping its subtree, and hands it to the
  // caller; the nodes around it stay linked. Moving a favourite in a tree is
  // Detach followed by AppendChild on the new folder. Null when none matches.
  FavoriteNode* Detach(const FavoritePredicate& pred);

 private:
  CUrlData* data = nullptr;
  FavoriteNode* nextSibling = nullptr;
  FavoriteNode* firstChild = nullptr;
};
