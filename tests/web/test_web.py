"""krin-pack --web pages played in a headless Chromium.

Packs fixtures and the example games, serves them on 127.0.0.1 and drives the browser over
the DevTools protocol: pixels of a drawn scene, keys moving a paddle, error lines shown on the
page, saves surviving a reload. Exits 77 (skipped) only when emscripten or Chromium is not
installed.

usage: test_web.py --pack KRIN_PACK --runtime DIR [--krin KRIN]
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from devtools import Browser, Server, find_chromium  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
GAMES = os.path.join(HERE, "games")
EXAMPLES = os.path.join(ROOT, "examples")
SKIP = 77

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)
    return condition


def near(pixel, want, slack=12):
    return all(abs(a - b) <= slack for a, b in zip(pixel, want))


class Packer:
    def __init__(self, pack, runtime, work):
        self.pack, self.runtime, self.work = pack, runtime, work

    def run(self, *args):
        return subprocess.run([self.pack, *args], capture_output=True, text=True, timeout=60)

    def web(self, name, script, *extras, zip_output=False):
        out = os.path.join(self.work, name + (".zip" if zip_output else ""))
        done = self.run("--web", "--runtime", self.runtime, "-o", out, script, *extras)
        if done.returncode != 0:
            raise AssertionError(f"krin-pack --web {script} failed: {done.stderr}")
        return out


def open_page(browser, server, path="", frames=5):
    browser.navigate(server.url + path)
    browser.wait_for("document.body && document.body.dataset.state !== 'loading' && "
                     f"(Module.krinFrames >= {frames} || document.body.dataset.state !== 'running')",
                     timeout=60, what=f"{frames} frames")


def test_scene(browser, server):
    """Drawing from a module, data from a packed .kcat, a frame loop 600 calls deep."""
    open_page(browser, server, "scene/", frames=10)
    state = browser.page_state()
    check(state == ["running", ""], f"scene: page state {state}, want running with no status")
    pixels = browser.canvas_pixels()
    if not check(len(pixels) == 200 and len(pixels[0]) == 320,
                 f"scene: canvas {len(pixels[0])}x{len(pixels)}, want the window's 320x200"):
        return
    for (x, y), want, what in [((5, 5), (20, 40, 200), "background"),
                               ((60, 45), (250, 10, 10), "red rectangle"),
                               ((230, 150), (10, 230, 30), "green rectangle from stripe.kcat"),
                               ((115, 45), (20, 40, 200), "just right of the red rectangle")]:
        check(near(pixels[y][x], want), f"scene: {what} at {x},{y} is {pixels[y][x]}, want {want}")


def test_callback(browser, server):
    """A frame loop inside a sort compare function inside an imported module's top level."""
    open_page(browser, server, "callback/", frames=10)
    state = browser.page_state()
    check(state == ["running", ""], f"callback: page state {state}, want running with no status")
    pixels = browser.canvas_pixels()
    for (x, y), want, what in [((5, 5), (200, 120, 20), "background"),
                               ((230, 120), (20, 200, 220), "rectangle")]:
        check(near(pixels[y][x], want), f"callback: {what} at {x},{y} is {pixels[y][x]}, want {want}")


def paddle_top(pixels, x, color):
    for y, row in enumerate(pixels):
        if near(row[x], color, 40):
            return y
    return None


def test_pong_keys(browser, server, path):
    """W and Up move Pong's paddles; Up and Space do not scroll the page."""
    open_page(browser, server, path, frames=10)
    before = browser.canvas_pixels()
    blue, orange = before[330][36], before[330][764]
    left0, right0 = paddle_top(before, 36, blue), paddle_top(before, 764, orange)
    check(left0 is not None and right0 is not None, f"pong: paddles not found ({blue}, {orange})")
    browser.key("ArrowUp")
    browser.key("s")
    browser.wait_frames(20)
    browser.key("ArrowUp", down=False)
    browser.key("s", down=False)
    browser.key(" ")
    browser.key(" ", down=False)
    after = browser.canvas_pixels()
    left1, right1 = paddle_top(after, 36, blue), paddle_top(after, 764, orange)
    if left0 is not None and right0 is not None:
        check(right1 is not None and right1 < right0 - 30,
              f"pong: Up held for 20 frames moved the right paddle from {right0} to {right1}")
        check(left1 is not None and left1 > left0 + 30,
              f"pong: S held for 20 frames moved the left paddle from {left0} to {left1}")
    for key in ["ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", " "]:
        prevented = browser.evaluate(
            "(() => { const e = new KeyboardEvent('keydown', {key: '%s', bubbles: true, "
            "cancelable: true}); document.body.dispatchEvent(e); return e.defaultPrevented; })()"
            % key)
        check(prevented, f"pong: the page would scroll with {key!r}")
    check(browser.page_state()[0] == "running", f"pong: {browser.page_state()}")


def test_example(browser, server, path, keys):
    """The game draws and keeps running while played."""
    open_page(browser, server, path, frames=10)
    for key in keys:
        browser.key(key)
        browser.wait_frames(5)
        browser.key(key, down=False)
    browser.wait_frames(20)
    state = browser.page_state()
    check(state[0] == "running", f"{path}: page state {state} after playing")
    colors = {p for row in browser.canvas_pixels()[::8] for p in row[::8]}
    check(len(colors) >= 3, f"{path}: the canvas shows {len(colors)} colors, nothing drawn?")


def test_saves(browser, server):
    """A save beside the script and one in dataDir() are there after a reload."""
    for run in (1, 2):
        if run == 1:
            open_page(browser, server, "counter/", frames=3)
        else:
            browser.reload()
            browser.wait_for("document.body && document.body.dataset.state !== 'loading' && "
                             "Module.krinFrames >= 3", 60, "frames after the reload")
        browser.wait_for("Module.krinSyncs >= 1", 20, "the saves to reach IndexedDB")
        pixels = browser.canvas_pixels()
        check(near(pixels[50][50], (40 * run, 0, 0)),
              f"saves: run {run} beside the script shows {pixels[50][50]}, want {(40 * run, 0, 0)}")
        check(near(pixels[50][150], (0, 40 * run, 0)),
              f"saves: run {run} in dataDir shows {pixels[50][150]}, want {(0, 40 * run, 0)}")


ERRORS = [
    # (script, the line the page shows)
    ('raylib_init(100, 100, "e")\nraylib_display()\nvar a = nope + 1\n',
     "error: yo, 'nope' doesn't exist bruh [3:9]"),
    ('def f(n) { return f(n + 1) }\nraylib_init(100, 100, "r")\nraylib_display()\nf(0)\n',
     "error: stack overflow! ur recursion went too deep bruh [1:19]"),
    # The same through a native that calls back into the script.
    ('def cmp(a, b) { return f(a) < 0 }\ndef f(n) { sort(range(2), cmp)\n return 1 }\n'
     'raylib_init(100, 100, "c")\nraylib_display()\nf(0)\n',
     "error: stack overflow! ur recursion went too deep bruh [1:24]"),
    ('raylib_init(100, 100, "s")\nraylib_display()\nsave(5, "x.kcat")\n',
     "error: First argument to save() must be a table [3:1]"),
    ('def f() { break }\nraylib_init(100, 100, "b")\nraylib_display()\nf()\n',
     "error: break outside of loop, y u do dis [1:11]"),
    # A module ending in a break, as imported by the script (lib/stop.krin holds just that).
    ('raylib_init(100, 100, "m")\nraylib_display()\nvar m = import("lib/stop.krin")\n',
     "error: break outside of loop, y u do dis [1:1]"),
]


def pack_errors(packer, work):
    for i, (source, _) in enumerate(ERRORS):
        folder = os.path.join(work, f"error{i}")
        os.makedirs(folder)
        script = os.path.join(folder, "main.krin")
        with open(script, "w") as f:
            f.write(source)
        os.makedirs(os.path.join(folder, "lib"))
        with open(os.path.join(folder, "lib", "stop.krin"), "w") as f:
            f.write("break\n")
        packer.web(f"error{i}-page", script, os.path.join(folder, "lib"))


def test_errors(browser, server, build):
    for i, (_, line) in enumerate(ERRORS):
        browser.navigate(f"{server.url}error{i}-page/")
        try:
            browser.wait_for("document.body && document.body.dataset.state === 'error'", 60,
                             f"the error line of case {i} ({build})")
        except AssertionError as e:
            check(False, str(e))
            continue
        state = browser.page_state()
        check(state[1] == line, f"error case {i} ({build}): the page shows {state[1]!r}, want {line!r}")
        visible = browser.evaluate("getComputedStyle(document.getElementById('status')).display")
        check(visible != "none", f"error case {i} ({build}): the error line is hidden")


def pack_services(packer, work, krin, url):
    """http.* through the browser's fetch, input() in a page: the page prints what the native
    interpreter prints for the same script and server. Gives what the native run printed."""
    folder = os.path.join(work, "ask")
    os.makedirs(folder)
    with open(os.path.join(work, "hello.txt"), "w") as f:
        f.write("hello from the server")
    with open(os.path.join(work, "data.txt"), "w") as f:
        f.write('{ name = "ada", n = 5 }')
    script = os.path.join(folder, "main.krin")
    with open(script, "w") as f:
        f.write(f'print("[" + input("name? ") + "]")\n'
                f'print(http.get("{url}hello.txt"))\n'
                f'print(http.post("{url}echo", {{ a = 1 }}))\n'
                f'print(http.post("{url}echo", "plain text"))\n'
                f'print(http.json("{url}data.txt").n)\n'
                f'print("<" + http.get("http://127.0.0.1:9/") + ">")\n'
                # A break inside a function ends the caller's loop.
                'def stop() { break }\nvar i = 0\n'
                'while i < 5 { i = i + 1\n if i == 3 { stop() } }\nprint(i)\n')
    packer.web("ask-page", script)
    native = subprocess.run([krin, script], stdin=subprocess.DEVNULL, capture_output=True,
                            text=True, timeout=60)
    want = native.stdout.splitlines()
    check(len(want) == 7 and want[1] == "hello from the server" and want[6] == "3",
          f"services: the native run printed {native.stdout!r}")
    return want


def test_services(browser, server, build, want):
    """The script of pack_services in a page; a script that ends leaves the page ended, with
    no error."""
    browser.console.clear()
    browser.navigate(server.url + "ask-page/")
    browser.wait_for("document.body && document.body.dataset.state !== 'loading' && "
                     "document.body.dataset.state !== 'running'", 60, "the script to end")
    state = browser.page_state()
    check(state[0] == "ended", f"services ({build}): page state {state}, want ended")
    check(browser.console == want,
          f"services ({build}): the page printed {browser.console}, natively {want}")


# Numbers to text and back, which the browser's build does its own way (its C library's printf
# and strtod are too slow there): whole, fractional, tiny and huge, negative and -0, as
# toJson, fromJson, a .kcat file read back and plain text give them.
NUMBERS = ('var xs = { length = 0 }\n' + "".join(f"push(xs, {x})\n" for x in [
    "0", "0 * -1", "7", "0 - 1500", "999999", "1000000", "123456789", "9007199254740991",
    "9007199254740992", "18014398509481988", "100000000000000000000",
    "1000000000000000000000", "10000000000000000000000", "0.1", "0.3 - 0.1", "1 / 3",
    "0 - 2 / 3", "123.456", "6666666666.666666", "0.000001", "0.0000001", "0 - 0.00000025",
    "0.0000001 * 0.0000001 * 0.0000001 * 0.0000001",
    "123456789012345678901234567890 * 123456789012345678901234567890",
    "0 - 1 / 3 * 10000000000000000000000000000", "12345678.9", "0.5", "2.5"]) +
    'var i = 0\n'
    'while i < xs.length {\n'
    '    var x = get(xs, i)\n'
    '    save({ n = x }, "n.kcat")\n'
    '    print(toJson(x), " ", x, " ", "" + x, " ", toJson(fromJson(toJson(x))), " ",\n'
    '          load("n.kcat").n == x)\n'
    '    i = i + 1\n'
    '}\n'
    'var read = fromJson("[1.5, -0, 0.1, 3.14159, 123456789012345, 1234567890123456, '
    '0.000000000000001, 99.99, -12.5e2, 1e400, 1.2.3, -, .5]")\n'
    'i = 0\n'
    'while i < read.length { print(toJson(get(read, i))) i = i + 1 }\n')


def pack_numbers(packer, work, krin):
    """The NUMBERS script packed, and what the native interpreter prints for it."""
    folder = os.path.join(work, "numbers")
    os.makedirs(folder)
    script = os.path.join(folder, "main.krin")
    with open(script, "w") as f:
        f.write(NUMBERS)
    packer.web("numbers-page", script)
    native = subprocess.run([os.path.abspath(krin), script], stdin=subprocess.DEVNULL,
                            capture_output=True, text=True, timeout=60, cwd=folder)
    want = native.stdout.splitlines()
    check(native.returncode == 0 and len(want) == 40,
          f"numbers: the native run printed {native.stdout!r}")
    return want


def test_numbers(browser, server, build, want):
    browser.console.clear()
    browser.navigate(server.url + "numbers-page/")
    browser.wait_for("document.body && ['ended', 'error'].includes(document.body.dataset.state)",
                     60, "the numbers script to end")
    check(browser.page_state()[0] == "ended", f"numbers ({build}): {browser.page_state()}")
    for i, (got, expected) in enumerate(zip(browser.console, want)):
        check(got == expected, f"numbers ({build}) line {i + 1}: the page printed {got!r}, "
              f"natively {expected!r}")
    check(len(browser.console) == len(want),
          f"numbers ({build}): the page printed {len(browser.console)} lines, natively {len(want)}")


def test_build_chosen(browser, server, build):
    """The page loads the build of the interpreter the browser can run."""
    open_page(browser, server, "scene/", frames=1)
    scripts = browser.evaluate(
        "Array.from(document.scripts).map(s => s.src.split('/').pop()).filter(s => s).join(' ')")
    check(scripts == build, f"the page loaded {scripts!r}, want {build}")


def test_packer(packer, work):
    """Output forms and refusals of krin-pack --web."""
    folder = packer.web("pong", os.path.join(EXAMPLES, "pong.krin"))
    names = sorted(os.listdir(folder))
    check(names == ["game.data", "game.json", "index.html", "krin-jspi.js", "krin-jspi.wasm",
                   "krin.js", "krin.wasm"],
          f"packer: folder holds {names}")
    archive = packer.web("pong", os.path.join(EXAMPLES, "pong.krin"), zip_output=True)
    unzipped = os.path.join(work, "pong-unzipped")
    with zipfile.ZipFile(archive) as z:
        check(z.testzip() is None, "packer: the zip is damaged")
        z.extractall(unzipped)
    for name in names:
        with open(os.path.join(folder, name), "rb") as a, open(os.path.join(unzipped, name), "rb") as b:
            check(a.read() == b.read(), f"packer: {name} differs between the folder and the zip")
    # Packing again over an earlier build replaces it; a folder of other files is refused.
    packer.web("pong", os.path.join(EXAMPLES, "pong.krin"))
    other = os.path.join(work, "other")
    os.makedirs(other)
    open(os.path.join(other, "notes.txt"), "w").close()
    for args, code, text in [
            (["--web", "-o", other, os.path.join(EXAMPLES, "pong.krin")], 1, "holds other files"),
            (["--zip", "-o", os.path.join(work, "x.zip"), os.path.join(EXAMPLES, "pong.krin")], 2,
             "--zip goes with --web"),
            (["--web", "--runtime", work, "-o", os.path.join(work, "y"),
              os.path.join(EXAMPLES, "pong.krin")], 1, "web runtime file not found")]:
        done = packer.run(*args)
        check(done.returncode == code and text in done.stderr,
              f"packer {args}: exit {done.returncode}, {done.stderr.strip()!r}")
    check(os.listdir(other) == ["notes.txt"], "packer: the refused folder was changed")
    return unzipped


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pack", required=True)
    parser.add_argument("--runtime", required=True)
    parser.add_argument("--krin", help="the native interpreter, to compare output with")
    args = parser.parse_args()
    chromium = find_chromium()
    if not shutil.which("emcc") or not chromium:
        print("SKIP: emscripten or chromium is not installed")
        return SKIP
    work = tempfile.mkdtemp(prefix="krin-web-test-")
    packer = Packer(args.pack, args.runtime, work)
    server = Server(work)
    try:
        packer.web("scene", os.path.join(GAMES, "scene.krin"), os.path.join(GAMES, "lib"),
                   os.path.join(GAMES, "stripe.kcat"))
        packer.web("counter", os.path.join(GAMES, "counter.krin"))
        packer.web("callback", os.path.join(GAMES, "callback.krin"), os.path.join(GAMES, "lib"))
        pong_from_zip = test_packer(packer, work)
        shutil.move(pong_from_zip, os.path.join(work, "pongzip"))
        packer.web("snake", os.path.join(EXAMPLES, "snake.krin"))
        packer.web("hopper", os.path.join(EXAMPLES, "hopper.krin"),
                   os.path.join(EXAMPLES, "assets"))
        pack_errors(packer, work)
        want = pack_services(packer, work, args.krin, server.url) if args.krin else None
        numbers = pack_numbers(packer, work, args.krin) if args.krin else None
        # Every page is played by both builds of the interpreter: the one suspending through
        # the browser (JSPI), and the ASYNCIFY one that browsers without JSPI load.
        for build, without_jspi in [("krin-jspi.js", False), ("krin.js", True)]:
            print(f"pages played with {build}", flush=True)
            browser = Browser(chromium, without_jspi=without_jspi)
            try:
                test_build_chosen(browser, server, build)
                test_scene(browser, server)
                # A host that sends the code as plain bytes: the page compiles it from them.
                plain_host = Server(work, wasm_type="application/octet-stream")
                try:
                    test_scene(browser, plain_host)
                finally:
                    plain_host.close()
                test_callback(browser, server)
                test_pong_keys(browser, server, "pong/")
                test_pong_keys(browser, server, "pongzip/")
                test_example(browser, server, "snake/", ["ArrowDown", "ArrowLeft", "Enter", "Enter"])
                test_example(browser, server, "hopper/", ["ArrowRight", " ", "ArrowLeft"])
                test_saves(browser, server)
                test_errors(browser, server, build)
                if want is not None:
                    test_services(browser, server, build, want)
                    test_numbers(browser, server, build, numbers)
            finally:
                browser.close()
    finally:
        server.close()
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print(f"{len(failures)} failure(s)")
        return 1
    print("all web tests passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
