/*
 * Adds folder and favourite rows under a parent through the process-wide database and returns each
 * new row's id. A refused insert becomes a failure of the running test.
 */
#include "tests/support/data/stored_favorites.h"

#include <gtest/gtest.h>

#include <memory>

#include "data/database.h"
#include "data/favoritenode.h"

namespace {

int Store(int parentId, CUrlData* row) {
  std::unique_ptr<FavoriteNode> node(Database::Instance()->AddFavorite(parentId, row));
  EXPECT_NE(node, nullptr) << "under " << parentId;
  // Gives 0 when no node came back or the node carries no data.
  return node && node->Data() ? node->Data()->GetId() : 0;
}

}  // namespace

int StoreFolder(int parentId, const std::wstring& title) {
  CUrlData folder;
  folder.SetFolder(true);
  folder.SetTitle(title.c_str());
  return Store(parentId, &folder);
}

int StoreFavorite(int parentId, const std::wstring& title, const std::wstring& url) {
  CUrlData favorite;
  favorite.SetTitle(title.c_str());
  favorite.SetUrl(url.c_str());
  return Store(parentId, &favorite);
}
