"""Loopback SMTP server for tests: aiosmtpd on 127.0.0.1, an ephemeral
port printed as "PORT n" on stdout, each message received appended to a
JSON-lines file with its envelope and its decoded headers and text.
Options: --refuse makes every recipient be refused (550)."""
import argparse
import asyncio
import email
import email.policy
import json
import signal
import sys
import threading

from aiosmtpd.smtp import SMTP


class Handler:
    def __init__(self, out, refuse):
        self.out = out
        self.refuse = refuse
        self.lock = threading.Lock()

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.refuse:
            return "550 no such user here"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        msg = email.message_from_bytes(envelope.original_content or envelope.content,
                                       policy=email.policy.default)
        body = msg.get_body(preferencelist=("plain",))
        record = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "from": str(msg.get("From", "")),
            "to": str(msg.get("To", "")),
            "subject": str(msg.get("Subject", "")),
            "body": body.get_content() if body is not None else "",
            "content_type": msg.get_content_type(),
            "charset": msg.get_content_charset(),
        }
        with self.lock:
            with open(self.out, "a", encoding="utf-8") as f:
                f.write(json.dumps(record, ensure_ascii=True) + "\n")
        return "250 Message accepted"


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--out", required=True)
    p.add_argument("--refuse", action="store_true")
    p.add_argument("--lifetime", type=int, default=300)
    a = p.parse_args()
    open(a.out, "w").close()
    handler = Handler(a.out, a.refuse)
    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    server = loop.run_until_complete(
        loop.create_server(lambda: SMTP(handler), "127.0.0.1", 0))
    print("PORT %d" % server.sockets[0].getsockname()[1], flush=True)
    loop.add_signal_handler(signal.SIGTERM, loop.stop)
    loop.call_later(a.lifetime, loop.stop)
    loop.run_forever()
    server.close()
    sys.exit(0)


if __name__ == "__main__":
    main()
