"""The browser's web API as the local service speaks it: accounts and tokens,
VPN node lists and connections with proxy tokens, the VPN white list, the
incremental mirror list, the version check and the launch report.

Every call is a POST with a UTF-8 form body; every answer is a JSON object
{"code", "message", "data"} sent with HTTP status 200, the code telling the
outcome (200 success, 400 bad form, 401 bad account or token, 403 no VPN
access, 404 unknown node or connection, 409 name taken, 421 no time left).
Addresses, areas and white-list domains travel AES-encrypted.
"""

import copy
import secrets
import threading

# Texts in the state may name the service's own address as "{base}" (with its
# trailing '/') or "{origin}" (scheme, host and port only).
DEFAULT_STATE = {
    "brand_required": True,
    "users": [
        {
            "username": "tester",
            "password": "secret123",
            "id": 1001,
            "user_group": "vip",
            "select_permission": True,
            "name": "测试用户",
            "sex": "1",
            "status": "1",
            "profile_photo": "{base}files/avatar.png",
            "vpn_access": True,
            "minutes_left": 600,
        },
    ],
    "sessions": [],
    "nodes": [
        {"id": 11, "country_id": 1, "country": "中国", "ip": "127.0.0.1", "area": "北京", "port": 18011, "status": 1},
        {"id": 12, "country_id": 1, "country": "中国", "ip": "127.0.0.1", "area": "上海", "port": 18012, "status": 1},
        {"id": 21, "country_id": 2, "country": "美国", "ip": "127.0.0.1", "area": "纽约", "port": 18021, "status": 1},
    ],
    "anonymous_nodes": [
        {"id": 31, "country_id": 3, "country": "韩国", "ip": "127.0.0.1", "area": "首尔", "port": 18031, "status": 1},
    ],
    "anonymous_vpn_access": True,
    "anonymous_minutes_left": 30,
    "connections": [],
    "white_list": ["example.com", "example.org"],
    "domain_changes": [
        {
            "time": 1700000000,
            "id": 1,
            "action": 1,
            "source_id": 1,
            "source_status": 1,
            "source_url": "http://blocked.example.com",
            "target_id": 1,
            "target_status": 1,
            # A host name of its own, so that no page of a server on this
            # machine (the service's own included) counts as a mirror's.
            "target_url": "http://mirror.localservice.test",
        },
    ],
    "version": {"version": "5.5.2", "url": "{base}files/installer.exe"},
    "launches": 0,
}


class ApiError(Exception):
    def __init__(self, code, message):
        super().__init__(message)
        self.code = code
        self.message = message


def _need(form, *names):
    for name in names:
        if name not in form:
            raise ApiError(400, "missing field: " + name)
    return [form[name] for name in names]


def _int_field(form, name):
    text = _need(form, name)[0]
    if not text.lstrip("-").isdigit():
        raise ApiError(400, "not an integer: " + name)
    return int(text)


class WebApi:
    def __init__(self, cipher, base_url):
        self._cipher = cipher
        self._base = base_url
        self._lock = threading.Lock()
        self._state = None
        self.reset()
        self._routes = {
            "app/v1.0/login": self.login,
            "app/v1.0/logout": self.logout,
            "app/v1.0/register": self.register,
            "app/v1.0/user_info": self.user_info,
            "app/v1.2/user_node_list": self.user_node_list,
            "app/v1.1/no_login_user_node_list": self.no_login_user_node_list,
            "app/v1.0/connection_vpn_node": self.connection_vpn_node,
            "app/v1.0/no_login_connection_vpn_node": self.no_login_connection_vpn_node,
            "app/v1.0/cancel_connection": self.cancel_connection,
            "app/v1.0/no_login_cancel_connection": self.no_login_cancel_connection,
            "app/v1.0/check_duration": self.check_duration,
            "app/v1.0/list_web_url": self.list_web_url,
            "app/v1.0/domain_list": self.domain_list,
            "app/v1.0/version": self.version,
            "app/v1.0/log_client_launch": self.log_client_launch,
        }

    # -- state -------------------------------------------------------------

    def reset(self):
        with self._lock:
            self._state = copy.deepcopy(DEFAULT_STATE)

    def state(self):
        with self._lock:
            return copy.deepcopy(self._state)

    def update_state(self, changes):
        """Replaces the named parts of the state."""
        with self._lock:
            for key, value in changes.items():
                if key not in self._state:
                    raise ValueError("unknown state part: " + key)
                self._state[key] = copy.deepcopy(value)

    def _text(self, value):
        if not isinstance(value, str):
            return value
        # A mirror row names scheme://host[:port] only: the rest of the
        # visited address is appended to it.
        return value.replace("{base}", self._base).replace("{origin}", self._base.rstrip("/"))

    def _seal(self, item, field):
        # A test may hand over a ready cipher text (a broken one, say).
        if field + "_cipher" in item:
            return item[field + "_cipher"]
        return self._cipher.encrypt(self._text(item[field]))

    # -- routing -----------------------------------------------------------

    def endpoint(self, path):
        """The endpoint's name ("app/v1.0/version") for a request path,
        whatever prefix the configured base address puts before "app/";
        None when the path names no endpoint."""
        at = path.find("/app/v")
        name = path[at + 1:] if at >= 0 else None
        return name if name in self._routes else None

    def route(self, path):
        """The endpoint for a request path."""
        name = self.endpoint(path)
        return self._routes[name] if name else None

    def call(self, handler, form):
        try:
            with self._lock:
                data = handler(form)
            answer = {"code": 200, "message": "success"}
            if data is not None:
                answer["data"] = data
            return answer
        except ApiError as error:
            return {"code": error.code, "message": error.message}

    # -- accounts ----------------------------------------------------------

    def _brand(self, form):
        brand = _need(form, "brand")[0]
        if self._state["brand_required"] and not brand:
            raise ApiError(400, "empty brand")
        return brand

    def _user_by_name(self, username):
        for user in self._state["users"]:
            if user["username"] == username:
                return user
        return None

    def _signed_in_user(self, form):
        user_id, token = _need(form, "id", "token")
        for session in self._state["sessions"]:
            if str(session["id"]) == user_id and session["token"] == token:
                for user in self._state["users"]:
                    if str(user["id"]) == user_id:
                        return user
        raise ApiError(401, "not signed in")

    def login(self, form):
        username, password, kind = _need(form, "username", "password", "type")
        if kind != "PC":
            raise ApiError(400, "unknown client type")
        user = self._user_by_name(username)
        if user is None or user["password"] != password:
            raise ApiError(401, "wrong user name or password")
        token = secrets.token_hex(16)
        self._state["sessions"].append({"id": user["id"], "token": token})
        return {
            "id": user["id"],
            "token": token,
            "user_group": user.get("user_group", ""),
            "select_permission": bool(user.get("select_permission", False)),
        }

    def logout(self, form):
        user = self._signed_in_user(form)
        token = form["token"]
        self._state["sessions"] = [
            s for s in self._state["sessions"] if not (s["id"] == user["id"] and s["token"] == token)
        ]
        return None

    def register(self, form):
        username, password = _need(form, "username", "password")
        self._brand(form)
        if not username or not password:
            raise ApiError(400, "empty user name or password")
        if self._user_by_name(username) is not None:
            raise ApiError(409, "user name taken")
        next_id = max([u["id"] for u in self._state["users"]] + [1000]) + 1
        self._state["users"].append({
            "username": username, "password": password, "id": next_id, "user_group": "free",
            "select_permission": False, "name": username, "sex": "0", "status": "1",
            "profile_photo": "", "vpn_access": True, "minutes_left": 60,
        })
        return None

    def user_info(self, form):
        user = self._signed_in_user(form)
        _need(form, "language")
        return {k: self._text(user.get(k, "")) for k in ("name", "sex", "status", "profile_photo")}

    # -- VPN nodes and connections ----------------------------------------

    def _node_list(self, nodes):
        return [
            {
                "id": node["id"],
                "country_id": node["country_id"],
                "country": node["country"],
                "ip": self._seal(node, "ip"),
                "area": self._seal(node, "area"),
                "port": node["port"],
                "status": node["status"],
            }
            for node in nodes
        ]

    def user_node_list(self, form):
        _need(form, "language")
        if "token" not in form:
            raise ApiError(401, "not signed in")
        user = self._signed_in_user(form)
        if not user.get("vpn_access", True):
            raise ApiError(403, "no VPN access")
        return self._node_list(self._state["nodes"])

    def no_login_user_node_list(self, form):
        self._brand(form)
        _need(form, "language")
        if not self._state["anonymous_vpn_access"]:
            raise ApiError(403, "no VPN access")
        return self._node_list(self._state["anonymous_nodes"])

    def _connect(self, nodes, node_id, minutes_left, user_id):
        if not any(str(node["id"]) == node_id for node in nodes):
            raise ApiError(404, "unknown node")
        if minutes_left <= 0:
            raise ApiError(421, "no time left")
        proxy_token = secrets.token_hex(16)
        self._state["connections"].append({"proxy_token": proxy_token, "node_id": node_id, "user_id": user_id})
        return {"proxy_token": proxy_token}

    def connection_vpn_node(self, form):
        user = self._signed_in_user(form)
        node_id = _need(form, "node_id")[0]
        return self._connect(self._state["nodes"], node_id, user.get("minutes_left", 0), user["id"])

    def no_login_connection_vpn_node(self, form):
        self._brand(form)
        node_id = _need(form, "node_id")[0]
        return self._connect(self._state["anonymous_nodes"], node_id, self._state["anonymous_minutes_left"], None)

    def _find_connection(self, proxy_token, user_id):
        for connection in self._state["connections"]:
            if connection["proxy_token"] == proxy_token and connection["user_id"] == user_id:
                return connection
        raise ApiError(404, "unknown connection")

    def cancel_connection(self, form):
        user = self._signed_in_user(form)
        connection = self._find_connection(_need(form, "proxy_token")[0], user["id"])
        self._state["connections"].remove(connection)
        return None

    def no_login_cancel_connection(self, form):
        self._brand(form)
        connection = self._find_connection(_need(form, "proxy_token")[0], None)
        self._state["connections"].remove(connection)
        return None

    def check_duration(self, form):
        user = self._signed_in_user(form)
        self._find_connection(_need(form, "proxy_token")[0], user["id"])
        if user.get("minutes_left", 0) <= 0:
            raise ApiError(421, "no time left")
        return None

    # -- white list, mirror list, version, launches ------------------------

    def list_web_url(self, form):
        self._brand(form)
        entries = []
        for entry in self._state["white_list"]:
            if isinstance(entry, dict):
                entries.append({"domain": self._seal(entry, "domain")})
            else:
                entries.append({"domain": self._cipher.encrypt(self._text(entry))})
        return entries

    def domain_list(self, form):
        latest = _int_field(form, "latest_time")
        platform, client_version = _need(form, "platform", "client_version")
        self._brand(form)
        if platform != "3" or client_version != "0":
            raise ApiError(400, "unknown platform or client version")
        changes = sorted((c for c in self._state["domain_changes"] if c["time"] > latest), key=lambda c: c["time"])
        max_time = max([latest] + [c["time"] for c in self._state["domain_changes"]])
        items = [
            {
                "id": c["id"],
                "action": c["action"],
                "source_id": c["source_id"],
                "source_status": c["source_status"],
                "source_url": self._seal(c, "source_url"),
                "target_id": c["target_id"],
                "target_status": c["target_status"],
                "target_url": self._seal(c, "target_url"),
            }
            for c in changes
        ]
        return {"max_time": max_time, "domain_list": items}

    def version(self, form):
        self._brand(form)
        if _need(form, "type")[0] != "PC":
            raise ApiError(400, "unknown client type")
        version = self._state["version"]
        return {k: self._text(v) for k, v in version.items()}

    def log_client_launch(self, form):
        self._brand(form)
        platform, client_version = _need(form, "platform", "clientversion")
        if platform != "PC" or not client_version:
            raise ApiError(400, "unknown platform or empty version")
        self._state["launches"] += 1
        return None
