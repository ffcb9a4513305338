/*
 * Posts form-encoded fields to the web API and reads its JSON answer. Helpers zero out texts and
 * read JSON strings or integers as wide text. CallWebApi runs PostWebApi and then ReadApiAnswer.
 * With secret set, the value copies and the assembled form that PostWebApi builds are zeroed once
 * used; the field keys are not.
 */
#include "net/sessionapi.h"

#include <windows.h>

#include "base/languagemanager.h"
#include "base/strconv.h"
#include "net/httprequest.h"
#include "net/webapi.h"

void WipeText(std::wstring* text) {
  // SecureZeroMemory is used because an ordinary fill right before clear may be dropped as a dead
  // store.
  if (!text->empty()) SecureZeroMemory(&(*text)[0], text->size() * sizeof(wchar_t));
  text->clear();
}

void WipeText(std::string* text) {
  if (!text->empty()) SecureZeroMemory(&(*text)[0], text->size());
  text->clear();
}

// Only integral JSON values are taken. Signed is tried first, so only values above the int64 range
// reach the unsigned branch.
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
    form += WebApiForm::Encode(WideToUtf8(field.first));
    form.push_back('=');
    std::string value = WideToUtf8(field.second);
    std::string encoded = WebApiForm::Encode(value);
    form += encoded;
    if (secret) {
      WipeText(&value);
      WipeText(&encoded);
    }
  }
  std::wstring body = Utf8ToWide(form);
  if (secret) WipeText(&form);
  reply->clear();
  // Only a negative HttpPost result counts as no reply. Any other result leaves whatever came back
  // in reply.
  int sent = HttpPost(*reply, WebApiUrl(path), body);
  if (secret) WipeText(&body);
  return sent >= 0;
}

ApiAnswer ReadApiAnswer(const std::string& reply) {
  ApiAnswer answer;
  // The received flag is set even when parsing fails, so callers can tell no answer apart from an
  // unreadable one.
  answer.received = true;
  WebApiAnswer parsed;
  if (!parsed.Parse(reply)) return answer;
  answer.parsed = true;
  answer.code = parsed.Code();
  answer.data = parsed.Data();
  return answer;
}

ApiAnswer CallWebApi(const wchar_t* path, const ApiFields& fields, bool secret) {
  std::string reply;
  if (!PostWebApi(path, fields, &reply, secret)) return ApiAnswer();
  return ReadApiAnswer(reply);
}

std::wstring ApiLanguage() {
  return LanguageManager::Instance()->LocaleCode();
}

void WipeFields(ApiFields* fields) {
  for (auto& field : *fields) WipeText(&field.second);
}

std::wstring JsonLooseText(const Json::Value& value) {
  std::wstring text;
  // A JSON string is preferred, and a number becomes its decimal text. Anything else, null
  // included, gives the empty text.
  if (JsonWideText(value, &text) || JsonIntText(value, &text)) return text;
  return std::wstring();
}
