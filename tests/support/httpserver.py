#!/usr/bin/env python3
"""Loopback HTTP server for tests: records every request verbatim and
answers from a routes file the test rewrites as it goes.

--out FILE      one JSON line per request: method, target, headers, body (base64)
--routes FILE   JSON list of {"method", "prefix", "replies": [{"status", "body"}]};
                each request takes the next reply of the first matching route,
                the last one repeating; no match answers 404 with an empty body
"""
import argparse
import base64
import json
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

lock = threading.Lock()
taken = {}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    ap.add_argument("--routes", required=True)
    args = ap.parse_args()

    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *a):
            pass

        def handle_any(self):
            length = int(self.headers.get("Content-Length") or 0)
            body = self.rfile.read(length) if length else b""
            with lock:
                with open(args.out, "a") as f:
                    f.write(json.dumps({
                        "method": self.command,
                        "target": self.path,
                        "headers": [[k, v] for k, v in self.headers.items()],
                        "body": base64.b64encode(body).decode(),
                    }) + "\n")
                try:
                    with open(args.routes) as f:
                        routes = json.load(f)
                except (OSError, ValueError):
                    routes = []
                reply = {"status": 404, "body": ""}
                for i, r in enumerate(routes):
                    if r.get("method", self.command) == self.command and \
                            self.path.startswith(r.get("prefix", "")):
                        n = taken.get(i, 0)
                        replies = r["replies"]
                        reply = replies[min(n, len(replies) - 1)]
                        taken[i] = n + 1
                        break
            data = reply.get("body", "").encode("utf-8")
            self.send_response(reply.get("status", 200))
            self.send_header("Content-Type", reply.get("type", "application/json"))
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        do_GET = do_POST = do_PUT = do_DELETE = handle_any

    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    print("PORT %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
