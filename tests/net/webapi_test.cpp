// The web-API contract shared by every call: the form encoding, reading
// answers, wiping secrets, and the local service speaking every endpoint.
#include "net/webapi.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "base/config.h"
#include "base/urlutils.h"
#include "tests/net/local_service_fixture.h"

namespace {

// Each case pairs UTF-8 input with its expected encoding: letters, digits and "-._~" pass
// unchanged, and every other byte becomes '%' plus two upper-case hex digits, with space written
// as %20 rather than '+'. For example, "a b&c" becomes "a%20b%26c".
TEST(WebApiFormTest, EncodesChineseAndReservedCharacters) {
  struct Case {
    const char* utf8;
    const char* encoded;
  } cases[] = {
      {"\xE7\xBB\xB4\xE6\xB4\x9B\xE6\xB5\x8F\xE8\xA7\x88\xE5\x99\xA8",
       "%E7%BB%B4%E6%B4%9B%E6%B5%8F%E8%A7%88%E5%99%A8"},
      {"a b&c=d+e%f/g?h#i", "a%20b%26c%3Dd%2Be%25f%2Fg%3Fh%23i"},
      {"AZaz09-._~", "AZaz09-._~"},
      {"\"'<>\\\r\n", "%22%27%3C%3E%5C%0D%0A"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    // Passing the input to SCOPED_TRACE labels any failure with the case that caused it.
    EXPECT_EQ(c.encoded, UrlEncodeKeepingUnreserved(c.utf8));
  }
  // The wide fields are turned into UTF-8 before encoding and joined as name=value pairs with '&',
  // in the order given. The '&', '=', '+' and '%' inside the password are escaped, so they cannot
  // split a pair or be read back as something else.
  const ApiFields fields = {{L"username", L"维洛 user"}, {L"password", L"p&ss=w0rd+%"}, {L"type", L"PC"}};
  const std::string body = "username=%E7%BB%B4%E6%B4%9B%20user&password=p%26ss%3Dw0rd%2B%25&type=PC";
  EXPECT_EQ(body, WebApiFormBody(fields));
  // The secret flag must not change the body: the same bytes come out with true as with false.
  EXPECT_EQ(body, WebApiFormBody(fields, true));
  // With no fields the body is empty, not a lone '&' or '='.
  EXPECT_EQ("", WebApiFormBody({}));
}

// An answer |depth| levels deep: the object, then arrays in "data".
std::string Nested(int depth) {
  // For depth d the value of "data" holds d-1 nested arrays, so the outer object counts as the
  // first level. For example, Nested(3) gives {"code":200,"data":[[]]}.
  return R"({"code":200,"data":)" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
}

TEST(WebApiAnswerTest, ReadsOnlyWellFormedAnswers) {
  // Only a single top-level JSON object is read, and its "code" must be a whole JSON number that
  // fits in an int. 200.0 is accepted, but a string, a fraction, 99999999999, an object or an
  // array is refused. Comments are allowed. Trailing text, a duplicate key, an embedded NUL after
  // the object, a missing brace and nesting past kWebApiMaxDepth all fail the read. A refused
  // reply keeps code 0.
  struct Case {
    std::string reply;
    bool parsed;
    int code;
  } cases[] = {
      {R"({"code":200,"message":"ok","data":{"id":7}})", true, 200},
      {R"({"code":421,"message":"no time"})", true, 421},
      {"// comment\n{\"code\":403 /* why */}", true, 403},
      {R"({"code":200,"message":5})", true, 200},  // the message is never shown
      {R"({"code":200.0})", true, 200},
      {R"({"code":"200"})", false, 0},
      {R"({"code":200.5})", false, 0},
      {R"({"code":99999999999})", false, 0},
      {R"({"message":"no code"})", false, 0},
      {R"([{"code":200}])", false, 0},
      {R"({"code":200} trailing)", false, 0},
      {R"({"code":200,"code":500})", false, 0},
      {R"({"code":200)", false, 0},
      {std::string("{\"code\":200}\0garbage", 20), false, 0},
      {"", false, 0},
      {"<html>502</html>", false, 0},
      {R"({"code":{"value":200}})", false, 0},
      {R"({"code":[200]})", false, 0},
      // Nested as deep as answers go, and past that.
      {Nested(kWebApiMaxDepth), true, 200},
      {Nested(kWebApiMaxDepth + 1), false, 0},
      {Nested(1001), false, 0},
      {std::string(1001, '[') + std::string(1001, ']'), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply.substr(0, 80));
    ApiAnswer answer = ReadApiAnswer(c.reply);
    // received is true even for an empty string, because ReadApiAnswer only reads text it is
    // handed; telling a missing reply apart is the transport's job.
    EXPECT_TRUE(answer.received);
    EXPECT_EQ(c.parsed, answer.parsed);
    EXPECT_EQ(c.code, answer.code);
    // ok() requires both a parsed answer and code 200, so a parsed 421 or 403 is not ok.
    EXPECT_EQ(c.parsed && c.code == 200, answer.ok());
  }
  // data holds the "data" member as sent, and it stays null when the answer has none.
  ApiAnswer withData = ReadApiAnswer(R"({"code":200,"data":{"id":7}})");
  EXPECT_EQ(7, withData.data["id"].asInt());
  EXPECT_TRUE(ReadApiAnswer(R"({"code":200})").data.isNull());
}

// JsonIntText accepts only JSON integers, including ones beyond 32 bits and negative ones, and
// writes their decimal digits. JsonWideText accepts only JSON strings and widens them from UTF-8.
// Each returns false for any other kind of value.
TEST(WebApiAnswerTest, FieldReadersCheckTypes) {
  ApiAnswer answer = ReadApiAnswer(
      R"({"code":200,"data":{"id":1001,"big":8589934592,"token":"t0k","name":"维洛","flag":true,"sid":"12","neg":-3}})");
  ASSERT_TRUE(answer.ok());
  const Json::Value& data = answer.data;
  std::wstring text;
  EXPECT_TRUE(JsonIntText(data["id"], &text));
  EXPECT_EQ(L"1001", text);
  EXPECT_TRUE(JsonIntText(data["big"], &text));
  EXPECT_EQ(L"8589934592", text);
  EXPECT_TRUE(JsonIntText(data["neg"], &text));
  EXPECT_EQ(L"-3", text);
  EXPECT_FALSE(JsonIntText(data["sid"], &text));  // a number as text is not a number
  EXPECT_FALSE(JsonIntText(data["flag"], &text));
  EXPECT_FALSE(JsonIntText(data["missing"], &text));
  EXPECT_TRUE(JsonWideText(data["name"], &text));
  EXPECT_EQ(L"维洛", text);
  EXPECT_FALSE(JsonWideText(data["id"], &text));
  // A member of a missing member is null, and reading it is refused instead of throwing.
  EXPECT_FALSE(JsonWideText(data["nothing"]["x"], &text));
  // Optional texts take strings, whole numbers and nothing, and nothing else.
  struct Optional {
    const char* name;
    bool read;
    const wchar_t* text;
  } optional[] = {
      {"sid", true, L"12"},
      {"id", true, L"1001"},
      {"missing", true, L""},
      {"flag", false, L""},
  };
  for (const Optional& o : optional) {
    SCOPED_TRACE(o.name);
    // Seeding "before" shows that a missing member clears the output to empty rather than leaving
    // the old value in place.
    text = L"before";
    EXPECT_EQ(o.read, JsonOptionalText(JsonMember(data, o.name), &text));
    if (o.read) {
      EXPECT_EQ(o.text, text);
    }
  }
  // flag starts true, so the missing case proves the reader writes false instead of leaving the
  // value untouched.
  bool flag = true;
  EXPECT_TRUE(JsonOptionalBool(JsonMember(data, "missing"), &flag));
  EXPECT_FALSE(flag);
  EXPECT_TRUE(JsonOptionalBool(JsonMember(data, "flag"), &flag));
  EXPECT_TRUE(flag);
  // A string is refused even when it holds a value that could pass for a flag.
  EXPECT_FALSE(JsonOptionalBool(JsonMember(data, "sid"), &flag));
}

TEST(WebApiAnswerTest, ValuesOfTheWrongKindAreReportedNeverThrown) {
  // jsoncpp's own accessors throw on these: a member of an array, a text of
  // an object, a number of a text.
  ApiAnswer answer = ReadApiAnswer(
      R"({"code":200,"data":{"list":[1,2],"text":"t","object":{"a":1},"number":5,"big":1e300}})");
  ASSERT_TRUE(answer.ok());
  const Json::Value& data = answer.data;
  // Each value here has a kind that most readers refuse. Only "text" passes both text readers,
  // only "number" passes JsonIntText (the double 1e300 does not), and only "missing" passes
  // JsonOptionalBool.
  for (const char* name : {"list", "text", "object", "number", "big", "missing"}) {
    SCOPED_TRACE(name);
    const Json::Value& value = JsonMember(data, name);
    // JsonMember returns null for every kind here, whether the value is not an object or simply
    // lacks the member.
    EXPECT_TRUE(JsonMember(value, "inner").isNull());
    std::wstring wide;
    std::string narrow;
    bool flag = false;
    EXPECT_EQ(std::string(name) == "text", JsonWideText(value, &wide));
    EXPECT_EQ(std::string(name) == "text", JsonUtf8Text(value, &narrow));
    EXPECT_EQ(std::string(name) == "number", JsonIntText(value, &wide));
    EXPECT_EQ(std::string(name) == "missing", JsonOptionalBool(value, &flag));
  }
  // A default-constructed null value also gives null.
  EXPECT_TRUE(JsonMember(Json::Value(), "x").isNull());
}

TEST(WebApiSecretsTest, WipingOverwritesTheCharactersBeforeRelease) {
  // Long enough to live on the heap, where a released buffer would linger.
  std::string narrow(64, 's');
  // The data pointer is taken before the wipe, so the old characters can be inspected after
  // WipeText has emptied the string.
  const char* narrowChars = narrow.data();
  WipeText(&narrow);
  EXPECT_TRUE(narrow.empty());
  EXPECT_EQ(std::string(64, '\0'), std::string(narrowChars, 64));

  // Forty characters each keeps the password and token values on the heap, like the 64-character
  // narrow string above.
  ApiFields fields = {
      {L"id", L"1001"}, {L"password", std::wstring(40, L'p')}, {L"token", std::wstring(40, L't')}};
  const wchar_t* password = fields[1].second.data();
  const wchar_t* token = fields[2].second.data();
  // WipeFields empties every value and zeroes its characters but keeps the names and the number of
  // fields.
  WipeFields(&fields);
  ASSERT_EQ(3u, fields.size());
  EXPECT_EQ(L"password", fields[1].first);  // the names stay
  for (const auto& field : fields) EXPECT_TRUE(field.second.empty());
  EXPECT_EQ(std::wstring(40, L'\0'), std::wstring(password, 40));
  EXPECT_EQ(std::wstring(40, L'\0'), std::wstring(token, 40));
}

// Opens a cipher text the way the browser does (AES-128-CBC, PKCS#7, base64)
// with the shipped key and IV; empty when it does not open.
std::string OpenCipherText(const std::string& text) {
  // The base64 text is decoded first; the bytes that result are the cipher text.
  std::string sealed = FromBase64(text);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  std::string plain(sealed.size() + 16, '\0');
  int n = 0, tail = 0;
  // The && chain stops at the first step that fails, for example on bad padding. The context is
  // still freed below, and the caller gets an empty string.
  bool ok = EVP_DecryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr,
                               reinterpret_cast<const unsigned char*>("plumtree_harbor1"),
                               reinterpret_cast<const unsigned char*>("lantern_mosaic42")) == 1 &&
            EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(&plain[0]), &n,
                              reinterpret_cast<const unsigned char*>(sealed.data()),
                              static_cast<int>(sealed.size())) == 1 &&
            EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(&plain[n]), &tail) == 1;
  EVP_CIPHER_CTX_free(ctx);
  return ok ? plain.substr(0, static_cast<size_t>(n + tail)) : std::string();
}

// Points the configured API address at the local service for each test and blanks it afterwards,
// so that no later test sends requests to this test's service.
class WebApiTest : public LocalServiceTest {
 protected:
  void SetUp() override {
    LocalServiceTest::SetUp();
    // CallWebApi builds its URLs from app/apiurl, so this must be set before any call.
    Config::Instance()->Set(L"app/apiurl", service.Url());
  }
  void TearDown() override {
    Config::Instance()->Set(L"app/apiurl", L"");
    LocalServiceTest::TearDown();
  }

  // Calls |path| and expects a readable answer; returns it.
  ApiAnswer Call(const wchar_t* path, const ApiFields& fields) {
    // Only parsed is checked here; each test compares the code itself, so answers such as 401 or
    // 409 still pass through.
    ApiAnswer answer = CallWebApi(path, fields);
    EXPECT_TRUE(answer.parsed) << Narrow(path);
    return answer;
  }

  // Signed calls put id and then token first, followed by the extra fields in the order given.
  ApiFields Signed(const std::wstring& id, const std::wstring& token, ApiFields more = {}) {
    ApiFields fields = {{L"id", id}, {L"token", token}};
    fields.insert(fields.end(), more.begin(), more.end());
    return fields;
  }

  const std::wstring brand = L"维洛浏览器";
};

// The same three fields are sent twice, plain and then secret. The service log is then read back
// to check that every value arrived decoded byte for byte.
TEST_F(WebApiTest, FormArrivesIntactAtTheService) {
  for (bool secret : {false, true}) {
    SCOPED_TRACE(secret ? "secret" : "plain");
    ApiFields fields = {{L"username", L"用户 &=+%?#/"}, {L"password", L"pa ss"}, {L"brand", brand}};
    ApiAnswer answer = CallWebApi(kWebApiRegister, fields, secret);
    EXPECT_EQ(secret ? 409 : 200, answer.code);  // the second registration finds the user
    // The caller's fields are its own: a secret call wipes only its copies.
    EXPECT_EQ(L"pa ss", fields[1].second);
  }
  // Each logged request's "form" holds [name, value] pairs in the order they were sent, which is
  // why the indices below follow the order of the fields.
  Json::Value log = service.RequestsTo("/app/v1.0/register");
  ASSERT_EQ(2u, log.size());
  for (const Json::Value& request : log) {
    const Json::Value& pairs = request["form"];
    ASSERT_EQ(3u, pairs.size());
    EXPECT_EQ("username", pairs[0][0].asString());
    EXPECT_EQ("\xE7\x94\xA8\xE6\x88\xB7 &=+%?#/", pairs[0][1].asString());
    EXPECT_EQ("pa ss", pairs[1][1].asString());
    EXPECT_EQ("\xE7\xBB\xB4\xE6\xB4\x9B\xE6\xB5\x8F\xE8\xA7\x88\xE5\x99\xA8", pairs[2][1].asString());
  }
}

// received is false when the status is not 200 or the body is empty, even if the body would parse.
// parsed is false when a 200 body cannot be read as an answer.
TEST_F(WebApiTest, TellsTransportFailureFromUnreadableAnswers) {
  struct Case {
    int status;
    const char* body;
    bool received, parsed;
  } cases[] = {
      {200, "", false, false},  // an empty reply is no reply
      {500, "{\"code\":200}", false, false},
      {404, "{\"code\":200}", false, false},
      {200, "<html>busy</html>", true, false},
      {200, "{\"code\":\"200\"}", true, false},
      {200, "{\"code\":500,\"message\":\"down\"}", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " " + c.body);
    Json::Value program;
    program["status"] = c.status;
    program["body"] = c.body;
    // times is set to 1 for each programmed answer before the next case programs its own.
    program["times"] = 1;
    ASSERT_TRUE(service.Program("/app/v1.0/version", program));
    ApiAnswer answer = CallWebApi(kWebApiVersion, {{L"brand", brand}, {L"type", L"PC"}});
    EXPECT_EQ(c.received, answer.received);
    EXPECT_EQ(c.parsed, answer.parsed);
    // No case here yields a parsed code of 200, so ok() stays false throughout.
    EXPECT_FALSE(answer.ok());
  }
  // With no address configured, no request is sent and nothing is received.
  Config::Instance()->Set(L"app/apiurl", L"");
  EXPECT_FALSE(CallWebApi(kWebApiVersion, {}).received);
  Config::Instance()->Set(L"app/apiurl", L"http://127.0.0.1:1/");
  EXPECT_FALSE(CallWebApi(kWebApiVersion, {}).received);
  // Joining a base that ends in '/' with the endpoint path gives a single slash between them.
  EXPECT_EQ(L"http://127.0.0.1:1/app/v1.0/version", WebApiUrl(kWebApiVersion));
}

// A programmed answer replaces the service's own. Its data still comes back in full even though
// the code is not ok.
TEST_F(WebApiTest, ProgrammedAnswersComeBackAsWritten) {
  Json::Value program;
  program["code"] = 421;
  program["message"] = "no time left";
  program["data"]["proxy_token"] = "unused";
  ASSERT_TRUE(service.Program("/app/v1.0/connection_vpn_node", program));
  ApiAnswer answer = Call(kWebApiConnectNode, Signed(L"1", L"t", {{L"node_id", L"11"}}));
  EXPECT_EQ(kWebApiNoTimeLeft, answer.code);
  EXPECT_FALSE(answer.ok());
  EXPECT_EQ("unused", answer.data["proxy_token"].asString());
}

// The login's id and token sign every later call. The proxy token from the connect call is needed
// to check and to cancel the connection. After cancelling, the check answers 404, and after logout
// the same token gets 401.
TEST_F(WebApiTest, SignedInSessionWalksEveryAccountAndNodeEndpoint) {
  ApiAnswer login =
      Call(kWebApiLogin, {{L"username", L"tester"}, {L"password", L"secret123"}, {L"type", L"PC"}});
  ASSERT_EQ(200, login.code);
  std::wstring id, token;
  ASSERT_TRUE(JsonIntText(login.data["id"], &id));
  ASSERT_TRUE(JsonWideText(login.data["token"], &token));
  // select_permission must be a real JSON boolean, not a string or a number.
  ASSERT_TRUE(login.data["select_permission"].isBool());
  EXPECT_EQ(L"1001", id);
  EXPECT_TRUE(login.data["select_permission"].asBool());

  ApiAnswer info = Call(kWebApiUserInfo, Signed(id, token, {{L"language", L"zh-CN"}}));
  ASSERT_EQ(200, info.code);
  std::wstring name;
  ASSERT_TRUE(JsonWideText(info.data["name"], &name));
  EXPECT_EQ(L"测试用户", name);

  ApiAnswer nodes = Call(kWebApiUserNodeList, Signed(id, token, {{L"language", L"zh-CN"}}));
  ASSERT_EQ(200, nodes.code);
  ASSERT_TRUE(nodes.data.isArray());
  ASSERT_EQ(3u, nodes.data.size());
  std::wstring nodeId, port;
  ASSERT_TRUE(JsonIntText(nodes.data[0]["id"], &nodeId));
  ASSERT_TRUE(JsonIntText(nodes.data[0]["port"], &port));
  ASSERT_TRUE(nodes.data[0]["ip"].isString());
  ASSERT_TRUE(nodes.data[0]["area"].isString());
  // The node's ip and area arrive as cipher texts, and OpenCipherText reverses them.
  EXPECT_EQ("127.0.0.1", OpenCipherText(nodes.data[0]["ip"].asString()));
  EXPECT_EQ("\xE5\x8C\x97\xE4\xBA\xAC", OpenCipherText(nodes.data[0]["area"].asString()));  // 北京

  ApiAnswer connect = Call(kWebApiConnectNode, Signed(id, token, {{L"node_id", nodeId}}));
  ASSERT_EQ(200, connect.code);
  std::wstring proxyToken;
  ASSERT_TRUE(JsonWideText(connect.data["proxy_token"], &proxyToken));
  EXPECT_FALSE(proxyToken.empty());
  // The connection is checked while it is still open, before the cancel.
  EXPECT_EQ(200, Call(kWebApiCheckDuration, Signed(id, token, {{L"proxy_token", proxyToken}})).code);
  EXPECT_EQ(200, Call(kWebApiCancelConnection, Signed(id, token, {{L"proxy_token", proxyToken}})).code);
  EXPECT_EQ(404, Call(kWebApiCheckDuration, Signed(id, token, {{L"proxy_token", proxyToken}})).code);
  EXPECT_EQ(200, Call(kWebApiLogout, Signed(id, token)).code);
  EXPECT_EQ(401, Call(kWebApiUserInfo, Signed(id, token, {{L"language", L"zh-CN"}})).code);
}

// A wrong password gives 401, a missing password gives 400, and a repeated registration gives 409.
// A user made by registering can log in at once, and a list call without a token gives 401.
TEST_F(WebApiTest, AccountAnswersForBadInput) {
  EXPECT_EQ(401,
            Call(kWebApiLogin, {{L"username", L"tester"}, {L"password", L"wrong"}, {L"type", L"PC"}}).code);
  EXPECT_EQ(400, Call(kWebApiLogin, {{L"username", L"tester"}}).code);
  const ApiFields newUser = {{L"username", L"新用户"}, {L"password", L"pw"}, {L"brand", brand}};
  EXPECT_EQ(200, Call(kWebApiRegister, newUser).code);
  EXPECT_EQ(409, Call(kWebApiRegister, newUser).code);
  EXPECT_EQ(200, Call(kWebApiLogin, {{L"username", L"新用户"}, {L"password", L"pw"}, {L"type", L"PC"}}).code);
  EXPECT_EQ(401, Call(kWebApiUserNodeList, {{L"id", L"1001"}, {L"language", L"zh-CN"}}).code);
}

TEST_F(WebApiTest, NoVpnAccessAndNoTimeLeft) {
  // The whole state is fetched, then only users and anonymous access are sent back. Changing the
  // first user turns off both access and remaining time.
  Json::Value state = service.State();
  state["users"][0]["vpn_access"] = false;
  state["users"][0]["minutes_left"] = 0;
  Json::Value parts;
  parts["users"] = state["users"];
  parts["anonymous_vpn_access"] = false;
  ASSERT_TRUE(service.SetState(parts));
  ApiAnswer login =
      Call(kWebApiLogin, {{L"username", L"tester"}, {L"password", L"secret123"}, {L"type", L"PC"}});
  std::wstring id, token;
  ASSERT_TRUE(JsonIntText(login.data["id"], &id));
  ASSERT_TRUE(JsonWideText(login.data["token"], &token));
  EXPECT_EQ(kWebApiNoVpnAccess, Call(kWebApiUserNodeList, Signed(id, token, {{L"language", L"zh-CN"}})).code);
  // Connecting answers with no time left rather than no access, although both were turned off.
  EXPECT_EQ(kWebApiNoTimeLeft, Call(kWebApiConnectNode, Signed(id, token, {{L"node_id", L"11"}})).code);
  EXPECT_EQ(kWebApiNoVpnAccess,
            Call(kWebApiAnonymousNodeList, {{L"brand", brand}, {L"language", L"zh-CN"}}).code);
}

// Anonymous calls carry the brand instead of id and token. The white and domain lists also arrive
// as cipher texts.
TEST_F(WebApiTest, AnonymousConnectionAndTheServiceLists) {
  ApiAnswer nodes = Call(kWebApiAnonymousNodeList, {{L"brand", brand}, {L"language", L"zh-CN"}});
  ASSERT_EQ(200, nodes.code);
  ASSERT_EQ(1u, nodes.data.size());
  std::wstring nodeId, proxyToken;
  ASSERT_TRUE(JsonIntText(nodes.data[0]["id"], &nodeId));
  ApiAnswer connect = Call(kWebApiAnonymousConnectNode, {{L"brand", brand}, {L"node_id", nodeId}});
  ASSERT_EQ(200, connect.code);
  ASSERT_TRUE(JsonWideText(connect.data["proxy_token"], &proxyToken));
  EXPECT_EQ(200,
            Call(kWebApiAnonymousCancelConnection, {{L"brand", brand}, {L"proxy_token", proxyToken}}).code);

  ApiAnswer white = Call(kWebApiWhiteList, {{L"brand", brand}});
  ASSERT_EQ(200, white.code);
  ASSERT_EQ(2u, white.data.size());
  ASSERT_TRUE(white.data[0]["domain"].isString());
  EXPECT_EQ("example.com", OpenCipherText(white.data[0]["domain"].asString()));

  ApiAnswer list =
      Call(kWebApiDomainList,
           {{L"latest_time", L"0"}, {L"platform", L"3"}, {L"client_version", L"0"}, {L"brand", brand}});
  ASSERT_EQ(200, list.code);
  std::wstring maxTime;
  // max_time is the point from which the next fetch asks; passing it back as latest_time returns
  // only newer domains.
  ASSERT_TRUE(JsonIntText(list.data["max_time"], &maxTime));
  const Json::Value& items = list.data["domain_list"];
  ASSERT_EQ(1u, items.size());
  ASSERT_TRUE(items[0]["source_url"].isString());
  EXPECT_EQ("http://blocked.example.com", OpenCipherText(items[0]["source_url"].asString()));
  // Asking again from the latest time brings nothing new.
  EXPECT_EQ(
      0u, Call(kWebApiDomainList,
               {{L"latest_time", maxTime}, {L"platform", L"3"}, {L"client_version", L"0"}, {L"brand", brand}})
              .data["domain_list"]
              .size());

  ApiAnswer version = Call(kWebApiVersion, {{L"brand", brand}, {L"type", L"PC"}});
  std::wstring newest, url;
  ASSERT_TRUE(JsonWideText(version.data["version"], &newest));
  ASSERT_TRUE(JsonWideText(version.data["url"], &url));
  EXPECT_EQ(L"5.5.2", newest);
  // The update URL points at the service's own file path.
  EXPECT_EQ(service.Url(L"files/installer.exe"), url);

  EXPECT_EQ(
      200,
      Call(kWebApiLaunchLog, {{L"brand", brand}, {L"platform", L"PC"}, {L"clientversion", L"5.5.2"}}).code);
  // The service counts the single launch log sent in this test.
  EXPECT_EQ(1, service.State()["launches"].asInt());
}

}  // namespace
