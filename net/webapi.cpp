#include "net/webapi.h"

#include "base/config.h"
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

std::wstring WebApiUrl(const std::wstring& path) {
  return Config::Instance()->Get(L"app/apiurl") + path;
}

int WebApiCall(const std::wstring& path, const WebApiForm& form, WebApiAnswer* answer) {
  std::wstring base = Config::Instance()->Get(L"app/apiurl");
  if (base.empty()) return WebApiTransportFailed;
  std::string reply;
  if (HttpPost(reply, base + path, form.WideBody()) != 0) return WebApiTransportFailed;
  return answer->Parse(reply) ? WebApiAnswered : WebApiUnreadable;
}
