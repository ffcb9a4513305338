#pragma once

#include <gtest/gtest.h>
#include <json/json.h>

#include <string>

#include "tests/support/net/local_service.h"
#include "tests/support/platform/temp_dir.h"

// The settings the protection services read, a fresh database file at
// schema version 4 in a temporary folder, and helpers to make and read the
// cipher texts the web service uses.
class ProtectionDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // Base64 cipher text of |plain| as the web service sends it.
  static std::string Seal(const std::string& plain);
  static std::wstring SealW(const std::string& plain);
  static std::string Open(const std::string& cipherText);
  // The value of an `info` key, "<none>" when it has no row.
  static std::wstring Info(const std::wstring& key);

  TempDir dir;
};

// The same with a fresh local web service as the web API.
class ProtectionServiceTest : public ProtectionDatabaseTest {
 protected:
  void SetUp() override;
  void TearDown() override { service.Stop(); }

  // Answers the next calls of |path| (an endpoint such as
  // "app/v1.0/login") with the given web-API answer.
  bool ProgramAnswer(const std::string& endpoint, const Json::Value& answer, int times = 1);
  // Answers the next calls of |endpoint| with a raw body.
  bool ProgramBody(const std::string& endpoint, const std::string& body, int times = 1);
  // The form fields the service received on |endpoint|, oldest call first.
  Json::Value Calls(const std::string& endpoint);
  // One form field of one received call ("" when absent).
  static std::string Field(const Json::Value& call, const std::string& name);
  // The request path of an endpoint under the configured base address.
  static std::string PathOf(const std::string& endpoint) { return "/" + endpoint; }

  LocalService service;
};
