# FTP server for the tests:
#   ftp_server.py [switches] PORT ROOT USER PASSWORD [CERT KEY]
# With CERT and KEY it speaks only TLS: AUTH TLS before the login, and every
# data connection protected. Switches that make it refuse what real servers
# refuse:
#   --no-rename            takes the user's right to rename (RNFR is answered 550)
#   --refuse-store=TEXT    answers 550 to every STOR of a file whose name holds
#                          TEXT, as a server with a full disk or a quota would
#   --rename-limit=N       renames N times, then answers 550 to every RNTO (a
#                          quota or a permission that changed during the upload)
#   --rename-onto-free-only  answers 550 to an RNTO onto a name that exists
#   --first-rename-450     answers 450 (busy, try later) to the first RNTO
#   --store-extensions=EXT[,EXT...][:CODE]
#                          stores only names with one of these extensions and
#                          answers CODE (553 unless given) to the others, as a
#                          server with a naming rule does
#   --no-delete            answers 550 to every DELE
import logging
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def option(name):
    return next((o.split("=", 1)[1] for o in options if o.startswith(name + "=")), None)


options = [a for a in sys.argv[1:] if a.startswith("--")]
args = [a for a in sys.argv[1:] if not a.startswith("--")]
no_rename = "--no-rename" in options
refuse_store = option("--refuse-store")
rename_limit = None if option("--rename-limit") is None else int(option("--rename-limit"))
onto_free_only = "--rename-onto-free-only" in options
first_rename_450 = "--first-rename-450" in options
no_delete = "--no-delete" in options
store_extensions, name_refusal = None, "553"
if option("--store-extensions") is not None:
    listed, _, code = option("--store-extensions").partition(":")
    store_extensions = {"." + e.lower() for e in listed.split(",") if e}
    name_refusal = code or name_refusal
# Refusals that are no naming rule: a full server.
refusal_texts = {"552": "Exceeded storage allocation.", "452": "Insufficient storage space."}
# One server process serves one test: the counts hold across its connections.
state = {"renames": 0, "rename_asked": False}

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
        name = os.path.basename(file)
        if refuse_store and refuse_store in name:
            self.respond("550 Refused by the test server.")
            return
        if store_extensions is not None and os.path.splitext(name)[1].lower() not in store_extensions:
            self.respond(name_refusal + " " + refusal_texts.get(name_refusal, "File name not allowed."))
            return
        return super().ftp_STOR(file, mode)

    def ftp_RNTO(self, path):
        first = not state["rename_asked"]
        state["rename_asked"] = True
        refusal = None
        if first and first_rename_450:
            refusal = "450 Rename not possible now, try again later."
        elif rename_limit is not None and state["renames"] >= rename_limit:
            refusal = "550 Rename refused."
        elif onto_free_only and os.path.lexists(path):
            refusal = "550 File exists."
        if refusal and self._rnfr:
            self._rnfr = None
            self.respond(refusal)
            return
        done = super().ftp_RNTO(path)
        if done:
            state["renames"] += 1
        return done

    def ftp_DELE(self, path):
        if no_delete:
            self.respond("550 Delete refused.")
            return
        return super().ftp_DELE(path)


Handler.authorizer = authorizer
Handler.passive_ports = None
logging.basicConfig(level=logging.WARNING)
server = FTPServer(("127.0.0.1", port), Handler)
server.serve_forever()
