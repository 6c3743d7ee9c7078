#!/usr/bin/env python3
"""What the interpreter does at the edges of its process: a small stack, memory
running out while tables are freed, a script path that is no readable file,
and a NUL byte in a name. Each ends with one error line and status 1, never
a signal.

Usage: _process_limits.py KRIN [--sanitized]
"""
import os
import resource
import subprocess
import sys
import tempfile

failures = []
passed = 0
skipped = 0


def check(name, ok, detail=""):
    global passed
    if ok:
        passed += 1
    else:
        failures.append(f"FAIL {name}\n     {detail}")


def run(krin, work, script, stack_kb=None, memory=None, as_nobody=False, path="main.krin"):
    if script is not None:
        with open(os.path.join(work, path), "wb") as f:
            f.write(script.encode() if isinstance(script, str) else script)

    def limit():
        if stack_kb:
            resource.setrlimit(resource.RLIMIT_STACK, (stack_kb << 10, stack_kb << 10))
        if memory:
            resource.setrlimit(resource.RLIMIT_AS, (memory, memory))
        if as_nobody and os.geteuid() == 0:
            os.setgid(65534)
            os.setuid(65534)

    proc = subprocess.run([krin, path], cwd=work, capture_output=True, timeout=120,
                          stdin=subprocess.DEVNULL, preexec_fn=limit)
    return proc.stdout.decode("utf-8", "replace").splitlines(), proc.returncode


NESTED = "ur code is nested way too deep, chill"
RECURSION = "stack overflow! ur recursion went too deep bruh"

# Deeply nested shapes, each as deep as a usual stack allows or deeper.
SHAPES = [
    ("parentheses", "var x = " + "(" * 399 + "1" + ")" * 399 + "\nprint(x)\n", NESTED),
    ("tables", "var t = " + "{ a = " * 399 + "1" + " }" * 399 + "\nprint(1)\n", NESTED),
    ("blocks", "if true { " * 399 + "print(1)" + " }" * 399 + "\n", NESTED),
    ("calls", "def f(x) { return x }\nprint(" + "f(" * 390 + "1" + ")" * 390 + ")\n", NESTED),
    ("property chain", "var t = {}\nvar y = t" + ".a" * 4900 + "\n", NESTED),
    ("recursion", "def f(n) { return f(n + 1) }\nf(0)\n", RECURSION),
]


def test_small_stacks(krin, work):
    for stack in (256, 384):
        # Kept shallow: sanitizer builds spend several KB of stack a level.
        out, status = run(krin, work, "var x = " + "(" * 10 + "2" + ")" * 10 + "\nprint(x)\n",
                          stack_kb=stack)
        check(f"{stack} KB stack: ordinary nesting runs", out == ["2"] and status == 0,
              f"status {status}, output {out}")
        for name, script, message in SHAPES:
            out, status = run(krin, work, script, stack_kb=stack)
            check(f"{stack} KB stack: deep {name}",
                  status == 1 and len(out) == 1 and out[0].startswith("error: " + message),
                  f"status {status}, output {out[:2]}")


# Recursion through the usual shapes of a call: each reaches 30,000 levels on
# the default 8 MB stack, and a runaway one still ends in the error line.
RECURSIONS = [
    ("tail call", "def f(n) { if n == 0 { return 0 } return f(n - 1) }", "f({})", "1:42"),
    ("call in an operand", "def f(n) { if n == 0 { return 0 } return 1 + f(n - 1) }",
     "f({})", "1:46"),
    ("call in a var", "def f(n) { if n == 0 { return 0 } var r = f(n - 1) return r + 1 }",
     "f({})", "1:43"),
    ("call in a statement", "def f(n) { if n == 0 { return 0 } f(n - 1) }", "f({})", "1:35"),
    ("method call", "def f(self, n) { if n == 0 { return 0 } return self:f(n - 1) }\n"
     "var t = { f = f }", "t:f({})", "1:53"),
    ("call in an if", "def f(n) { if n > 0 { f(n - 1) } }", "f({})", "1:23"),
]


def test_recursion_depth(krin, work, sanitized):
    if sanitized:  # sanitizer builds spend several KB of stack a level
        global skipped
        skipped += len(RECURSIONS)
        return
    for name, define, call in ((n, d, c) for n, d, c, _ in RECURSIONS):
        out, status = run(krin, work, f"{define}\nprint({call.format(30000)})\n",
                          stack_kb=8192)
        check(f"8 MB stack: 30,000 levels of {name}", status == 0 and len(out) == 1,
              f"status {status}, output {out[:2]}")
    for name, define, call, where in RECURSIONS:
        out, status = run(krin, work, f"{define}\n{call.format(10**7)}\n", stack_kb=8192)
        check(f"8 MB stack: runaway {name}",
              out == [f"error: {RECURSION} [{where}]"] and status == 1,
              f"status {status}, output {out[:2]}")


def test_out_of_memory_while_freeing(krin, work):
    # Tables made until memory runs out: the error line comes, then the tables
    # are freed on the way out with no memory to spare, which must not abort.
    global skipped
    limit = 300 << 20
    _, status = run(krin, work, 'print("fits")\n', memory=limit)
    if status != 0:  # sanitizer builds reserve more address space than this
        skipped += 1
        return
    script = "var big = {}\nvar i = 0\nwhile true { push(big, { a = i }); i = i + 1 }\n"
    out, status = run(krin, work, script, memory=limit)
    check("out of memory while freeing", out == [
        "error: ran out of memory, that's a lot of stuff [3:14]"] and status == 1,
        f"status {status}, output {out}")


def test_script_paths(krin, work):
    os.makedirs(os.path.join(work, "folder.krin"))
    with open(os.path.join(work, "locked.krin"), "w") as f:
        f.write('print("read anyway")\n')
    os.chmod(os.path.join(work, "locked.krin"), 0)
    os.chmod(work, 0o755)
    for name, nobody in [("folder.krin", False), (os.path.join(work, "folder.krin"), False),
                         ("locked.krin", True), ("missing.krin", False)]:
        out, status = run(krin, work, None, path=name, as_nobody=nobody)
        check(f"script path {name}", out == [f"error: File not found: {name} [1:1]"]
              and status == 1, f"status {status}, output {out}")


def test_nul_in_names(krin, work):
    # The NUL byte would end the message early; it shows as \0.
    out, status = run(krin, work, b"print(\0)\n")
    check("NUL in a name", out == ["error: yo, '\\0' doesn't exist bruh [1:7]"] and status == 1,
          f"status {status}, output {out}")


def main():
    krin = os.path.abspath(sys.argv[1])
    sanitized = "--sanitized" in sys.argv[2:]
    for test in [test_small_stacks, test_out_of_memory_while_freeing, test_script_paths,
                 test_nul_in_names]:
        with tempfile.TemporaryDirectory() as work:
            test(krin, work)
    with tempfile.TemporaryDirectory() as work:
        test_recursion_depth(krin, work, sanitized)
    for f in failures:
        print(f)
    print(f"{passed} passed, {len(failures)} failed" + (f", {skipped} skipped" if skipped else ""))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
