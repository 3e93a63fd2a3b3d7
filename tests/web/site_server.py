"""The browser tests' web server: the site folder's files on 127.0.0.1, on a port the system
picks, for as long as a test holds it open; nothing outside the folder, no folder listings.
"""
import http.server
import os
import threading
import urllib.parse

# The types a browser insists on (WebAssembly's streaming compile needs application/wasm); the
# system's mime.types differs between machines, so the site's own files are named here.
CONTENT_TYPES = {
    ".html": "text/html; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".png": "image/png",
    ".svg": "image/svg+xml",
    ".ico": "image/x-icon",
    ".json": "application/json",
    ".txt": "text/plain; charset=utf-8",
}


class SiteServer:
    """Serves `folder` at http://127.0.0.1:PORT/ in a thread; a context manager."""

    def __init__(self, folder):
        if not os.path.isfile(os.path.join(folder, "index.html")):
            raise FileNotFoundError(f"{folder} holds no index.html: build the site first (make web)")
        self.folder = os.path.realpath(folder)
        self.requests = []          # (path, status) of every request, in order
        self._lock = threading.Lock()
        server = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=server.folder, **kwargs)

            def list_directory(self, path):
                self.send_error(404, "No listing")

            def send_head(self):
                # The base class already drops ".." from the path; a symbolic link inside the
                # folder must not lead out of it either.
                resolved = os.path.realpath(self.translate_path(self.path))
                if os.path.commonpath([resolved, server.folder]) != server.folder:
                    self.send_error(404, "Not in the site")
                    return None
                return super().send_head()

            def guess_type(self, path):
                extension = os.path.splitext(path)[1].lower()
                return CONTENT_TYPES.get(extension, "application/octet-stream")

            def end_headers(self):
                self.send_header("Cache-Control", "no-store")
                super().end_headers()

            def log_request(self, code="-", size="-"):
                with server._lock:
                    server.requests.append((urllib.parse.urlsplit(self.path).path, int(code)))

            def log_message(self, format, *args):
                pass

        self._http = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self._http.daemon_threads = True
        self.port = self._http.server_address[1]
        self.url = f"http://127.0.0.1:{self.port}/"
        self._thread = threading.Thread(target=self._http.serve_forever, daemon=True)
        self._thread.start()

    def failed_requests(self):
        with self._lock:
            return [(path, status) for path, status in self.requests if status >= 400]

    def close(self):
        self._http.shutdown()
        self._http.server_close()
        self._thread.join(timeout=5)

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()
