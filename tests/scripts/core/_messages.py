#!/usr/bin/env python3
"""Every argument-check message of the core, collection and JSON natives.

Each case is a one-line script that must fail with exactly that error line
and status 1. Usage: _messages.py KRIN
"""
import os
import subprocess
import sys
import tempfile

NOT_A_NUMBER = "can't convert that string to a number, it's not a number!!"

CASES = [
    ('type()', "type() requires an argument [1:1]"),
    ('tonumber("")', f"{NOT_A_NUMBER} [1:1]"),
    ('tonumber("abc")', f"{NOT_A_NUMBER} [1:1]"),
    ('tonumber(".")', f"{NOT_A_NUMBER} [1:1]"),
    ('var n = tonumber("1e999")', f"{NOT_A_NUMBER} [1:9]"),
    ('strlen()', "strlen() requires a string [1:1]"),
    ('strupper()', "strupper() requires a string [1:1]"),
    ('strlower()', "strlower() requires a string [1:1]"),
    ('substr("ab", 1)', "substr() requires 3 arguments: (string, start, length) [1:1]"),
    ('sqrt()', "sqrt() requires a number [1:1]"),
    ('floor()', "floor() requires a number [1:1]"),
    ('ceil()', "ceil() requires a number [1:1]"),
    ('round()', "round needs a number [1:1]"),
    ('abs()', "abs needs a number [1:1]"),
    ('sin()', "sin needs a number [1:1]"),
    ('cos()', "cos needs a number [1:1]"),
    ('pow(2)', "pow() requires 2 numbers [1:1]"),
    ('min(1)', "min needs 2+ numbers [1:1]"),
    ('max(1)', "max needs 2+ numbers [1:1]"),
    ('nand(true)', "nand needs 2 values [1:1]"),
    ('nor(true)', "nor needs 2 values [1:1]"),
    ('xnor(true)', "xnor needs 2 values [1:1]"),
    ('xor(true)', "xor needs 2 values [1:1]"),
    ('wait()', "wait needs seconds [1:1]"),
    ('push({})', "push needs (array, value) [1:1]"),
    ('push("a", 1)', "first arg must be table [1:1]"),
    ('pop()', "pop needs (array) [1:1]"),
    ('pop(3)', "arg must be table [1:1]"),
    ('split("a")', "split needs (string, delimiter) [1:1]"),
    ('trim()', "trim needs string [1:1]"),
    ('replace("a", "b")', "replace needs (string, find, replace) [1:1]"),
    ('repeat("a")', "repeat needs (string, times) [1:1]"),
    ('keys()', "keys needs table [1:1]"),
    ('keys("t")', "keys needs table [1:1]"),
    ('range()', "range needs (max) or (min, max) or (min, max, step) [1:1]"),
    ('range(0, 5, 0)', "range step can't be 0, that loop would never end bruh [1:1]"),
    # Past 32 bits the integer view would wrap into billions of numbers.
    ('range(4294967296, 0)', "range numbers gotta fit in 32 bits, 4.29497e+09 doesn't [1:1]"),
    ('range(2147483648)', "range numbers gotta fit in 32 bits, 2.14748e+09 doesn't [1:1]"),
    ('range(0 - 2147483649, 0)',
     "range numbers gotta fit in 32 bits, -2.14748e+09 doesn't [1:1]"),
    ('range(0, 1, pow(2, 40))', "range numbers gotta fit in 32 bits, 1.09951e+12 doesn't [1:1]"),
    ('range(0, pow(10, 400))', "range numbers gotta fit in 32 bits, inf doesn't [1:1]"),
    ('join({})', "join needs (array, delimiter) [1:1]"),
    ('join("a", ",")', "first arg must be array [1:1]"),
    ('toJson()', "toJson needs a value [1:1]"),
    ('fromJson()', "fromJson needs a string [1:1]"),
    ('get({})', "get needs (table, key) [1:1]"),
    ('get("t", 1)', "get needs (table, key) [1:1]"),
    ('get({}, true)', "get key must be a number or a string [1:1]"),
    ('set({}, 1)', "set needs (table, key, value) [1:1]"),
    ('set({}, null, 1)', "set key must be a number or a string [1:1]"),
    ('has({})', "has needs (table, key) [1:1]"),
    ('has({}, {})', "has key must be a number or a string [1:1]"),
    ('remove(1, 1)', "remove needs (table, key) [1:1]"),
    ('remove({}, Vector2(1, 2))', "remove key must be a number or a string [1:1]"),
    ('insert({}, 0)', "insert needs (list, index, value) [1:1]"),
    ('insert(range(2), 3, "x")', "insert index out of range, it goes from 0 to the length [1:1]"),
    ('insert(range(2), -1, "x")', "insert index out of range, it goes from 0 to the length [1:1]"),
    ('removeAt(range(2))', "removeAt needs (list, index) [1:1]"),
    ('removeAt(range(2), 2)',
     "removeAt index out of range, it goes from 0 to length - 1 [1:1]"),
    ('removeAt(table(), 0)',
     "removeAt index out of range, it goes from 0 to length - 1 [1:1]"),
    ('indexOf(range(2))', "indexOf needs (list, value) [1:1]"),
    ('sort()', "sort needs (list) or (list, compare) [1:1]"),
    ('sort("ab")', "sort needs (list) or (list, compare) [1:1]"),
    ('sort(range(2), "down")', "sort compare must be a function [1:1]"),
    ('sort({ length = 2, 0 = 1 })',
     "sort needs all numbers or all strings, or a compare function [1:1]"),
    ('find("abc")', "find needs (text, part) or (text, part, start) [1:1]"),
    ('format()', "format needs (template, values...) [1:1]"),
    ('format("%")', "format doesn't know %, try %d %f %.2f %s %x or %% [1:1]"),
    ('format("%.f", 1)', "format doesn't know %., try %d %f %.2f %s %x or %% [1:1]"),
    ('format("%.2d", 1)', "format doesn't know %., try %d %f %.2f %s %x or %% [1:1]"),
    ('format("%.2f")', "format has no value left for %.2f [1:1]"),
    ('exists()', "exists needs a path [1:1]"),
]


def main():
    krin = sys.argv[1]
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        script = os.path.join(tmp, "case.krin")
        for source, message in CASES:
            with open(script, "w") as f:
                f.write(source + "\n")
            proc = subprocess.run([krin, script], capture_output=True, timeout=30)
            got = proc.stdout.decode(errors="replace").rstrip("\n")
            if got != "error: " + message or proc.returncode != 1:
                failures += 1
                print(f"FAIL {source}: got {got!r} (status {proc.returncode})")
    print(f"{len(CASES) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
