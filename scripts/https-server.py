#!/usr/bin/env python3
"""A loopback HTTPS server for the download tests and the demo.

    https-server.py start STATE_DIR [PORT]  # makes and trusts a test CA, serves, writes STATE_DIR/ports
    https-server.py stop STATE_DIR    # stops the servers and takes the test CA out of the store

Two servers run: one with a certificate from the trusted test CA (on PORT when
given, else on a free port), one with a self-signed certificate nobody trusts. Paths on both:
    /bytes/N        N bytes of a fixed pattern (status 200)
    /redirect/N     302 to /bytes/N
    /missing        404 with the body "not here"
    /part/NAME      the file NAME from STATE_DIR/files (status 200)
"""
import http.server
import os
import signal
import ssl
import subprocess
import sys
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, ".."))


def pattern(n):
    block = bytes(range(256))
    return (block * (n // 256 + 1))[:n]


class Handler(http.server.BaseHTTPRequestHandler):
    files = "."

    def log_message(self, *args):
        pass

    def send_body(self, status, body, headers=()):
        self.send_response(status)
        for k, v in headers:
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        # One line per request, "<path with query> <TAB> <user agent>", so that a
        # test finds the header of its own request.
        with open(os.path.join(self.files, "agents"), "a") as log:
            log.write(self.path + "\t" + self.headers.get("User-Agent", "") + "\n")
        parts = self.path.split("?")[0].split("/")
        if len(parts) == 3 and parts[1] == "bytes":
            return self.send_body(200, pattern(int(parts[2])))
        if len(parts) == 3 and parts[1] == "redirect":
            return self.send_body(302, b"", [("Location", "/bytes/" + parts[2])])
        if len(parts) == 3 and parts[1] == "part":
            name = os.path.basename(parts[2])
            with open(os.path.join(self.files, name), "rb") as f:
                return self.send_body(200, f.read())
        return self.send_body(404, b"not here")


def serve(cert, key, files, port=0):
    Handler.files = files
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


def start(state, port=0):
    ca = os.path.join(state, "ca")
    os.makedirs(os.path.join(state, "files"), exist_ok=True)
    subprocess.run(["bash", os.path.join(ROOT, "scripts", "test-ca.sh"), "make", ca], check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run(["bash", os.path.join(ROOT, "scripts", "test-ca.sh"), "install", ca], check=True,
                   stdout=subprocess.DEVNULL)
    untrusted = os.path.join(state, "untrusted")
    os.makedirs(untrusted, exist_ok=True)
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=localhost",
                    "-addext", "subjectAltName=DNS:localhost", "-keyout", os.path.join(untrusted, "key.pem"),
                    "-out", os.path.join(untrusted, "cert.pem")], check=True, stderr=subprocess.DEVNULL)
    pid = os.fork()
    if pid:
        # The parent waits for the ports, so the tests start only once both servers listen.
        ports = os.path.join(state, "ports")
        for _ in range(200):
            if os.path.exists(ports):
                return
            threading.Event().wait(0.05)
        sys.exit("https-server: the server did not start (is the port in use?)")
    os.setsid()
    # Let go of the caller's output at once: a test runner waits for it to close.
    devnull = os.open(os.devnull, os.O_RDWR)
    for fd in (0, 1, 2):
        os.dup2(devnull, fd)
    files = os.path.join(state, "files")
    trusted_port = serve(os.path.join(ca, "localhost.crt"), os.path.join(ca, "localhost.key"), files, port)
    untrusted_port = serve(os.path.join(untrusted, "cert.pem"), os.path.join(untrusted, "key.pem"), files)
    with open(os.path.join(state, "pid"), "w") as f:
        f.write(str(os.getpid()))
    with open(os.path.join(state, "ports.tmp"), "w") as f:
        f.write(f"{trusted_port} {untrusted_port}\n")
    os.rename(os.path.join(state, "ports.tmp"), os.path.join(state, "ports"))
    while True:
        signal.pause()  # until SIGTERM ends the process


def stop(state):
    try:
        with open(os.path.join(state, "pid")) as f:
            os.kill(int(f.read()), signal.SIGTERM)
    except (OSError, ValueError):
        pass
    for name in ("pid", "ports"):
        try:
            os.remove(os.path.join(state, name))
        except OSError:
            pass
    subprocess.run(["bash", os.path.join(ROOT, "scripts", "test-ca.sh"), "remove"], stdout=subprocess.DEVNULL)


if __name__ == "__main__":
    if len(sys.argv) not in (3, 4) or sys.argv[1] not in ("start", "stop"):
        sys.exit(__doc__)
    state = os.path.abspath(sys.argv[2])
    if sys.argv[1] == "stop":
        stop(state)
    else:
        start(state, int(sys.argv[3]) if len(sys.argv) == 4 else 0)
