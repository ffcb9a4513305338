// The web-API contract shared by every call: the form encoding, reading
// answers, and the local service speaking every endpoint.
#include "net/webapi.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "base/config.h"
#include "tests/net/local_service_fixture.h"

namespace {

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
    EXPECT_EQ(c.encoded, WebApiForm::Encode(c.utf8));
  }
  WebApiForm form;
  form.Add("username", L"维洛 user").Add("password", std::string("p&ss=w0rd+%")).Add("type", L"PC");
  EXPECT_EQ("username=%E7%BB%B4%E6%B4%9B%20user&password=p%26ss%3Dw0rd%2B%25&type=PC", form.Body());
  EXPECT_EQ(L"username=%E7%BB%B4%E6%B4%9B%20user&password=p%26ss%3Dw0rd%2B%25&type=PC", form.WideBody());
}

TEST(WebApiAnswerTest, ReadsOnlyWellFormedAnswers) {
  struct Case {
    std::string reply;
    bool ok;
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    WebApiAnswer answer;
    EXPECT_EQ(c.ok, answer.Parse(c.reply));
    EXPECT_EQ(c.code, answer.Code());
  }
}

TEST(WebApiAnswerTest, FieldReadersCheckTypes) {
  WebApiAnswer answer;
  ASSERT_TRUE(answer.Parse(
      R"({"code":200,"data":{"id":1001,"big":8589934592,"token":"t0k","name":"维洛","flag":true,"sid":"12","neg":-3}})"));
  const Json::Value& data = answer.Data();
  std::wstring text;
  long long number = 0;
  bool flag = false;
  EXPECT_TRUE(WebApiAnswer::NumberText(data, "id", &text));
  EXPECT_EQ(L"1001", text);
  EXPECT_TRUE(WebApiAnswer::NumberText(data, "big", &text));
  EXPECT_EQ(L"8589934592", text);
  EXPECT_TRUE(WebApiAnswer::Number(data, "neg", &number));
  EXPECT_EQ(-3, number);
  EXPECT_FALSE(WebApiAnswer::NumberText(data, "sid", &text));  // a number as text is not a number
  EXPECT_FALSE(WebApiAnswer::NumberText(data, "missing", &text));
  EXPECT_TRUE(WebApiAnswer::Text(data, "name", &text));
  EXPECT_EQ(L"维洛", text);
  EXPECT_FALSE(WebApiAnswer::Text(data, "id", &text));
  EXPECT_TRUE(WebApiAnswer::Bool(data, "flag", &flag));
  EXPECT_TRUE(flag);
  EXPECT_FALSE(WebApiAnswer::Bool(data, "id", &flag));
  EXPECT_FALSE(WebApiAnswer::Text(answer.Data()["nothing"], "x", &text));
}

// Opens a cipher text the way the browser does (AES-128-CBC, PKCS#7, base64)
// with the shipped key and IV; empty when it does not open.
std::string OpenCipherText(const std::string& text) {
  std::string sealed = FromBase64(text);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  std::string plain(sealed.size() + 16, '\0');
  int n = 0, tail = 0;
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

class WebApiTest : public LocalServiceTest {
 protected:
  void SetUp() override {
    LocalServiceTest::SetUp();
    Config::Instance()->Set(L"app/apiurl", service.Url());
  }
  void TearDown() override {
    Config::Instance()->Set(L"app/apiurl", L"");
    LocalServiceTest::TearDown();
  }

  // Calls |path| and expects a readable answer; returns it.
  WebApiAnswer Call(const wchar_t* path, const WebApiForm& form) {
    WebApiAnswer answer;
    EXPECT_EQ(WebApiAnswered, WebApiCall(path, form, &answer)) << Narrow(path);
    return answer;
  }

  WebApiForm Signed(const std::wstring& id, const std::wstring& token) {
    WebApiForm form;
    form.Add("id", id).Add("token", token);
    return form;
  }

  const std::wstring brand = L"维洛浏览器";
};

TEST_F(WebApiTest, FormArrivesIntactAtTheService) {
  WebApiForm form;
  form.Add("username", L"用户 &=+%?#/").Add("password", L"pa ss").Add("brand", brand);
  WebApiAnswer answer = Call(kWebApiRegister, form);
  EXPECT_EQ(200, answer.Code());
  Json::Value log = service.RequestsTo("/app/v1.0/register");
  ASSERT_EQ(1u, log.size());
  const Json::Value& pairs = log[0]["form"];
  ASSERT_EQ(3u, pairs.size());
  EXPECT_EQ("username", pairs[0][0].asString());
  EXPECT_EQ("\xE7\x94\xA8\xE6\x88\xB7 &=+%?#/", pairs[0][1].asString());
  EXPECT_EQ("pa ss", pairs[1][1].asString());
  EXPECT_EQ("\xE7\xBB\xB4\xE6\xB4\x9B\xE6\xB5\x8F\xE8\xA7\x88\xE5\x99\xA8", pairs[2][1].asString());
}

TEST_F(WebApiTest, TellsTransportFailureFromUnreadableAnswers) {
  struct Case {
    const char* path;
    int status;
    const char* body;
    int result;
  } cases[] = {
      {"/app/v1.0/version", 200, "", WebApiTransportFailed},  // an empty reply is no reply
      {"/app/v1.0/version", 500, "{\"code\":200}", WebApiTransportFailed},
      {"/app/v1.0/version", 404, "{\"code\":200}", WebApiTransportFailed},
      {"/app/v1.0/version", 200, "<html>busy</html>", WebApiUnreadable},
      {"/app/v1.0/version", 200, "{\"code\":\"200\"}", WebApiUnreadable},
      {"/app/v1.0/version", 200, "{\"code\":500,\"message\":\"down\"}", WebApiAnswered},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " " + c.body);
    Json::Value program;
    program["status"] = c.status;
    program["body"] = c.body;
    program["times"] = 1;
    ASSERT_TRUE(service.Program(c.path, program));
    WebApiAnswer answer;
    EXPECT_EQ(c.result,
              WebApiCall(kWebApiVersion, WebApiForm().Add("brand", brand).Add("type", L"PC"), &answer));
  }
  WebApiAnswer answer;
  Config::Instance()->Set(L"app/apiurl", L"");
  EXPECT_EQ(WebApiTransportFailed, WebApiCall(kWebApiVersion, WebApiForm(), &answer));
  Config::Instance()->Set(L"app/apiurl", L"http://127.0.0.1:1/");
  EXPECT_EQ(WebApiTransportFailed, WebApiCall(kWebApiVersion, WebApiForm(), &answer));
  EXPECT_EQ(L"http://127.0.0.1:1/app/v1.0/version", WebApiUrl(kWebApiVersion));
}

TEST_F(WebApiTest, ProgrammedAnswersComeBackAsWritten) {
  Json::Value program;
  program["code"] = 421;
  program["message"] = "no time left";
  program["data"]["proxy_token"] = "unused";
  ASSERT_TRUE(service.Program("/app/v1.0/connection_vpn_node", program));
  WebApiAnswer answer = Call(kWebApiConnectNode, Signed(L"1", L"t").Add("node_id", L"11"));
  EXPECT_EQ(WebApiAnswer::kNoTimeLeft, answer.Code());
  EXPECT_EQ("no time left", answer.Message());
}

TEST_F(WebApiTest, SignedInSessionWalksEveryAccountAndNodeEndpoint) {
  WebApiAnswer login = Call(
      kWebApiLogin, WebApiForm().Add("username", L"tester").Add("password", L"secret123").Add("type", L"PC"));
  ASSERT_EQ(200, login.Code());
  std::wstring id, token;
  bool canSelect = false;
  ASSERT_TRUE(WebApiAnswer::NumberText(login.Data(), "id", &id));
  ASSERT_TRUE(WebApiAnswer::Text(login.Data(), "token", &token));
  ASSERT_TRUE(WebApiAnswer::Bool(login.Data(), "select_permission", &canSelect));
  EXPECT_EQ(L"1001", id);
  EXPECT_TRUE(canSelect);

  WebApiAnswer info = Call(kWebApiUserInfo, Signed(id, token).Add("language", L"zh-CN"));
  ASSERT_EQ(200, info.Code());
  std::wstring name;
  EXPECT_TRUE(WebApiAnswer::Text(info.Data(), "name", &name));
  EXPECT_EQ(L"测试用户", name);

  WebApiAnswer nodes = Call(kWebApiUserNodeList, Signed(id, token).Add("language", L"zh-CN"));
  ASSERT_EQ(200, nodes.Code());
  ASSERT_TRUE(nodes.Data().isArray());
  ASSERT_EQ(3u, nodes.Data().size());
  std::wstring nodeId, port;
  std::string ip, area;
  ASSERT_TRUE(WebApiAnswer::NumberText(nodes.Data()[0], "id", &nodeId));
  ASSERT_TRUE(WebApiAnswer::NumberText(nodes.Data()[0], "port", &port));
  ASSERT_TRUE(WebApiAnswer::TextUtf8(nodes.Data()[0], "ip", &ip));
  ASSERT_TRUE(WebApiAnswer::TextUtf8(nodes.Data()[0], "area", &area));
  EXPECT_EQ("127.0.0.1", OpenCipherText(ip));
  EXPECT_EQ("\xE5\x8C\x97\xE4\xBA\xAC", OpenCipherText(area));  // 北京

  WebApiAnswer connect = Call(kWebApiConnectNode, Signed(id, token).Add("node_id", nodeId));
  ASSERT_EQ(200, connect.Code());
  std::wstring proxyToken;
  ASSERT_TRUE(WebApiAnswer::Text(connect.Data(), "proxy_token", &proxyToken));
  EXPECT_FALSE(proxyToken.empty());
  EXPECT_EQ(200, Call(kWebApiCheckDuration, Signed(id, token).Add("proxy_token", proxyToken)).Code());
  EXPECT_EQ(200, Call(kWebApiCancelConnection, Signed(id, token).Add("proxy_token", proxyToken)).Code());
  EXPECT_EQ(404, Call(kWebApiCheckDuration, Signed(id, token).Add("proxy_token", proxyToken)).Code());
  EXPECT_EQ(200, Call(kWebApiLogout, Signed(id, token)).Code());
  EXPECT_EQ(401, Call(kWebApiUserInfo, Signed(id, token).Add("language", L"zh-CN")).Code());
}

TEST_F(WebApiTest, AccountAnswersForBadInput) {
  EXPECT_EQ(401, Call(kWebApiLogin,
                      WebApiForm().Add("username", L"tester").Add("password", L"wrong").Add("type", L"PC"))
                     .Code());
  EXPECT_EQ(400, Call(kWebApiLogin, WebApiForm().Add("username", L"tester")).Code());
  WebApiForm newUser;
  newUser.Add("username", L"新用户").Add("password", L"pw").Add("brand", brand);
  EXPECT_EQ(200, Call(kWebApiRegister, newUser).Code());
  EXPECT_EQ(409, Call(kWebApiRegister, newUser).Code());
  EXPECT_EQ(200, Call(kWebApiLogin,
                      WebApiForm().Add("username", L"新用户").Add("password", L"pw").Add("type", L"PC"))
                     .Code());
  EXPECT_EQ(401, Call(kWebApiUserNodeList, WebApiForm().Add("id", L"1001").Add("language", L"zh-CN")).Code());
}

TEST_F(WebApiTest, NoVpnAccessAndNoTimeLeft) {
  Json::Value state = service.State();
  state["users"][0]["vpn_access"] = false;
  state["users"][0]["minutes_left"] = 0;
  Json::Value parts;
  parts["users"] = state["users"];
  parts["anonymous_vpn_access"] = false;
  ASSERT_TRUE(service.SetState(parts));
  WebApiAnswer login = Call(
      kWebApiLogin, WebApiForm().Add("username", L"tester").Add("password", L"secret123").Add("type", L"PC"));
  std::wstring id, token;
  ASSERT_TRUE(WebApiAnswer::NumberText(login.Data(), "id", &id));
  ASSERT_TRUE(WebApiAnswer::Text(login.Data(), "token", &token));
  EXPECT_EQ(WebApiAnswer::kNoVpnAccess,
            Call(kWebApiUserNodeList, Signed(id, token).Add("language", L"zh-CN")).Code());
  EXPECT_EQ(WebApiAnswer::kNoTimeLeft,
            Call(kWebApiConnectNode, Signed(id, token).Add("node_id", L"11")).Code());
  EXPECT_EQ(
      WebApiAnswer::kNoVpnAccess,
      Call(kWebApiAnonymousNodeList, WebApiForm().Add("brand", brand).Add("language", L"zh-CN")).Code());
}

TEST_F(WebApiTest, AnonymousConnectionAndTheServiceLists) {
  WebApiAnswer nodes =
      Call(kWebApiAnonymousNodeList, WebApiForm().Add("brand", brand).Add("language", L"zh-CN"));
  ASSERT_EQ(200, nodes.Code());
  ASSERT_EQ(1u, nodes.Data().size());
  std::wstring nodeId, proxyToken;
  ASSERT_TRUE(WebApiAnswer::NumberText(nodes.Data()[0], "id", &nodeId));
  WebApiAnswer connect =
      Call(kWebApiAnonymousConnectNode, WebApiForm().Add("brand", brand).Add("node_id", nodeId));
  ASSERT_EQ(200, connect.Code());
  ASSERT_TRUE(WebApiAnswer::Text(connect.Data(), "proxy_token", &proxyToken));
  EXPECT_EQ(200, Call(kWebApiAnonymousCancelConnection,
                      WebApiForm().Add("brand", brand).Add("proxy_token", proxyToken))
                     .Code());

  WebApiAnswer white = Call(kWebApiWhiteList, WebApiForm().Add("brand", brand));
  ASSERT_EQ(200, white.Code());
  ASSERT_EQ(2u, white.Data().size());
  std::string domain;
  ASSERT_TRUE(WebApiAnswer::TextUtf8(white.Data()[0], "domain", &domain));
  EXPECT_EQ("example.com", OpenCipherText(domain));

  WebApiForm mirrors;
  mirrors.Add("latest_time", L"0").Add("platform", L"3").Add("client_version", L"0").Add("brand", brand);
  WebApiAnswer list = Call(kWebApiDomainList, mirrors);
  ASSERT_EQ(200, list.Code());
  long long maxTime = 0;
  ASSERT_TRUE(WebApiAnswer::Number(list.Data(), "max_time", &maxTime));
  const Json::Value& items = list.Data()["domain_list"];
  ASSERT_EQ(1u, items.size());
  std::string source;
  ASSERT_TRUE(WebApiAnswer::TextUtf8(items[0], "source_url", &source));
  EXPECT_EQ("http://blocked.example.com", OpenCipherText(source));
  // Asking again from the latest time brings nothing new.
  WebApiForm again;
  again.Add("latest_time", std::to_wstring(maxTime))
      .Add("platform", L"3")
      .Add("client_version", L"0")
      .Add("brand", brand);
  EXPECT_EQ(0u, Call(kWebApiDomainList, again).Data()["domain_list"].size());

  WebApiAnswer version = Call(kWebApiVersion, WebApiForm().Add("brand", brand).Add("type", L"PC"));
  std::wstring text;
  ASSERT_TRUE(WebApiAnswer::Text(version.Data(), "version", &text));
  EXPECT_EQ(L"5.5.2", text);
  ASSERT_TRUE(WebApiAnswer::Text(version.Data(), "url", &text));
  EXPECT_EQ(service.Url(L"files/installer.exe"), text);

  WebApiForm launch;
  launch.Add("brand", brand).Add("platform", L"PC").Add("clientversion", L"5.5.2");
  EXPECT_EQ(200, Call(kWebApiLaunchLog, launch).Code());
  EXPECT_EQ(1, service.State()["launches"].asInt());
}

}  // namespace
