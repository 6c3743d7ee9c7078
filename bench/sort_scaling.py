#!/usr/bin/env python3
"""How sort's time grows with the list: n from 12,500 to 200,000, numbers in a
scrambled order, sorted by number and by a script compare function. The time
per n*log2(n) stays about level when sort is O(n log n).
Usage: bench/sort_scaling.py [KRIN] [RUNS]     (defaults: build/src/krin, 3 runs)"""
import math
import os
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SIZES = [12500, 25000, 50000, 100000, 200000]

# The list is filled by the Park-Miller generator, so every run sorts the same
# numbers; only the sort itself is inside the timed span (time() in the script).
SCRIPT = '''var n = tonumber(get(args, 0))
def fill() {
    var list = table()
    var seed = 42
    var i = 0
    while i < n {
        seed = (seed * 16807) % 2147483647
        set(list, i, seed % 1000000)
        i = i + 1
    }
    list.length = n
    return list
}
def before(a, b) { return a < b }
var list = fill()
var start = time()
sort(list)
var plain = time() - start
list = fill()
start = time()
sort(list, before)
print(plain, " ", time() - start)
'''


def main():
    krin = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build", "src", "krin")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    with tempfile.TemporaryDirectory() as tmp:
        script = os.path.join(tmp, "sort.krin")
        with open(script, "w") as f:
            f.write(SCRIPT)
        print(f"{'n':>8} {'sort s':>9} {'us/nlogn':>9} {'compare s':>10} {'us/nlogn':>9}")
        for n in SIZES:
            plain, custom = [], []
            for _ in range(runs):
                out = subprocess.run([krin, script, str(n)], capture_output=True, text=True,
                                     check=True).stdout.split()
                plain.append(float(out[0]))
                custom.append(float(out[1]))
            p, c = statistics.median(plain), statistics.median(custom)
            scale = n * math.log2(n) / 1e6
            print(f"{n:>8} {p:9.4f} {p / scale:9.4f} {c:10.4f} {c / scale:9.4f}")


if __name__ == "__main__":
    main()
