#!/usr/bin/env python3
"""`krin --watch`: the script runs again when it, its prelude, a module it imported or a
file it loaded is saved; a run that fails or is still going is no reason for the watcher to
stop. Its standard output is read line by line as the runs print.

Usage: test_watch.py KRIN [--windows]
--windows: KRIN is the Windows build under Wine; the checks of the child processes, which read
/proc, are left out, and the watcher is stopped with its whole process group."""
import os
import queue
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

KRIN = ""
WINDOWS = "--windows" in sys.argv
if WINDOWS:
    sys.argv.remove("--windows")


class Watcher:
    def __init__(self, folder, script, *args):
        # Its temporary file goes in a folder of its own, which must be empty at the end.
        self.temp = os.path.join(folder, "_temp")
        os.mkdir(self.temp)
        env = dict(os.environ) if WINDOWS else dict(os.environ, TMPDIR=self.temp)
        self.proc = subprocess.Popen([KRIN, "--watch", script, *args], cwd=folder, env=env,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                     start_new_session=True)
        self.lines = queue.Queue()
        self.errors = []
        threading.Thread(target=self.pump, args=(self.proc.stdout, self.lines.put),
                         daemon=True).start()
        threading.Thread(target=self.pump, args=(self.proc.stderr, self.errors.append),
                         daemon=True).start()

    @staticmethod
    def pump(stream, sink):
        for line in stream:
            sink(line.decode(errors="replace").rstrip("\n"))

    def next_line(self, timeout=30 if WINDOWS else 10):
        try:
            return self.lines.get(timeout=timeout)
        except queue.Empty:
            return None

    def children(self):
        path = f"/proc/{self.proc.pid}/task/{self.proc.pid}/children"
        with open(path) as f:
            return [int(p) for p in f.read().split()]

    def stop(self):
        if self.proc.poll() is None:
            if WINDOWS:
                # Wine's processes are ended together: the wrapper script takes no signal on.
                os.killpg(self.proc.pid, signal.SIGKILL)
                self.proc.wait(timeout=30)
                return 128 + signal.SIGTERM
            self.proc.send_signal(signal.SIGTERM)
        return self.proc.wait(timeout=10)


class WatchTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="krin-watch-")
        self.watcher = None

    def tearDown(self):
        if self.watcher and self.watcher.proc.poll() is None:
            os.killpg(self.watcher.proc.pid, signal.SIGKILL)
            self.watcher.proc.wait()
        shutil.rmtree(self.folder)

    def stop_watcher(self):
        self.assertEqual(self.watcher.stop(), 128 + signal.SIGTERM)
        if not WINDOWS:
            self.assertEqual(os.listdir(self.watcher.temp), [], "the watcher left files behind")

    def write(self, name, text):
        path = os.path.join(self.folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        # As editors save: a new file put in the old one's place.
        with open(path + ".tmp", "w") as f:
            f.write(text)
        os.replace(path + ".tmp", path)

    def expect_line(self, wanted):
        got = self.watcher.next_line()
        self.assertEqual(got, wanted, "\n".join(self.watcher.errors[-20:]))

    def start(self, *args):
        self.watcher = Watcher(self.folder, "main.krin", *args)

    def test_saves_of_every_file_the_run_used(self):
        self.write("main.kkit", 'var greeting = "hi"\n')
        self.write("lib/names.krin", 'var name = "ada"\n')
        self.write("level.kcat", '{ size = 3 }\n')
        self.write("main.krin", 'var names = import("lib/names.krin")\n'
                   'var level = load("level.kcat")\n'
                   'print(greeting + " " + names.name + " " + level.size + " " + args.length)\n')
        self.start("extra")
        self.expect_line("hi ada 3 1")
        # Each save, of whichever file the run read, runs the script again.
        for name, text, wanted in [
            ("lib/names.krin", 'var name = "bob"\n', "hi bob 3 1"),
            ("main.kkit", 'var greeting = "yo"\n', "yo bob 3 1"),
            ("level.kcat", '{ size = 4 }\n', "yo bob 4 1"),
        ]:
            with self.subTest(name):
                time.sleep(0.3)
                self.write(name, text)
                self.expect_line(wanted)
        # A file the script no longer reads is no longer watched.
        time.sleep(0.3)
        self.write("main.krin", 'print("alone")\n')
        self.expect_line("alone")
        time.sleep(0.3)
        self.write("lib/names.krin", 'var name = "cy"\n')
        self.assertIsNone(self.watcher.next_line(timeout=1.5))
        self.stop_watcher()

    def test_an_error_waits_for_the_fix(self):
        self.write("main.krin", 'print("start")\nprint(mising)\n')
        self.start()
        self.expect_line("start")
        self.expect_line("error: yo, 'mising' doesn't exist bruh [2:7]")
        self.assertIsNone(self.watcher.next_line(timeout=1))
        self.assertIsNone(self.watcher.proc.poll(), "the watcher ended with the failed run")
        self.write("main.krin", 'print("start")\nprint("fixed")\n')
        self.expect_line("start")
        self.expect_line("fixed")
        # A module that is missing is watched for too: making it runs the script again.
        self.write("main.krin", 'print(import("later.krin").v)\n')
        self.expect_line("error: couldnt find the file later.krin did u mess up the path [1:7]")
        self.write("later.krin", 'var v = "made"\n')
        self.expect_line("made")
        self.stop_watcher()

    @unittest.skipIf(WINDOWS, "reads the child processes from /proc")
    def test_a_run_still_going_is_stopped_and_started_again(self):
        self.write("main.krin", 'print("run 1")\nwhile true { sleep(10) }\n')
        self.start()
        self.expect_line("run 1")
        first = self.watcher.children()
        self.assertEqual(len(first), 1)
        self.write("main.krin", 'print("run 2")\nwhile true { sleep(10) }\n')
        self.expect_line("run 2")
        second = self.watcher.children()
        self.assertEqual(len(second), 1)
        self.assertNotEqual(first, second)
        self.assertFalse(os.path.exists(f"/proc/{first[0]}"), "the first run is still there")
        # Stopping the watcher stops the run too.
        self.stop_watcher()
        self.assertFalse(os.path.exists(f"/proc/{second[0]}"), "the run outlived the watcher")

    @unittest.skipIf(WINDOWS or not os.environ.get("DISPLAY") or not shutil.which("xdotool"),
                     "moves a window on an X display with xdotool")
    def test_the_window_opens_where_the_last_run_left_it(self):
        game = ('raylib_init(200, 150, "watched {}")\nprint("open")\n'
                'while !raylib_shouldClose() {{ raylib_clear("black") raylib_display() }}\n')
        self.write("main.krin", game.format(1))
        self.start()
        self.expect_line("open")
        first = self.find_window("watched 1")
        start = self.position(first)
        moved = (start[0] + 137, start[1] + 61)
        subprocess.run(["xdotool", "windowmove", first, str(moved[0]), str(moved[1])],
                       check=True)
        deadline = time.time() + 10
        while self.position(first) != moved and time.time() < deadline:
            time.sleep(0.1)
        time.sleep(0.5)  # a few frames, for the run to tell the watcher
        self.write("main.krin", game.format(2))
        self.expect_line("open")
        self.assertEqual(self.position(self.find_window("watched 2")), moved)
        self.stop_watcher()

    @staticmethod
    def find_window(title):
        deadline = time.time() + 15
        while time.time() < deadline:
            found = subprocess.run(["xdotool", "search", "--name", f"^{title}$"],
                                   capture_output=True, text=True).stdout.split()
            if found:
                return found[0]
            time.sleep(0.1)
        raise AssertionError(f"no window named {title!r}")

    @staticmethod
    def position(window):
        out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window],
                             capture_output=True, text=True).stdout
        fields = dict(line.split("=", 1) for line in out.split())
        return int(fields.get("X", -1)), int(fields.get("Y", -1))

    def test_command_line_faults(self):
        for args, wanted in [
            (["--watch"], "error: feed me a file bruh [1:1]\n"),
            (["--watch", "nowhere.krin"], "error: File not found: nowhere.krin [1:1]\n"),
        ]:
            with self.subTest(args):
                proc = subprocess.run([KRIN, *args], cwd=self.folder, capture_output=True,
                                      timeout=10)
                self.assertEqual((proc.returncode, proc.stdout.decode()), (1, wanted))


if __name__ == "__main__":
    KRIN = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
