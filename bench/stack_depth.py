#!/usr/bin/env python3
"""How deep script recursion goes on the default 8 MB stack, for the usual shapes
of a recursive call, and the native stack each level costs.

Usage: bench/stack_depth.py [KRIN] [--baseline OLD_KRIN]

For each shape it finds, by bisection, the deepest f(n) that still ends with
status 0 under `ulimit -s 8192`, and divides the guard's budget (the stack less
the 2 MB it keeps back, see initStackGuard) by that depth.
"""
import argparse
import os
import resource
import subprocess
import tempfile

STACK_KB = 8192
BUDGET = (STACK_KB - 2048) * 1024

SHAPES = [
    ("tail call", "def f(n) { if n == 0 { return 0 } return f(n - 1) }", "f({})"),
    ("call in an operand", "def f(n) { if n == 0 { return 0 } return 1 + f(n - 1) }", "f({})"),
    ("call in a var", "def f(n) { if n == 0 { return 0 } var r = f(n - 1) return r + 1 }",
     "f({})"),
    ("call in an assignment",
     "def f(n) { if n == 0 { return 0 } var r = 0 r = f(n - 1) return r + 1 }", "f({})"),
    ("call in a statement", "def f(n) { if n == 0 { return 0 } f(n - 1) }", "f({})"),
    ("method call", "def f(self, n) { if n == 0 { return 0 } return self:f(n - 1) }\n"
     "var t = { f = f }", "t:f({})"),
    ("two arguments", "def f(n, m) { if n == 0 { return 0 } return f(n - 1, m) }", "f({}, 1)"),
    ("three arguments", "def f(n, m, k) { if n == 0 { return 0 } return f(n - 1, m, k) }",
     "f({}, 1, 2)"),
    ("call in an if", "def f(n) { if n > 0 { f(n - 1) } }", "f({})"),
]


def reaches(krin, work, define, call, n):
    path = os.path.join(work, "depth.krin")
    with open(path, "w") as f:
        f.write(f"{define}\nprint({call.format(n)})\n")

    def limit():
        resource.setrlimit(resource.RLIMIT_STACK, (STACK_KB << 10, STACK_KB << 10))

    proc = subprocess.run([krin, "--quiet", path], capture_output=True, timeout=120,
                          preexec_fn=limit, stdin=subprocess.DEVNULL)
    return proc.returncode == 0


def deepest(krin, work, define, call):
    lo, hi = 1000, 200000
    while hi - lo > 100:
        mid = (lo + hi) // 2
        if reaches(krin, work, define, call, mid):
            lo = mid
        else:
            hi = mid
    return lo


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("krin", nargs="?", default="build/src/krin")
    ap.add_argument("--baseline")
    opts = ap.parse_args()
    builds = [("krin", opts.krin)] + ([("baseline", opts.baseline)] if opts.baseline else [])
    head = " | ".join(f"{name} levels | {name} bytes/level" for name, _ in builds)
    print(f"| shape | {head} |")
    print("|---|" + "---|---|" * len(builds))
    with tempfile.TemporaryDirectory() as work:
        for name, define, call in SHAPES:
            cells = []
            for _, krin in builds:
                levels = deepest(krin, work, define, call)
                cells.append(f"{levels:,} | {BUDGET // levels}")
            print(f"| {name} | " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
