/*
 * Wraps the web API's request and answer handling. PostWebApi builds the form body and sends it
 * through HttpPost with the deadline and size cap that BoundsOf picks for the endpoint.
 * ReadApiAnswer turns the raw reply into an ApiAnswer, and CallWebApi chains the two. The bounds
 * live in atomics that SetWebApiBoundsForTesting may replace, and each call reads them once when
 * it starts. The Json helpers check a value's kind before reading it, so no accessor that throws
 * is reached.
 */
#include "net/webapi.h"

#include <windows.h>

#include <atomic>
#include <cstring>
#include <exception>
#include <memory>

#include "base/config.h"
#include "base/languagemanager.h"
#include "base/strconv.h"
#include "base/urlutils.h"
#include "net/httprequest.h"

const wchar_t kWebApiLogin[] = L"app/v1.0/login";
const wchar_t kWebApiLogout[] = L"app/v1.0/logout";
const wchar_t kWebApiRegister[] = L"app/v1.0/register";
const wchar_t kWebApiUserInfo[] = L"app/v1.0/user_info";
const wchar_t kWebApiUserNodeList[] = L"app/v1.2/user_node_list";
const wchar_t kWebApiAnonymousNodeList[] = L"app/v1.1/no_login_user_node_list";
const wchar_t kWebApiConnectNode[] = L"app/v1.0/connection_vpn_node";
const wchar_t kWebApiAnonymousConnectNode[] = L"app/v1.0/no_login_connection_vpn_node";
const wchar_t kWebApiCancelConnection[] = L"app/v1.0/cancel_connection";
const wchar_t kWebApiAnonymousCancelConnection[] = L"app/v1.0/no_login_cancel_connection";
const wchar_t kWebApiCheckDuration[] = L"app/v1.0/check_duration";
const wchar_t kWebApiWhiteList[] = L"app/v1.0/list_web_url";
const wchar_t kWebApiDomainList[] = L"app/v1.0/domain_list";
const wchar_t kWebApiVersion[] = L"app/v1.0/version";
const wchar_t kWebApiLaunchLog[] = L"app/v1.0/log_client_launch";

namespace {

// BoundsOf reads these at the start of every call; they are atomic so a test can replace them
// while calls run on other threads.
std::atomic<unsigned long> g_deadlineMs{kWebApiDeadlineMs};
std::atomic<unsigned long> g_mirrorListDeadlineMs{kMirrorListDeadlineMs};
std::atomic<size_t> g_maxAnswer{kWebApiMaxAnswer};

// The path is matched by its text, not by its pointer, so any copy of the domain-list path also
// gets the longer deadline; every other path gets the common one.
HttpReplyBounds BoundsOf(const wchar_t* path) {
  HttpReplyBounds bounds;
  bounds.deadlineMs =
      wcscmp(path, kWebApiDomainList) == 0 ? g_mirrorListDeadlineMs.load() : g_deadlineMs.load();
  bounds.maxReply = g_maxAnswer;
  return bounds;
}

}  // namespace

void SetWebApiBoundsForTesting(unsigned long deadlineMs, unsigned long mirrorListDeadlineMs,
                               size_t maxAnswer) {
  // Zero restores a default, so SetWebApiBoundsForTesting(0, 0, 0) puts all three back.
  g_deadlineMs = deadlineMs ? deadlineMs : kWebApiDeadlineMs;
  g_mirrorListDeadlineMs = mirrorListDeadlineMs ? mirrorListDeadlineMs : kMirrorListDeadlineMs;
  g_maxAnswer = maxAnswer ? maxAnswer : kWebApiMaxAnswer;
}

std::wstring WebApiUrl(const std::wstring& path) {
  return Config::Instance()->Get(L"app/apiurl") + path;
}

// Names are encoded as well as values. With |secret| set, only the per-field copies are wiped
// here; the returned form still holds the text, and wiping it is the caller's job.
std::string WebApiFormBody(const ApiFields& fields, bool secret) {
  std::string form;
  for (const auto& field : fields) {
    if (!form.empty()) form.push_back('&');
    form += UrlEncodeKeepingUnreserved(WideToUtf8(field.first));
    form.push_back('=');
    std::string value = WideToUtf8(field.second);
    std::string encoded = UrlEncodeKeepingUnreserved(value);
    form += encoded;
    if (secret) {
      WipeText(&value);
      WipeText(&encoded);
    }
  }
  return form;
}

bool PostWebApi(const wchar_t* path, const ApiFields& fields, std::string* reply, bool secret) {
  // The reply is cleared first, so every false return leaves |reply| empty.
  reply->clear();
  if (Config::Instance()->Get(L"app/apiurl").empty()) return false;
  std::string form = WebApiFormBody(fields, secret);
  // HttpPost takes the body as wide text. The form is wiped as soon as the wide copy exists, and
  // the wide copy once the request is over.
  std::wstring body = Utf8ToWide(form);
  if (secret) WipeText(&form);
  int sent = HttpPost(*reply, WebApiUrl(path), body, BoundsOf(path));
  if (secret) WipeText(&body);
  // Only a negative HttpPost result counts as a failed request; ReadApiAnswer judges the reply's
  // content later.
  return sent >= 0;
}

ApiAnswer ReadApiAnswer(const std::string& reply) {
  ApiAnswer answer;
  // This is set before any check: a reply that reached this function came back from the service.
  // Even an unparsable one is thus told apart from the default ApiAnswer that CallWebApi returns
  // when the post failed.
  answer.received = true;
  // A zero byte has no place in JSON text, and the reader would take it for
  // the end of the reply.
  if (reply.empty() || reply.find('\0') != std::string::npos) return answer;
  Json::CharReaderBuilder builder;
  builder["allowComments"] = true;
  builder["failIfExtra"] = true;
  builder["rejectDupKeys"] = true;
  builder["stackLimit"] = kWebApiMaxDepth;
  Json::Value root;
  try {
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    // The reader throws where it gives up (an answer nested too deep among
    // them), and reports the rest by its result.
    if (!reader->parse(reply.data(), reply.data() + reply.size(), &root, &errors)) return answer;
  } catch (const std::exception&) {
    return answer;
  }
  const Json::Value& code = JsonMember(root, "code");
  // A root that is not an object yields a null "code" and stops here. An integral code beyond the
  // int range, such as 3000000000, also fails isInt and leaves the answer unparsed.
  if (!code.isIntegral() || !code.isInt()) return answer;
  answer.parsed = true;
  answer.code = code.asInt();
  answer.data = JsonMember(root, "data");
  return answer;
}

ApiAnswer CallWebApi(const wchar_t* path, const ApiFields& fields, bool secret) {
  std::string reply;
  if (!PostWebApi(path, fields, &reply, secret)) return ApiAnswer();
  return ReadApiAnswer(reply);
}

void WipeText(std::wstring* text) {
  // SecureZeroMemory is used because a plain overwrite of memory about to be released may be
  // dropped by the compiler; its size is in bytes, hence the multiplication.
  if (!text->empty()) SecureZeroMemory(&(*text)[0], text->size() * sizeof(wchar_t));
  text->clear();
}

void WipeText(std::string* text) {
  if (!text->empty()) SecureZeroMemory(&(*text)[0], text->size());
  text->clear();
}

void WipeFields(ApiFields* fields) {
  for (auto& field : *fields) WipeText(&field.second);
}

const Json::Value& JsonMember(const Json::Value& object, const char* name) {
  if (!object.isObject()) return Json::Value::nullSingleton();
  const Json::Value* member = object.find(name, name + strlen(name));
  return member ? *member : Json::Value::nullSingleton();
}

// The value is tried as signed first; a number above the signed 64-bit range, such as
// 18446744073709551615, is written through the unsigned branch.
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

bool JsonUtf8Text(const Json::Value& value, std::string* out) {
  if (!value.isString()) return false;
  *out = value.asString();
  return true;
}

bool JsonWideText(const Json::Value& value, std::wstring* out) {
  std::string text;
  if (!JsonUtf8Text(value, &text)) return false;
  *out = Utf8ToWide(text);
  return true;
}

bool JsonOptionalText(const Json::Value& value, std::wstring* out) {
  if (value.isNull()) {
    out->clear();
    return true;
  }
  // A string is tried first; an integral number such as 42 becomes "42"; a boolean, an array or an
  // object fails both readers.
  return JsonWideText(value, out) || JsonIntText(value, out);
}

bool JsonOptionalBool(const Json::Value& value, bool* out) {
  if (value.isNull()) {
    *out = false;
    return true;
  }
  if (!value.isBool()) return false;
  *out = value.asBool();
  return true;
}

std::wstring ApiLanguage() {
  return LanguageManager::Instance()->LocaleCode();
}
