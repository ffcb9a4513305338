// Favourites: the rows of table favority and the tree built from them.
#include <sqlite3.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/languagemanager.h"
#include "base/urlutils.h"
#include "data/database.h"
#include "data/sqlstatement.h"

namespace {

// Builds a chain of sibling nodes in order without walking it again.
class ChainBuilder {
 public:
  void Add(FavoriteNode* node) {
    if (!m_head)
      m_head = node;
    else
      m_last->SetNextSibling(node);
    m_last = node;
  }
  FavoriteNode* Head() const { return m_head; }

 private:
  FavoriteNode* m_head = nullptr;
  FavoriteNode* m_last = nullptr;
};

// The whole table read at once and grouped by parent, from which trees and
// chains are built in memory. Building never recurses and never visits a
// folder twice, so rows whose parents form a cycle cannot hang the build.
class FavoriteRows {
 public:
  bool Load(sqlite3* db) {
    SqlStatement statement(
        db, "SELECT id,url,title,parent_id,is_folder FROM favority WHERE is_folder IN (0,1) ORDER BY id;");
    int rc;
    while ((rc = statement.Step()) == SQLITE_ROW) {
      Row row;
      row.id = statement.ColumnInt(0);
      row.url = statement.ColumnText(1);
      row.title = statement.ColumnText(2);
      row.parentId = statement.ColumnInt(3);
      bool folder = statement.ColumnInt(4) == 1;
      (folder ? m_folders : m_urls)[row.parentId].push_back(std::move(row));
    }
    return rc == SQLITE_DONE;
  }

  // The folders under |parentId| in ascending id order, each holding its own
  // sub-folders and then its favourites. |visited| holds the folders already
  // in the tree (the parent among them); none is added twice.
  FavoriteNode* FolderChain(int parentId, std::set<int>* visited) const {
    visited->insert(parentId);
    std::vector<std::pair<FavoriteNode*, int>> pending;
    FavoriteNode* head = FolderNodes(parentId, visited, &pending);
    while (!pending.empty()) {
      std::pair<FavoriteNode*, int> folder = pending.back();
      pending.pop_back();
      folder.first->AppendChild(FolderNodes(folder.second, visited, &pending));
      folder.first->AppendChild(UrlChain(folder.second));
    }
    return head;
  }

  // The favourites directly under |parentId| in ascending id order.
  FavoriteNode* UrlChain(int parentId) const {
    ChainBuilder chain;
    auto it = m_urls.find(parentId);
    if (it == m_urls.end()) return nullptr;
    for (const Row& row : it->second) {
      CUrlData* data = new CUrlData();
      data->SetId(row.id);
      data->SetUrl(row.url.c_str());
      data->SetTitle(row.title.c_str());
      data->SetParentId(parentId);
      data->SetIcon(FaviconCachePath(row.url).c_str());
      data->SetFolder(false);
      chain.Add(new FavoriteNode(data));
    }
    return chain.Head();
  }

 private:
  struct Row {
    int id = 0;
    int parentId = 0;
    std::wstring url;
    std::wstring title;
  };

  // The folder nodes directly under |parentId|, without their children;
  // each new folder is queued in |pending| to be filled.
  FavoriteNode* FolderNodes(int parentId, std::set<int>* visited,
                            std::vector<std::pair<FavoriteNode*, int>>* pending) const {
    ChainBuilder chain;
    auto it = m_folders.find(parentId);
    if (it == m_folders.end()) return nullptr;
    for (const Row& row : it->second) {
      if (!visited->insert(row.id).second) continue;
      CUrlData* data = new CUrlData();
      data->SetId(row.id);
      data->SetTitle(row.title.c_str());
      data->SetParentId(row.parentId);
      data->SetFolder(true);
      FavoriteNode* node = new FavoriteNode(data);
      chain.Add(node);
      pending->push_back({node, row.id});
    }
    return chain.Head();
  }

  std::map<int, std::vector<Row>> m_folders;
  std::map<int, std::vector<Row>> m_urls;
};

FavoritePredicate FolderWithId(int id) {
  return [id](CUrlData* data) { return data->GetId() == id && data->IsFolder() ? 0 : -1; };
}

FavoritePredicate RecordWithId(int id) {
  return [id](CUrlData* data) { return data->GetId() == id ? 0 : -1; };
}

}  // namespace

FavoriteNode* Database::LoadFavoritesTree() {
  CUrlData* data = new CUrlData();
  data->SetTitle(LanguageManager::Instance()->GetString(L"favor/folder").c_str());
  data->SetFolder(true);
  FavoriteNode* root = new FavoriteNode(data);
  FavoriteRows rows;
  if (rows.Load(m_db)) {
    std::set<int> visited;
    root->AppendChild(rows.FolderChain(0, &visited));
    root->AppendChild(rows.UrlChain(0));
  }
  return root;
}

FavoriteNode* Database::LoadFavoriteFolders(int parentId) {
  FavoriteRows rows;
  if (!rows.Load(m_db)) return nullptr;
  std::set<int> visited;
  return rows.FolderChain(parentId, &visited);
}

FavoriteNode* Database::LoadFavoriteUrls(int parentId) {
  FavoriteRows rows;
  if (!rows.Load(m_db)) return nullptr;
  return rows.UrlChain(parentId);
}

FavoriteNode* Database::AddFavorite(int parentId, CUrlData* item) {
  if (!item) return nullptr;
  {
    std::unique_ptr<FavoriteNode> tree(LoadFavoritesTree());
    if (!tree->Find(FolderWithId(parentId))) return nullptr;
  }
  int64_t id;
  if (item->IsFolder()) {
    SqlStatement statement(m_db, "insert into favority(id,parent_id,title,is_folder)values(null,?1,?2,1);");
    statement.BindInt64(1, parentId);
    statement.BindText(2, item->GetTitle());
    id = statement.Insert();
  } else {
    SqlStatement statement(
        m_db, "insert into favority(id,parent_id,url,title,icon,is_folder)values(null,?1,?2,?3,?4,0);");
    statement.BindInt64(1, parentId);
    statement.BindText(2, item->GetUrl());
    statement.BindText(3, item->GetTitle());
    statement.BindText(4, item->GetIcon());
    id = statement.Insert();
  }
  if (id < 0) return nullptr;
  CUrlData* data = new CUrlData(*item);
  data->SetId(static_cast<int>(id));
  data->SetParentId(parentId);
  return new FavoriteNode(data);
}

int Database::SaveFavorite(CUrlData* item) {
  if (!item) return -1;
  std::unique_ptr<FavoriteNode> tree(LoadFavoritesTree());
  if (!tree->Find(RecordWithId(item->GetId()))) return -1;
  if (item->IsFolder()) {
    SqlStatement statement(m_db, "update favority set title=?1 where id=?2 and is_folder=1;");
    statement.BindText(1, item->GetTitle());
    statement.BindInt64(2, item->GetId());
    return statement.Run() ? 0 : -1;
  }
  if (item->GetId() != 0) {
    SqlStatement statement(m_db, "update favority set title=?1,url=?2,icon=?3 where id=?4;");
    statement.BindText(1, item->GetTitle());
    statement.BindText(2, item->GetUrl());
    statement.BindText(3, item->GetIcon());
    statement.BindInt64(4, item->GetId());
    return statement.Run() ? 0 : -1;
  }
  // A new favourite goes only into a folder the tree shows.
  if (!tree->Find(FolderWithId(item->GetParentId()))) return -1;
  SqlStatement statement(m_db,
                         "insert into favority(title,url,icon,parent_id,is_folder)values(?1,?2,?3,?4,0);");
  statement.BindText(1, item->GetTitle());
  statement.BindText(2, item->GetUrl());
  statement.BindText(3, item->GetIcon());
  statement.BindInt64(4, item->GetParentId());
  return statement.Run() ? 0 : -1;
}

CUrlData* Database::GetFavorite(int id) {
  SqlStatement statement(m_db, "SELECT id,title,url,icon,parent_id,is_folder FROM favority WHERE id=?1;");
  statement.BindInt64(1, id);
  if (statement.Step() != SQLITE_ROW) return nullptr;
  CUrlData* data = new CUrlData();
  data->SetId(statement.ColumnInt(0));
  data->SetTitle(statement.ColumnText(1).c_str());
  data->SetUrl(statement.ColumnText(2).c_str());
  data->SetIcon(statement.ColumnText(3).c_str());
  data->SetParentId(statement.ColumnInt(4));
  data->SetFolder(statement.ColumnInt(5) != 0);
  return data;
}

int Database::FavoriteIdByUrl(std::wstring url) {
  SqlStatement statement(m_db, "SELECT id FROM favority WHERE url=?1 and is_folder=0 ORDER BY id DESC;");
  statement.BindText(1, url);
  if (statement.Step() != SQLITE_ROW) return 0;
  return statement.ColumnInt(0);
}

int Database::CountRootFavorites() {
  SqlStatement statement(m_db, "SELECT COUNT(*) FROM favority WHERE parent_id = 0;");
  if (statement.Step() != SQLITE_ROW) return 0;
  return statement.ColumnInt(0);
}

int Database::DeleteFavoriteFolder(int id) {
  // The folder and every row below it, however deep, in one statement: a
  // failure deletes nothing, and UNION stops at rows already collected, so a
  // corrupt parent cycle ends too.
  SqlStatement statement(m_db,
                         "WITH RECURSIVE doomed(id) AS (SELECT ?1 UNION "
                         "SELECT favority.id FROM favority JOIN doomed ON favority.parent_id = doomed.id) "
                         "DELETE FROM favority WHERE id IN doomed;");
  statement.BindInt64(1, id);
  return statement.Run() ? 0 : -1;
}

int Database::DeleteFavoriteByUrl(const wchar_t* url) {
  if (!url) return -1;
  SqlStatement statement(m_db, "DELETE FROM favority WHERE url=?1 AND is_folder=0;");
  statement.BindText(1, url);
  return statement.Run() ? 0 : -1;
}

int Database::DeleteFavorite(int id) {
  SqlStatement statement(m_db, "DELETE FROM favority WHERE id=?1 AND is_folder=0;");
  statement.BindInt64(1, id);
  return statement.Run() ? 0 : -1;
}

int Database::ClearFavorites() {
  return ClearTable("favority");
}
