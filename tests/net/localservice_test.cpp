#include <gtest/gtest.h>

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
