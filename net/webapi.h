#pragma once

#include <json/json.h>

#include <string>
#include <utility>
#include <vector>

// The web API: form-encoded POSTs to the base address in the setting
// "app/apiurl" (which ends with "/") followed by an endpoint's path, and JSON
// answers with an integer "code", a "message" that is never shown and the
// "data" of the call. Every call is synchronous on the caller's thread.

// The endpoints.
extern const wchar_t kWebApiLogin[];
extern const wchar_t kWebApiLogout[];
extern const wchar_t kWebApiRegister[];
extern const wchar_t kWebApiUserInfo[];
extern const wchar_t kWebApiUserNodeList[];
extern const wchar_t kWebApiAnonymousNodeList[];
extern const wchar_t kWebApiConnectNode[];
extern const wchar_t kWebApiAnonymousConnectNode[];
extern const wchar_t kWebApiCancelConnection[];
extern const wchar_t kWebApiAnonymousCancelConnection[];
extern const wchar_t kWebApiCheckDuration[];
extern const wchar_t kWebApiWhiteList[];
extern const wchar_t kWebApiDomainList[];
extern const wchar_t kWebApiVersion[];
extern const wchar_t kWebApiLaunchLog[];

// The codes the callers tell apart.
const int kWebApiSuccess = 200;
const int kWebApiNoVpnAccess = 403;
const int kWebApiNoTimeLeft = 421;

struct ApiAnswer {
  bool received = false;  // the service answered with a body
  bool parsed = false;    // the body is one JSON object with an integer "code"
  int code = 0;           // "code" of a parsed answer, else 0
  Json::Value data;       // "data" (null when absent)
  bool ok() const { return parsed && code == kWebApiSuccess; }
};

using ApiFields = std::vector<std::pair<std::wstring, std::wstring>>;

// Builds the body from |fields| (in order, values percent-encoded as UTF-8),
// posts it to the base address followed by |path| and reads the answer. With
// |secret| set the body buffers are wiped after the request (they carry a
// password or a token).
ApiAnswer CallWebApi(const wchar_t* path, const ApiFields& fields, bool secret = false);

// The two halves of CallWebApi: the request (false when no base address is
// set or no body came back) and the reading of the answer.
bool PostWebApi(const wchar_t* path, const ApiFields& fields, std::string* reply, bool secret = false);
// Takes one JSON object (comments allowed, nothing after it, no repeated
// key) with an integer "code"; anything else is not parsed.
ApiAnswer ReadApiAnswer(const std::string& reply);

// The full address of an endpoint: the setting "app/apiurl" followed by |path|.
std::wstring WebApiUrl(const std::wstring& path);

// The request body: name=value pairs joined by "&", in order, each name and
// value UTF-8 and percent-encoded so that Chinese text and "&", "=", "+",
// "%" arrive intact. With |secret| set the intermediate buffers are wiped.
std::string WebApiFormBody(const ApiFields& fields, bool secret = false);

// Overwrites a text's characters before it is released.
void WipeText(std::wstring* text);
void WipeText(std::string* text);
// Wipes the values of |fields| (they may carry a password or a token).
void WipeFields(ApiFields* fields);

// The decimal text of an integral JSON number; false for anything else.
bool JsonIntText(const Json::Value& value, std::wstring* out);
// A JSON string as UTF-16; false for anything else.
bool JsonWideText(const Json::Value& value, std::wstring* out);
// A text field of an answer: a string as it is, an integral number as
// decimal text, anything else (or nothing) empty.
std::wstring JsonLooseText(const Json::Value& value);

// The "language" field of the calls that send one.
std::wstring ApiLanguage();
