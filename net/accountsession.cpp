/*
 * Holds the signed-in VPN account for the whole process behind m_lock and talks to the web service
 * through CallWebApi, never with m_lock held. Login sends the stored name and password and keeps
 * the returned id, token, group and node permission. It saves them in the database's info keys,
 * with the token protected for the Windows user. CheckSavedLogin reads them back within twelve
 * hours and confirms the token by asking for the user's profile. Logout always forgets the account
 * locally, and secrets are wiped with WipeText once they are sent or stored.
 */
#include "net/accountsession.h"

#include <windows.h>
// The data protection API needs the base types first.
#include <wincrypt.h>

#include "base/config.h"
#include "base/strconv.h"
#include "data/database.h"
#include "net/nodepingtable.h"
#include "net/webapi.h"

namespace {

// A saved sign-in is good for twelve hours.
constexpr long long kLoginLifetimeSeconds = 12 * 60 * 60;

using Lock = std::lock_guard<std::mutex>;

// The token as the database keeps it: protected for the current Windows
// user, then base64. Empty when protection fails.
std::wstring ProtectToken(const std::wstring& token) {
  std::string plain = WideToUtf8(token);
  DATA_BLOB in = {static_cast<DWORD>(plain.size()), reinterpret_cast<BYTE*>(&plain[0])};
  DATA_BLOB out = {};
  std::wstring stored;
  // CRYPTPROTECT_UI_FORBIDDEN makes protection fail rather than prompt the user; the result then
  // stays empty.
  if (CryptProtectData(&in, L"", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
    DWORD chars = 0;
    DWORD flags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
    // This first call passes no buffer and only asks for the length in characters, which counts
    // the terminating NUL.
    if (CryptBinaryToStringW(out.pbData, out.cbData, flags, nullptr, &chars) && chars > 0) {
      std::wstring text(chars, L'\0');
      if (CryptBinaryToStringW(out.pbData, out.cbData, flags, &text[0], &chars)) {
        text.resize(chars);
        // The second call reports the length without the NUL; any trailing NULs or line ends are
        // trimmed as well.
        while (!text.empty() && (text.back() == L'\0' || text.back() == L'\r' || text.back() == L'\n')) {
          text.pop_back();
        }
        stored = text;
      }
    }
    LocalFree(out.pbData);
  }
  WipeText(&plain);
  return stored;
}

// The token back from its stored form; false when it does not unprotect (a
// stored text that was never protected is no sign-in).
bool UnprotectToken(const std::wstring& stored, std::wstring* token) {
  DWORD size = 0;
  // The text is decoded twice: the first call only measures, and the second fills a buffer of that
  // size.
  if (stored.empty() ||
      !CryptStringToBinaryW(stored.c_str(), static_cast<DWORD>(stored.size()), CRYPT_STRING_BASE64, nullptr,
                            &size, nullptr, nullptr) ||
      size == 0) {
    return false;
  }
  std::string bytes(size, '\0');
  if (!CryptStringToBinaryW(stored.c_str(), static_cast<DWORD>(stored.size()), CRYPT_STRING_BASE64,
                            reinterpret_cast<BYTE*>(&bytes[0]), &size, nullptr, nullptr)) {
    return false;
  }
  bytes.resize(size);
  DATA_BLOB in = {static_cast<DWORD>(bytes.size()), reinterpret_cast<BYTE*>(&bytes[0])};
  DATA_BLOB out = {};
  if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
    return false;
  std::string plain(reinterpret_cast<const char*>(out.pbData), out.cbData);
  SecureZeroMemory(out.pbData, out.cbData);
  LocalFree(out.pbData);
  *token = Utf8ToWide(plain);
  WipeText(&plain);
  return !token->empty();
}

}  // namespace

AccountSession* AccountSession::Instance() {
  static AccountSession* instance = new AccountSession();  // Lives until the process ends.
  return instance;
}

AccountSession::AccountSession() : m_pings(std::make_shared<NodePingTable>()) {}

AccountSession::~AccountSession() {
  WipeText(&m_password);
}

time_t AccountSession::Now() {
  Clock clock;
  {
    Lock hold(m_lock);
    clock = m_clock;
  }
  // The clock is copied under the lock and called outside it, so m_lock is not held while a test
  // clock runs.
  return clock ? clock() : time(nullptr);
}

void AccountSession::SetClockForTesting(Clock clock) {
  Lock hold(m_lock);
  m_clock = clock;
}

void AccountSession::SetUsername(std::wstring name) {
  Lock hold(m_lock);
  m_username = std::move(name);
}

void AccountSession::SetPassword(std::wstring password) {
  Lock hold(m_lock);
  WipeText(&m_password);
  // The parameter is this method's own copy, so after it is stored that copy is wiped as well.
  m_password = password;
  WipeText(&password);
}

std::wstring AccountSession::GetUsername() {
  Lock hold(m_lock);
  return m_username;
}

std::wstring AccountSession::GetUserId() {
  Lock hold(m_lock);
  return m_userId;
}

std::wstring AccountSession::GetToken() {
  Lock hold(m_lock);
  return m_token;
}

std::wstring AccountSession::GetUserGroup() {
  Lock hold(m_lock);
  return m_userGroup;
}

bool AccountSession::IsInternalUser() {
  Lock hold(m_lock);
  return m_userGroup == L"内部用户";
}

std::wstring AccountSession::GetProfileName() {
  Lock hold(m_lock);
  return m_name;
}

bool AccountSession::CanSelectNode() {
  Lock hold(m_lock);
  return m_canSelectNode;
}

void AccountSession::SetCanSelectNode(bool can) {
  Lock hold(m_lock);
  m_canSelectNode = can;
}

int AccountSession::Login() {
  // No VPN connection survives a change of account.
  CancelOpenConnection();

  ApiFields fields;
  {
    Lock hold(m_lock);
    fields = {{L"username", m_username}, {L"password", m_password}, {L"type", L"PC"}};
    // The stored password is wiped as soon as it is copied into the request, so it is held only
    // until the next Login.
    WipeText(&m_password);
  }
  ApiAnswer answer = CallWebApi(kWebApiLogin, fields, true);
  WipeFields(&fields);
  // Only an answer the service gave with a code of its own refuses the
  // sign-in; no answer says nothing about the password.
  if (!answer.parsed) return -4;
  if (!answer.ok()) return -1;

  std::wstring userId, token, userGroup;
  bool canSelect = false;
  const Json::Value& data = answer.data;
  // A missing id or empty token, or a group or permission that does not read, counts like no
  // answer and returns -4.
  if (!JsonIntText(JsonMember(data, "id"), &userId) || !JsonWideText(JsonMember(data, "token"), &token) ||
      token.empty() || !JsonOptionalText(JsonMember(data, "user_group"), &userGroup) ||
      !JsonOptionalBool(JsonMember(data, "select_permission"), &canSelect)) {
    WipeText(&token);
    return -4;
  }

  std::wstring username;
  {
    Lock hold(m_lock);
    // A different account loses the country and node chosen by the previous one.
    if (userId != m_userId) ForgetNodeChoiceLocked();
    m_userId = userId;
    m_token = token;
    m_userGroup = userGroup;
    m_canSelectNode = canSelect;
    username = m_username;
    m_accountName = username;
  }
  // The database is written after the lock is released. vpnlogintime, in seconds, starts the
  // twelve-hour window that ReadSavedSignIn checks.
  Database* db = Database::Instance();
  db->SetInfo(L"vpnlogintime", std::to_wstring(static_cast<long long>(Now())));
  db->SetInfo(L"vpnusername", username);
  // If protection fails, an empty token is stored; ReadSavedSignIn rejects it, so the sign-in
  // lasts only for this run.
  db->SetInfo(L"vpnusertoken", ProtectToken(token));
  db->SetInfo(L"vpnuserid", userId);
  db->SetInfo(L"vpnusertype", userGroup);
  db->SetInfo(L"vpncanselect", canSelect ? L"1" : L"0");
  WipeText(&token);
  return 0;
}

int AccountSession::Logout(bool* serverConfirmed) {
  CancelOpenConnection();
  ApiFields fields;
  {
    Lock hold(m_lock);
    fields = {{L"id", m_userId}, {L"token", m_token}};
  }
  ApiAnswer answer = CallWebApi(kWebApiLogout, fields, true);
  WipeFields(&fields);
  // This reports only whether the service accepted the sign-out; the return value is 0 either way.
  if (serverConfirmed) *serverConfirmed = answer.ok();

  // The local sign-out happens whatever the service said: a browser that
  // cannot reach the service must still be able to forget the account.
  Database* db = Database::Instance();
  // A login time of "0" puts the saved sign-in far outside the twelve hours, so ReadSavedSignIn
  // fails at once. The saved user name and group stay.
  db->SetInfo(L"vpnlogintime", L"0");
  db->SetInfo(L"vpnusertoken", L"");
  db->SetInfo(L"vpnuserid", L"");
  Lock hold(m_lock);
  WipeText(&m_token);
  // m_username, m_userGroup and the node permission stay for the next Login.
  m_userId.clear();
  m_accountName.clear();
  ForgetNodeChoiceLocked();
  return 0;
}

void AccountSession::ForgetNodeChoiceLocked() {
  m_selectedCountryId.clear();
  m_selectedNodeId.clear();
}

int AccountSession::Register(std::wstring username, std::wstring password) {
  ApiFields fields = {
      {L"username", username}, {L"password", password}, {L"brand", Config::Instance()->Get(L"app/brand")}};
  // The request keeps its own copy of the password: the parameter is wiped at once, and the
  // request's copy after the call.
  WipeText(&password);
  ApiAnswer answer = CallWebApi(kWebApiRegister, fields, true);
  WipeFields(&fields);
  return answer.ok() ? 0 : -1;
}

int AccountSession::FetchUserInfo(std::wstring userId, std::wstring token) {
  int result = LoadUserInfo(userId, token);
  WipeText(&token);
  // Both of LoadUserInfo's failures, -1 and -4, become -1 here.
  return result == 0 ? 0 : -1;
}

int AccountSession::LoadUserInfo(const std::wstring& userId, const std::wstring& token) {
  ApiFields fields = {{L"id", userId}, {L"token", token}, {L"language", ApiLanguage()}};
  ApiAnswer answer = CallWebApi(kWebApiUserInfo, fields, true);
  WipeFields(&fields);
  // Returns -4 when no answer was parsed or a profile field does not read, and -1 when the service
  // refused. The profile fields change only on success.
  if (!answer.parsed) return -4;
  if (!answer.ok()) return -1;
  std::wstring name, sex, status, photo;
  const Json::Value& data = answer.data;
  if (!data.isObject() || !JsonOptionalText(JsonMember(data, "name"), &name) ||
      !JsonOptionalText(JsonMember(data, "sex"), &sex) ||
      !JsonOptionalText(JsonMember(data, "status"), &status) ||
      !JsonOptionalText(JsonMember(data, "profile_photo"), &photo)) {
    return -4;
  }
  Lock hold(m_lock);
  m_name = name;
  m_sex = sex;
  m_status = status;
  m_profilePhoto = photo;
  return 0;
}

AccountSession::SavedSignIn::~SavedSignIn() {
  WipeText(&token);
}

bool AccountSession::ReadSavedSignIn(SavedSignIn* saved) {
  Database* db = Database::Instance();
  std::wstring loginTime;
  if (db->GetInfo(L"vpnlogintime", &loginTime) < 0) return false;
  // _wtoi64 gives 0 for text that is not a number, so such a time reads as long expired.
  long long signedInAt = _wtoi64(loginTime.c_str());
  // A time later than now passes (the clock may have been set back).
  if (static_cast<long long>(Now()) - signedInAt > kLoginLifetimeSeconds) return false;

  std::wstring storedToken;
  if (db->GetInfo(L"vpnuserid", &saved->userId) < 0 || saved->userId.empty()) return false;
  if (db->GetInfo(L"vpnusername", &saved->username) < 0 || saved->username.empty()) return false;
  if (db->GetInfo(L"vpnusertoken", &storedToken) < 0 || storedToken.empty()) return false;
  // The token must unprotect for the current Windows user; a database copied to another account
  // fails here.
  if (!UnprotectToken(storedToken, &saved->token)) return false;
  if (db->GetInfo(L"vpnusertype", &saved->userGroup) < 0) return false;
  return db->GetInfo(L"vpncanselect", &saved->canSelect) >= 0;
}

bool AccountSession::RestoreLogin() {
  return CheckSavedLogin() == SavedLogin::kRestored;
}

AccountSession::SavedLogin AccountSession::CheckSavedLogin(std::wstring* savedName) {
  SavedSignIn saved;
  if (!ReadSavedSignIn(&saved)) return SavedLogin::kNone;
  // The saved token is confirmed by asking the service for the profile, which also fills the
  // profile fields on success.
  int confirmed = LoadUserInfo(saved.userId, saved.token);
  if (confirmed != 0) {
    // Only the service's own refusal ends the saved sign-in.
    if (confirmed != -4) return SavedLogin::kNone;
    if (savedName) *savedName = saved.username;
    // When the service cannot be reached, the caller gets the saved name but the session state is
    // left unchanged.
    return SavedLogin::kUnconfirmed;
  }
  Lock hold(m_lock);
  if (saved.userId != m_userId) ForgetNodeChoiceLocked();
  m_canSelectNode = saved.canSelect == L"1";
  m_userId = saved.userId;
  WipeText(&m_token);
  m_token = saved.token;
  m_username = saved.username;
  m_accountName = saved.username;
  m_userGroup = saved.userGroup;
  return SavedLogin::kRestored;
}
