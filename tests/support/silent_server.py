# A server that takes connections and never answers: silent_server.py PORT LOG
# Each connection is accepted and kept open; the first line a client sends
# (an HTTP request line, say) is appended to LOG, and nothing ever comes back.
import socket
import sys
import threading

from listening import announce

port, log = int(sys.argv[1]), sys.argv[2]
held = []
lock = threading.Lock()


def hold(conn):
    data = b""
    while b"\n" not in data:
        chunk = conn.recv(4096)
        if not chunk:
            return
        data += chunk
    with lock:
        with open(log, "ab") as out:
            out.write(data.split(b"\n", 1)[0].rstrip(b"\r") + b"\n")
    # Held open, unanswered, until the server is stopped.
    threading.Event().wait()


listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", port))
listener.listen(128)
announce(listener.getsockname()[1])
while True:
    conn, _ = listener.accept()
    held.append(conn)
    threading.Thread(target=hold, args=(conn,), daemon=True).start()
