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

// Every call ends within its deadline, from connecting to the answer's last
// byte, and takes an answer of at most kWebApiMaxAnswer bytes: a service
// that stalls, trickles or never ends its answer holds the calling thread no
// longer than that, and the call fails as one that got no answer. The
// mirror list's first answer holds the whole list, so its call has the time
// to bring it over a slow link.
constexpr unsigned long kWebApiDeadlineMs = 10 * 1000;
constexpr unsigned long kMirrorListDeadlineMs = 120 * 1000;
constexpr size_t kWebApiMaxAnswer = 16 * 1024 * 1024;
// Replaces the deadlines and the cap; 0 puts a default back.
void SetWebApiBoundsForTesting(unsigned long deadlineMs, unsigned long mirrorListDeadlineMs,
                               size_t maxAnswer);

// Builds the body from |fields| (in order, values percent-encoded as UTF-8),
// posts it to the base address followed by |path| and reads the answer. With
// |secret| set the body buffers are wiped after the request (they carry a
// password or a token).
ApiAnswer CallWebApi(const wchar_t* path, const ApiFields& fields, bool secret = false);

// The two halves of CallWebApi: the request (false when no base address is
// set or no body came back) and the reading of the answer.
bool PostWebApi(const wchar_t* path, const ApiFields& fields, std::string* reply, bool secret = false);
// Takes one JSON object (comments allowed, nothing after it, no repeated
// key, nested at most kWebApiMaxDepth deep) with an integer "code";
// anything else is not parsed. Nothing the JSON reader meets in a reply
// gets past this point as more than "not parsed".
ApiAnswer ReadApiAnswer(const std::string& reply);
// Answers hold a few levels: the mirror list's fields lie five deep.
constexpr int kWebApiMaxDepth = 16;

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

// The readers of an answer's values. None of them throws, whatever the
// value's kind (jsoncpp's own accessors throw on a value of another kind):
// a value of the wrong kind is reported, and the caller takes the answer as
// one that does not parse.

// The member |name| of an object; a null value when |object| is not an
// object or has no such member.
const Json::Value& JsonMember(const Json::Value& object, const char* name);
// The decimal text of an integral JSON number; false for anything else.
bool JsonIntText(const Json::Value& value, std::wstring* out);
// A JSON string as UTF-16, or as its UTF-8 bytes; false for anything else.
bool JsonWideText(const Json::Value& value, std::wstring* out);
bool JsonUtf8Text(const Json::Value& value, std::string* out);
// A text field that may be missing: a string as it is, an integral number
// as decimal text, nothing (or null) as the empty text; false for anything
// else.
bool JsonOptionalText(const Json::Value& value, std::wstring* out);
// A flag that may be missing (false); false for a value that is not a
// boolean.
bool JsonOptionalBool(const Json::Value& value, bool* out);

// The "language" field of the calls that send one.
std::wstring ApiLanguage();
