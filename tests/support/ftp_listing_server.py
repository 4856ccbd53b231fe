# FTP server whose name listings carry extra names that no file has:
# ftp_listing_server.py PORT ROOT USER PASSWORD NAME...
# The names stand for a hostile server that tries to reach outside the folder
# a download is stored in.
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

from listening import announce

port, root, user, password = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
extra_names = sys.argv[5:]


class ListingFS(AbstractedFS):
    def listdir(self, path):
        return list(super().listdir(path)) + extra_names


authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elradfmwMT")
handler = FTPHandler
handler.authorizer = authorizer
handler.abstracted_fs = ListingFS
logging.basicConfig(level=logging.WARNING)
server = FTPServer(("127.0.0.1", port), handler, backlog=128)
announce(server.address[1])
server.serve_forever()
