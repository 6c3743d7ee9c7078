#!/usr/bin/env python3
"""Runs the benchmark programs in the web build in headless Chromium and in the native build,
and prints the medians side by side: in the page, the script's own run (from the start of
main to its end, page load not included), with each of the two builds of the interpreter
(krin-jspi, which Chromium loads, and krin.js with ASYNCIFY, which browsers without JSPI
load); natively, the whole process; all by the wall clock, as the page can only time its run
so, and a busy machine then slows both sides alike (CPU time natively against the page's
wall clock would count the waits of a busy machine against the page only).
Also prints the time from navigation to the first frame of a windowed game (examples/pong).
Usage: bench/web.py [KRIN_PACK] [RUNS] [--runtime DIR] [--only NAME,...]
  defaults: build/sfx/krin-pack, 5; --only takes program names and "pong" (the first frame)
Needs the web runtime (scripts/build-web.sh) and chromium."""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
from devtools import Browser, Server, find_chromium  # noqa: E402
from run import PROGRAMS  # noqa: E402


def packed(pack, work, name, script, runtime):
    out = os.path.join(work, name)
    given = f"--runtime '{runtime}'" if runtime else ""
    if os.system(f"'{pack}' --web {given} -o '{out}' '{script}'") != 0:
        sys.exit(f"krin-pack --web {script} failed")


def in_page(browser, url):
    """One run in a fresh page: the script's own run, from the start of main to its end, in
    seconds, and what it printed."""
    browser.console.clear()
    browser.navigate(url)
    browser.wait_for("document.body && ['ended', 'error'].includes(document.body.dataset.state)",
                     600, url)
    state = browser.page_state()
    if state[0] != "ended":
        sys.exit(f"{url}: {state}")
    t = browser.evaluate("Module.krinTimes")
    output = "\n".join(line for line in browser.console if not line.startswith("program exited"))
    return (t["exit"] - t["main"]) / 1000, output.strip()


def natively(krin, script):
    """One native run: wall time, as the page's figure is, so that a busy machine slows both
    alike, and what it printed."""
    start = time.perf_counter()
    out = subprocess.run([krin, script], capture_output=True, text=True)
    took = time.perf_counter() - start
    if out.returncode != 0:
        sys.exit(f"{krin} {script} failed:\n{out.stdout}{out.stderr}")
    return took, out.stdout.strip()


def main():
    args = sys.argv[1:]
    runtime = None
    only = None
    if "--only" in args:
        i = args.index("--only")
        only = args[i + 1].split(",")
        del args[i:i + 2]
    if "--runtime" in args:
        i = args.index("--runtime")
        runtime = args[i + 1]
        del args[i:i + 2]
    pack = args[0] if args else os.path.join(ROOT, "build", "sfx", "krin-pack")
    runs = int(args[1]) if len(args) > 1 else 5
    krin = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(pack))), "src", "krin")
    work = tempfile.mkdtemp(prefix="krin-web-bench-")
    server = Server(work)
    chromium = find_chromium()
    # The page runs krin-jspi where the browser can suspend WebAssembly, as Chromium can, and
    # krin.js (ASYNCIFY) elsewhere: a second browser without JSPI times the latter.
    browsers = [Browser(chromium), Browser(chromium, without_jspi=True)]
    try:
        print(f"{'program':<12} {'native':>8} {'jspi':>8} {'asyncify':>8} {'jspi/nat':>8} "
              f"{'async/nat':>9}")
        for name in PROGRAMS if only is None else [n for n in only if n != "pong"]:
            script = os.path.join(HERE, "programs", name + ".krin")
            packed(pack, work, name, script, runtime)
            # Round by round, so that a slow spell of a shared machine hits them all alike.
            # The first round warms up and is not counted: the browser compiles the code of a
            # page it has not seen before and keeps it for the next loads, and the native run
            # finds its files in the disk cache from then on.
            times = [[], [], []]
            outputs = []
            for round in range(runs + 1):
                took, nout = natively(krin, script)
                if round:
                    times[0].append(took)
                for i, browser in enumerate(browsers):
                    took, wout = in_page(browser, f"{server.url}{name}/")
                    if round:
                        times[i + 1].append(took)
                    outputs.append(wout)
            native, jspi, asyncify = (statistics.median(t) for t in times)
            odd = [out for out in outputs if out != nout]
            note = f"  (outputs differ: {odd[0]!r} vs {nout!r})" if odd else ""
            print(f"{name:<12} {native:8.3f} {jspi:8.3f} {asyncify:8.3f} {jspi / native:8.2f} "
                  f"{asyncify / native:9.2f}{note}", flush=True)
        if only is not None and "pong" not in only:
            return
        packed(pack, work, "pong", os.path.join(ROOT, "examples", "pong.krin"), runtime)
        for browser, build in zip(browsers, ["jspi", "asyncify"]):
            firsts = []
            for _ in range(runs):
                browser.navigate(f"{server.url}pong/")
                browser.wait_for("document.body && Module.krinFirstFrame", 60, "pong's first frame")
                firsts.append(browser.evaluate("Module.krinFirstFrame"))
            print(f"pong ({build}): first frame {statistics.median(firsts):.0f} ms after "
                  f"navigation (median of {runs}; {min(firsts):.0f}-{max(firsts):.0f})")
    finally:
        for browser in browsers:
            browser.close()
        server.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
