#!/usr/bin/env python3
# Serves a folder of pages on this machine only, as ./play-web does: serve.py DIRECTORY PORT
# (0 for a free one).
# Where the build put compressed copies beside a file (NAME.br, NAME.gz), the smallest the browser
# takes (Brotli before gzip) is sent with its Content-Encoding, so that nothing is compressed while
# serving.
import functools
import http.server
import os
import sys

# The copies the build makes, the smaller first: their suffix and the name the browser takes them by.
COPIES = (('.br', 'br'), ('.gz', 'gzip'))


def accepted_codings(header):
    """The codings an Accept-Encoding header takes (a q of 0 refuses one)."""
    codings = set()
    for part in header.split(','):
        name, _, params = part.strip().partition(';')
        quality = params.strip()
        if quality.startswith('q='):
            try:
                if float(quality[2:]) == 0:
                    continue
            except ValueError:
                continue
        if name.strip():
            codings.add(name.strip().lower())
    return codings


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.webmanifest': 'application/manifest+json',
                      '.js': 'text/javascript'}

    def send_head(self):
        path = self.translate_path(self.path)
        accepted = accepted_codings(self.headers.get('Accept-Encoding', ''))
        for suffix, coding in COPIES:
            if coding in accepted and os.path.isfile(path) and os.path.isfile(path + suffix):
                with open(path + suffix, 'rb') as compressed:
                    body = compressed.read()
                self.send_response(200)
                self.send_header('Content-Type', self.guess_type(path))
                self.send_header('Content-Encoding', coding)
                self.send_header('Content-Length', str(len(body)))
                self.send_header('Vary', 'Accept-Encoding')
                self.end_headers()
                return _Body(body)
        return super().send_head()


class _Body:
    def __init__(self, body):
        self.body = body

    def read(self, *args):
        body, self.body = self.body, b''
        return body

    def close(self):
        pass


def main():
    directory, port = sys.argv[1], int(sys.argv[2])
    handler = functools.partial(Handler, directory=directory)
    with http.server.ThreadingHTTPServer(('127.0.0.1', port), handler) as server:
        # Port 0 takes a free one: the line says which.
        print(f'serving on port {server.server_address[1]}', flush=True)
        server.serve_forever()


if __name__ == '__main__':
    main()
