# HTTPS server for the tests: https_server.py PORT ROOT CERT KEY
# Serves ROOT like http.server, over TLS only.
import functools
import http.server
import ssl
import sys

from listening import announce

port, root, cert, key = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class Server(http.server.ThreadingHTTPServer):
    request_queue_size = 128  # as in http_server.py

    # A client that refuses the certificate ends its handshake; that is no
    # error of the server's to print.
    def handle_error(self, request, client_address):
        pass


context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server = Server(("127.0.0.1", port), functools.partial(Handler, directory=root))
server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
announce(server.server_address[1])
server.serve_forever()
