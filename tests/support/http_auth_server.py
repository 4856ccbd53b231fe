# HTTP server for the tests that asks for a login: http_auth_server.py PORT ROOT USER PASSWORD
# Serves ROOT like http.server, but only to requests with that basic login;
# others get 401 with a small refusal page.
import base64
import functools
import http.server
import sys

port, root, user, password = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
expected = "Basic " + base64.b64encode(f"{user}:{password}".encode()).decode()


class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        if self.headers.get("Authorization") != expected:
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


server = http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(Handler, directory=root))
server.serve_forever()
