# FTP server for the tests:
#   ftp_server.py [--no-rename] [--refuse-store=TEXT] PORT ROOT USER PASSWORD [CERT KEY]
# With CERT and KEY it speaks only TLS: AUTH TLS before the login, and every
# data connection protected. --no-rename takes the user's right to rename
# (RNFR is answered 550); --refuse-store answers 550 to every STOR of a file
# whose name holds TEXT, as a server with a full disk or a quota would.
import logging
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

options = [a for a in sys.argv[1:] if a.startswith("--")]
args = [a for a in sys.argv[1:] if not a.startswith("--")]
no_rename = "--no-rename" in options
refuse_store = next((o.split("=", 1)[1] for o in options if o.startswith("--refuse-store=")), None)

port, root, user, password = int(args[0]), args[1], args[2], args[3]
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elradmwMT" if no_rename else "elradfmwMT")
if len(args) > 5:
    from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler

    class DataHandler(TLS_DTPHandler):
        # libcurl starts the TLS handshake of a passive data connection as
        # soon as it connects, before it sends the transfer command; this
        # handler would take that early data for a dropped connection.
        def readable(self):
            return True if self._ssl_accepting else super().readable()

    base = TLS_FTPHandler
    base.dtp_handler = DataHandler
    base.certfile = args[4]
    base.keyfile = args[5]
    base.tls_control_required = True
    base.tls_data_required = True
else:
    base = FTPHandler


class Handler(base):
    def ftp_STOR(self, file, mode="w"):
        if refuse_store and refuse_store in os.path.basename(file):
            self.respond("550 Refused by the test server.")
            return
        return super().ftp_STOR(file, mode)


Handler.authorizer = authorizer
Handler.passive_ports = None
logging.basicConfig(level=logging.WARNING)
server = FTPServer(("127.0.0.1", port), Handler)
server.serve_forever()
