"""The service object: its listening sockets (plain and optionally TLS, both
on 127.0.0.1), one thread per connection, the control endpoints and the
lifeline that ties the service's life to its parent's."""

import json
import os
import socket
import socketserver
import ssl
import sys
import threading
import time
import traceback

import heldanswers
import hostile
import httpcore
from aescipher import TextCipher
from webapi import WebApi

LOOPBACK = "127.0.0.1"
IDLE_CONNECTION_SECONDS = 120


class _Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = False
    request_queue_size = 64

    def __init__(self, port, service, tls_context=None):
        self.service = service
        self.tls_context = tls_context
        super().__init__((LOOPBACK, port), _Handler)

    def handle_error(self, request, client_address):
        print("connection error:\n" + traceback.format_exc(), file=sys.stderr, flush=True)


class _Handler(socketserver.BaseRequestHandler):
    def handle(self):
        sock = self.request
        if self.server.tls_context is not None:
            try:
                sock.settimeout(30)
                sock = self.server.tls_context.wrap_socket(sock, server_side=True)
            except (ssl.SSLError, OSError) as error:
                # The clients under test are expected to refuse the certificate.
                print("TLS handshake failed: %s" % error, file=sys.stderr, flush=True)
                return
        try:
            self.server.service.serve_connection(sock)
        except (ConnectionError, socket.timeout, ssl.SSLError):
            pass
        finally:
            try:
                sock.close()
            except OSError:
                pass


class Service:
    def __init__(self, args):
        self._args = args
        self._stopping = threading.Event()
        self._log = httpcore.RequestLog()
        self._programs = httpcore.Programs()
        self._runner = httpcore.ProgramRunner(self._stopping)
        self._hostile = hostile.Hostility(self._stopping)
        self._cipher = TextCipher(args.key, args.iv)
        self._servers = []
        self._lifeline_seen = threading.Event()
        self._api = None

    # -- life span -----------------------------------------------------------

    def start(self):
        plain = _Server(self._args.port, self)
        port = plain.server_address[1]
        self._api = WebApi(self._cipher, "http://%s:%d/" % (LOOPBACK, port))
        self._servers.append(plain)
        ports = {"port": port, "pid": os.getpid()}
        if self._args.tls or self._args.tls_authority:
            ports.update(self._open_tls_ports())
        for server in self._servers:
            threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.2}, daemon=True).start()
        if self._args.lifeline:
            threading.Thread(target=self._await_lifeline, daemon=True).start()
        return ports

    def _open_tls_ports(self):
        import tlscert

        folder = tlscert.make_folder()
        try:
            contexts = [("tls_port", tlscert.server_context(ssl, *tlscert.write_self_signed(folder)))]
            if self._args.tls_authority:
                # The authority is kept in the caller's folder, which the
                # caller may make its prefix trust; a second authority nobody
                # trusts issues the stranger's certificate.
                authority_folder = self._args.tls_authority
                authority = tlscert.TestAuthority("ZRBrowser Test Authority", authority_folder)
                authority.save(authority_folder)
                stranger = tlscert.TestAuthority("ZRBrowser Stranger Authority")
                issued = [
                    ("tls_trusted_port", authority, tlscert.LOCAL_NAMES),
                    ("tls_other_host_port", authority, ("other-host.test",)),
                    ("tls_stranger_port", stranger, tlscert.LOCAL_NAMES),
                ]
                for label, issuer, names in issued:
                    paths = issuer.issue(folder, label, list(names))
                    contexts.append((label, tlscert.server_context(ssl, *paths)))
        finally:
            os.rmdir(folder)
        ports = {}
        for label, context in contexts:
            server = _Server(0, self, context)
            self._servers.append(server)
            ports[label] = server.server_address[1]
        return ports

    def wait(self):
        try:
            self._stopping.wait()
        except KeyboardInterrupt:
            pass
        # Give the answer to a shutdown request a moment to leave.
        time.sleep(0.1)
        for server in self._servers:
            server.server_close()
        print("stopped", file=sys.stderr, flush=True)
        os._exit(0)

    def stop(self, why):
        print("stopping: " + why, file=sys.stderr, flush=True)
        self._stopping.set()

    def _await_lifeline(self):
        if not self._lifeline_seen.wait(self._args.lifeline_wait):
            self.stop("no lifeline connection")

    # -- one connection ----------------------------------------------------

    def serve_connection(self, sock):
        sock.settimeout(IDLE_CONNECTION_SECONDS)
        rfile = sock.makefile("rb")
        wfile = sock.makefile("wb")
        try:
            while not self._stopping.is_set():
                try:
                    request = httpcore.read_request(rfile)
                except httpcore.BadRequest as error:
                    response = httpcore.Response(400, str(error).encode("utf-8"), "text/plain")
                    wfile.write(response.head_bytes(False) + response.body)
                    wfile.flush()
                    return
                if request is None:
                    return
                keep_alive = not request.wants_close()
                if request.path.startswith("/__control/"):
                    if request.path == "/__control/lifeline":
                        self._hold_lifeline(sock, rfile, wfile)
                        return
                    response = self._control(request)
                else:
                    self._log.add(request.log_entry())
                    program = self._programs.take(request.path)
                    if program is not None:
                        if not self._runner.run(program, request, wfile, keep_alive):
                            return
                        continue
                    setting = self._hostile.setting_for(self._api.endpoint(request.path))
                    if setting is not None:
                        self._hostile.answer(setting, sock, wfile)
                        return
                    response = self._answer(request)
                wfile.write(response.head_bytes(keep_alive) + response.body)
                wfile.flush()
                if not keep_alive:
                    return
        finally:
            for f in (rfile, wfile):
                try:
                    f.close()
                except OSError:
                    pass

    def _hold_lifeline(self, sock, rfile, wfile):
        self._lifeline_seen.set()
        wfile.write(b"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n")
        wfile.flush()
        sock.settimeout(None)
        try:
            while rfile.read(1):
                pass
        except OSError:
            pass
        self.stop("lifeline closed")

    # -- the service's own answers -------------------------------------------

    def _answer(self, request):
        handler = self._api.route(request.path)
        if handler is not None:
            if request.method != "POST":
                return httpcore.Response.json({"code": 405, "message": "POST only"}, 405)
            pairs = request.form_pairs()
            if pairs is None:
                return httpcore.Response.json({"code": 400, "message": "the body is not a form"}, 400)
            form = {}
            for name, value in pairs:
                form.setdefault(name, value)
            return httpcore.Response.json(self._api.call(handler, form))
        if request.path == "/files/pattern":
            try:
                size = int(request.query.get("size", ["0"])[0])
            except ValueError:
                size = -1
            if not 0 <= size <= 64 * 1024 * 1024:
                return httpcore.Response(400, b"bad size", "text/plain")
            return httpcore.Response(200, httpcore.pattern_bytes(size), "application/octet-stream")
        return httpcore.Response.json({"code": 404, "message": "not found"}, 404)

    def _control(self, request):
        path = request.path[len("/__control/"):]
        try:
            body = json.loads(request.body.decode("utf-8")) if request.body else {}
        except (UnicodeDecodeError, ValueError):
            return httpcore.Response.json({"ok": False, "error": "the body is not JSON"}, 400)
        try:
            if path == "ping":
                return httpcore.Response.json({"ok": True})
            if path == "requests":
                return httpcore.Response.json(self._log.entries())
            if path == "requests/clear":
                self._log.clear()
            elif path == "program":
                for program in body if isinstance(body, list) else [body]:
                    self._programs.add(program)
            elif path == "hostile":
                self._hostile.set(body)
            elif path == "gate/open":
                heldanswers.GATES.open(body.get("gate", ""))
            elif path == "unprogram":
                self._programs.remove(body.get("path"))
            elif path == "state":
                if request.method == "GET":
                    return httpcore.Response.json(self._api.state())
                self._api.update_state(body)
            elif path == "reset":
                self._programs.clear()
                self._log.clear()
                heldanswers.GATES.clear()
                self._hostile.clear()
                self._api.reset()
            elif path == "shutdown":
                self.stop("asked to")
            else:
                return httpcore.Response.json({"ok": False, "error": "unknown control"}, 404)
        except (ValueError, TypeError, AttributeError) as error:
            return httpcore.Response.json({"ok": False, "error": str(error)}, 400)
        return httpcore.Response.json({"ok": True})
