#pragma once

#include <json/json.h>

#include <string>
#include <utility>
#include <vector>

// One web-API call as the account, VPN, mirror-list and updater code make
// it: a form-encoded POST to the configured base address plus |path|, and
// the JSON answer read into its parts.
struct ApiAnswer {
  bool received = false;  // the service answered with a body
  bool parsed = false;    // the body is a JSON object
  int code = 0;           // "code" when it is an integer, else 0
  Json::Value data;       // "data" (null when absent)
  bool ok() const { return parsed && code == 200; }
};

using ApiFields = std::vector<std::pair<std::wstring, std::wstring>>;

// Builds the body from |fields| (in order, values percent-encoded as UTF-8),
// posts it to the base address ("app/apiurl") followed by |path| and reads
// the answer: a JSON object with an integer "code". With |secret| set the body buffers are
// wiped after the request (they carry a password or a token).
ApiAnswer CallWebApi(const wchar_t* path, const ApiFields& fields, bool secret = false);

// The two halves of CallWebApi: the request (false when no body came back)
// and the reading of the answer.
bool PostWebApi(const wchar_t* path, const ApiFields& fields, std::string* reply, bool secret = false);
ApiAnswer ReadApiAnswer(const std::string& reply);

// Overwrites a text's characters before it is released.
void WipeText(std::wstring* text);
void WipeText(std::string* text);

// The decimal text of an integral JSON number; false for anything else.
bool JsonIntText(const Json::Value& value, std::wstring* out);
// A JSON string as UTF-16; false for anything else.
bool JsonWideText(const Json::Value& value, std::wstring* out);

// The "language" field of the calls that send one.
std::wstring ApiLanguage();
// Wipes the values of |fields| (they may carry a password or a token).
void WipeFields(ApiFields* fields);
// A text field of an answer: a string as it is, an integral number as
// decimal text, anything else (or nothing) empty.
std::wstring JsonLooseText(const Json::Value& value);
