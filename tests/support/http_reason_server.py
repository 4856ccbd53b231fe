# HTTP server for the tests: http_reason_server.py PORT REASON
# Answers every GET with 404 and REASON as the status line's reason phrase,
# control characters and all, as a hostile server may.
import http.server
import sys

from listening import announce

port, reason = int(sys.argv[1]), sys.argv[2]


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        body = b"<html>not here</html>"
        # Written by hand: send_response would log, and the phrase goes as given.
        self.wfile.write(("HTTP/1.0 404 " + reason + "\r\n").encode("utf-8", "surrogateescape"))
        self.wfile.write(b"Content-Type: text/html\r\nContent-Length: %d\r\n\r\n" % len(body))
        self.wfile.write(body)

    def log_message(self, *args):
        pass


class Server(http.server.ThreadingHTTPServer):
    request_queue_size = 128


server = Server(("127.0.0.1", port), Handler)
announce(server.server_address[1])
server.serve_forever()
