#!/usr/bin/env python3
"""The program around a script: args, exists, dataDir and time, which need
command lines, working folders, environments and a clock from outside.

Usage: _program.py KRIN [--windows] [--pack KRIN_PACK --krin-binary KRIN]
--windows: KRIN is the Windows build under Wine (saves go under %APPDATA%).
--pack: also packs a game and checks that its saves land under its own name."""
import argparse
import os
import subprocess
import sys
import tempfile

failures = []


def run(krin, script, args=(), env=None, cwd=None):
    proc = subprocess.run([krin, script, *args], capture_output=True, timeout=60, env=env,
                          cwd=cwd)
    return proc.returncode, proc.stdout.decode("utf-8", errors="replace")


def expect(what, got, wanted):
    if got != wanted:
        failures.append(f"{what}: got {got!r}, expected {wanted!r}")


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


ARGS_SCRIPT = 'var s = "" + args.length\nvar i = 0\n' \
    'while i < args.length { s = s + "|" + type(get(args, i)) + ":" + get(args, i) i = i + 1 }\n' \
    'print(s)\n'


def check_args(krin, tmp):
    script = os.path.join(tmp, "args.krin")
    write(script, ARGS_SCRIPT)
    for words, wanted in [
        ([], "0"),
        (["easy", "3"], "2|string:easy|string:3"),
        (["two words", "", "ünï-code"], "3|string:two words|string:|string:ünï-code"),
    ]:
        expect(f"args {words}", run(krin, script, words), (0, wanted + "\n"))


def check_exists(krin, tmp):
    game = os.path.join(tmp, "game")
    write(os.path.join(game, "data.kcat"), "{ a = 1 }\n")
    os.makedirs(os.path.join(game, "sub"), exist_ok=True)
    script = os.path.join(game, "probe.krin")
    absolute = os.path.join(game, "data.kcat").replace("\\", "/")
    write(script, 'print(exists("data.kcat"), exists("game/data.kcat"), exists("sub"), '
                  f'exists("../game/data.kcat"), exists("{absolute}"), exists("nope"), '
                  'exists(""), exists(5))\n')
    # Paths resolve against the script's folder, not the working folder.
    expect("exists", run(krin, os.path.join("game", "probe.krin"), cwd=tmp), (0, "truefalsetruetruetruefalsefalsefalse\n"))


SAVE_SCRIPT = '''var dir = dataDir()
print(dir)
var file = dir + "best.kcat"
if exists(file) { print("loaded ", load(file).score) } else { print("first run") }
save({ score = 4200 }, file)
print(dataDir() == dir)
'''


def check_data_dir(krin, tmp, windows):
    script = os.path.join(tmp, "hiscore.krin")
    write(script, SAVE_SCRIPT)
    if windows:
        # Wine hands the program its own %APPDATA%, under the prefix.
        status, out = run(krin, script)
        lines = out.splitlines()
        expect("windows dataDir status", status, 0)
        if not (lines and lines[0].endswith("\\krin\\hiscore\\") and ":\\" in lines[0]):
            failures.append(f"windows dataDir: {lines}")
        status, out = run(krin, script)
        expect("windows second run", out.splitlines()[1:], ["loaded 4200", "true"])
        return
    xdg = os.path.join(tmp, "xdg")
    env = dict(os.environ, XDG_DATA_HOME=xdg)
    folder = os.path.join(xdg, "krin", "hiscore") + "/"
    expect("first run", run(krin, script, env=env), (0, f"{folder}\nfirst run\ntrue\n"))
    expect("saved where", os.path.isfile(os.path.join(folder, "best.kcat")), True)
    expect("second run", run(krin, script, env=env), (0, f"{folder}\nloaded 4200\ntrue\n"))
    # A relative XDG_DATA_HOME is ignored; HOME's .local/share is the default.
    home = os.path.join(tmp, "home")
    env = dict(os.environ, XDG_DATA_HOME="relative", HOME=home)
    folder = os.path.join(home, ".local", "share", "krin", "hiscore") + "/"
    expect("default", run(krin, script, env=env), (0, f"{folder}\nfirst run\ntrue\n"))
    env = {k: v for k, v in os.environ.items() if k not in ("HOME", "XDG_DATA_HOME")}
    expect("no home", run(krin, script, env=env),
           (1, "error: no home folder to keep saves in, set HOME or XDG_DATA_HOME [1:11]\n"))
    blocked = os.path.join(tmp, "blocked")
    write(blocked, "a file where the folder should go")
    env = dict(os.environ, XDG_DATA_HOME=blocked)
    expect("unmakeable", run(krin, script, env=env),
           (1, f"error: couldnt make the save folder {blocked}/krin/hiscore [1:11]\n"))


def check_packed(pack, krin, tmp):
    """A packed game runs from a temporary folder; its saves keep its name and outlive it."""
    game = os.path.join(tmp, "packed")
    write(os.path.join(game, "rocket.krin"), SAVE_SCRIPT)
    program = os.path.join(tmp, "rocket")
    subprocess.run([pack, "-o", program, "--interpreter", krin,
                    os.path.join(game, "rocket.krin")], check=True, capture_output=True)
    xdg = os.path.join(tmp, "xdg-packed")
    env = dict(os.environ, XDG_DATA_HOME=xdg)
    for _ in range(2):
        subprocess.run([program], env=env, capture_output=True, timeout=60, check=True)
    saved = os.path.join(xdg, "krin", "rocket", "best.kcat")
    expect("packed save", os.path.isfile(saved), True)


TIME_SCRIPT = '''var start = time()
sleep(300)
var slept = time() - start
// The smallest step the clock takes between two readings: far below a
// millisecond for a clock of microseconds (the least of many, as a reading
// can always be held up).
var least = 1
var rising = true
var n = 0
while n < 200 {
    var t0 = time()
    var t1 = time()
    while t1 == t0 { t1 = time() }
    if t1 < t0 { rising = false }
    least = min(least, t1 - t0)
    n = n + 1
}
print(start >= 0, start < 5, slept >= 0.3, slept < 2.5, rising, least < 0.0001)
'''


def check_time(krin, tmp):
    script = os.path.join(tmp, "clock.krin")
    write(script, TIME_SCRIPT)
    expect("time", run(krin, script), (0, "truetruetruetruetruetrue\n"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("krin")
    parser.add_argument("--windows", action="store_true")
    parser.add_argument("--pack")
    parser.add_argument("--krin-binary")
    opts = parser.parse_args()
    opts.krin = os.path.abspath(opts.krin)
    with tempfile.TemporaryDirectory() as tmp:
        check_args(opts.krin, tmp)
        check_exists(opts.krin, tmp)
        check_data_dir(opts.krin, tmp, opts.windows)
        check_time(opts.krin, tmp)
        if opts.pack:
            check_packed(opts.pack, opts.krin_binary, tmp)
    for f in failures:
        print("FAIL " + f)
    print(f"{0 if failures else 1} passed, {1 if failures else 0} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
