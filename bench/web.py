#!/usr/bin/env python3
"""Runs the benchmark programs in the web build in headless Chromium and in the native build,
and prints the medians side by side: in the page, the script's own run (from the start of
main to its end, page load not included); natively, the whole process.
Also prints the time from navigation to the first frame of a windowed game (examples/pong).
Usage: bench/web.py [KRIN_PACK] [RUNS] [--runtime DIR]   defaults: build/sfx/krin-pack, 5
Needs the web runtime (scripts/build-web.sh) and chromium."""
import os
import shutil
import statistics
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
from devtools import Browser, Server, find_chromium  # noqa: E402
from run import PROGRAMS, timed  # noqa: E402


def packed(pack, work, name, script, runtime):
    out = os.path.join(work, name)
    given = f"--runtime '{runtime}'" if runtime else ""
    if os.system(f"'{pack}' --web {given} -o '{out}' '{script}'") != 0:
        sys.exit(f"krin-pack --web {script} failed")


def in_page(browser, url, runs):
    times, output = [], None
    for _ in range(runs):
        browser.console.clear()
        browser.navigate(url)
        browser.wait_for("document.body && ['ended', 'error'].includes(document.body.dataset.state)",
                         600, url)
        state = browser.page_state()
        if state[0] != "ended":
            sys.exit(f"{url}: {state}")
        t = browser.evaluate("Module.krinTimes")
        times.append((t["exit"] - t["main"]) / 1000)
        output = "\n".join(line for line in browser.console if not line.startswith("program exited"))
    return statistics.median(times), output.strip()


def main():
    args = sys.argv[1:]
    runtime = None
    if "--runtime" in args:
        i = args.index("--runtime")
        runtime = args[i + 1]
        del args[i:i + 2]
    pack = args[0] if args else os.path.join(ROOT, "build", "sfx", "krin-pack")
    runs = int(args[1]) if len(args) > 1 else 5
    krin = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(pack))), "src", "krin")
    work = tempfile.mkdtemp(prefix="krin-web-bench-")
    server = Server(work)
    browser = Browser(find_chromium())
    try:
        print(f"{'program':<12} {'native':>8} {'web':>8} {'web/nat':>8}")
        for name in PROGRAMS:
            script = os.path.join(HERE, "programs", name + ".krin")
            packed(pack, work, name, script, runtime)
            native = statistics.median(timed([krin, script])[0] for _ in range(runs))
            nout = timed([krin, script])[1]
            web, wout = in_page(browser, f"{server.url}{name}/", runs)
            note = "" if wout == nout else f"  (outputs differ: {wout!r} vs {nout!r})"
            print(f"{name:<12} {native:8.3f} {web:8.3f} {web / native:8.2f}{note}", flush=True)
        packed(pack, work, "pong", os.path.join(ROOT, "examples", "pong.krin"), runtime)
        firsts = []
        for _ in range(runs):
            browser.navigate(f"{server.url}pong/")
            browser.wait_for("document.body && Module.krinFirstFrame", 60, "pong's first frame")
            firsts.append(browser.evaluate("Module.krinFirstFrame"))
        print(f"pong: first frame {statistics.median(firsts):.0f} ms after navigation "
              f"(median of {runs}; {min(firsts):.0f}-{max(firsts):.0f})")
    finally:
        browser.close()
        server.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
