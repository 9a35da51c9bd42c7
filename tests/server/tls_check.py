#!/usr/bin/env python3
"""pairfall-server with a certificate and key: a page's WebSocket over TLS opens a match and gets
its code; a connection without TLS gets none. Makes its own certificate with openssl."""
import os
import socket
import ssl
import struct
import subprocess
import sys
import tempfile
import time

SERVER = sys.argv[1]


def free_port():
    for _ in range(100):
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as udp:
            udp.bind(("127.0.0.1", 0))
            port = udp.getsockname()[1]
            with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as tcp:
                try:
                    tcp.bind(("127.0.0.1", port))
                    return port
                except OSError:
                    continue
    raise SystemExit("no free port")


def handshake(stream, port):
    stream.sendall((f"GET / HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
                    "Sec-WebSocket-Protocol: pairfall-relay\r\n\r\n").encode())
    answer = b""
    while b"\r\n\r\n" not in answer:
        piece = stream.recv(4096)
        if not piece:
            return False, b""
        answer += piece
    head, rest = answer.split(b"\r\n\r\n", 1)
    return head.startswith(b"HTTP/1.1 101"), rest


def main():
    with tempfile.TemporaryDirectory() as directory:
        cert, key = os.path.join(directory, "cert.pem"), os.path.join(directory, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                        "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"],
                       check=True, capture_output=True)
        port = free_port()
        server = subprocess.Popen([SERVER, "--bind", "127.0.0.1", "--port", str(port), "--certificate", cert,
                                   "--key", key], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            said = server.stdout.readline()
            if "over TLS" not in said:
                print("the server did not say it listens over TLS:", said, server.stderr.read())
                return 1
            context = ssl.create_default_context(cafile=cert)
            with socket.create_connection(("127.0.0.1", port), timeout=5) as raw:
                with context.wrap_socket(raw, server_hostname="127.0.0.1") as stream:
                    upgraded, rest = handshake(stream, port)
                    if not upgraded:
                        print("no WebSocket over TLS")
                        return 1
                    # OPEN: type 1, the magic, the relay protocol's version, not rated; in a masked
                    # binary frame.
                    message = bytes([1]) + b"PFRL" + struct.pack("<H", 2) + bytes([0])
                    mask = b"\x01\x02\x03\x04"
                    stream.sendall(bytes([0x82, 0x80 | len(message)]) + mask +
                                   bytes(b ^ mask[i % 4] for i, b in enumerate(message)))
                    while len(rest) < 2 or len(rest) < 2 + rest[1]:
                        rest += stream.recv(4096)
                    payload = rest[2:2 + rest[1]]
                    if rest[0] != 0x82 or len(payload) != 9 or payload[0] != 6:
                        print("no code came:", rest.hex())
                        return 1
                    code = struct.unpack("<Q", payload[1:])[0]
                    if code >= 1 << 40:
                        print("the code has more than 40 bits:", code)
                        return 1
            # Without TLS the server speaks no WebSocket.
            with socket.create_connection(("127.0.0.1", port), timeout=5) as plain:
                try:
                    upgraded, _ = handshake(plain, port)
                except (ConnectionError, socket.timeout):
                    upgraded = False
                if upgraded:
                    print("a WebSocket without TLS was taken")
                    return 1
        finally:
            server.terminate()
            server.wait(timeout=5)
    print("1 passed, 0 failed")
    return 0


sys.exit(main())
