"""What the test servers share: serving a handler class over HTTPS with the fixture's keys."""

import http.server
import ssl
import sys


def serve(address, port, handler, cert, key):
    """Listens with TLS, prints the port on standard output once it listens, then serves forever."""
    server = http.server.ThreadingHTTPServer((address, port), handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    sys.stdout.close()
    server.serve_forever()
