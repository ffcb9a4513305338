#!/usr/bin/env python3
"""The browser's own local web service, for tests and for trying the browser
without the vendor's service.

It listens on 127.0.0.1 only, speaks HTTP/1.1 with Content-Length and answers
every web-API endpoint (see webapi.py) with the shared AES key and IV. Tests
drive it through control endpoints under /__control/:

  GET  /__control/ping                 {"ok": true}
  GET  /__control/requests             the request log (control calls excluded)
  POST /__control/requests/clear
  POST /__control/program              queue a programmed answer for a path
  POST /__control/unprogram            {"path": ...} drop a path's programs
  POST /__control/hostile              {"mode": ...} every endpoint answers as a
                                       hostile service would (see hostile.py)
  GET  /__control/state                the web API's state
  POST /__control/state                replace parts of it
  POST /__control/reset                programs, log and state back to the start
  POST /__control/shutdown
  GET  /__control/lifeline             held open by the parent; closing it stops the service

Besides the web API (webapi.py) it serves GET /files/pattern?size=N, a body
of N predictable bytes (byte i is i mod 251), for download tests.

A program (JSON) may give: status, reason, headers, body / body_b64 / size
(a predictable byte pattern) / code+message+data (a web-API answer),
content_type, content_length (announce any text), delay (seconds), close
(drop the connection without answering), raw_b64 (bytes written verbatim,
then the connection closes), hold, times, and a malformed-answer mode:
no_content_length, endless_header, nul_body, truncated, huge_length,
endless_redirect, drip (pause_after bytes, then pause seconds), chunked (the
body in chunks of chunk bytes; with cut the connection closes before the
last chunk).

Usage: service.py [--port N] [--port-file F] [--log F] [--tls]
                  [--tls-authority DIR] [--key K --iv V] [--lifeline]
--tls opens a TLS port with a self-signed certificate. --tls-authority DIR
also opens three more TLS ports: one whose certificate a test authority
issued for 127.0.0.1 and localhost, one it issued for another host name, and
one for 127.0.0.1 and localhost from an authority nobody trusts. The test
authority is the one kept in DIR (authority-key.pem, authority.der), made
and kept there when DIR holds none, so that the services one test process
starts share it.
The chosen ports go to --port-file (written whole at once, one a line: the
port, then with TLS the self-signed port and with an authority the trusted,
other-host and stranger ports) or, without it, to stdout.
"""

import argparse
import json
import os
import sys


def _redirect_output(log_path):
    # Never hold the parent's stdout/stderr open: whoever waits for them
    # (a test runner) would wait for this service too.
    fd = os.open(log_path, os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o644)
    os.dup2(fd, 1)
    os.dup2(fd, 2)
    os.close(fd)
    null = os.open(os.devnull, os.O_RDONLY)
    os.dup2(null, 0)
    os.close(null)
    sys.stdout = os.fdopen(1, "w", buffering=1, encoding="utf-8", errors="replace")
    sys.stderr = sys.stdout


def _parse_args(argv):
    parser = argparse.ArgumentParser(description="ZRBrowser local web service")
    parser.add_argument("--port", type=int, default=0, help="port on 127.0.0.1 (0: any free one)")
    parser.add_argument("--port-file", help="where to write the chosen ports as JSON")
    parser.add_argument("--log", help="log file (all output goes there)")
    parser.add_argument("--tls", action="store_true", help="also open a TLS port with a self-signed certificate")
    parser.add_argument("--tls-authority", help="also open TLS ports with certificates of the test "
                        "authority kept in this folder (made there when missing)")
    parser.add_argument("--key", default="plumtree_harbor1", help="AES key, 16 ASCII characters")
    parser.add_argument("--iv", default="lantern_mosaic42", help="AES IV, 16 ASCII characters")
    parser.add_argument("--lifeline", action="store_true",
                        help="stop when the parent's lifeline connection closes (or never comes)")
    parser.add_argument("--lifeline-wait", type=float, default=60.0,
                        help="seconds to wait for the lifeline connection")
    return parser.parse_args(argv)


def main(argv):
    args = _parse_args(argv)
    if args.log:
        _redirect_output(args.log)
    # Imported only now, so that nothing can write to the parent's streams.
    from server import Service

    service = Service(args)
    ports = service.start()
    text = "%d\n" % ports["port"]
    for label in ("tls_port", "tls_trusted_port", "tls_other_host_port", "tls_stranger_port"):
        if label in ports:
            text += "%d\n" % ports[label]
    if args.port_file:
        temp = args.port_file + ".tmp"
        with open(temp, "w") as f:
            f.write(text)
        os.replace(temp, args.port_file)
    else:
        print(text, end="", flush=True)
    print("listening: %s" % json.dumps(ports), file=sys.stderr, flush=True)
    service.wait()
    return 0


if __name__ == "__main__":
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    sys.exit(main(sys.argv[1:]))
