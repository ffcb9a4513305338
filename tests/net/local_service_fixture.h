#pragma once

#include <gtest/gtest.h>

#include "tests/support/net/local_service.h"
#include "tests/support/platform/temp_dir.h"

// A test against a fresh local web service.
class LocalServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(service.Start(ServiceOptions())) << service.Error(); }
  void TearDown() override { service.Stop(); }
  virtual LocalService::Options ServiceOptions() { return LocalService::Options(); }

  // The narrow form of an address, for the paths the service logs.
  static std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

  LocalService service;
  TempDir dir;
};

// The same with the TLS ports, their certificates from a trusted test
// authority among them (LocalService::Options::tlsAuthority).
class LocalServiceTlsTest : public LocalServiceTest {
 protected:
  LocalService::Options ServiceOptions() override {
    LocalService::Options options;
    options.tlsAuthority = true;
    return options;
  }
};
