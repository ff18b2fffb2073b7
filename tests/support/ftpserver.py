#!/usr/bin/python3
"""Loopback FTP server for the tests, the bench and the demo.

Listens on 127.0.0.1 with a port the system picks, prints "PORT <n>" on
stdout, writes every command it receives to the log file (one line each,
"CONNECT" when a client arrives, the argument of PASS masked), and exits by
itself after --lifetime seconds or when its parent goes away.

Accounts come from --users FILE, one "name:password:perm[:home]" a line,
home relative to --root. The file must be readable by its owner only: a
password never travels on a command line, where every local user reads it.

--stall accepts connections and never answers, not even the greeting;
--blackhole never completes a connection (a full backlog drops the SYN);
--stall-on CMD logs that command when it comes and never answers it.
--refuse CMD answers that command with 500, as a server that lacks it.

Misbehaviour on command, for the network fault tests:
--late S         every reply goes out S seconds late (greeting included);
--read-limit N   uploads are read at N bytes a second at most;
--hold-at N      the Nth STOR is logged as "HOLD" and the server stops
                 itself before answering it, until it gets SIGCONT: a
                 client caught at a known point of its run;
--fault NAME     one fault of an upload, once --fault-after bytes came:
  cut-control    closes the control connection (and with it the data one);
  reset-data     resets the data connection (RST), then 426;
  426-partial    closes the data connection, then 426;
  stop-reading   stops reading the data connection, says nothing;
  550-stor, 452-stor    refuse STOR at once, nothing written;
  550-after, 452-after  take the whole file, then refuse it.
"""
import argparse
import logging
import os
import signal
import socket
import stat
import struct
import sys
import time

MIDWAY = ("cut-control", "reset-data", "426-partial", "stop-reading")
REFUSALS = {
    "550": "550 Permission denied.",
    "452": "452 Insufficient storage space.",
}


def parse_args():
    p = argparse.ArgumentParser()
    p.add_argument("--root", required=True)
    p.add_argument("--log", required=True)
    p.add_argument("--users")
    p.add_argument("--stall", action="store_true")
    p.add_argument("--blackhole", action="store_true")
    p.add_argument("--stall-on", action="append", default=[])
    p.add_argument("--refuse", action="append", default=[])
    p.add_argument("--late", type=float, default=0.0)
    p.add_argument("--read-limit", type=int, default=0)
    p.add_argument("--hold-at", type=int, default=0)
    p.add_argument("--fault", default="")
    p.add_argument("--fault-after", type=int, default=65536)
    p.add_argument("--lifetime", type=float, default=120.0)
    return p.parse_args()


def read_users(path):
    if not path:
        return []
    st = os.stat(path)
    if st.st_mode & (stat.S_IRWXG | stat.S_IRWXO):
        sys.exit("ftpserver: %s is readable by others; make it 0600" % path)
    with open(path, encoding="utf-8") as f:
        return [l.rstrip("\r\n") for l in f if l.strip()]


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


def run_blackhole(args):
    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.bind(("127.0.0.1", 0))
    srv.listen(0)
    port = srv.getsockname()[1]
    fillers = []
    for _ in range(3):
        c = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        c.setblocking(False)
        try:
            c.connect(("127.0.0.1", port))
        except BlockingIOError:
            pass
        fillers.append(c)
    time.sleep(0.1)
    print("PORT %d" % port, flush=True)
    deadline = time.time() + args.lifetime
    parent = os.getppid()
    while time.time() < deadline and os.getppid() == parent:
        time.sleep(0.2)


def run_ftp(args, log, users):
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
    from pyftpdlib.servers import FTPServer

    logging.getLogger("pyftpdlib").setLevel(logging.ERROR)
    stall_on = set(c.upper() for c in args.stall_on)
    refuse = set(c.upper() for c in args.refuse)
    fault = args.fault
    quiet = logging.getLogger("pyftpdlib").info
    stors = [0]
    authorizer = DummyAuthorizer()
    for entry in users:
        parts = entry.split(":")
        name, password, perm = parts[0], parts[1], parts[2]
        home = os.path.join(args.root, parts[3]) if len(parts) > 3 and parts[3] else args.root
        os.makedirs(home, exist_ok=True)
        authorizer.add_user(name, password, home, perm=perm)

    class Data(ThrottledDTPHandler):
        read_limit = args.read_limit
        faulted = False

        def __init__(self, sock, cmd_channel):
            if args.read_limit:
                # On a slow link the bytes wait on the sender's side, not in
                # a large receive buffer of the server.
                sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 16384)
            ThrottledDTPHandler.__init__(self, sock, cmd_channel)

        def handle_read(self):
            if self.faulted:
                return
            ThrottledDTPHandler.handle_read(self)
            if fault in MIDWAY and self.receive and self.tot_bytes_received >= args.fault_after:
                self.misbehave()

        handle_read_event = handle_read  # the base class binds its own

        def misbehave(self):
            self.faulted = True
            log.line("FAULT " + fault)
            if fault == "cut-control":
                self.cmd_channel.close()
            elif fault == "reset-data":
                self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER,
                                       struct.pack("ii", 1, 0))
                self._resp = ("426 Connection reset; transfer aborted.", quiet)
                self.close()
            elif fault == "426-partial":
                self._resp = ("426 Connection closed; transfer aborted.", quiet)
                self.close()
            elif fault == "stop-reading":
                # Off the loop: the client's bytes pile up unread.
                self._cancel_throttler()
                self.del_channel()
                if self._idler is not None:
                    self._idler.cancel()

        def close(self):
            if fault.endswith("-after") and self.receive and self.transfer_finished:
                self._resp = (REFUSALS[fault[:3]], quiet)
            ThrottledDTPHandler.close(self)

    class Handler(FTPHandler):
        # Names travel as raw bytes (cp1252 from the client) and reach the
        # disk unchanged.
        unicode_errors = "surrogateescape"
        timeout = 60
        # Refused logins answer at once; the tests try several.
        auth_failed_timeout = 0.1
        dtp_handler = Data

        def on_connect(self):
            log.line("CONNECT")

        def respond(self, resp, logfun=logging.debug):
            if args.late > 0:
                send = lambda: self.connected and FTPHandler.respond(self, resp, logfun)
                self.ioloop.call_later(args.late, send)
            else:
                FTPHandler.respond(self, resp, logfun)

        def pre_process_command(self, line, cmd, arg):
            if cmd == "PASS":
                log.line("PASS ******")
            else:
                log.line(cmd + (" " + arg if arg else ""))
            if cmd in stall_on:
                return None
            if cmd == "STOR":
                stors[0] += 1
                if stors[0] == args.hold_at:
                    log.line("HOLD")
                    os.kill(os.getpid(), signal.SIGSTOP)
            if cmd in refuse:
                return self.respond("500 Command \"%s\" not understood." % cmd)
            if cmd == "STOR" and fault.endswith("-stor"):
                return self.respond(REFUSALS[fault[:3]])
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
    users = read_users(args.users)
    log = Log(args.log)
    if args.blackhole:
        run_blackhole(args)
    elif args.stall:
        run_stall(args, log)
    else:
        run_ftp(args, log, users)
    return 0


if __name__ == "__main__":
    sys.exit(main())
