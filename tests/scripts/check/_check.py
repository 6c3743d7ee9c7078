#!/usr/bin/env python3
"""krin --check, --version, --help and --quiet.

  _check.py KRIN

- Every .krin file beside this one is a mistake script (or, clean.krin, near misses that
  are right): its `// check:` comments are exactly the lines `krin --check` prints for it,
  in order, and the status is 1 when there is any. The scripts run as script tests too
  (their `// expect:` lines), which shows that running them is unchanged.
- The example games and every docs example give no warnings, except examples that end with
  an error line or are marked ```krin mistake.
- Files that cannot be read, no file at all, and the other options' outputs.
"""
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, os.path.join(REPO, "tests", "docs"))
import check_docs  # noqa: E402

CHECK = re.compile(r"//\s*check: ?(.*)$")
failures = []


def krin(*args, cwd=None):
    proc = subprocess.run([KRIN, *args], cwd=cwd, capture_output=True, timeout=60,
                          stdin=subprocess.DEVNULL)
    return proc.returncode, proc.stdout.decode(errors="replace"), proc.stderr.decode(
        errors="replace")


def expect(what, got, wanted):
    if got != wanted:
        failures.append(f"{what}:\n  expected {wanted!r}\n  got      {got!r}")


def mistake_scripts():
    names = sorted(n for n in os.listdir(HERE) if n.endswith(".krin") and not n.startswith("_"))
    for name in names:
        with open(os.path.join(HERE, name), encoding="utf-8") as f:
            wanted = [m.group(1) for line in f if (m := CHECK.search(line))]
        status, out, err = krin("--check", name, cwd=HERE)
        expect(f"{name}: warnings", out.splitlines(), wanted)
        expect(f"{name}: exit status", status, 1 if wanted else 0)
        expect(f"{name}: standard error", err, "")
    if "clean.krin" not in names or len(names) < 10:
        failures.append("the mistake scripts are missing")


def examples_and_docs():
    games = sorted(os.path.join("examples", n) for n in os.listdir(os.path.join(REPO, "examples"))
                   if n.endswith(".krin"))
    status, out, _ = krin("--check", *games, cwd=REPO)
    expect("example games", (status, out), (0, ""))
    checked = 0
    for doc in ("guide.md", "reference.md", "games.md"):
        examples, files = check_docs.collect(os.path.join(REPO, "docs", doc))
        with tempfile.TemporaryDirectory() as folder:
            for path, body in files.items():
                os.makedirs(os.path.dirname(os.path.join(folder, path)), exist_ok=True)
                with open(os.path.join(folder, path), "w", encoding="utf-8") as f:
                    f.write(body)
            for example in examples:
                shown = (example.expected or "").rstrip("\n").split("\n")[-1]
                if shown.startswith("error: ") or example.mistake:
                    continue
                with open(os.path.join(folder, "example.krin"), "w", encoding="utf-8") as f:
                    f.write(example.source)
                status, out, _ = krin("--check", "example.krin", cwd=folder)
                expect(f"docs example {example.where()}", (status, out), (0, ""))
                checked += 1
    if checked < 50:
        failures.append(f"only {checked} docs examples were checked")


def files_and_statuses():
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "fine.krin"), "w") as f:
            f.write('print("fine")\n')
        with open(os.path.join(folder, "typo.krin"), "w") as f:
            f.write("var speed = 1\nprint(sped)\n")
        with open(os.path.join(folder, "chain.krin"), "w") as f:
            f.write("var x = 1" + " + 1" * 100000 + "\n")  # the interpreter refuses it too
        os.mkdir(os.path.join(folder, "dir.krin"))
        unreadable = "{0}: error: can't read this file, is the path right?"
        cases = [
            (["fine.krin"], 0, []),
            (["nope.krin", "fine.krin"], 1, [unreadable.format("nope.krin")]),
            (["dir.krin"], 1, [unreadable.format("dir.krin")]),
            (["chain.krin"], 1, ["chain.krin:1:20011: warning: nested way too deep to read on: "
                                 "the interpreter stops here too"]),
            (["typo.krin", "nope.krin", "fine.krin"], 1,
             ["typo.krin:2:7: warning: `sped` is read but never defined in this file, what it "
              "imports or the built-ins: did you mean `speed`?", unreadable.format("nope.krin")]),
        ]
        for args, status, lines in cases:
            got, out, _ = krin("--check", *args, cwd=folder)
            expect(f"--check {' '.join(args)}", (got, out.splitlines()), (status, lines))
        status, out, _ = krin("--check", cwd=folder)
        expect("--check with no file", (status, out), (1, "error: feed me a file bruh [1:1]\n"))


def options():
    with open(os.path.join(REPO, "CMakeLists.txt")) as f:
        version = re.search(r"project\(krin VERSION ([\d.]+)", f.read()).group(1)
    expect("--version", krin("--version"), (0, f"krin {version}\n", ""))

    status, out, err = krin("--help")
    expect("--help status and standard error", (status, err), (0, ""))
    lines = out.splitlines()
    if not 5 <= len(lines) <= 24 or max(map(len, lines)) > 80:
        failures.append(f"--help is not one screen: {len(lines)} lines")
    for option in ("--check", "--quiet", "--version", "--help"):
        if option not in out:
            failures.append(f"--help does not mention {option}")

    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "game.krin"), "w") as f:
            f.write('print(join(args, "+"))\nprint(missing)\n')
        loud = krin("game.krin", "easy", "3", cwd=folder)
        quiet = krin("--quiet", "game.krin", "easy", "3", cwd=folder)
        wanted = "easy+3\nerror: yo, 'missing' doesn't exist bruh [2:7]\n"
        expect("krin game.krin", loud[:2], (1, wanted))
        # No token dump: standard error holds only where the error came from.
        trace = "  print(missing)\n        ^\n"
        expect("krin --quiet game.krin", quiet, (1, wanted, trace))
        if not loud[2].endswith(trace):
            failures.append(f"krin FILE: no trace after the token dump: {loud[2][-60:]!r}")
        if not loud[2].startswith("DEBUG TOKENS (13):\n0: 'print'\n"):
            failures.append(f"krin FILE no longer writes the token dump: {loud[2][:60]!r}")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    KRIN = os.path.abspath(sys.argv[1])
    mistake_scripts()
    examples_and_docs()
    files_and_statuses()
    options()
    for failure in failures:
        print("FAIL", failure)
    print("check: " + ("ok" if not failures else f"{len(failures)} failures"))
    sys.exit(1 if failures else 0)
