#!/usr/bin/env python3
"""Loopback file server for the updater tests.

    file_server.py ROOT [CERT KEY]

Listens on 127.0.0.1 (HTTPS when a certificate and key are given) on a free port and prints
the port on the first line of its output. Every request's path is appended to
ROOT/requests.log. Answers come from ROOT/routes.json, re-read on each request:

    {"/path": {"file": "name-under-ROOT"} | {"zeros": N}, "chunked": bool,
               "status": 200, "location": "redirect target"}

An unknown path gets 404.
"""
import http.server
import json
import os
import ssl
import sys

ROOT = sys.argv[1]
CHUNK = 65536


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        with open(os.path.join(ROOT, "requests.log"), "a") as log:
            log.write(self.path + "\n")
        try:
            with open(os.path.join(ROOT, "routes.json")) as f:
                routes = json.load(f)
        except (OSError, ValueError):
            routes = {}
        route = routes.get(self.path)
        self.close_connection = True
        if route is None:
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if "location" in route:
            self.send_response(route.get("status", 302))
            self.send_header("Location", route["location"])
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if "zeros" in route:
            size = route["zeros"]
            parts = ((b"\0" * min(CHUNK, size - i)) for i in range(0, size, CHUNK))
        else:
            with open(os.path.join(ROOT, route["file"]), "rb") as f:
                body = f.read()
            size = len(body)
            parts = (body[i:i + CHUNK] for i in range(0, size, CHUNK))
        self.send_response(route.get("status", 200))
        chunked = route.get("chunked", False)
        if chunked:
            self.send_header("Transfer-Encoding", "chunked")
        else:
            self.send_header("Content-Length", str(size))
        self.end_headers()
        try:
            for part in parts:
                if chunked:
                    self.wfile.write(b"%x\r\n%s\r\n" % (len(part), part))
                else:
                    self.wfile.write(part)
            if chunked:
                self.wfile.write(b"0\r\n\r\n")
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # clients that give up mid-answer are part of the tests


def main():
    server = Server(("127.0.0.1", 0), Handler)
    if len(sys.argv) >= 4:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[2], sys.argv[3])
        server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
