/*
 * Parses one web-API reply into its code, message and root, and reads typed fields of any object
 * through Member. Member yields null for a non-object or a missing key, so every reader fails
 * there rather than throwing.
 */
#include "net/webapianswer.h"

#include <cstring>
#include <memory>

#include "base/strconv.h"

namespace {

const Json::Value* Member(const Json::Value& object, const char* key) {
  if (!object.isObject()) return nullptr;
  return object.find(key, key + strlen(key));
}

bool IsWholeNumber(const Json::Value& value) {
  return value.isIntegral();
}

}  // namespace

bool WebApiAnswer::Parse(const std::string& reply) {
  // State is reset first, so after a failed Parse Code() is 0, Message() is empty and Data() is
  // null.
  m_root = Json::Value();
  m_code = 0;
  m_message.clear();
  Json::CharReaderBuilder builder;
  builder["allowComments"] = true;
  builder["failIfExtra"] = true;
  builder["rejectDupKeys"] = true;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string errors;
  // A zero byte has no place in JSON text, and the reader would take it
  // for the end of the reply.
  if (reply.empty() || reply.find('\0') != std::string::npos) return false;
  if (!reader->parse(reply.data(), reply.data() + reply.size(), &root, &errors)) return false;
  if (!root.isObject()) return false;
  const Json::Value* code = Member(root, "code");
  // A missing, fractional or out-of-int code fails the whole answer; "message" is optional and is
  // kept only when it is a string.
  if (!code || !IsWholeNumber(*code) || !code->isInt()) return false;
  m_code = code->asInt();
  const Json::Value* message = Member(root, "message");
  if (message && message->isString()) m_message = message->asString();
  // The root is kept only once every check has passed.
  m_root = std::move(root);
  return true;
}

bool WebApiAnswer::Number(const Json::Value& object, const char* key, long long* out) {
  const Json::Value* value = Member(object, key);
  // The value must fit a signed 64-bit integer. NumberText goes through here, so a key holding 42
  // yields "42" and one above that range fails.
  if (!value || !IsWholeNumber(*value) || !value->isInt64()) return false;
  *out = value->asInt64();
  return true;
}

bool WebApiAnswer::NumberText(const Json::Value& object, const char* key, std::wstring* out) {
  long long number = 0;
  if (!Number(object, key, &number)) return false;
  *out = std::to_wstring(number);
  return true;
}

bool WebApiAnswer::TextUtf8(const Json::Value& object, const char* key, std::string* out) {
  const Json::Value* value = Member(object, key);
  if (!value || !value->isString()) return false;
  *out = value->asString();
  return true;
}

bool WebApiAnswer::Text(const Json::Value& object, const char* key, std::wstring* out) {
  std::string text;
  if (!TextUtf8(object, key, &text)) return false;
  *out = Utf8ToWide(text);
  return true;
}

bool WebApiAnswer::Bool(const Json::Value& object, const char* key, bool* out) {
  const Json::Value* value = Member(object, key);
  if (!value || !value->isBool()) return false;
  *out = value->asBool();
  return true;
}
