/*
 * Checks that Config is a singleton, that unset keys read empty, and that Set overwrites earlier
 * values.
 */
#include "base/config.h"

#include <gtest/gtest.h>

TEST(ConfigTest, UnsetKeyIsEmptyAndSetReplaces) {
  Config* config = Config::Instance();
  EXPECT_EQ(config, Config::Instance());
  EXPECT_EQ(L"", config->Get(L"test/never-set"));
  config->Set(L"test/key", L"维洛");
  config->Set(L"test/key", L"second");
  EXPECT_EQ(L"second", config->Get(L"test/key"));
}
