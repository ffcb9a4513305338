"""HTTP/1.1 plumbing of the local web service: reading requests off a
connection, writing answers with Content-Length, the request log and the
answers that tests program per path (including deliberately malformed ones).
"""

import base64
import collections
import json
import threading
import time
import urllib.parse

import heldanswers

MAX_REQUEST_LINE = 8192
MAX_HEAD_BYTES = 65536
MAX_BODY_BYTES = 16 * 1024 * 1024
MAX_LOG_ENTRIES = 5000
# An endless redirect stops here so that a client without a redirect limit
# cannot keep a test busy for ever.
REDIRECT_HOP_CAP = 100

REASONS = {
    200: "OK", 204: "No Content", 301: "Moved Permanently", 302: "Found", 303: "See Other",
    307: "Temporary Redirect", 400: "Bad Request", 401: "Unauthorized", 403: "Forbidden",
    404: "Not Found", 405: "Method Not Allowed", 411: "Length Required", 413: "Payload Too Large",
    421: "Misdirected Request", 500: "Internal Server Error", 501: "Not Implemented",
    502: "Bad Gateway", 503: "Service Unavailable", 508: "Loop Detected",
}


class BadRequest(Exception):
    pass


class Request:
    def __init__(self, method, target, version, headers, raw_head, body):
        self.method = method
        self.target = target
        self.version = version
        self.headers = headers  # list of (name, value), in arrival order
        self.raw_head = raw_head  # request line and header lines, as received
        self.body = body
        split = urllib.parse.urlsplit(target)
        self.path = split.path
        self.query = urllib.parse.parse_qs(split.query, keep_blank_values=True)

    def header(self, name):
        lower = name.lower()
        for key, value in self.headers:
            if key.lower() == lower:
                return value
        return None

    def form_pairs(self):
        """The body read as a form (name=value pairs joined by "&", values
        percent-encoded UTF-8); None when it is not one."""
        try:
            text = self.body.decode("ascii")
            return urllib.parse.parse_qsl(
                text, keep_blank_values=True, strict_parsing=bool(text), encoding="utf-8", errors="strict"
            )
        except (UnicodeDecodeError, ValueError):
            return None

    def wants_close(self):
        connection = (self.header("Connection") or "").lower()
        if self.version == "HTTP/1.0":
            return "keep-alive" not in connection
        return "close" in connection

    def log_entry(self):
        pairs = self.form_pairs()
        return {
            "time": time.time(),
            "method": self.method,
            "target": self.target,
            "path": self.path,
            "version": self.version,
            "headers": [[k, v] for k, v in self.headers],
            "raw_head": self.raw_head.decode("latin-1"),
            "body": self.body.decode("utf-8", errors="replace"),
            "body_b64": base64.b64encode(self.body).decode("ascii"),
            "form": None if pairs is None else [[k, v] for k, v in pairs],
        }


def _read_line(rfile, limit):
    line = rfile.readline(limit + 1)
    if len(line) > limit:
        raise BadRequest("line too long")
    return line


def read_request(rfile):
    """Reads one request; None when the peer closed before sending one."""
    line = _read_line(rfile, MAX_REQUEST_LINE)
    while line in (b"\r\n", b"\n"):  # tolerate stray blank lines between requests
        line = _read_line(rfile, MAX_REQUEST_LINE)
    if not line:
        return None
    raw = bytearray(line)
    parts = line.decode("latin-1").rstrip("\r\n").split(" ")
    if len(parts) != 3 or not parts[2].startswith("HTTP/"):
        raise BadRequest("bad request line")
    method, target, version = parts
    headers = []
    while True:
        line = _read_line(rfile, MAX_REQUEST_LINE)
        if not line:
            raise BadRequest("connection closed inside the head")
        raw += line
        if len(raw) > MAX_HEAD_BYTES:
            raise BadRequest("head too long")
        if line in (b"\r\n", b"\n"):
            break
        text = line.decode("latin-1").rstrip("\r\n")
        name, sep, value = text.partition(":")
        if not sep or not name or name != name.strip():
            raise BadRequest("bad header line")
        headers.append((name, value.strip()))
    request = Request(method, target, version, headers, bytes(raw), b"")
    if (request.header("Transfer-Encoding") or "").lower() not in ("", "identity"):
        raise BadRequest("chunked request bodies are not taken")
    length_text = request.header("Content-Length")
    if length_text is not None:
        if not length_text.isdigit() or int(length_text) > MAX_BODY_BYTES:
            raise BadRequest("bad Content-Length")
        length = int(length_text)
        body = rfile.read(length)
        if len(body) != length:
            raise BadRequest("body cut short")
        request.body = body
    return request


class Response:
    def __init__(self, status=200, body=b"", content_type="application/json; charset=utf-8", headers=None):
        self.status = status
        self.reason = REASONS.get(status, "Status")
        self.body = body
        self.headers = list(headers or [])
        if content_type and not any(k.lower() == "content-type" for k, _ in self.headers):
            self.headers.append(("Content-Type", content_type))
        self.content_length = None  # None: the body's real length
        self.close = False

    @staticmethod
    def json(value, status=200):
        body = json.dumps(value, ensure_ascii=False).encode("utf-8")
        return Response(status, body)

    def head_bytes(self, keep_alive):
        lines = ["HTTP/1.1 %d %s" % (self.status, self.reason)]
        lines += ["%s: %s" % (k, v) for k, v in self.headers]
        length = str(len(self.body)) if self.content_length is None else self.content_length
        lines.append("Content-Length: %s" % length)
        if not keep_alive:
            lines.append("Connection: close")
        return ("\r\n".join(lines) + "\r\n\r\n").encode("utf-8")


def pattern_bytes(size):
    """A body whose every byte the tests can predict: byte i is i mod 251."""
    block = bytes(i % 251 for i in range(251))
    whole, rest = divmod(size, 251)
    return block * whole + block[:rest]


class RequestLog:
    def __init__(self):
        self._lock = threading.Lock()
        self._entries = collections.deque(maxlen=MAX_LOG_ENTRIES)

    def add(self, entry):
        with self._lock:
            self._entries.append(entry)

    def entries(self):
        with self._lock:
            return list(self._entries)

    def clear(self):
        with self._lock:
            self._entries.clear()


class Programs:
    """Answers programmed by tests, queued per path. A program with "times"
    serves that many requests and then gives way to the next one (or to the
    path's own behaviour); without "times" it stays until reset."""

    def __init__(self):
        self._lock = threading.Lock()
        self._queues = {}

    def add(self, program):
        path = program.get("path")
        if not isinstance(path, str) or not path.startswith("/"):
            raise ValueError("a program needs a path starting with /")
        times = program.get("times")
        if times is not None and (not isinstance(times, int) or times < 1):
            raise ValueError("times must be a positive integer")
        with self._lock:
            self._queues.setdefault(path, collections.deque()).append(dict(program, _used=0))

    def take(self, path):
        with self._lock:
            queue = self._queues.get(path)
            if not queue:
                return None
            program = queue[0]
            program["_used"] += 1
            if program.get("times") is not None and program["_used"] >= program["times"]:
                queue.popleft()
            return program

    def remove(self, path):
        with self._lock:
            self._queues.pop(path, None)

    def clear(self):
        with self._lock:
            self._queues.clear()


def _program_body(program):
    if "size" in program:
        return pattern_bytes(int(program["size"]))
    if "body_b64" in program:
        return base64.b64decode(program["body_b64"])
    if "body" in program:
        return program["body"].encode("utf-8")
    if "code" in program:
        answer = {"code": program["code"], "message": program.get("message", "")}
        if "data" in program:
            answer["data"] = program["data"]
        return json.dumps(answer, ensure_ascii=False).encode("utf-8")
    return b""


def _program_headers(program):
    headers = program.get("headers") or []
    if isinstance(headers, dict):
        headers = list(headers.items())
    return [(str(k), str(v)) for k, v in headers]


class ProgramRunner:
    """Writes the answer a program describes. Returns False when the
    connection must be closed afterwards."""

    def __init__(self, stopping):
        self._stopping = stopping  # threading.Event set when the service stops

    def _sleep(self, seconds):
        if seconds > 0:
            self._stopping.wait(seconds)

    def run(self, program, request, wfile, keep_alive):
        self._sleep(float(program.get("delay", 0)))
        if program.get("close"):
            return False
        if "raw_b64" in program:
            wfile.write(base64.b64decode(program["raw_b64"]))
            wfile.flush()
            self._sleep(float(program.get("hold", 0)))
            return False
        mode = program.get("mode")
        if mode:
            return getattr(self, "_mode_" + mode)(program, request, wfile)
        response = self.response(program)
        wfile.write(response.head_bytes(keep_alive) + response.body)
        wfile.flush()
        return keep_alive

    @staticmethod
    def response(program):
        content_type = program.get("content_type", "application/json; charset=utf-8")
        response = Response(int(program.get("status", 200)), _program_body(program), content_type,
                            _program_headers(program))
        if "reason" in program:
            response.reason = program["reason"]
        if "content_length" in program:
            response.content_length = str(program["content_length"])
        return response

    def _status_line(self, program):
        status = int(program.get("status", 200))
        reason = program.get("reason", REASONS.get(status, "Status"))
        return ("HTTP/1.1 %d %s\r\n" % (status, reason)).encode("latin-1")

    def _extra_headers(self, program):
        return b"".join(("%s: %s\r\n" % kv).encode("utf-8") for kv in _program_headers(program))

    def _mode_no_content_length(self, program, request, wfile):
        # The body runs to the end of the connection.
        wfile.write(self._status_line(program) + self._extra_headers(program) + b"Connection: close\r\n\r\n")
        wfile.write(_program_body(program))
        wfile.flush()
        return False

    def _mode_endless_header(self, program, request, wfile):
        # Header lines and never the blank line that ends them.
        wfile.write(self._status_line(program))
        size = int(program.get("header_bytes", 16384))
        line = b"X-Filler: " + b"f" * 100 + b"\r\n"
        sent = 0
        try:
            while sent < size:
                wfile.write(line)
                sent += len(line)
            wfile.flush()
        except OSError:
            return False
        self._sleep(float(program.get("hold", 0)))
        return False

    def _mode_nul_body(self, program, request, wfile):
        body = _program_body(program) or b'{"code":200,"message":"a\x00b"}'
        if b"\x00" not in body:
            body = body[: len(body) // 2] + b"\x00" + body[len(body) // 2:]
        response = Response(int(program.get("status", 200)), body, headers=_program_headers(program))
        wfile.write(response.head_bytes(False) + body)
        wfile.flush()
        return False

    def _mode_truncated(self, program, request, wfile):
        # Announces more than it sends, then closes.
        body = _program_body(program) or pattern_bytes(1000)
        announced = int(program.get("length", len(body) * 2 + 10))
        response = Response(int(program.get("status", 200)), body, "application/octet-stream",
                            _program_headers(program))
        response.content_length = str(announced)
        wfile.write(response.head_bytes(False) + body)
        wfile.flush()
        return False

    def _mode_chunked(self, program, request, wfile):
        # The body in chunks of "chunk" bytes; with "cut" the connection
        # closes before the last (empty) chunk.
        body = _program_body(program)
        size = max(1, int(program.get("chunk", 64)))
        headers = _program_headers(program)
        if not any(k.lower() == "content-type" for k, _ in headers):
            headers.append(("Content-Type", program.get("content_type", "text/html; charset=utf-8")))
        headers += [("Transfer-Encoding", "chunked"), ("Connection", "close")]
        wfile.write(self._status_line(program) + b"".join(("%s: %s\r\n" % kv).encode("utf-8") for kv in headers)
                    + b"\r\n")
        for start in range(0, len(body), size):
            piece = body[start:start + size]
            wfile.write(b"%x\r\n" % len(piece) + piece + b"\r\n")
        if not program.get("cut"):
            wfile.write(b"0\r\n\r\n")
        wfile.flush()
        return False

    def _mode_huge_length(self, program, request, wfile):
        body = _program_body(program) or b"small"
        response = Response(int(program.get("status", 200)), body, "application/octet-stream",
                            _program_headers(program))
        response.content_length = str(program.get("length", 10**12))
        wfile.write(response.head_bytes(False) + body)
        wfile.flush()
        return False

    def _mode_drip(self, program, request, wfile):
        # The first part of the body, a pause, then the rest: lets a client
        # see progress and stop in the middle without any race.
        response = self.response(program)
        first = int(program.get("pause_after", 1024))
        wfile.write(response.head_bytes(False) + response.body[:first])
        wfile.flush()
        self._sleep(float(program.get("pause", 30)))
        wfile.write(response.body[first:])
        wfile.flush()
        return False

    def _mode_held(self, program, request, wfile):
        response = self.response(program)
        body = response.body
        wfile.write(response.head_bytes(False))
        wfile.flush()
        sent = 0

        def trickle():
            nonlocal sent
            if sent + 1 < len(body):
                wfile.write(body[sent:sent + 1])
                wfile.flush()
                sent += 1

        heldanswers.GATES.wait(program.get("gate", ""), self._stopping, trickle)
        wfile.write(body[sent:])
        wfile.flush()
        return False

    def _mode_endless_redirect(self, program, request, wfile):
        hop = 0
        try:
            hop = int(request.query.get("hop", ["0"])[0])
        except ValueError:
            pass
        if hop >= REDIRECT_HOP_CAP:
            response = Response(508, b"redirect loop")
        else:
            location = "%s?hop=%d" % (request.path, hop + 1)
            response = Response(int(program.get("status", 302)), b"", None, [("Location", location)])
        wfile.write(response.head_bytes(True) + response.body)
        wfile.flush()
        return True
