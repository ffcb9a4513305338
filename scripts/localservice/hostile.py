"""The web service turned hostile, for tests of how the browser bears one.
The control call "hostile" switches it on for every web-API endpoint at once
(or for the endpoints it names) with {"mode": MODE, ...}, and off with
{"mode": "off"}; a reset switches it off too. Answers a test programs for a
path still come first.

  deep          a web-API answer with code 200 whose "data" is nested so
                that the whole answer is "depth" levels deep (default 1001)
  trickle       the head at once, then one byte of a body that never ends
                every "interval" seconds (default 0.2)
  trickle_head  the status line, then one byte of a header line that never
                ends every "interval" seconds
  endless       the head at once (without a length), then body bytes as fast
                as the client takes them
  stall         the request is read, then nothing comes

{"endpoints": [...]} limits the mode to those endpoints (as "app/v1.0/version").
Whatever a mode sends ends after LIMIT_SECONDS, or when the client goes, so
that a test that fails half-way never keeps a connection for ever.
"""

import select
import threading
import time

LIMIT_SECONDS = 120
MODES = ("deep", "trickle", "trickle_head", "endless", "stall")
ENDLESS_BLOCK = b" " * 65536


def deep_answer(depth):
    """A web-API answer |depth| levels deep: the object, then arrays."""
    inner = max(0, depth - 1)
    return b'{"code":200,"message":"","data":' + b"[" * inner + b"]" * inner + b"}"


class Hostility:
    def __init__(self, stopping):
        self._stopping = stopping  # threading.Event set when the service stops
        self._lock = threading.Lock()
        self._setting = None

    def set(self, setting):
        mode = setting.get("mode")
        if mode == "off":
            setting = None
        elif mode not in MODES:
            raise ValueError("unknown hostile mode: %r" % (mode,))
        elif not isinstance(setting.get("endpoints", []), list):
            raise ValueError("endpoints must be a list")
        with self._lock:
            self._setting = dict(setting) if setting else None

    def clear(self):
        with self._lock:
            self._setting = None

    def setting_for(self, endpoint):
        """The mode's setting when it covers |endpoint| (None otherwise)."""
        with self._lock:
            setting = self._setting
        if setting is None or endpoint is None:
            return None
        endpoints = setting.get("endpoints")
        if endpoints and endpoint not in endpoints:
            return None
        return setting

    def answer(self, setting, sock, wfile):
        """Writes the hostile answer; the connection is closed afterwards."""
        mode = setting["mode"]
        try:
            if mode == "deep":
                body = deep_answer(int(setting.get("depth", 1001)))
                wfile.write(b"HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\n"
                            b"Content-Length: %d\r\nConnection: close\r\n\r\n" % len(body) + body)
                wfile.flush()
            elif mode == "trickle":
                wfile.write(b"HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\n"
                            b"Connection: close\r\n\r\n{\"code\":200,\"data\":\"")
                self._trickle(wfile, b"a", float(setting.get("interval", 0.2)))
            elif mode == "trickle_head":
                wfile.write(b"HTTP/1.1 200 OK\r\nX-Slow: ")
                self._trickle(wfile, b"s", float(setting.get("interval", 0.2)))
            elif mode == "endless":
                wfile.write(b"HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\n"
                            b"Connection: close\r\n\r\n{\"code\":200,\"data\":\"")
                end = time.monotonic() + LIMIT_SECONDS
                while time.monotonic() < end and not self._stopping.is_set():
                    wfile.write(ENDLESS_BLOCK)
                wfile.flush()
            elif mode == "stall":
                self._await_close(sock)
        except OSError:
            pass  # the client went

    def _trickle(self, wfile, byte, interval):
        wfile.flush()
        end = time.monotonic() + LIMIT_SECONDS
        while time.monotonic() < end and not self._stopping.wait(interval):
            wfile.write(byte)
            wfile.flush()

    def _await_close(self, sock):
        end = time.monotonic() + LIMIT_SECONDS
        while time.monotonic() < end and not self._stopping.is_set():
            readable, _, _ = select.select([sock], [], [], 0.2)
            if readable and not sock.recv(4096):
                return
