#!/usr/bin/python3
"""Loopback FTP server for the tests and the bench.

Listens on 127.0.0.1 with a port the system picks, prints "PORT <n>" on
stdout, writes every command it receives to the log file (one line each,
"CONNECT" when a client arrives, the argument of PASS masked), and exits by
itself after --lifetime seconds or when its parent goes away.

--stall accepts connections and never answers, not even the greeting;
--stall-on CMD logs that command when it comes and never answers it.
--refuse CMD answers that command with 500, as a server that lacks it.
"""
import argparse
import logging
import os
import socket
import sys
import time


def parse_args():
    p = argparse.ArgumentParser()
    p.add_argument("--root", required=True)
    p.add_argument("--log", required=True)
    # name:password:perm[:home], home relative to --root
    p.add_argument("--user", action="append", default=[])
    p.add_argument("--stall", action="store_true")
    p.add_argument("--stall-on", action="append", default=[])
    p.add_argument("--refuse", action="append", default=[])
    p.add_argument("--lifetime", type=float, default=120.0)
    return p.parse_args()


class Log:
    def __init__(self, path):
        self.f = open(path, "ab", buffering=0)

    def line(self, text):
        self.f.write(text.encode("utf-8", "surrogateescape") + b"\n")


def run_stall(args, log):
    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", 0))
    srv.listen(16)
    srv.settimeout(0.2)
    print("PORT %d" % srv.getsockname()[1], flush=True)
    held = []
    deadline = time.time() + args.lifetime
    parent = os.getppid()
    while time.time() < deadline and os.getppid() == parent:
        try:
            conn, _ = srv.accept()
            log.line("CONNECT")
            held.append(conn)
        except socket.timeout:
            pass


def run_ftp(args, log):
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler
    from pyftpdlib.servers import FTPServer

    logging.getLogger("pyftpdlib").setLevel(logging.ERROR)
    stall_on = set(c.upper() for c in args.stall_on)
    refuse = set(c.upper() for c in args.refuse)
    authorizer = DummyAuthorizer()
    for spec in args.user:
        parts = spec.split(":")
        name, password, perm = parts[0], parts[1], parts[2]
        home = os.path.join(args.root, parts[3]) if len(parts) > 3 and parts[3] else args.root
        os.makedirs(home, exist_ok=True)
        authorizer.add_user(name, password, home, perm=perm)

    class Handler(FTPHandler):
        # Names travel as raw bytes (cp1252 from the client) and reach the
        # disk unchanged.
        unicode_errors = "surrogateescape"
        timeout = 60
        # Refused logins answer at once; the tests try several.
        auth_failed_timeout = 0.1

        def on_connect(self):
            log.line("CONNECT")

        def pre_process_command(self, line, cmd, arg):
            if cmd == "PASS":
                log.line("PASS ******")
            else:
                log.line(cmd + (" " + arg if arg else ""))
            if cmd in stall_on:
                return None
            if cmd in refuse:
                return self.respond("500 Command \"%s\" not understood." % cmd)
            return FTPHandler.pre_process_command(self, line, cmd, arg)

    Handler.authorizer = authorizer
    server = FTPServer(("127.0.0.1", 0), Handler)
    server.max_cons = 256
    print("PORT %d" % server.socket.getsockname()[1], flush=True)
    deadline = time.time() + args.lifetime
    parent = os.getppid()
    while time.time() < deadline and os.getppid() == parent:
        server.serve_forever(timeout=0.2, blocking=False, handle_exit=False)
    server.close_all()


def main():
    args = parse_args()
    log = Log(args.log)
    if args.stall:
        run_stall(args, log)
    else:
        run_ftp(args, log)
    return 0


if __name__ == "__main__":
    sys.exit(main())
