/*
 * Brings the local mirror list up to date with the web service. Sync posts the stored latest time,
 * and ParseAnswer turns the reply into CDomainListItem values, adding encrypted registrable
 * domains. BatchSql and StoreLatestTimeSql then build one script that ExecTransaction runs, so the
 * changes and the new time land together. Apply runs the same batch for items handed in directly.
 */
#include "net/domainlistmanager.h"

#include <json/json.h>

#include <memory>

#include "base/aescipher.h"
#include "base/config.h"
#include "base/debuglog.h"
#include "base/strconv.h"
#include "base/urlutils.h"
#include "data/database.h"
#include "data/sqlquote.h"
#include "net/webapi.h"

namespace {

const wchar_t kLatestTimeKey[] = L"domainlist_latesttime";

// Keeps the entry at index ncol, the first value after the first ncol entries. When there is no
// row the target is left untouched, so GetLatestTime sees its empty string.
void KeepFirstValue(int nrow, int ncol, char** table, void* user) {
  if (nrow < 1 || ncol < 1) return;
  const char* value = table[ncol];
  *static_cast<std::string*>(user) = value ? value : "";
}

// Accepts only JSON integers and writes them as decimal text. For example, 42 gives L"42", while
// the string "42" or a missing member fails.
bool ReadIntText(const Json::Value& object, const char* name, std::wstring* out) {
  const Json::Value& value = JsonMember(object, name);
  if (!value.isInt64()) return false;
  *out = std::to_wstring(value.asInt64());
  return true;
}

bool ReadText(const Json::Value& object, const char* name, std::string* out) {
  return JsonUtf8Text(JsonMember(object, name), out);
}

// The encrypted registrable domain of a decrypted address; empty when the
// address has no host or the encryption fails.
std::wstring DomainCipher(AesCipher& cipher, const std::string& plainUrl) {
  std::string domainCipher;
  std::wstring domain = RegistrableDomain(Utf8ToWide(plainUrl));
  if (domain.empty()) return std::wstring();
  if (cipher.Encrypt(&domainCipher, WideToUtf8(domain)) < 0) return std::wstring();
  return Utf8ToWide(domainCipher);
}

// Fills one item from one element of "domain_list"; false on a field of the
// wrong type.
bool ReadItem(const Json::Value& element, AesCipher& cipher, CDomainListItem* item) {
  if (!element.isObject()) return false;
  std::wstring id, action, sourceId, sourceStatus, targetId, targetStatus;
  std::string sourceUrl, targetUrl;
  if (!ReadIntText(element, "id", &id) || !ReadIntText(element, "action", &action) ||
      !ReadIntText(element, "source_id", &sourceId) ||
      !ReadIntText(element, "source_status", &sourceStatus) || !ReadText(element, "source_url", &sourceUrl) ||
      !ReadIntText(element, "target_id", &targetId) ||
      !ReadIntText(element, "target_status", &targetStatus) || !ReadText(element, "target_url", &targetUrl)) {
    return false;
  }
  item->SetId(id);
  item->SetAction(action);
  item->SetSourceId(sourceId);
  item->SetSourceStatus(sourceStatus);
  // The source cipher text is stored as received unless the placeholder branch below re-encrypts
  // it.
  item->SetSourceUrl(Utf8ToWide(sourceUrl));

  std::string plainSource;
  // When the source does not decrypt or is empty, the item still parses, with an empty source
  // domain, which the lookup cache does not index.
  if (cipher.Decrypt(&plainSource, sourceUrl) == 0 && !plainSource.empty()) {
    if (plainSource == DomainListManager::kUserCenterPlaceholder) {
      // The user-centre pages live under the browser's own scheme, so the row
      // is keyed by what those addresses look like here.
      plainSource = WideToUtf8(Config::Instance()->Get(L"usercenter/http")) + "usercenter";
      std::string replaced;
      // If re-encryption fails, the received cipher text stays, while the domain below is still
      // taken from the replaced plain address.
      if (cipher.Encrypt(&replaced, plainSource) == 0) item->SetSourceUrl(Utf8ToWide(replaced));
    }
    item->SetSourceDomain(DomainCipher(cipher, plainSource));
  }

  item->SetTargetId(targetId);
  item->SetTargetStatus(targetStatus);
  item->SetTargetUrl(Utf8ToWide(targetUrl));
  std::string plainTarget;
  if (cipher.Decrypt(&plainTarget, targetUrl) == 0 && !plainTarget.empty()) {
    item->SetTargetDomain(DomainCipher(cipher, plainTarget));
#ifndef NDEBUG
    // Development builds only: mirror addresses stay out of a shipped
    // program's debugger output.
    DebugLogA("protect domain %s => %s\n", plainTarget.c_str(),
              WideToUtf8(RegistrableDomain(Utf8ToWide(plainTarget))).c_str());
#endif
  }
  // Decryption failures never fail the item; only a field of the wrong type does.
  return true;
}

// The statements of one batch, without a transaction around them.
std::wstring BatchSql(const std::vector<CDomainListItem>& items) {
  // Deletes come first, then updates, then one multi-row insert, so a delete and an insert of the
  // same id in one batch leave the row present. Actions other than the three known values add
  // nothing, and an empty list gives an empty script.
  std::wstring sql;
  for (const CDomainListItem& item : items) {
    if (item.GetAction() == CDomainListItem::kDelete) {
      sql += L"delete from domainlist where id=" + SqlQuote(item.GetId()) + L";";
    }
  }
  for (const CDomainListItem& item : items) {
    // An update for an id that is not stored changes no row.
    if (item.GetAction() != CDomainListItem::kUpdate) continue;
    sql += L"update domainlist set source_id=" + SqlQuote(item.GetSourceId()) + L",source_status=" +
           SqlQuote(item.GetSourceStatus()) + L",source_url=" + SqlQuote(item.GetSourceUrl()) +
           L",source_domain=" + SqlQuote(item.GetSourceDomain()) + L",target_id=" +
           SqlQuote(item.GetTargetId()) + L",target_status=" + SqlQuote(item.GetTargetStatus()) +
           L",target_url=" + SqlQuote(item.GetTargetUrl()) + L",target_domain=" +
           SqlQuote(item.GetTargetDomain()) + L" where id=" + SqlQuote(item.GetId()) + L";";
  }
  std::wstring values;
  for (const CDomainListItem& item : items) {
    if (item.GetAction() != CDomainListItem::kInsert) continue;
    if (!values.empty()) values += L",";
    values += L"(" + SqlQuote(item.GetId()) + L"," + SqlQuote(item.GetSourceId()) + L"," +
              SqlQuote(item.GetSourceStatus()) + L"," + SqlQuote(item.GetSourceUrl()) + L"," +
              SqlQuote(item.GetSourceDomain()) + L"," + SqlQuote(item.GetTargetId()) + L"," +
              SqlQuote(item.GetTargetStatus()) + L"," + SqlQuote(item.GetTargetUrl()) + L"," +
              SqlQuote(item.GetTargetDomain()) + L")";
  }
  if (!values.empty()) {
    // An id that is stored already (a change sent again) replaces its row.
    sql +=
        L"insert or replace into domainlist (id, source_id, source_status, source_url, source_domain, "
        L"target_id, target_status, target_url, target_domain) values" +
        values + L";";
  }
  return sql;
}

// Updates the row if present, then inserts it only when none exists. The first sync therefore adds
// the key and later ones overwrite it, without relying on a unique key.
std::wstring StoreLatestTimeSql(const std::wstring& time) {
  std::wstring key = SqlQuote(std::wstring(kLatestTimeKey));
  return L"update info set value=" + SqlQuote(time) + L" where key=" + key + L";" +
         L"insert into info (key,value) select " + key + L"," + SqlQuote(time) +
         L" where not exists (select 1 from info where key=" + key + L");";
}

}  // namespace

std::wstring DomainListManager::GetLatestTime() {
  std::string value;
  Database::Instance()->Query("select value from info where key='domainlist_latesttime';", KeepFirstValue,
                              &value);
  return value.empty() ? L"0" : Utf8ToWide(value);
}

int DomainListManager::Apply(std::vector<CDomainListItem>& items) {
  // Indexes are made before the batch runs; the result is whatever ExecTransaction returns.
  EnsureIndexes();
  return Database::Instance()->ExecTransaction(BatchSql(items));
}

// Applies a copy, so the caller's vector is not passed by reference.
int DomainListManager::ApplyCopy(std::vector<CDomainListItem> items) {
  return Apply(items);
}

bool DomainListManager::ParseAnswer(const std::string& reply, std::vector<CDomainListItem>* items,
                                    int64_t* maxTime) {
  // |items| is emptied first and filled only by the final swap, so any failure leaves it empty;
  // |maxTime| is written only on success.
  items->clear();
  ApiAnswer answer = ReadApiAnswer(reply);
  if (!answer.ok()) return false;
  const Json::Value& time = JsonMember(answer.data, "max_time");
  const Json::Value& list = JsonMember(answer.data, "domain_list");
  if (!time.isInt64() || !list.isArray()) return false;
  // One cipher object serves every element.
  AesCipher cipher;
  std::vector<CDomainListItem> parsed;
  for (const Json::Value& element : list) {
    CDomainListItem item;
    // One bad element rejects the whole answer.
    if (!ReadItem(element, cipher, &item)) return false;
    parsed.push_back(std::move(item));
  }
  *maxTime = time.asInt64();
  items->swap(parsed);
  return true;
}

int DomainListManager::Sync() {
  std::string reply;
  // A failed post returns -1 before anything is read or written.
  if (!PostWebApi(kWebApiDomainList,
                  {{L"latest_time", GetLatestTime()},
                   {L"platform", L"3"},
                   {L"client_version", L"0"},
                   {L"brand", Config::Instance()->Get(L"app/brand")}},
                  &reply)) {
    return -1;
  }
  std::vector<CDomainListItem> items;
  int64_t maxTime = 0;
  if (!ParseAnswer(reply, &items, &maxTime)) return -1;
  // Indexes are ensured only once a reply has parsed.
  EnsureIndexes();
  // The changes and the time they bring the list up to go in together: a
  // failure keeps both, so the next synchronisation asks again from the
  // same time instead of skipping changes.
  return Database::Instance()->ExecTransaction(BatchSql(items) +
                                               StoreLatestTimeSql(std::to_wstring(maxTime)));
}
