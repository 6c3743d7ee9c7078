#!/usr/bin/env python3
"""Soak runs of cyclic garbage: each shape makes and drops one small structure of
tables that hold each other, over and over, while the resident memory of the
process is sampled. With its cycles freed, memory stays flat after a warm-up.

Usage: bench/soak.py [KRIN] [SECONDS] [WARMUP]   (defaults: build/src/krin, 60, 10)
Runs every shape in Krin and in Lua 5.4 and prints, per run, the resident memory at
the end of the warm-up, the largest seen after it, the growth and the structures made.
tests/memory/soak_cycles.py runs the same shapes for a few seconds as a test."""
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))

# One structure per call of shape(); the main loop prints a line per 10,000 made
# (a count, not the total: Krin prints numbers from a million on in exponent form).
KRIN_LOOP = """
var made = 0
var lines = 0
while true {
    shape()
    made = made + 1
    if made == 10000 {
        made = 0
        lines = lines + 1
        print(lines)
    }
}
"""

LUA_LOOP = """
local made = 0
local lines = 0
while true do
  shape()
  made = made + 1
  if made == 10000 then
    made = 0
    lines = lines + 1
    print(lines)
    io.stdout:flush()
  end
end
"""

SHAPES = {
    # a.self = a
    "self": ("""
def shape() {
    var a = {}
    a.self = a
}
""", """
function shape()
  local a = {}
  a.self = a
end
"""),
    # two tables holding each other
    "pair": ("""
def shape() {
    var a = {}
    var b = { other = a }
    a.other = b
}
""", """
function shape()
  local a = {}
  local b = { other = a }
  a.other = b
end
"""),
    # a parent with an array of 4 children, each holding the parent
    "parent4": ("""
def shape() {
    var parent = { children = table() }
    var k = 0
    while k < 4 {
        push(parent.children, { parent = parent })
        k = k + 1
    }
}
""", """
function shape()
  local parent = { children = {} }
  for k = 1, 4 do
    parent.children[k] = { parent = parent }
  end
end
"""),
    # 10 tables in a ring
    "ring10": ("""
def shape() {
    var first = {}
    var node = first
    var k = 1
    while k < 10 {
        var next = {}
        node.next = next
        node = next
        k = k + 1
    }
    node.next = first
}
""", """
function shape()
  local first = {}
  local node = first
  for k = 2, 10 do
    local nxt = {}
    node.next = nxt
    node = nxt
  end
  node.next = first
end
"""),
}


def resident_kb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def soak(cmd, source, suffix, seconds, warmup, env=None):
    """Runs the program for `seconds`, sampling its resident memory. Returns a dict
    with the memory at the end of the warm-up, the largest after it (KB), how many
    structures it made by the end of the warm-up and in all, and its exit status
    when it ended on its own (None when it was still running)."""
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "soak" + suffix)
        with open(path, "w") as f:
            f.write(source)
        proc = subprocess.Popen(cmd + [path], stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, text=True, env=env)
        made = [0]

        def read():
            for line in proc.stdout:
                if line.strip().isdigit():
                    made[0] = int(line) * 10000

        reader = threading.Thread(target=read, daemon=True)
        reader.start()
        start = time.monotonic()
        at_warmup = made_at_warmup = None
        peak = 0
        status = None
        while time.monotonic() - start < seconds:
            time.sleep(0.05)
            if proc.poll() is not None:
                status = proc.returncode
                break
            rss = resident_kb(proc.pid)
            if rss is None:
                continue
            if time.monotonic() - start < warmup:
                continue
            if at_warmup is None:
                at_warmup, made_at_warmup = rss, made[0]
            peak = max(peak, rss)
        if status is None:
            proc.kill()
        proc.wait()
        reader.join(timeout=5)
        return {"warm": at_warmup or 0, "peak": peak, "made_warm": made_at_warmup or 0,
                "made": made[0], "status": status}


def krin_source(shape):
    return SHAPES[shape][0] + KRIN_LOOP


def lua_source(shape):
    return SHAPES[shape][1] + LUA_LOOP


def main():
    args = sys.argv[1:]
    krin = args[0] if args else os.path.join(HERE, "..", "build", "src", "krin")
    seconds = float(args[1]) if len(args) > 1 else 60
    warmup = float(args[2]) if len(args) > 2 else 10
    lua = shutil.which("lua5.4") or "lua5.4"
    print(f"{seconds:g} s per run, memory growth after the first {warmup:g} s (KB)")
    print(f"{'shape':<8} {'program':<7} {'at warm-up':>10} {'peak after':>10} {'growth':>8} "
          f"{'structures':>11}")
    for shape in SHAPES:
        for name, cmd, source, suffix in (("krin", [krin], krin_source(shape), ".krin"),
                                          ("lua5.4", [lua], lua_source(shape), ".lua")):
            r = soak(cmd, source, suffix, seconds, warmup)
            note = f"  (ended with status {r['status']})" if r["status"] is not None else ""
            print(f"{shape:<8} {name:<7} {r['warm']:>10} {r['peak']:>10} "
                  f"{r['peak'] - r['warm']:>8} {r['made']:>11}{note}", flush=True)


if __name__ == "__main__":
    main()
