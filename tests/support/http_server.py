# HTTP server for the tests: http_server.py PORT ROOT [USER PASSWORD]
# Serves ROOT like http.server; with USER, only to requests with that basic
# login, and others get 401 with a small refusal page.
import base64
import functools
import http.server
import sys

from listening import announce

port, root = int(sys.argv[1]), sys.argv[2]
expected = None
if len(sys.argv) > 4:
    expected = "Basic " + base64.b64encode(f"{sys.argv[3]}:{sys.argv[4]}".encode()).decode()


class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        if expected is not None and self.headers.get("Authorization") != expected:
            body = b"<html>login required</html>"
            self.send_response(401, "Unauthorized")
            self.send_header("WWW-Authenticate", 'Basic realm="logs"')
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        super().do_GET()

    def log_message(self, *args):
        pass


class Server(http.server.ThreadingHTTPServer):
    # A browser opens many connections at once (a page of frames, each with
    # its pictures); the usual queue of 5 drops the rest while a loaded
    # machine is slow to accept, and each dropped one waits seconds to retry.
    request_queue_size = 128


server = Server(("127.0.0.1", port), functools.partial(Handler, directory=root))
announce(server.server_address[1])
server.serve_forever()
