#!/usr/bin/env python3
"""Cyclic garbage does not pile up: each shape of bench/soak.py (a table holding
itself, a pair, a parent with 4 children holding it, a ring of 10) runs for a few
seconds while its resident memory is sampled from /proc; after a warm-up it must
stay flat while the script keeps making structures. bench/soak.py runs the same
shapes for a minute, beside Lua.

Usage: _soak.py KRIN [SECONDS]"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "bench"))
import soak  # noqa: E402

WARMUP = 1.5
# Past the warm-up the memory may move by allocator noise only; every shape leaked
# at least 300 bytes per structure when cycles were not freed, so the structures
# made in the measured time would have added tens of megabytes.
MAX_GROWTH_KB = 2048
MIN_MADE = 20000


def main():
    krin = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 4
    env = dict(os.environ)
    # Under AddressSanitizer freed blocks wait in a quarantine (256 MB) before reuse,
    # which would look like growth.
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"),
                                                 "quarantine_size_mb=1"]))
    failures = 0
    for shape in soak.SHAPES:
        r = soak.soak([krin], soak.krin_source(shape), ".krin", seconds, WARMUP, env)
        growth = r["peak"] - r["warm"]
        made = r["made"] - r["made_warm"]
        problems = []
        if r["status"] is not None:
            problems.append(f"the script ended with status {r['status']}")
        if made < MIN_MADE:
            problems.append(f"only {made} structures made after the warm-up")
        if growth > MAX_GROWTH_KB:
            problems.append(f"resident memory grew by {growth} KB after the warm-up")
        print(f"{'FAIL' if problems else 'ok  '} {shape}: {r['warm']} KB at warm-up, "
              f"{r['peak']} KB at most after, {made} structures after the warm-up")
        for p in problems:
            print(f"     {p}")
        failures += bool(problems)
    passed = len(soak.SHAPES) - failures
    print(f"{passed} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
