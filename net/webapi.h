#pragma once

#include <string>

#include "net/webapianswer.h"
#include "net/webapiform.h"

// The web API's endpoints, relative to the base address in the setting
// "app/apiurl" (which ends with "/").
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

enum WebApiResult {
  WebApiAnswered = 0,          // a readable answer arrived, whatever its code
  WebApiTransportFailed = -1,  // no reply (also an empty one, or an error status)
  WebApiUnreadable = -2,       // a reply that is not a web-API answer
};

// POSTs |form| to the base address followed by |path| and reads the answer.
// Synchronous on the caller's thread.
int WebApiCall(const std::wstring& path, const WebApiForm& form, WebApiAnswer* answer);

// The full address of an endpoint: the setting "app/apiurl" followed by |path|.
std::wstring WebApiUrl(const std::wstring& path);
