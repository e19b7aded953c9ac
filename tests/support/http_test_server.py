#!/usr/bin/python3
"""A local HTTP server for the scraper tests. Prints its port, then serves:

/page?body=...&type=...&status=...   the given body (UTF-8) with that content type and status
/latin1                              "caf\xe9 PLI scheme" declared as ISO-8859-1
/redirect?to=URL                     302 to URL
/slow                                answers after 3 seconds
/big?bytes=N                         N bytes of "a", with or without a length (&chunked=1)
"""
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlparse


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send(self, status, body, content_type="text/html", extra=()):
        self.send_response(status)
        if content_type:
            self.send_header("Content-Type", content_type)
        for k, v in extra:
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        url = urlparse(self.path)
        q = {k: v[0] for k, v in parse_qs(url.query, keep_blank_values=True).items()}
        if url.path == "/page":
            self.send(int(q.get("status", "200")), q.get("body", "").encode("utf-8"), q.get("type", "text/html"))
        elif url.path == "/latin1":
            self.send(200, "caf\xe9 PLI scheme".encode("latin-1"), "text/html; charset=ISO-8859-1")
        elif url.path == "/redirect":
            self.send(302, b"", None, [("Location", q["to"])])
        elif url.path == "/slow":
            time.sleep(3)
            self.send(200, b"late")
        elif url.path == "/big":
            n = int(q["bytes"])
            if q.get("chunked"):
                self.send_response(200)
                self.send_header("Content-Type", "text/plain")
                self.send_header("Transfer-Encoding", "chunked")
                self.end_headers()
                chunk = b"a" * 65536
                sent = 0
                try:
                    while sent < n:
                        part = chunk[: min(len(chunk), n - sent)]
                        self.wfile.write(b"%x\r\n%s\r\n" % (len(part), part))
                        sent += len(part)
                    self.wfile.write(b"0\r\n\r\n")
                except (BrokenPipeError, ConnectionResetError):
                    pass
            else:
                try:
                    self.send(200, b"a" * n, "text/plain")
                except (BrokenPipeError, ConnectionResetError):
                    pass
        else:
            self.send(404, b"<h1>Not found</h1>")


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()
