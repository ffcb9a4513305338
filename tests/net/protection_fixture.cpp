/*
 * Sets up the settings, database and web service that the protection tests read, and adds thin
 * helpers over AesCipher, the database's info rows and a programmable local service.
 * ProtectionDatabaseTest::SetUp writes the configuration first, then opens and migrates a database
 * file inside the test's temporary folder. ProtectionServiceTest::SetUp runs that, starts the
 * local service, and points app/apiurl at it instead of the unreachable address. Every endpoint
 * helper maps an endpoint to a request path through PathOf, so programming an answer and reading
 * back the calls use the same key.
 */
#include "tests/net/protection_fixture.h"

#include "base/aescipher.h"
#include "base/config.h"
#include "data/database.h"

void ProtectionDatabaseTest::SetUp() {
  Config* config = Config::Instance();
  config->Set(L"app/brand", L"维洛浏览器");
  config->Set(L"app/version", L"5.5.2");
  config->Set(L"usercenter/http", L"vexlo://");
  config->Set(L"cipher/key", L"plumtree_harbor1");
  config->Set(L"cipher/iv", L"lantern_mosaic42");
  config->Set(L"update/publisher", L"Vexlo Software");
  // Files the code under test writes by way of appdata/path land in the per-test temporary folder.
  config->Set(L"appdata/path", dir.Path());
  // Nothing listens on the discard port: calls made without a service fail.
  config->Set(L"app/apiurl", L"http://127.0.0.1:9/");
  // Open must succeed before Migrate runs. A failed ASSERT here only returns from this SetUp, so
  // derived fixtures must check HasFatalFailure themselves.
  ASSERT_EQ(0, Database::Instance()->Open(dir.File(L"zr.dat")));
  ASSERT_EQ(0, Database::Instance()->Migrate());
}

std::string ProtectionDatabaseTest::Seal(const std::string& plain) {
  std::string out;
  AesCipher().Encrypt(&out, plain);
  return out;
}

std::wstring ProtectionDatabaseTest::SealW(const std::string& plain) {
  std::string sealed = Seal(plain);
  // Each byte is widened to one wchar_t, which keeps the text only because Base64 output is plain
  // ASCII.
  return std::wstring(sealed.begin(), sealed.end());
}

std::string ProtectionDatabaseTest::Open(const std::string& cipherText) {
  std::string out;
  // A negative Decrypt result gives a marker text, so a failed decryption shows up plainly in an
  // assertion instead of as an empty string.
  if (AesCipher().Decrypt(&out, cipherText) < 0) return "<undecryptable>";
  return out;
}

std::wstring ProtectionDatabaseTest::Info(const std::wstring& key) {
  std::wstring value;
  // Any nonzero GetInfo result counts as no row.
  return Database::Instance()->GetInfo(key, &value) == 0 ? value : L"<none>";
}

void ProtectionServiceTest::SetUp() {
  ProtectionDatabaseTest::SetUp();
  // Without this check the service would start and the test body would run against a database that
  // never opened.
  if (HasFatalFailure()) return;
  ASSERT_TRUE(service.Start()) << service.Error();
  // The address is set only after Start, because the service's Url is known only once it is
  // listening.
  Config::Instance()->Set(L"app/apiurl", service.Url());
}

bool ProtectionServiceTest::ProgramAnswer(const std::string& endpoint, const Json::Value& answer, int times) {
  Json::Value program = answer;
  // The count is added to a copy, so the caller's answer is left unchanged; with the default of 1,
  // only the next call gets this answer.
  program["times"] = times;
  return service.Program(PathOf(endpoint), program);
}

bool ProtectionServiceTest::ProgramBody(const std::string& endpoint, const std::string& body, int times) {
  Json::Value program;
  program["status"] = 200;
  program["body"] = body;
  program["times"] = times;
  return service.Program(PathOf(endpoint), program);
}

Json::Value ProtectionServiceTest::Calls(const std::string& endpoint) {
  return service.RequestsTo(PathOf(endpoint));
}

std::string ProtectionServiceTest::Field(const Json::Value& call, const std::string& name) {
  const Json::Value& form = call["form"];
  // Calls with no form array, such as GET requests, read as an absent field.
  if (!form.isArray()) return std::string();
  for (const Json::Value& pair : form) {
    // The form is a list of [name, value] pairs. Malformed entries are skipped, and the first pair
    // with the name wins.
    if (pair.isArray() && pair.size() == 2 && pair[0].asString() == name) return pair[1].asString();
  }
  return std::string();
}
