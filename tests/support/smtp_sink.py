# SMTP server for the tests: smtp_sink.py PORT OUTDIR [USER PASSWORD] [OPTIONS]
# Writes each message to OUTDIR/<n>.eml and its envelope (sender, then one
# recipient a line) to OUTDIR/<n>.env, and each attachment to
# OUTDIR/<n>.parts/<file name>. With USER it requires that login
# (plain connections are allowed to log in, as there is no certificate here).
# Options: --cert=FILE --key=FILE offer STARTTLS and require it before
# anything else (the login then needs TLS too); --quit-reply=TEXT answers
# QUIT with TEXT instead of "221 Bye"; --mail-reply=TEXT answers MAIL FROM
# and --rcpt-reply=TEXT every RCPT TO with TEXT (a refusal) instead of
# taking the address.
import asyncio
import email
import email.policy
import logging
import os
import socket
import ssl
import sys
import warnings

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

from listening import announce

warnings.simplefilter("ignore")
# A refused handshake is what some tests want; its traceback is noise.
logging.getLogger("mail.log").setLevel(logging.CRITICAL)
options = dict(a[2:].split("=", 1) for a in sys.argv[1:] if a.startswith("--"))
args = [a for a in sys.argv[1:] if not a.startswith("--")]
port, outdir = int(args[0]), args[1]
user = args[2] if len(args) > 2 else None
password = args[3] if len(args) > 3 else None


class Sink:
    def __init__(self):
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(outdir, str(self.count))
        with open(base + ".eml", "wb") as f:
            f.write(envelope.original_content or envelope.content)
        with open(base + ".env", "w") as f:
            f.write(envelope.mail_from + "\n")
            for r in envelope.rcpt_tos:
                f.write(r + "\n")
        message = email.message_from_bytes(envelope.original_content or envelope.content,
                                           policy=email.policy.default)
        parts = base + ".parts"
        os.makedirs(parts, exist_ok=True)
        for part in message.iter_attachments():
            name = os.path.basename(part.get_filename() or "unnamed")
            with open(os.path.join(parts, name), "wb") as f:
                f.write(part.get_payload(decode=True))
        return "250 OK"

    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        if "mail-reply" in options:
            return options["mail-reply"]
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if "rcpt-reply" in options:
            return options["rcpt-reply"]
        envelope.rcpt_tos.append(address)
        envelope.rcpt_options.extend(rcpt_options)
        return "250 OK"

    async def handle_QUIT(self, server, session, envelope):
        return options.get("quit-reply", "221 Bye")


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = isinstance(auth_data, LoginPassword) and auth_data.login.decode() == user \
        and auth_data.password.decode() == password
    return AuthResult(success=ok, handled=False)


kwargs = {}
tls = "cert" in options
if user:
    kwargs = dict(authenticator=authenticator, auth_required=True, auth_require_tls=tls)
if tls:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(options["cert"], options["key"])
    kwargs.update(tls_context=context, require_starttls=True)


class SinkController(Controller):
    # Listens on a socket bound before: with PORT 0 the system picks the port.
    def __init__(self, sock, *args, **kwargs):
        self.sock = sock
        super().__init__(*args, hostname="127.0.0.1", port=sock.getsockname()[1], **kwargs)

    def _create_server(self):
        return self.loop.create_server(self._factory_invoker, sock=self.sock, ssl=self.ssl_context)


listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", port))
# The controller's own wait for its thread is a few seconds, which a loaded
# machine may take.
controller = SinkController(listener, Sink(), ready_timeout=60, **kwargs)
controller.start()
announce(controller.port)
try:
    asyncio.get_event_loop().run_forever()
except KeyboardInterrupt:
    pass
finally:
    controller.stop()
