#!/usr/bin/env python3
"""Runs each benchmark in Krin, Lua 5.4, LuaJIT's interpreter (-joff, when
luajit is installed) and Python 3, several times each, and prints the median
CPU times (user + system of the child) and Krin's ratio against each.
Usage: bench/run.py [KRIN] [RUNS] [--baseline OLD_KRIN] [--callgrind] [--only NAME,...]
With --baseline, an older krin runs in the same session for a before column.
With --callgrind, each Krin program (and the baseline's) also runs once under
valgrind's callgrind, and the instruction counts (millions) are printed too."""
import os
import re
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
PROGRAMS = ["fib", "arith", "strings", "pushpop", "methods", "frameloop", "binarytrees",
            "scheduler", "gameframe", "nbody", "toplevel", "jsontrip"]


def timed(cmd):
    """CPU time of one run: steadier than wall time on a shared machine."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    out = subprocess.run(cmd, capture_output=True, text=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if out.returncode != 0:
        sys.exit(f"{' '.join(cmd)} failed:\n{out.stdout}{out.stderr}")
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return cpu, out.stdout.strip()


def medians(cmds, runs):
    """Runs the commands in turn, round after round, so that a slow spell of a
    shared machine hits them all alike; gives each one's median and output."""
    times = [[] for _ in cmds]
    outputs = [None] * len(cmds)
    for _ in range(runs):
        for i, cmd in enumerate(cmds):
            t, outputs[i] = timed(cmd)
            times[i].append(t)
    return [(statistics.median(t), out) for t, out in zip(times, outputs)]


def instructions(krin, program):
    """Instructions one run takes, in millions, as callgrind counts them."""
    with tempfile.TemporaryDirectory() as tmp:
        out_file = os.path.join(tmp, "callgrind.out")
        run = subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out_file}",
                              krin, program], capture_output=True, text=True)
        found = re.search(r"Collected\s*:\s*(\d+)", run.stderr)
        if run.returncode != 0 or not found:
            sys.exit(f"callgrind on {program} failed:\n{run.stderr[-2000:]}")
        return int(found.group(1)) / 1e6


def main():
    args = sys.argv[1:]
    baseline = None
    callgrind = False
    programs = PROGRAMS
    if "--baseline" in args:
        i = args.index("--baseline")
        baseline = args[i + 1]
        del args[i:i + 2]
    if "--only" in args:
        i = args.index("--only")
        programs = args[i + 1].split(",")
        del args[i:i + 2]
    if "--callgrind" in args:
        args.remove("--callgrind")
        callgrind = True
    krin = args[0] if args else os.path.join(HERE, "..", "build", "src", "krin")
    runs = int(args[1]) if len(args) > 1 else 5
    lua = shutil.which("lua5.4") or "lua5.4"
    luajit = shutil.which("luajit")
    python = sys.executable

    header = f"{'program':<12} " + (f"{'before':>8} " if baseline else "")
    header += f"{'krin':>8} {'lua5.4':>8} " + (f"{'luajit':>8} " if luajit else "")
    header += f"{'python3':>8} {'k/lua':>6} " + (f"{'k/ljit':>6} " if luajit else "") + f"{'k/py':>6}"
    if callgrind:
        header += f" {'Mi krin':>9}" + (f" {'Mi before':>9}" if baseline else "")
    print(header, flush=True)
    for name in programs:
        base = os.path.join(HERE, "programs", name)
        cmds = [[krin, base + ".krin"], [lua, base + ".lua"], [python, base + ".py"]]
        if luajit:
            cmds.append([luajit, "-joff", base + ".lua"])
        if baseline:
            cmds.append([baseline, base + ".krin"])
        results = medians(cmds, runs)
        (k, kout), (l, lout), (p, pout) = results[:3]
        outs = [kout, lout, pout] + ([results[3][1]] if luajit else [])
        if len(set(outs)) != 1:
            print(f"  warning: outputs differ: {outs!r}")
        line = f"{name:<12} " + (f"{results[-1][0]:8.3f} " if baseline else "")
        line += f"{k:8.3f} {l:8.3f} " + (f"{results[3][0]:8.3f} " if luajit else "")
        line += f"{p:8.3f} {k / l:6.2f} " + (f"{k / results[3][0]:6.2f} " if luajit else "")
        line += f"{k / p:6.2f}"
        if callgrind:
            line += f" {instructions(krin, base + '.krin'):9.1f}"
            if baseline:
                line += f" {instructions(baseline, base + '.krin'):9.1f}"
        print(line, flush=True)


if __name__ == "__main__":
    main()
