/*
 * Tests the favourites storage and its in-memory tree against a database file of each test's own.
 * Rows go straight into the favority table through a second RawDb connection, even where they
 * break the tree's shape. The Database methods then load, add, save, look up and delete them, and
 * the results are checked through the returned FavoriteNode and CUrlData objects or by reading the
 * table back raw. The last tests build FavoriteNode trees by hand to check Find, Remove, Detach
 * and AppendChild alone, and CUrlData's length limits and comparison.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/languagemanager.h"
#include "base/sysutils.h"
#include "tests/data/database_fixture.h"

namespace {

// Returns 0 for a match and -1 otherwise; Find, Remove and Detach treat 0 as a match, as the
// lookups of ids 5, 9 and 121 below show.
FavoritePredicate IdIs(int id) {
  return [id](CUrlData* data) { return data->GetId() == id ? 0 : -1; };
}

// The ids of a node's children, in order.
std::vector<int> ChildIds(FavoriteNode* node) {
  // A null node yields an empty list, so a Find that fails shows up as a wrong list rather than a
  // crash.
  std::vector<int> ids;
  for (FavoriteNode* child = node ? node->FirstChild() : nullptr; child; child = child->NextSibling())
    ids.push_back(child->Data()->GetId());
  return ids;
}

// Adds a raw connection to the fixture's file, used to plant rows and to read back exactly what
// Database stored.
class FavoritesTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    // Opened after the base SetUp, so the file already exists and has been migrated to the current
    // schema.
    m_raw.reset(new RawDb(DbPath()));
  }

  // Writes a row directly, the way an older release or a damaged file may
  // hold it.
  void Row(int id, int parent, bool folder, const std::string& title, const std::string& url = "") {
    // Folders get a NULL url, and every row the same icon text, so a test can tell the stored icon
    // from one the code works out. An ASSERT failure here ends only this helper, not the calling
    // test.
    ASSERT_TRUE(m_raw->Exec("insert into favority (id, parent_id, is_folder, title, url, icon) values (" +
                            std::to_string(id) + "," + std::to_string(parent) + "," + (folder ? "1" : "0") +
                            "," + Literal(title) + "," + (folder ? "NULL" : Literal(url)) +
                            ",'stored.ico');"));
  }

  static std::string Literal(std::string text) {
    // Doubles each single quote; stepping two past a find skips both the inserted and the original
    // quote. For "o'neil", the quote is found at 1, the text becomes "o''neil", the search resumes
    // at 3 and finds none, giving 'o''neil'.
    for (size_t at = 0; (at = text.find('\'', at)) != std::string::npos; at += 2) text.insert(at, 1, '\'');
    return "'" + text + "'";
  }

  std::string Count() { return m_raw->Value("SELECT COUNT(*) FROM favority;"); }

  // The caller owns the root that LoadFavoritesTree returns, and the unique_ptr deletes it at the
  // end of each test.
  std::unique_ptr<FavoriteNode> Tree() { return std::unique_ptr<FavoriteNode>(m_db.LoadFavoritesTree()); }

  std::unique_ptr<RawDb> m_raw;
};

}  // namespace

TEST_F(FavoritesTest, EmptyTableGivesTheRootFolderAlone) {
  Config::Instance()->Set(L"app/lang", GetExeFolder() + L"lang\\");
  auto tree = Tree();
  ASSERT_TRUE(tree && tree->Data());
  EXPECT_EQ(0, tree->Data()->GetId());
  EXPECT_EQ(0, tree->Data()->GetParentId());
  EXPECT_TRUE(tree->Data()->IsFolder());
  EXPECT_STREQ(L"", tree->Data()->GetUrl());
  // Titled in the current language, from the files shipped beside the program.
  EXPECT_STRNE(L"", tree->Data()->GetTitle());
  EXPECT_EQ(LanguageManager::Instance()->GetString(L"favor/folder"), tree->Data()->GetTitle());
  EXPECT_EQ(nullptr, tree->FirstChild());
  EXPECT_EQ(nullptr, tree->NextSibling());
  // With no rows, nothing counts as top-level.
  EXPECT_EQ(0, m_db.CountRootFavorites());
}

TEST_F(FavoritesTest, TreeHoldsFoldersThenFavouritesInIdOrder) {
  Row(5, 0, true, "five");
  Row(3, 0, true, "three");
  Row(7, 0, false, "seven", "http://Seven.example:8080/a?b");
  Row(2, 0, false, "two", "https://two.example/");
  Row(9, 5, true, "nine");
  Row(8, 5, false, "eight", "http://eight.example/");
  Row(10, 9, false, "ten", "http://ten.example/");
  Row(11, 99, false, "orphan", "http://orphan.example/");  // its folder is gone
  Row(12, 98, true, "lost folder");

  auto tree = Tree();
  // Folders come first, then favourites, each in id order: 3, 5, then 2, 7. Rows 11 and 12 name
  // parents that do not exist, so they are left out.
  EXPECT_EQ((std::vector<int>{3, 5, 2, 7}), ChildIds(tree.get()));
  FavoriteNode* five = tree->Find(IdIs(5));
  ASSERT_TRUE(five);
  EXPECT_TRUE(five->Data()->IsFolder());
  EXPECT_STREQ(L"five", five->Data()->GetTitle());
  // The same order holds inside a folder: folder 9 before favourite 8.
  EXPECT_EQ((std::vector<int>{9, 8}), ChildIds(five));
  EXPECT_EQ((std::vector<int>{10}), ChildIds(tree->Find(IdIs(9))));
  EXPECT_EQ(nullptr, tree->Find(IdIs(11)));
  EXPECT_EQ(nullptr, tree->Find(IdIs(12)));
  EXPECT_EQ(4, m_db.CountRootFavorites());

  // A favourite shows the icon the favicon cache keeps for its host, in the
  // cache folder, not the stored icon column.
  CUrlData* seven = tree->Find(IdIs(7))->Data();
  EXPECT_STREQ(L"http://Seven.example:8080/a?b", seven->GetUrl());
  EXPECT_EQ(0, seven->GetParentId());
  EXPECT_FALSE(seven->IsFolder());
  std::wstring icon = seven->GetIcon();
  std::wstring cache = m_dir.Path() + L"Cache\\";
  EXPECT_EQ(cache, icon.substr(0, cache.size()));
  // The file is named from the host in lower case, without the port: "Seven.example:8080" gives
  // "seven.example.png".
  EXPECT_EQ(L"seven.example.png", icon.substr(cache.size()));
  EXPECT_EQ(5, tree->Find(IdIs(8))->Data()->GetParentId());

  // The chains the tree is made of, on their own.
  std::unique_ptr<FavoriteNode> folders(m_db.LoadFavoriteFolders(5));
  // Folder 5 has one sub-folder, 9, which comes back already holding its own children.
  EXPECT_EQ((std::vector<int>{9}), std::vector<int>{folders->Data()->GetId()});
  EXPECT_EQ((std::vector<int>{10}), ChildIds(folders.get()));
  std::unique_ptr<FavoriteNode> urls(m_db.LoadFavoriteUrls(0));
  ASSERT_TRUE(urls && urls->NextSibling());
  EXPECT_EQ(2, urls->Data()->GetId());
  EXPECT_EQ(7, urls->NextSibling()->Data()->GetId());
  // Folder 3 holds no favourites, so there is no chain.
  EXPECT_EQ(nullptr, m_db.LoadFavoriteUrls(3));
}

TEST_F(FavoritesTest, CorruptParentCyclesNeitherHangNorCrash) {
  // Row 0 uses the root's own id with itself as parent.
  Row(0, 0, true, "row zero claims to be its own child");
  Row(20, 21, true, "twenty");
  Row(21, 20, true, "twenty-one");
  Row(30, 30, true, "thirty");
  Row(31, 30, false, "in thirty", "http://x.example/");
  Row(40, 0, true, "forty");

  auto tree = Tree();
  // Only 40 can be reached from the root; 20 and 21 point at each other and 30 at itself.
  EXPECT_EQ((std::vector<int>{40}), ChildIds(tree.get()));
  EXPECT_EQ(nullptr, tree->Find(IdIs(20)));
  std::unique_ptr<FavoriteNode> cycle(m_db.LoadFavoriteFolders(20));
  ASSERT_TRUE(cycle);
  EXPECT_EQ(21, cycle->Data()->GetId());
  // Loading the folders under 20 gives 21, whose child 20 is not loaded again, so the cycle ends
  // here.
  EXPECT_EQ(nullptr, cycle->FirstChild());

  EXPECT_EQ(0, m_db.DeleteFavoriteFolder(20));
  EXPECT_EQ(0, m_db.DeleteFavoriteFolder(30));
  // Of six rows, deleting 20 takes 20 and 21, and deleting 30 takes 30 and 31, leaving 0 and 40.
  EXPECT_EQ("2", Count());
}

TEST_F(FavoritesTest, DeepNestAndLongListsBuildAndFreeWithoutRecursion) {
  // Deep enough that walking or freeing it recursively would overflow the
  // thread's stack.
  const int depth = 30000;
  std::string sql = "begin;";
  // Folders 1 to depth form a single chain, each inside the one before; ids depth+1 to 2*depth are
  // favourites at the top level.
  for (int id = 1; id <= depth; ++id)
    sql += "insert into favority (id, parent_id, is_folder, title) values (" + std::to_string(id) + "," +
           std::to_string(id - 1) + ",1,'f');";
  for (int id = depth + 1; id <= 2 * depth; ++id)
    sql +=
        "insert into favority (id, parent_id, is_folder, url) values (" + std::to_string(id) + ",0,0,'u');";
  ASSERT_TRUE(m_raw->Exec(sql + "commit;"));

  auto tree = Tree();
  FavoriteNode* deepest = tree->Find(IdIs(depth));
  ASSERT_TRUE(deepest);
  EXPECT_EQ(depth - 1, deepest->Data()->GetParentId());
  // 0 means the root itself did not match; only the one favourite is unlinked.
  EXPECT_EQ(0, tree->Remove(IdIs(depth + 5)));
  EXPECT_EQ(nullptr, tree->Find(IdIs(depth + 5)));
  EXPECT_TRUE(tree->Find(IdIs(depth + 6)));
  // Freeing the whole tree here means an overflow while freeing would end this test.
  tree.reset();

  EXPECT_EQ(0, m_db.DeleteFavoriteFolder(1));
  // Deleting folder 1 takes the whole chain of 30000 folders, leaving only the 30000 favourites.
  EXPECT_EQ(std::to_string(depth), Count());
}

TEST_F(FavoritesTest, AddFavoriteOnlyIntoFoldersOfTheTree) {
  Row(50, 0, false, "a favourite", "http://fav.example/");
  Row(60, 77, true, "cut-off folder");

  CUrlData folder;
  folder.SetFolder(true);
  folder.SetTitle(L"新建 'folder'");
  std::unique_ptr<FavoriteNode> added(m_db.AddFavorite(0, &folder));
  ASSERT_TRUE(added);
  EXPECT_EQ(nullptr, added->NextSibling());
  int folderId = added->Data()->GetId();
  // The new id comes after the largest id already stored, 60.
  EXPECT_GT(folderId, 60);
  EXPECT_EQ(0, added->Data()->GetParentId());
  EXPECT_TRUE(added->Data()->IsFolder());

  CUrlData page;
  page.SetTitle(L"it's a page");
  page.SetUrl(L"http://page.example/?q='x'");
  page.SetIcon(L"page.ico");
  std::unique_ptr<FavoriteNode> inside(m_db.AddFavorite(folderId, &page));
  ASSERT_TRUE(inside);
  EXPECT_EQ(folderId, inside->Data()->GetParentId());
  EXPECT_EQ((std::vector<std::vector<std::string>>{
                {"0", "1", "新建 'folder'", "<null>"},
                {std::to_string(folderId), "0", "it's a page", "http://page.example/?q='x'"}}),
            m_raw->Rows("SELECT parent_id, is_folder, title, url FROM favority WHERE id > 60 ORDER BY id;"));

  // A favourite, a missing id and a folder cut off from the top level are
  // no place to add to.
  for (int parent : {50, 999, 60}) EXPECT_EQ(nullptr, m_db.AddFavorite(parent, &page)) << parent;
  EXPECT_EQ(nullptr, m_db.AddFavorite(0, nullptr));
  // The two planted rows plus the folder and page added; the refused calls stored nothing.
  EXPECT_EQ("4", Count());
}

TEST_F(FavoritesTest, SaveFavoriteRenamesUpdatesAndAdds) {
  Row(1, 0, true, "folder");
  Row(2, 1, false, "page", "http://page.example/");
  Row(3, 99, false, "orphan", "http://orphan.example/");
  Row(4, 0, false, "top", "http://top.example/");

  // A folder record only renames the folder.
  CUrlData rename;
  rename.SetFolder(true);
  rename.SetId(1);
  rename.SetTitle(L"重命名 'x'");
  rename.SetUrl(L"http://ignored.example/");
  EXPECT_EQ(0, m_db.SaveFavorite(&rename));
  // The address given to a folder is dropped: url stays NULL and the parent stays 0.
  EXPECT_EQ((std::vector<std::vector<std::string>>{{"重命名 'x'", "<null>", "0"}}),
            m_raw->Rows("SELECT title, url, parent_id FROM favority WHERE id=1;"));

  // A stored favourite gets its title, address and icon, and stays where it is.
  std::unique_ptr<CUrlData> page(m_db.GetFavorite(2));
  ASSERT_TRUE(page);
  EXPECT_STREQ(L"stored.ico", page->GetIcon());
  page->SetTitle(std::wstring(300, L'标').c_str());
  page->SetUrl(L"http://new.example/");
  page->SetParentId(0);
  EXPECT_EQ(0, m_db.SaveFavorite(page.get()));
  std::unique_ptr<CUrlData> saved(m_db.GetFavorite(2));
  // A 300-character title is stored cut to 255.
  EXPECT_EQ(std::wstring(255, L'标'), saved->GetTitle());
  EXPECT_STREQ(L"http://new.example/", saved->GetUrl());
  // The parent id set on the record is not applied; the favourite stays in folder 1.
  EXPECT_EQ(1, saved->GetParentId());

  // A new favourite (id 0) goes into its parent folder.
  CUrlData fresh;
  fresh.SetParentId(1);
  fresh.SetTitle(L"fresh");
  fresh.SetUrl(L"http://fresh.example/");
  EXPECT_EQ(0, m_db.SaveFavorite(&fresh));
  EXPECT_EQ("1", m_raw->Value("SELECT parent_id FROM favority WHERE url='http://fresh.example/';"));

  // Records outside the tree, and new favourites for a place that is not a
  // folder of the tree, are refused.
  std::unique_ptr<CUrlData> orphan(m_db.GetFavorite(3));
  ASSERT_TRUE(orphan);
  orphan->SetTitle(L"changed");
  // Row 3 exists, but its parent 99 does not, so the save is refused.
  EXPECT_EQ(-1, m_db.SaveFavorite(orphan.get()));
  CUrlData missing;
  missing.SetId(42);
  EXPECT_EQ(-1, m_db.SaveFavorite(&missing));
  // 4 is a favourite and 99 does not exist, so neither can take a new favourite.
  for (int parent : {4, 99}) {
    fresh.SetParentId(parent);
    EXPECT_EQ(-1, m_db.SaveFavorite(&fresh)) << parent;
  }
  EXPECT_EQ(-1, m_db.SaveFavorite(nullptr));
  EXPECT_EQ("orphan", m_raw->Value("SELECT title FROM favority WHERE id=3;"));
  // Four planted rows plus the one fresh favourite that was stored.
  EXPECT_EQ("5", Count());
}

TEST_F(FavoritesTest, LookupsByIdAndAddress) {
  Row(1, 0, true, "folder");
  Row(2, 1, false, "old", "http://same.example/");
  Row(3, 0, false, "new", "http://same.example/");
  Row(4, 0, false, "quote", "http://o'neil.example/");

  std::unique_ptr<CUrlData> folder(m_db.GetFavorite(1));
  ASSERT_TRUE(folder);
  EXPECT_TRUE(folder->IsFolder());
  EXPECT_STREQ(L"folder", folder->GetTitle());
  EXPECT_EQ(nullptr, m_db.GetFavorite(77));

  // Two rows share this address, and 3 is returned, not 2.
  EXPECT_EQ(3, m_db.FavoriteIdByUrl(L"http://same.example/"));
  EXPECT_EQ(4, m_db.FavoriteIdByUrl(L"http://o'neil.example/"));
  // The address must match exactly, case included; 0 means no favourite has it.
  EXPECT_EQ(0, m_db.FavoriteIdByUrl(L"http://SAME.example/"));
  EXPECT_EQ(0, m_db.FavoriteIdByUrl(L""));
  // Folder 1 and favourites 3 and 4 sit at the top level; 2 is inside folder 1.
  EXPECT_EQ(3, m_db.CountRootFavorites());
}

TEST_F(FavoritesTest, DeletingAFolderRemovesEverythingBelowIt) {
  Row(1, 0, true, "doomed");
  Row(2, 1, true, "sub");
  Row(3, 2, true, "subsub");
  Row(4, 3, false, "deep", "http://deep.example/");
  Row(5, 1, false, "direct", "http://direct.example/");
  Row(6, 2, false, "mid", "http://mid.example/");
  Row(7, 0, true, "kept");
  Row(8, 7, false, "kept page", "http://kept.example/");
  Row(9, 0, false, "kept top", "http://top.example/");

  EXPECT_EQ(0, m_db.DeleteFavoriteFolder(1));
  EXPECT_EQ((std::vector<std::vector<std::string>>{{"7"}, {"8"}, {"9"}}),
            m_raw->Rows("SELECT id FROM favority ORDER BY id;"));
  // The folder's subtree, four levels deep in all, went with it; folder 7 and its page stay.
  EXPECT_EQ((std::vector<int>{7, 9}), ChildIds(Tree().get()));
}

TEST_F(FavoritesTest, AFolderDeleteThatFailsDeletesNothing) {
  Row(1, 0, true, "folder");
  Row(2, 1, true, "sub");
  Row(3, 2, false, "deep", "http://deep.example/");
  Row(4, 1, false, "direct", "http://direct.example/");
  // The file refuses to give up one row deep inside the folder.
  ASSERT_TRUE(
      m_raw->Exec("CREATE TRIGGER keep_deep BEFORE DELETE ON favority WHEN old.id = 3 "
                  "BEGIN SELECT RAISE(ABORT, 'kept'); END;"));
  EXPECT_EQ(-1, m_db.DeleteFavoriteFolder(1));
  // The trigger refuses row 3 and the call returns -1, with all four rows still there, including
  // those above and beside row 3.
  EXPECT_EQ("4", Count());
}

TEST_F(FavoritesTest, DeleteByAddressRemovesThatAddressEverywhere) {
  Row(1, 0, true, "folder");
  Row(2, 1, false, "a", "http://same.example/");
  Row(3, 0, false, "b", "http://same.example/");
  Row(4, 0, false, "c", "http://other.example/");
  Row(5, 0, false, "d", "http://it's.example/");
  EXPECT_EQ(0, m_db.DeleteFavoriteByUrl(L"http://same.example/"));
  EXPECT_EQ(0, m_db.DeleteFavoriteByUrl(L"http://it's.example/"));
  EXPECT_EQ(-1, m_db.DeleteFavoriteByUrl(nullptr));
  // Both rows with the shared address went, whichever folder held them; the folder itself stays.
  EXPECT_EQ((std::vector<std::vector<std::string>>{{"1"}, {"4"}}),
            m_raw->Rows("SELECT id FROM favority ORDER BY id;"));

  EXPECT_EQ(0, m_db.ClearFavorites());
  EXPECT_EQ("0", Count());
  CUrlData folder;
  folder.SetFolder(true);
  std::unique_ptr<FavoriteNode> added(m_db.AddFavorite(0, &folder));
  ASSERT_TRUE(added);
  // After clearing, ids start again at 1.
  EXPECT_EQ(1, added->Data()->GetId());
}

TEST_F(FavoritesTest, DeleteByIdRemovesThatFavouriteAlone) {
  Row(1, 0, true, "folder");
  Row(2, 1, false, "a", "http://same.example/");
  Row(3, 0, false, "b", "http://same.example/");
  struct Case {
    int id;
    int result;
    std::vector<std::vector<std::string>> left;
  };
  const Case cases[] = {
      {3, 0, {{"1"}, {"2"}}},  // the copy elsewhere with the same address stays
      {1, 0, {{"1"}, {"2"}}},  // a folder is not a favourite
      {9, 0, {{"1"}, {"2"}}},  // no such row
      {2, 0, {{"1"}}},
  };
  // Each case runs on the table the case before left behind, so the order of the cases matters.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(c.result, m_db.DeleteFavorite(c.id));
    EXPECT_EQ(c.left, m_raw->Rows("SELECT id FROM favority ORDER BY id;"));
  }
}

// ---- The tree in memory ----

namespace {

FavoriteNode* Node(int id, bool folder = false) {
  CUrlData* data = new CUrlData();
  data->SetId(id);
  data->SetFolder(folder);
  // The node is built around the new data; the tests never delete the data themselves.
  return new FavoriteNode(data);
}

// root(0): 1[folder: 11, 12[folder: 121]], 2, 3[folder: 31], 4
std::unique_ptr<FavoriteNode> SampleTree() {
  std::unique_ptr<FavoriteNode> root(Node(0, true));
  FavoriteNode* one = Node(1, true);
  FavoriteNode* twelve = Node(12, true);
  FavoriteNode* three = Node(3, true);
  one->AppendChild(Node(11));
  one->AppendChild(twelve);
  twelve->AppendChild(Node(121));
  three->AppendChild(Node(31));
  root->AppendChild(one);
  root->AppendChild(Node(2));
  root->AppendChild(three);
  root->AppendChild(Node(4));
  return root;
}

}  // namespace

TEST(FavoriteNode, FindLooksAtLaterSiblingsBeforeEarlierFolders) {
  auto root = SampleTree();
  // Two nodes carry the id 9: one deep in folder 1, one at the top level after it.
  root->Find(IdIs(121))->Data()->SetId(9);
  root->Find(IdIs(4))->Data()->SetId(9);
  // The node found has no next sibling, so it is the former 4 at the top level, not the former 121
  // inside folder 1.
  FavoriteNode* found = root->Find(IdIs(9));
  ASSERT_TRUE(found);
  EXPECT_EQ(nullptr, found->FirstChild());
  EXPECT_EQ(nullptr, found->NextSibling());  // the last top-level node
  // The node Find is called on is checked too.
  EXPECT_EQ(root.get(), root->Find(IdIs(0)));
  EXPECT_EQ(nullptr, root->Find(IdIs(77)));
}

TEST(FavoriteNode, RemoveUnlinksMatchesAndKeepsTheirSiblings) {
  auto root = SampleTree();
  EXPECT_EQ(0, root->Remove(IdIs(2)));
  EXPECT_EQ((std::vector<int>{1, 3, 4}), ChildIds(root.get()));
  EXPECT_EQ(0, root->Remove(IdIs(11)));  // a first child
  EXPECT_EQ((std::vector<int>{12}), ChildIds(root->Find(IdIs(1))));
  EXPECT_EQ(0, root->Remove(IdIs(3)));  // a folder with its subtree
  EXPECT_EQ(nullptr, root->Find(IdIs(31)));
  EXPECT_EQ((std::vector<int>{1, 4}), ChildIds(root.get()));

  // Every match goes.
  auto many = SampleTree();
  // Every non-folder apart from the root goes: 2, 4, 11 inside 1, 121 inside 12 and 31 inside 3.
  EXPECT_EQ(0, many->Remove([](CUrlData* data) { return data->GetId() != 0 && !data->IsFolder() ? 0 : -1; }));
  EXPECT_EQ((std::vector<int>{1, 3}), ChildIds(many.get()));
  EXPECT_EQ((std::vector<int>{12}), ChildIds(many->Find(IdIs(1))));

  // A node that matches itself is emptied for its owner to unlink.
  auto self = SampleTree();
  // 1 reports that the node itself matched; its data and children are cleared in place.
  EXPECT_EQ(1, self->Remove(IdIs(0)));
  EXPECT_EQ(nullptr, self->Data());
  EXPECT_EQ(nullptr, self->FirstChild());
}

TEST(FavoriteNode, DetachAndAppendMoveANodeWithItsSubtree) {
  auto root = SampleTree();
  std::unique_ptr<FavoriteNode> twelve(root->Detach(IdIs(12)));
  ASSERT_TRUE(twelve);
  // The detached node comes back with its next-sibling link cleared.
  EXPECT_EQ(nullptr, twelve->NextSibling());
  EXPECT_EQ((std::vector<int>{121}), ChildIds(twelve.get()));
  EXPECT_EQ((std::vector<int>{11}), ChildIds(root->Find(IdIs(1))));

  root->Find(IdIs(3))->AppendChild(twelve.release());
  // AppendChild adds at the end of the existing children.
  EXPECT_EQ((std::vector<int>{31, 12}), ChildIds(root->Find(IdIs(3))));
  EXPECT_EQ((std::vector<int>{121}), ChildIds(root->Find(IdIs(12))));

  // A single node freed alone leaves its former siblings in the tree.
  delete root->Detach(IdIs(2));
  EXPECT_EQ((std::vector<int>{1, 3, 4}), ChildIds(root.get()));
  EXPECT_EQ(nullptr, root->Detach(IdIs(0)));  // the node itself is not below itself
  EXPECT_EQ(nullptr, root->Detach(IdIs(77)));

  // A chain appends whole.
  FavoriteNode* chain = Node(5);
  chain->SetNextSibling(Node(6));
  // A node that already carries siblings is appended together with them.
  root->AppendChild(chain);
  EXPECT_EQ((std::vector<int>{1, 3, 4, 5, 6}), ChildIds(root.get()));
}

TEST(UrlData, TextsAreCutAt255CharactersAndCompareWithoutTheFolderFlag) {
  CUrlData data;
  EXPECT_STREQ(L"", data.GetTitle());
  data.SetTitle(std::wstring(300, L'x').c_str());
  // Each text is cut to its first 255 characters.
  EXPECT_EQ(std::wstring(255, L'x'), data.GetTitle());
  // A character outside the BMP is never cut in half.
  std::wstring emoji = std::wstring(254, L'a') + L"\U0001F600" + L"tail";
  data.SetUrl(emoji.c_str());
  // The emoji takes two wchar_t here, and the first would be the 255th; the whole pair goes,
  // leaving 254 characters.
  EXPECT_EQ(std::wstring(254, L'a'), data.GetUrl());
  data.SetIcon(nullptr);
  // A null icon is kept as an empty text.
  EXPECT_STREQ(L"", data.GetIcon());

  CUrlData copy = data;
  copy.SetFolder(true);
  // The folder flag is not compared, but the parent id is.
  EXPECT_TRUE(copy == data);
  copy.SetParentId(3);
  EXPECT_FALSE(copy == data);
}
