"""A headless Chromium driven over the DevTools protocol, and a static server for pages.

The protocol runs over a WebSocket; the small client here needs only the standard library.
Everything listens on 127.0.0.1.
"""

import base64
import functools
import http.server
import json
import os
import shutil
import socket
import struct
import subprocess
import tempfile
import threading
import time
import urllib.request
import zlib


def find_chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


class WebSocket:
    """Text frames, client side (RFC 6455), enough for the DevTools protocol."""

    def __init__(self, url):
        assert url.startswith("ws://")
        host_port, _, path = url[5:].partition("/")
        host, _, port = host_port.partition(":")
        self.sock = socket.create_connection((host, int(port)), timeout=30)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall((f"GET /{path} HTTP/1.1\r\nHost: {host_port}\r\nUpgrade: websocket\r\n"
                           f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n"
                           "Sec-WebSocket-Version: 13\r\n\r\n").encode())
        head = b""
        while b"\r\n\r\n" not in head:
            piece = self.sock.recv(1)
            if not piece:
                raise ConnectionError("the browser closed the DevTools connection")
            head += piece
        if b" 101 " not in head.split(b"\r\n")[0]:
            raise ConnectionError("no WebSocket from the browser: " + head.decode(errors="replace"))

    def send(self, text):
        data = text.encode()
        header = bytes([0x81])
        n = len(data)
        if n < 126:
            header += bytes([0x80 | n])
        elif n < 65536:
            header += bytes([0x80 | 126]) + struct.pack(">H", n)
        else:
            header += bytes([0x80 | 127]) + struct.pack(">Q", n)
        mask = os.urandom(4)
        self.sock.sendall(header + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(data)))

    def _exact(self, n):
        out = bytearray()
        while len(out) < n:
            piece = self.sock.recv(n - len(out))
            if not piece:
                raise ConnectionError("the browser closed the DevTools connection")
            out += piece
        return bytes(out)

    def receive(self):
        message = b""
        while True:
            first, second = self._exact(2)
            n = second & 0x7F
            if n == 126:
                n = struct.unpack(">H", self._exact(2))[0]
            elif n == 127:
                n = struct.unpack(">Q", self._exact(8))[0]
            payload = self._exact(n)
            opcode = first & 0x0F
            if opcode == 8:
                raise ConnectionError("the browser closed the DevTools connection")
            if opcode in (9, 10):  # ping, pong
                continue
            message += payload
            if first & 0x80:
                return message.decode()

    def close(self):
        self.sock.close()


def decode_png(data):
    """(width, height, rows of RGBA tuples) of an 8-bit, non-interlaced PNG."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, color = struct.unpack(">IIBB", chunk[:10])
            assert depth == 8 and color in (2, 6), "unexpected PNG format"
        elif kind == b"IDAT":
            idat += chunk
        pos += 12 + length
    channels = 4 if color == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        prev = line
    return width, height, rows


# Run before each page's own scripts: the browser then looks like one that cannot suspend
# WebAssembly (JSPI), as browsers other than Chromium's family may be.
WITHOUT_JSPI = "delete WebAssembly.Suspending; delete WebAssembly.promising;"


class Browser:
    def __init__(self, chromium, width=1000, height=800, without_jspi=False):
        self.profile = tempfile.mkdtemp(prefix="krin-chromium-")
        self.process = subprocess.Popen(
            [chromium, "--headless=new", "--no-sandbox", "--no-first-run",
             "--no-default-browser-check", "--disable-extensions", "--mute-audio",
             # A container's /dev/shm can be too small for the renderer.
             "--disable-dev-shm-usage",
             "--remote-debugging-address=127.0.0.1", "--remote-debugging-port=0",
             f"--user-data-dir={self.profile}", f"--window-size={width},{height}",
             # WebGL on the CPU: there is no GPU in CI.
             "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
             "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.time() + 30
        while not (os.path.exists(port_file) and open(port_file).read().count("\n") >= 1):
            if time.time() > deadline or self.process.poll() is not None:
                self.close()
                raise RuntimeError("chromium did not start its DevTools server")
            time.sleep(0.05)
        port = int(open(port_file).read().split()[0])
        pages = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list"))
        page = next(p for p in pages if p["type"] == "page")
        self.ws = WebSocket(page["webSocketDebuggerUrl"])
        self.next_id = 0
        self.console = []
        self.call("Runtime.enable")
        self.call("Page.enable")
        if without_jspi:
            self.call("Page.addScriptToEvaluateOnNewDocument", source=WITHOUT_JSPI)

    def call(self, method, **params):
        self.next_id += 1
        self.ws.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.ws.receive())
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise RuntimeError(f"{method}: {message['error']}")
                return message.get("result", {})
            # What the script prints comes as console.log; its standard error as warnings.
            if (message.get("method") == "Runtime.consoleAPICalled" and
                    message["params"]["type"] == "log"):
                args = message["params"]["args"]
                self.console.append(" ".join(str(a.get("value", "")) for a in args))

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True)
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def wait_for(self, expression, timeout=20, what=None):
        deadline = time.time() + timeout
        while True:
            try:
                value = self.evaluate(expression)
            except RuntimeError:  # the page is still being replaced
                value = None
            if value:
                return value
            if time.time() > deadline:
                raise AssertionError(f"timed out waiting for {what or expression}; page: "
                                     f"{self.page_state()!r}; console: {self.console[-5:]}")
            time.sleep(0.05)

    def page_state(self):
        """The page's state (loading, running, ended, error) and its status line."""
        return self.evaluate("[document.body && document.body.dataset.state, "
                             "(document.getElementById('status') || {}).textContent]")

    def navigate(self, url):
        self.call("Page.navigate", url=url)

    def reload(self):
        self.call("Page.reload", ignoreCache=True)

    def frames(self):
        return self.evaluate("typeof Module === 'object' ? Module.krinFrames || 0 : 0")

    def wait_frames(self, count, timeout=20):
        start = self.frames()
        self.wait_for(f"typeof Module === 'object' && Module.krinFrames >= {start + count}",
                      timeout, f"{count} frames")

    def key(self, key, down=True):
        codes = {"ArrowUp": 38, "ArrowDown": 40, "ArrowLeft": 37, "ArrowRight": 39, " ": 32,
                 "Enter": 13, "w": 87, "s": 83, "a": 65, "d": 68}
        code = {"ArrowUp": "ArrowUp", "ArrowDown": "ArrowDown", "ArrowLeft": "ArrowLeft",
                "ArrowRight": "ArrowRight", " ": "Space", "Enter": "Enter"}.get(key, "Key" + key.upper())
        params = {"type": "keyDown" if down else "keyUp", "key": key, "code": code,
                  "windowsVirtualKeyCode": codes[key], "nativeVirtualKeyCode": codes[key]}
        if down and len(key) == 1:
            params["text"] = key
        self.call("Input.dispatchKeyEvent", **params)

    def screenshot(self):
        """(width, height, rows of RGB tuples) of the page as shown."""
        png = base64.b64decode(self.call("Page.captureScreenshot", format="png")["data"])
        return decode_png(png)

    def canvas_pixels(self):
        """The canvas's pixels as shown on the page, by the canvas's own coordinates."""
        box = self.evaluate("(() => { const r = document.getElementById('canvas')"
                            ".getBoundingClientRect(); return [r.left, r.top, r.width, r.height, "
                            "window.devicePixelRatio]; })()")
        _, _, rows = self.screenshot()
        left, top, width, height, ratio = box
        return [[rows[round((top + y) * ratio)][round((left + x) * ratio)]
                 for x in range(int(width))] for y in range(int(height))]

    def close(self):
        try:
            if getattr(self, "ws", None):
                self.ws.close()
        finally:
            if self.process.poll() is None:
                self.process.terminate()
                try:
                    self.process.wait(10)
                except subprocess.TimeoutExpired:
                    self.process.kill()
                    self.process.wait()
            shutil.rmtree(self.profile, ignore_errors=True)


class Server:
    """Serves a folder on 127.0.0.1 on a free port, quietly, from a thread; a POST gets its
    own body back. wasm_type: the type the code is sent as (some web hosts send another)."""

    def __init__(self, folder, wasm_type="application/wasm"):
        class Quiet(http.server.SimpleHTTPRequestHandler):
            extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                              ".wasm": wasm_type, ".js": "text/javascript"}

            def log_message(self, *args):
                pass

            def do_POST(self):  # echoes the body, for http.post
                body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
                self.send_response(200)
                self.send_header("Content-Type", "text/plain")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

        handler = functools.partial(Quiet, directory=folder)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.url = f"http://127.0.0.1:{self.httpd.server_address[1]}/"
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()
