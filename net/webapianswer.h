#pragma once

#include <json/json.h>

#include <string>

// One web-API answer: a JSON object with an integer "code", a "message"
// that is never shown and the "data" of the call. Readers of "data" check
// the types they expect; a field of another type is a failed answer.
class WebApiAnswer {
 public:
  static constexpr int kSuccess = 200;
  static constexpr int kNoVpnAccess = 403;
  static constexpr int kNoTimeLeft = 421;

  // False when the reply is not one JSON object (comments allowed, nothing
  // after it) or has no integer "code".
  bool Parse(const std::string& reply);

  int Code() const { return m_code; }
  bool IsSuccess() const { return m_code == kSuccess; }
  const std::string& Message() const { return m_message; }
  const Json::Value& Data() const { return m_root["data"]; }

  // |object|[key] as an integer, written as decimal text.
  static bool NumberText(const Json::Value& object, const char* key, std::wstring* out);
  static bool Number(const Json::Value& object, const char* key, long long* out);
  // |object|[key] as a UTF-8 text, converted to UTF-16.
  static bool Text(const Json::Value& object, const char* key, std::wstring* out);
  static bool TextUtf8(const Json::Value& object, const char* key, std::string* out);
  static bool Bool(const Json::Value& object, const char* key, bool* out);

 private:
  Json::Value m_root;
  int m_code = 0;
  std::string m_message;
};
