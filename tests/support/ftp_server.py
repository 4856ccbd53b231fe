# FTP server for the tests: ftp_server.py PORT ROOT USER PASSWORD [CERT KEY]
# With CERT and KEY it speaks only TLS: AUTH TLS before the login, and every
# data connection protected.
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

port, root, user, password = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elradfmwMT")
if len(sys.argv) > 6:
    from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler

    class DataHandler(TLS_DTPHandler):
        # libcurl starts the TLS handshake of a passive data connection as
        # soon as it connects, before it sends the transfer command; this
        # handler would take that early data for a dropped connection.
        def readable(self):
            return True if self._ssl_accepting else super().readable()

    handler = TLS_FTPHandler
    handler.dtp_handler = DataHandler
    handler.certfile = sys.argv[5]
    handler.keyfile = sys.argv[6]
    handler.tls_control_required = True
    handler.tls_data_required = True
else:
    handler = FTPHandler
handler.authorizer = authorizer
handler.passive_ports = None
logging.basicConfig(level=logging.WARNING)
server = FTPServer(("127.0.0.1", port), handler)
server.serve_forever()
