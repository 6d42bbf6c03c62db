#!/usr/bin/env python3
"""A loopback HTTPS server for the download tests and the demo.

    https-server.py start STATE_DIR [PORT]  # makes and trusts a test CA, serves, writes STATE_DIR/ports
    https-server.py stop STATE_DIR    # stops the servers and takes the test CA out of the store

Two servers run: one with a certificate from the trusted test CA (on PORT when
given, else on a free port), one with a self-signed certificate nobody trusts;
a third port accepts connections and never answers (a server that hangs in
the handshake); a fourth is the loopback proxy (see below); a fifth serves the
same paths with the trusted certificate but speaks nothing newer than TLS 1.1.
STATE_DIR/ports holds the five port numbers. Paths:
    /bytes/N        N bytes of a fixed pattern (status 200)
    /redirect/N     302 to /bytes/N
    /missing        404 with the body "not here"
    /status/N       status N with an error page as its body
    /short/N        announces N bytes, sends half of them and closes the connection
    /reset/N        announces N bytes, sends half of them and resets the connection
    /stall/N        announces N bytes, sends half of them and then nothing for ten minutes
    /trickle/N      N bytes, 100 bytes every 0.2 s
    /part/NAME      the file NAME from STATE_DIR/files (status 200)
    /e2e/NAME       the file NAME from STATE_DIR/files, unless STATE_DIR/files/e2e-scenario
                    (one line "MODE NAME") says otherwise for that NAME: MODE is a status
                    code (answered instead of the file), "corrupt" (bytes in the middle
                    flipped), "slow" (64 KiB every 0.5 s) or "stall" (half, then nothing)

The loopback proxy is a plain HTTP CONNECT proxy, the office network of the
proxy tests: it tunnels a CONNECT to parts.test (a name only the proxy
resolves, to 127.0.0.1) or localhost, answers 502 for any other host, and
appends each request line to STATE_DIR/files/proxy-log. While
STATE_DIR/files/proxy-auth names a scheme ("Basic"), it answers a CONNECT
without credentials with 407 asking for that scheme.
"""
import http.server
import os
import signal
import socket
import ssl
import struct
import subprocess
import sys
import threading
import time
import warnings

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

    def send_partly(self, body, how):
        """Announces all of body, sends its first half, then ends as `how` says."""
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body[: len(body) // 2])
        self.wfile.flush()
        if how == "stall":
            time.sleep(600)
        elif how == "reset":
            # Linger 0: closing sends a reset instead of an orderly end.
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.connection.close()
        self.close_connection = True

    def send_paced(self, body, chunk, pause):
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        for at in range(0, len(body), chunk):
            self.wfile.write(body[at : at + chunk])
            self.wfile.flush()
            time.sleep(pause)

    def send_e2e(self, name):
        with open(os.path.join(self.files, name), "rb") as f:
            body = f.read()
        mode = ""
        try:
            with open(os.path.join(self.files, "e2e-scenario")) as f:
                words = f.read().split()
            if len(words) == 2 and words[1] == name:
                mode = words[0]
        except OSError:
            pass
        if mode.isdigit():
            return self.send_body(int(mode), b"<html>error page " + mode.encode() + b"</html>")
        if mode == "corrupt":
            middle = len(body) // 2
            return self.send_body(200, body[:middle] + bytes(b ^ 0xFF for b in body[middle : middle + 64])
                                  + body[middle + 64 :])
        if mode == "slow":
            return self.send_paced(body, 64 * 1024, 0.5)
        if mode == "stall":
            return self.send_partly(body, "stall")
        return self.send_body(200, body)

    def do_GET(self):
        # One line per request, "<path with query> <TAB> <user agent>", so that a
        # test finds the header of its own request.
        with open(os.path.join(self.files, "agents"), "a") as log:
            log.write(self.path + "\t" + self.headers.get("User-Agent", "") + "\n")
        # Through a proxy some clients name the whole address ("absolute form").
        path = "/" + self.path.split("://", 1)[1].partition("/")[2] if "://" in self.path else self.path
        parts = path.split("?")[0].split("/")
        if len(parts) != 3:
            return self.send_body(404, b"not here")
        kind, arg = parts[1], parts[2]
        try:
            if kind == "bytes":
                return self.send_body(200, pattern(int(arg)))
            if kind == "redirect":
                return self.send_body(302, b"", [("Location", "/bytes/" + arg)])
            if kind == "status":
                return self.send_body(int(arg), b"<html>error page " + arg.encode() + b"</html>")
            if kind in ("short", "reset", "stall"):
                return self.send_partly(pattern(int(arg)), kind)
            if kind == "trickle":
                return self.send_paced(pattern(int(arg)), 100, 0.2)
            if kind == "part":
                with open(os.path.join(self.files, os.path.basename(arg)), "rb") as f:
                    return self.send_body(200, f.read())
            if kind == "e2e":
                return self.send_e2e(os.path.basename(arg))
        except (OSError, ValueError):
            pass
        return self.send_body(404, b"not here")


# ---- The loopback proxy ----

# The names the proxy resolves; a client cannot reach parts.test without it.
PROXY_HOSTS = {"parts.test": "127.0.0.1", "localhost": "127.0.0.1"}


def proxy_pump(source, sink):
    """Copies source to sink until either side ends, then ends both."""
    try:
        while True:
            data = source.recv(65536)
            if not data:
                break
            sink.sendall(data)
    except OSError:
        pass
    for s in (source, sink):
        try:
            s.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


def proxy_connection(client, log_path):
    """Serves one client: reads its request head, logs the request line, tunnels a CONNECT."""
    head = b""
    while b"\r\n\r\n" not in head and len(head) < 65536:
        data = client.recv(4096)
        if not data:
            client.close()
            return
        head += data
    line = head.split(b"\r\n", 1)[0].decode("latin-1")
    with open(log_path, "a") as log:
        log.write(line + "\n")
    words = line.split()
    # STATE_DIR/files/proxy-auth naming a scheme ("Basic") makes the proxy ask for sign-in.
    try:
        with open(os.path.join(os.path.dirname(log_path), "proxy-auth")) as f:
            scheme = f.read().strip()
    except OSError:
        scheme = ""
    if scheme and b"\r\nproxy-authorization:" not in head.lower():
        client.sendall(f'HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: {scheme} realm="office"\r\n'
                       'Content-Length: 0\r\nConnection: close\r\n\r\n'.encode())
        client.close()
        return
    host, _, port = (words[1] if len(words) == 3 else "").rpartition(":")
    if words[:1] != ["CONNECT"] or host not in PROXY_HOSTS or not port.isdigit():
        client.sendall(b"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
        client.close()
        return
    try:
        upstream = socket.create_connection((PROXY_HOSTS[host], int(port)))
    except OSError:
        client.sendall(b"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
        client.close()
        return
    client.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
    rest = head.split(b"\r\n\r\n", 1)[1]
    if rest:
        upstream.sendall(rest)
    threading.Thread(target=proxy_pump, args=(upstream, client), daemon=True).start()
    proxy_pump(client, upstream)


def serve_proxy(files):
    """Starts the loopback CONNECT proxy on a free port and returns the port."""
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(64)
    log_path = os.path.join(files, "proxy-log")

    def accept():
        while True:
            client, _ = listener.accept()
            threading.Thread(target=proxy_connection, args=(client, log_path), daemon=True).start()

    threading.Thread(target=accept, daemon=True).start()
    return listener.getsockname()[1]


def serve(cert, key, files, port=0):
    Handler.files = files
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


def serve_old_tls(cert, key, files):
    """Like serve, but the server speaks TLS 1.0 and 1.1 only: a client must refuse it."""
    Handler.files = files
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", DeprecationWarning)
        context.minimum_version = ssl.TLSVersion.TLSv1
        context.maximum_version = ssl.TLSVersion.TLSv1_1
    context.set_ciphers("DEFAULT:@SECLEVEL=0")  # the old versions' ciphers
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


def start(state, port=0):
    ca = os.path.join(state, "ca")
    os.makedirs(os.path.join(state, "files"), exist_ok=True)
    # Each run's log of user agents starts empty: a line of an earlier run must not answer for this one.
    open(os.path.join(state, "files", "agents"), "w").close()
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
    # Accepted by the system's backlog, never by us: the client's handshake gets no answer.
    silent = socket.socket()
    silent.bind(("127.0.0.1", 0))
    silent.listen(16)
    silent_port = silent.getsockname()[1]
    proxy_port = serve_proxy(files)
    old_tls_port = serve_old_tls(os.path.join(ca, "localhost.crt"), os.path.join(ca, "localhost.key"), files)
    with open(os.path.join(state, "pid"), "w") as f:
        f.write(str(os.getpid()))
    with open(os.path.join(state, "ports.tmp"), "w") as f:
        f.write(f"{trusted_port} {untrusted_port} {silent_port} {proxy_port} {old_tls_port}\n")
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
    subprocess.run(["bash", os.path.join(ROOT, "scripts", "test-ca.sh"), "remove", os.path.join(state, "ca")],
                   stdout=subprocess.DEVNULL)


if __name__ == "__main__":
    if len(sys.argv) not in (3, 4) or sys.argv[1] not in ("start", "stop"):
        sys.exit(__doc__)
    state = os.path.abspath(sys.argv[2])
    if sys.argv[1] == "stop":
        stop(state)
    else:
        start(state, int(sys.argv[3]) if len(sys.argv) == 4 else 0)
