#!/usr/bin/env python3
"""Runs two krin builds over the same scripts and reports every script whose
standard output (error lines included), standard error or exit status differ.

Usage: bench/differential.py NEW_KRIN OLD_KRIN [--generated N] [--seed S]
                             [--timeout SECONDS] [--jobs J] [--keep DIR]

The scripts: tests/scripts, tests/fuzz/corpus, the examples that open no window,
bench/programs, and N (default 300) generated programs that mix calls with
dynamic scoping, recursion, tables and properties, loops with break and
continue, and errors. Each interpreter runs in its own copy of the files, so
scripts that write files cannot disturb each other. A script whose output
differs between two runs of NEW alone (random numbers, clocks) is listed as
unstable, and one where both end in the same stack-overflow line after the
same output, one of them printing more first, or in the same too-deep
imports or loads line, as deeper: neither counts as a difference. Exit
status 0 when nothing differs."""
import argparse
import concurrent.futures
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
STDIN = re.compile(r"//\s*stdin: ?(.*)$")
ARGS = re.compile(r"//\s*args:\s*(.*)$")
WINDOWED = re.compile(r"\bwindow\b|\bgameLoop\b|\bonFrame\b")


def sources():
    """(label, directory to copy, script paths relative to it)."""
    out = []
    for rel in ("tests/scripts", "tests/fuzz/corpus", "bench/programs"):
        base = os.path.join(ROOT, rel)
        found = []
        for dirpath, dirnames, filenames in os.walk(base):
            dirnames.sort()
            for name in sorted(filenames):
                if name.endswith(".krin") or rel == "tests/fuzz/corpus":
                    found.append(os.path.relpath(os.path.join(dirpath, name), base))
        out.append((rel, base, found))
    base = os.path.join(ROOT, "examples")
    found = []
    for name in sorted(os.listdir(base)):
        if name.endswith(".krin"):
            with open(os.path.join(base, name), encoding="utf-8", errors="replace") as f:
                if not WINDOWED.search(f.read()):
                    found.append(name)
    out.append(("examples", base, found))
    return out


# ---- the program generator -------------------------------------------------

NAMES = ["a", "b", "c", "x", "y", "n"]


class Gen:
    """Small random programs that terminate: loops count down private
    counters, recursion counts down a depth, and a function only calls
    itself or functions defined before it."""

    def __init__(self, rng):
        self.r = rng
        self.funcs = []  # (name, parameter count)
        self.recursive = set()
        self.counter = 0
        self.in_loop = 0
        self.in_func = None

    def fresh(self, prefix):
        self.counter += 1
        return f"{prefix}{self.counter}"

    def name(self):
        return self.r.choice(NAMES)

    def atom(self, depth):
        r = self.r.random()
        if r < 0.3:
            return str(self.r.choice([0, 1, 2, 3, 5, 7, 10, -1, 0.5, 100]))
        if r < 0.7:
            return self.name()
        if r < 0.8:
            return "t." + self.r.choice(["p", "q", "r"])
        if r < 0.85:
            return self.r.choice(['"s"', '"ab"', "true", "false", "null"])
        if r < 0.9 and depth < 3:
            return "(" + self.expr(depth + 1) + ")"
        return self.call(depth)

    def expr(self, depth=0):
        if depth > 2 or self.r.random() < 0.4:
            return self.atom(depth)
        op = self.r.choice(["+", "-", "*", "/", "%", "<", ">", "==", "!=", "<=", "&&", "||",
                            "^", "&", "|", "<<", "+", "-"])
        if self.r.random() < 0.1:
            return self.r.choice(["-", "!", "~"]) + self.atom(depth + 1)
        return f"{self.atom(depth + 1)} {op} {self.expr(depth + 1)}"

    def call(self, depth):
        if not self.funcs or self.r.random() < 0.15:
            nat = self.r.choice(["abs(", "floor(", "min(1, ", "max(0, ", "tostring(", "type("])
            return nat + self.atom(depth + 1) + ")"
        name, params = self.r.choice(self.funcs)
        count = self.r.choice([params, params, max(0, params - 1), params + 1])
        if name in self.recursive:
            count = params
        args = [self.atom(depth + 1) for _ in range(count)]
        if self.r.random() < 0.1:
            return f"t:m({', '.join(args[:1])})"
        return f"{name}({', '.join(args)})"

    def block(self, depth, count):
        return " ".join(self.stmt(depth) for _ in range(count))

    def stmt(self, depth):
        r = self.r.random()
        if r < 0.2:
            return f"var {self.name()} = {self.expr()}"
        if r < 0.4:
            return f"{self.name()} = {self.expr()}"
        if r < 0.5:
            return f"t.{self.r.choice(['p', 'q', 'r', 's'])} = {self.expr()}"
        if r < 0.6:
            return f"print({self.expr()})"
        if r < 0.68 and depth < 3:
            els = f" else {{ {self.block(depth + 1, 2)} }}" if self.r.random() < 0.5 else ""
            return f"if {self.expr()} {{ {self.block(depth + 1, 2)} }}{els}"
        if r < 0.74 and depth < 3:
            k = self.fresh("k")
            self.in_loop += 1
            body = self.block(depth + 1, 3)
            self.in_loop -= 1
            return (f"var {k} = {self.r.randint(0, 4)} "
                    f"while {k} > 0 {{ {k} = {k} - 1 {body} }}")
        if r < 0.8 and depth < 3:
            # The update steps the loop's own `i` through dynamic scoping.
            self.in_loop += 1
            body = self.block(depth + 1, 3)
            self.in_loop -= 1
            return f"for (var i = 0; i < {self.r.randint(0, 4)}; stepI()) {{ {body} }}"
        if r < 0.85 and self.in_loop:
            return self.r.choice(["break", "continue"]) if self.r.random() < 0.8 else \
                f"if {self.name()} > 2 {{ break }}"
        if r < 0.9 and self.in_func:
            return f"return {self.expr()}"
        if r < 0.93:
            return f"t = {{ p = {self.name()}, q = {self.r.randint(0, 9)}, r = 1, m = mm }}"
        if r < 0.95:
            return f"push(list, {self.atom(2)}) print(list.length)"
        return self.call(1)

    def function(self):
        name = self.fresh("f")
        params = self.r.sample(NAMES, self.r.randint(0, 3))
        self.in_func = name
        body = self.block(1, self.r.randint(1, 5))
        if self.r.random() < 0.4:
            # Self-recursion down a private depth.
            d = self.fresh("d")
            params.append(d)
            self.recursive.add(name)
            args = ", ".join(self.atom(2) for _ in params[:-1])
            sep = ", " if args else ""
            body = (f"if {d} <= 0 {{ return {self.expr()} }} {body} "
                    f"var r{d} = {name}({args}{sep}{d} - 1) return r{d}")
        self.in_func = None
        self.funcs.append((name, len(params)))
        return f"def {name}({', '.join(params)}) {{ {body} }}"

    def program(self):
        lines = [f"var {n} = {self.r.randint(-3, 9)}" for n in NAMES]
        lines.append("def mm(self, v) { self.r = self.r + 1 return v }")
        lines.append("var t = { p = 1, q = 2, r = 3, m = mm }")
        lines.append("var list = table()")
        lines.append("def stepI() { i = i + 1 }")
        for _ in range(self.r.randint(2, 6)):
            lines.append(self.function())
            for _ in range(self.r.randint(0, 3)):
                lines.append(self.stmt(0))
        for _ in range(self.r.randint(3, 8)):
            lines.append(self.stmt(0))
        lines.append("print(a, b, c, x, y, n)")
        return "\n".join(lines) + "\n"


# ---- running ---------------------------------------------------------------


def run(krin, cwd, rel, timeout):
    stdin, extra = [], []
    with open(os.path.join(cwd, rel), encoding="utf-8", errors="surrogateescape") as f:
        for line in f:
            if m := STDIN.search(line):
                stdin.append(m.group(1))
            elif m := ARGS.search(line):
                extra = m.group(1).split()
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    data = "".join(s + "\n" for s in stdin).encode()
    try:
        p = subprocess.run([krin, os.path.basename(rel)] + extra, input=data, capture_output=True,
                           timeout=timeout, cwd=os.path.dirname(os.path.join(cwd, rel)), env=env)
        return p.returncode, p.stdout, p.stderr
    except subprocess.TimeoutExpired:
        return "timeout", b"", b""


def deeper(a, b):
    """Both runs end in the same stack-overflow line, and the one with more
    output only printed more before it: runaway recursion that got deeper
    on a build that spends less stack a level. Or both end in the same
    nesting-limit line after the same output (imports or loads that go too
    deep, found by the stack left): the limit came at another depth, so the
    traces differ, on a build whose levels differ in size."""
    (sa, oa, ea), (sb, ob, eb) = a, b
    la, lb = oa.splitlines(), ob.splitlines()
    if sa != sb or not la or not lb or la[-1] != lb[-1]:
        return False
    if oa == ob and b"go too deep" in la[-1]:
        return True
    if ea != eb or not la[-1].startswith(b"error: stack overflow!"):
        return False
    short, long = sorted([la[:-1], lb[:-1]], key=len)
    return long[:len(short)] == short


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("new")
    ap.add_argument("old")
    ap.add_argument("--generated", type=int, default=300)
    ap.add_argument("--seed", type=int, default=20)
    ap.add_argument("--timeout", type=float, default=60)
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--keep", help="copy the generated programs here")
    opts = ap.parse_args()
    new, old = os.path.abspath(opts.new), os.path.abspath(opts.old)

    work = tempfile.mkdtemp(prefix="krin-diff-")
    try:
        jobs = []  # (label, rel, tree for new, tree for old)
        for label, base, rels in sources():
            trees = []
            for side in ("new", "old"):
                dst = os.path.join(work, side, label)
                shutil.copytree(base, dst)
                trees.append(dst)
            jobs += [(label, rel, trees[0], trees[1]) for rel in rels]
        rng = random.Random(opts.seed)
        trees = [os.path.join(work, side, "generated") for side in ("new", "old")]
        for t in trees:
            os.makedirs(t)
        for i in range(opts.generated):
            text = Gen(rng).program()
            for t in trees:
                with open(os.path.join(t, f"g{i:04}.krin"), "w") as f:
                    f.write(text)
            jobs.append(("generated", f"g{i:04}.krin", trees[0], trees[1]))
        if opts.keep:
            shutil.copytree(trees[0], opts.keep, dirs_exist_ok=True)

        def check(job):
            label, rel, tn, to = job
            a = run(new, tn, rel, opts.timeout)
            b = run(old, to, rel, opts.timeout)
            if a == b:
                return job, "same", a
            if run(new, tn, rel, opts.timeout) != a:
                return job, "unstable", a
            if deeper(a, b):
                return job, "deeper", a
            return job, "differs", (a, b)

        counts = {"same": 0, "unstable": 0, "deeper": 0, "differs": 0}
        statuses = {}
        with concurrent.futures.ThreadPoolExecutor(opts.jobs) as pool:
            for (label, rel, _, _), verdict, detail in pool.map(check, jobs):
                counts[verdict] += 1
                if verdict == "same":
                    key = "error" if detail[0] == 1 else str(detail[0])
                    statuses[(label == "generated", key)] = \
                        statuses.get((label == "generated", key), 0) + 1
                elif verdict in ("unstable", "deeper"):
                    print(f"{verdict}: {label}/{rel}")
                else:
                    (sa, oa, ea), (sb, ob, eb) = detail
                    print(f"DIFFERS: {label}/{rel}")
                    print(f"  new: status {sa}, stdout {oa[-300:]!r}, stderr {ea[-200:]!r}")
                    print(f"  old: status {sb}, stdout {ob[-300:]!r}, stderr {eb[-200:]!r}")
        gen = ", ".join(f"{k}: {n}" for (g, k), n in sorted(statuses.items()) if g)
        print(f"{len(jobs)} scripts ({opts.generated} generated: {gen or 'none same'}): "
              f"{counts['same']} same, {counts['differs']} differ, {counts['unstable']} unstable, "
              f"{counts['deeper']} deeper")
        return 1 if counts["differs"] else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
