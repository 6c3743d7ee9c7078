#!/usr/bin/env python3
"""The art and sounds kept in examples/assets are what make_assets.py makes: run it into a
fresh folder and compare every file byte for byte.

Usage: example_assets.py ASSETS_DIR
"""
import filecmp
import os
import subprocess
import sys
import tempfile


def main(folder):
    with tempfile.TemporaryDirectory() as fresh:
        subprocess.run([sys.executable, os.path.join(folder, "make_assets.py"), fresh],
                       check=True)
        made = sorted(os.listdir(fresh))
        kept = sorted(f for f in os.listdir(folder) if f != "make_assets.py")
        problems = []
        if made != kept:
            problems.append(f"files made {made}, files kept {kept}")
        for name in made:
            if name in kept and not filecmp.cmp(os.path.join(fresh, name),
                                                os.path.join(folder, name), shallow=False):
                problems.append(f"{name} differs from what make_assets.py makes")
    for p in problems:
        print("FAIL " + p)
    print(f"{len(made) - len(problems)} passed, {len(problems)} failed")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
