#!/usr/bin/env python3
"""The far end of the small-reads benchmark: one HTTP server on 127.0.0.1 that answers every
request with good headers and then, for /endless/..., a body that never ends (64 KiB blocks, up
to 2 GiB). Prints its port on the first line of standard output, and for every answer the
number of body bytes it managed to send before the client went away."""
import socket
import sys
import threading

HOLIDAYS = (b'{"holidays": {"2027-01-01": "New Year\'s Day,\xe5\x85\x83\xe6\x97\xa6,1"},'
            b' "workdays": {}}')
BLOCK = b"x" * 65536
CAP = 2 << 30


def answer(conn):
    with conn:
        request = b""
        while b"\r\n\r\n" not in request:
            data = conn.recv(65536)
            if not data:
                return
            request += data
        path = request.split(b" ", 2)[1]
        head = b"HTTP/1.1 200 OK\r\nDate: Sun, 06 Dec 2026 16:15:49 GMT\r\nConnection: close\r\n"
        sent = 0
        try:
            if path.startswith(b"/endless/"):
                conn.sendall(head + b"Content-Type: application/json\r\n\r\n")
                while sent < CAP:
                    conn.sendall(BLOCK)
                    sent += len(BLOCK)
            else:
                body = HOLIDAYS if path.endswith(b".json") else b""
                conn.sendall(head + b"Content-Length: %d\r\n\r\n" % len(body) + body)
                sent = len(body)
        except OSError:
            pass
        print("sent %d %s" % (sent, path.decode()), flush=True)


def main():
    server = socket.socket()
    server.bind(("127.0.0.1", 0))
    server.listen(8)
    print(server.getsockname()[1], flush=True)
    while True:
        conn, _ = server.accept()
        threading.Thread(target=answer, args=(conn,), daemon=True).start()


if __name__ == "__main__":
    sys.exit(main())
