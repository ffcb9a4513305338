#include <gtest/gtest.h>

#include <vector>

#include "tests/net/local_service_fixture.h"

// The service itself: it comes up on 127.0.0.1, answers its control
// endpoints and goes away with Stop.
TEST(LocalServiceLifeTest, StartsAnswersAndStops) {
  LocalService service;
  ASSERT_TRUE(service.Start()) << service.Error();
  EXPECT_NE(0, service.Port());
  int status = 0;
  std::string reply;
  ASSERT_TRUE(service.Control("GET", "/__control/ping", "", &status, &reply));
  EXPECT_EQ(200, status);
  EXPECT_TRUE(ParseJson(reply)["ok"].asBool());
  service.Stop();
  EXPECT_FALSE(service.IsRunning());
}

class LocalServiceControlTest : public LocalServiceTest {};

// Programs serve their count of requests and then give way to the next one
// (or to the path's own answer); control calls stay out of the request log.
TEST_F(LocalServiceControlTest, ProgramsQueueAndTheLogKeepsOnlyRealRequests) {
  Json::Value first;
  first["status"] = 503;
  first["times"] = 2;
  Json::Value second;
  second["body"] = "second";
  second["times"] = 1;
  ASSERT_TRUE(service.Program("/files/pattern", first));
  ASSERT_TRUE(service.Program("/files/pattern", second));
  std::vector<int> statuses;
  std::vector<std::string> bodies;
  for (int i = 0; i < 4; ++i) {
    int status = 0;
    std::string reply;
    ASSERT_TRUE(service.Control("GET", "/files/pattern?size=3", "", &status, &reply));
    statuses.push_back(status);
    bodies.push_back(reply);
  }
  EXPECT_EQ((std::vector<int>{503, 503, 200, 200}), statuses);
  EXPECT_EQ("second", bodies[2]);
  EXPECT_EQ(PatternBytes(3), bodies[3]);
  Json::Value log = service.Requests();
  ASSERT_EQ(4u, log.size());
  EXPECT_EQ("/files/pattern?size=3", log[0]["target"].asString());

  ASSERT_TRUE(service.Reset());
  EXPECT_EQ(0u, service.Requests().size());
}

TEST_F(LocalServiceControlTest, RefusesBrokenControlCalls) {
  int status = 0;
  std::string reply;
  ASSERT_TRUE(service.Control("POST", "/__control/program", "{not json", &status, &reply));
  EXPECT_EQ(400, status);
  ASSERT_TRUE(service.Control("POST", "/__control/program", "{\"path\":\"relative\"}", &status, &reply));
  EXPECT_EQ(400, status);
  ASSERT_TRUE(service.Control("POST", "/__control/state", "{\"no_such_part\":1}", &status, &reply));
  EXPECT_EQ(400, status);
  ASSERT_TRUE(service.Control("GET", "/__control/nothing", "", &status, &reply));
  EXPECT_EQ(404, status);
  // A web-API endpoint wants a POST with a form.
  ASSERT_TRUE(service.Control("GET", "/app/v1.0/version", "", &status, &reply));
  EXPECT_EQ(405, status);
}

TEST(LocalServiceKeyTest, UsesTheKeyAndIvItIsGiven) {
  LocalService service;
  LocalService::Options options;
  options.key = "0123456789abcdef";
  options.iv = "fedcba9876543210";
  ASSERT_TRUE(service.Start(options)) << service.Error();
  Json::Value parts;
  parts["white_list"].append("a.example");
  ASSERT_TRUE(service.SetState(parts));
  int status = 0;
  std::string reply;
  // The service takes its form through the control client too.
  ASSERT_TRUE(service.Control("POST", "/app/v1.0/list_web_url", "brand=x", &status, &reply));
  EXPECT_EQ(200, status);
  Json::Value answer = ParseJson(reply);
  ASSERT_EQ(200, answer["code"].asInt()) << reply;
  // AES-128-CBC of "a.example" under that key and IV, base64 (as the openssl tool gives it).
  EXPECT_EQ("6efVPnazoYGqapr7dhgYnw==", answer["data"][0]["domain"].asString());
}
