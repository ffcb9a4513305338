// The picture store: pictures kept once under the MD5 digest of their bytes.
#include <sqlite3.h>
#include <windows.h>

#include <ctime>
#include <string>

#include "base/config.h"
#include "base/strconv.h"
#include "data/database.h"
#include "data/md5.h"
#include "data/sqlstatement.h"
#include "data/wholefile.h"

namespace {

// A picture id is the 32 lower-case hexadecimal characters of an MD5 digest.
// Nothing else may become a file name in the picture folder.
bool IsPictureId(const std::wstring& id) {
  if (id.size() != 32) return false;
  for (wchar_t c : id)
    if (!((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f'))) return false;
  return true;
}

}  // namespace

std::wstring Database::SavePicture(const void* bytes, int len, std::wstring url) {
  if (len < 0 || (len > 0 && !bytes)) return std::wstring();
  std::wstring id = Utf8ToWide(Md5Hex(bytes, static_cast<unsigned>(len)));
  if (id.empty()) return std::wstring();
  // A picture stored before keeps its row; saving it again writes nothing.
  SqlStatement statement(m_db,
                         "insert into picture (id, url, filebin, created_at) values(?1, ?2, ?3, ?4) "
                         "ON CONFLICT(id) DO NOTHING;");
  statement.BindText(1, id);
  statement.BindText(2, url);
  statement.BindBlob(3, bytes, len);
  statement.BindInt64(4, static_cast<int64_t>(time(nullptr)));
  return statement.Run() ? id : std::wstring();
}

std::wstring Database::LoadPicture(std::wstring id) {
  if (!IsPictureId(id)) return std::wstring();
  std::wstring folder = Config::Instance()->Get(L"appdata/picture");
  if (folder.empty()) return std::wstring();
  std::wstring path = folder + id;
  if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return path;

  SqlStatement statement(m_db, "SELECT filebin FROM picture WHERE id=?1;");
  statement.BindText(1, id);
  if (statement.Step() != SQLITE_ROW) return std::wstring();
  const void* bytes = statement.ColumnBlob(0);
  int size = statement.ColumnBytes(0);
  if (!WriteWholeFile(path, bytes, static_cast<size_t>(size))) return std::wstring();
  return path;
}

std::wstring Database::PictureIdByUrl(std::wstring url) {
  if (url.empty()) return std::wstring();
  SqlStatement statement(m_db, "SELECT id FROM picture WHERE url=?1 ORDER BY created_at DESC, rowid DESC;");
  statement.BindText(1, url);
  if (statement.Step() != SQLITE_ROW) return std::wstring();
  return statement.ColumnText(0);
}
