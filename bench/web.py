#!/usr/bin/env python3
"""Runs the benchmark programs in the web build in headless Chromium and in the native build,
and prints the medians side by side, with each of the two builds of the interpreter
(krin-jspi, which Chromium loads, and krin.js with ASYNCIFY, which browsers without JSPI
load). Two measures: by the wall clock, in the page the script's own run (from the start of
main to its end, page load not included) and natively the whole process, which a busy
machine slows alike; and, steadier there, CPU time less that of an empty script, in the page
the main thread's for the whole load (Linux: /proc), natively the process's.
Also prints the time from navigation to the first frame of a windowed game (examples/pong).
Usage: bench/web.py [KRIN_PACK] [RUNS] [--runtime DIR] [--only NAME,...]
  defaults: build/sfx/krin-pack, 5; --only takes program names and "pong" (the first frame)
Needs the web runtime (scripts/build-web.sh) and chromium."""
import os
import resource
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


def page_cpu(browser):
    """CPU seconds used so far by the main threads of the browser's page processes (not its
    own user interface's), where a page's scripts and WebAssembly run."""
    total = 0
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                cmdline = f.read()
            if (b"--type=renderer" not in cmdline or browser.profile.encode() not in cmdline or
                    b"--top-chrome-webui" in cmdline):
                continue
            with open(f"/proc/{pid}/task/{pid}/schedstat") as f:  # nanoseconds on the CPU
                total += int(f.read().split()[0]) / 1e9
        except OSError:  # a process that ended meanwhile
            pass
    return total


def in_page(browser, url):
    """One run in a fresh page: the script's own run by the page's clock (from the start of
    main to its end), the CPU time of the page's main thread for the whole load, in seconds,
    and what it printed."""
    browser.console.clear()
    before = page_cpu(browser)
    browser.navigate(url)
    browser.wait_for("document.body && ['ended', 'error'].includes(document.body.dataset.state)",
                     600, url)
    cpu = page_cpu(browser) - before
    state = browser.page_state()
    if state[0] != "ended":
        sys.exit(f"{url}: {state}")
    t = browser.evaluate("Module.krinTimes")
    output = "\n".join(line for line in browser.console if not line.startswith("program exited"))
    return (t["exit"] - t["main"]) / 1000, cpu, output.strip()


def natively(krin, script):
    """One native run: wall time, CPU time (user + system) and what it printed."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    out = subprocess.run([krin, script], capture_output=True, text=True)
    took = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if out.returncode != 0:
        sys.exit(f"{krin} {script} failed:\n{out.stdout}{out.stderr}")
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return took, cpu, out.stdout.strip()


def rounds(krin, script, browsers, url, runs):
    """Times the script natively and in each browser, round by round so that a slow spell of
    a shared machine hits them all alike. The first round warms up and is not counted: the
    browser compiles the code of a page it has not seen before and keeps it for the next
    loads, and the native run finds its files in the disk cache from then on. Gives the
    medians of the wall times and of the CPU times, and the outputs."""
    walls, cpus = [[] for _ in range(len(browsers) + 1)], [[] for _ in range(len(browsers) + 1)]
    outputs = []
    for round in range(runs + 1):
        results = [natively(krin, script)] + [in_page(browser, url) for browser in browsers]
        outputs.append([output for _, _, output in results])
        if round:
            for i, (wall, cpu, _) in enumerate(results):
                walls[i].append(wall)
                cpus[i].append(cpu)
    return ([statistics.median(t) for t in walls], [statistics.median(t) for t in cpus], outputs)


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
        # What starting the interpreter and loading a page cost by themselves, taken off the CPU
        # times below so that they count the script's own run.
        empty = os.path.join(work, "empty.krin")
        with open(empty, "w") as f:
            f.write("print(1)\n")
        packed(pack, work, "empty", empty, runtime)
        idle = rounds(krin, empty, browsers, f"{server.url}empty/", runs)[1]
        columns = f"{'native':>7} {'jspi':>7} {'asyncify':>8} {'jspi/nat':>8} {'async/nat':>9}"
        print(f"{'':<12} {'wall clock, s (the page: main to exit)':<43} "
              f"{'CPU, s, less that of an empty script'}")
        print(f"{'program':<12} {columns}    {columns}")
        for name in PROGRAMS if only is None else [n for n in only if n != "pong"]:
            script = os.path.join(HERE, "programs", name + ".krin")
            packed(pack, work, name, script, runtime)
            walls, cpus, outputs = rounds(krin, script, browsers, f"{server.url}{name}/", runs)
            cpus = [cpu - base for cpu, base in zip(cpus, idle)]
            line = f"{name:<12}"
            for native, jspi, asyncify in (walls, cpus):
                line += (f" {native:7.3f} {jspi:7.3f} {asyncify:8.3f} {jspi / native:8.2f} "
                         f"{asyncify / native:9.2f}   ")
            odd = [out for round in outputs for out in round[1:] if out != round[0]]
            note = f"  (outputs differ: {odd[0]!r})" if odd else ""
            print(line.rstrip() + note, flush=True)
        print(f"an empty script's CPU: {idle[0]:.3f} s natively, {idle[1]:.3f} s (jspi) and "
              f"{idle[2]:.3f} s (asyncify) for the page's whole load")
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
