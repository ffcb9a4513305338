#include "net/sessionapi.h"

#include <windows.h>

#include <memory>

#include "base/config.h"
#include "base/strconv.h"
#include "net/httprequest.h"

namespace {

void AppendEncoded(std::string* out, const std::string& value) {
  static const char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : value) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out->push_back(static_cast<char>(c));
    } else {
      out->push_back('%');
      out->push_back(kHex[c >> 4]);
      out->push_back(kHex[c & 0x0F]);
    }
  }
}

}  // namespace

void WipeText(std::wstring* text) {
  if (!text->empty()) SecureZeroMemory(&(*text)[0], text->size() * sizeof(wchar_t));
  text->clear();
}

void WipeText(std::string* text) {
  if (!text->empty()) SecureZeroMemory(&(*text)[0], text->size());
  text->clear();
}

bool ParseApiAnswer(const std::string& reply, Json::Value* root) {
  Json::CharReaderBuilder builder;
  builder["allowComments"] = true;
  builder["collectComments"] = false;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value value;
  std::string errors;
  if (!reader->parse(reply.data(), reply.data() + reply.size(), &value, &errors)) return false;
  if (!value.isObject()) return false;
  *root = std::move(value);
  return true;
}

bool JsonIntText(const Json::Value& value, std::wstring* out) {
  if (value.isInt64()) {
    *out = std::to_wstring(value.asInt64());
    return true;
  }
  if (value.isUInt64()) {
    *out = std::to_wstring(value.asUInt64());
    return true;
  }
  return false;
}

bool JsonWideText(const Json::Value& value, std::wstring* out) {
  if (!value.isString()) return false;
  *out = Utf8ToWide(value.asString());
  return true;
}

bool PostWebApi(const wchar_t* path, const ApiFields& fields, std::string* reply, bool secret) {
  std::string form;
  for (const auto& field : fields) {
    if (!form.empty()) form.push_back('&');
    AppendEncoded(&form, WideToUtf8(field.first));
    form.push_back('=');
    std::string value = WideToUtf8(field.second);
    AppendEncoded(&form, value);
    if (secret) WipeText(&value);
  }
  std::wstring body = Utf8ToWide(form);
  if (secret) WipeText(&form);
  reply->clear();
  int sent = HttpPost(*reply, Config::Instance()->Get(L"app/apiurl") + path, body);
  if (secret) WipeText(&body);
  return sent >= 0;
}

ApiAnswer ReadApiAnswer(const std::string& reply) {
  ApiAnswer answer;
  answer.received = true;
  Json::Value root;
  if (!ParseApiAnswer(reply, &root)) return answer;
  answer.parsed = true;
  const Json::Value& code = root["code"];
  answer.code = code.isInt() ? code.asInt() : 0;
  answer.data = root["data"];
  return answer;
}

ApiAnswer CallWebApi(const wchar_t* path, const ApiFields& fields, bool secret) {
  std::string reply;
  if (!PostWebApi(path, fields, &reply, secret)) return ApiAnswer();
  return ReadApiAnswer(reply);
}

std::wstring ApiLanguage() {
  return L"en";
}

void WipeFields(ApiFields* fields) {
  for (auto& field : *fields) WipeText(&field.second);
}

std::wstring JsonLooseText(const Json::Value& value) {
  std::wstring text;
  if (JsonWideText(value, &text) || JsonIntText(value, &text)) return text;
  return std::wstring();
}
