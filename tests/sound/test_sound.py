#!/usr/bin/env python3
"""sound and music against a real PulseAudio server.

Each run starts its own pulseaudio (a null sink, a private socket, as the current user
even when that is root), records the sink's monitor with parec while a script plays
tones made here, and measures the recording with sox in 0.1 s windows. The same
scripts then run with no server at all: silent, status 0, one line on standard error.

Usage: test_sound.py KRIN
"""
import contextlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import wave

WINDOW = 0.1      # seconds per measured window
LOUD_DB = -50.0   # a window with an RMS level above this is sound; the null sink gives -inf
NO_DEVICE = "no audio device found, the game plays without sound"

# Two voices of one sound: the first panned left, the second right while the first still
# rings, then sound.stop ends both long before the 3 s tone would.
OVERLAP = """
var t = load("tone.wav")
sound.play(t, { pan = 0 })
wait(0.6)
sound.play(t, { pan = 1 })
print(sound.isPlaying(t))
wait(0.6)
sound.stop(t)
print(sound.isPlaying(t))
wait(0.8)
"""

# The same tone three times: as it is, at a quarter of the volume, an octave up.
OPTIONS = """
var t = load("tone.wav")
def once(options) {
    sound.play(t, options)
    wait(0.6)
    sound.stop(t)
    wait(0.5)
}
once({})
once({ volume = 0.25 })
once({ pitch = 2 })
"""

# The same tone from the other formats the module decodes, one after the other.
FORMATS = """
def once(path) {
    var t = load(path)
    sound.play(t)
    wait(0.6)
    sound.stop(t)
    wait(0.5)
}
once("tone.ogg")
once("tone.flac")
"""

# A 1 s song looped for 2.5 s of frames, paused, resumed, stopped, then played once.
MUSIC = """
raylib_init(160, 120, "music")
var song = load("song.wav")
// By the clock, not by deltaTime: the first frame's time would also count the
// sound device opening, during which nothing plays.
def frames(seconds) {
    var end = time() + seconds
    while time() < end {
        raylib_clear("black")
        raylib_display()
    }
}
music.play(song, { volume = 0.8 })
frames(2.5)
print(music.isPlaying())
music.pause()
print(music.isPlaying())
frames(0.5)
music.resume()
print(music.isPlaying())
frames(0.5)
music.stop()
print(music.isPlaying())
frames(0.7)
music.play(song, { loop = false })
frames(2)
print(music.isPlaying())
"""


def raised():
    """Runs the server and the recorder ahead of the other processes where allowed (root, as
    in CI): on a busy machine they must not miss the audio they are there to catch."""
    try:
        os.nice(-10)
    except OSError:
        pass


# Misuse ends the script with the error line, with a sound device or without one.
# noise.wav is not a sound at all.
ERRORS = [
    ('sound.play(5)', "sound.play needs audio object"),
    ('sound.stop()', "sound.stop needs audio object"),
    ('sound.isPlaying("tone.wav")', "sound.isPlaying needs audio object"),
    ('music.play(null)', "music.play needs audio object"),
    ('sound.play(load("tone.wav"), 3)', "sound.play options must be a table"),
    ('music.play(load("song.wav"), "loud")', "music.play options must be a table"),
    ('sound.play(load("tone.wav"), { volume = "loud" })', "sound.play volume must be a number"),
    ('sound.play(load("tone.wav"), { pan = true })', "sound.play pan must be a number"),
    ('sound.play(load("tone.wav"), { pitch = 0 })', "sound.play pitch must be above 0"),
    ('sound.play(load("tone.wav"), { pitch = -1 })', "sound.play pitch must be above 0"),
    ('music.play(load("song.wav"), { loop = 1 })', "music.play loop must be a boolean"),
    ('music.play(load("song.wav"), { volume = "x" })', "music.play volume must be a number"),
    ('sound.play(load("noise.wav"))', "couldnt play noise.wav, is it a sound file?"),
]
# Without a device a music file is never opened, so only a real one tells.
DEVICE_ERRORS = [
    ('music.play(load("noise.wav"))', "couldnt play noise.wav, is it a sound file?"),
]


def make_tones(folder):
    sox = ["sox", "-n", "-r", "44100", "-c", "1", "-b", "16"]
    subprocess.run([*sox, os.path.join(folder, "tone.wav"), "synth", "3", "sine", "440",
                    "vol", "0.5"], check=True)
    subprocess.run([*sox, os.path.join(folder, "song.wav"), "synth", "1", "sine", "330",
                    "vol", "0.5"], check=True)
    for kind in ("ogg", "flac"):
        subprocess.run(["sox", os.path.join(folder, "tone.wav"), os.path.join(folder, "tone." + kind)],
                       check=True)
    with open(os.path.join(folder, "noise.wav"), "w") as f:
        f.write("RIFF and nothing more\n")


@contextlib.contextmanager
def pulse_server(folder):
    """Yields an environment whose PULSE_SERVER is a fresh pulseaudio with one null sink,
    "krin". Its runtime and config folders are private, so it runs as root too."""
    home = os.path.join(folder, "pulse-home")
    os.makedirs(home, exist_ok=True)
    socket = os.path.join(home, "native")
    env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=home, XDG_CONFIG_HOME=home,
               PULSE_RUNTIME_PATH=os.path.join(home, "runtime"))
    log = open(os.path.join(folder, "pulse.log"), "wb")
    server = subprocess.Popen(
        ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
         "--use-pid-file=no", "--disable-shm=yes", "--log-target=stderr",
         "--load=module-null-sink sink_name=krin rate=44100",
         f"--load=module-native-protocol-unix socket={socket} auth-anonymous=1"],
        env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=log, preexec_fn=raised)
    env["PULSE_SERVER"] = "unix:" + socket
    try:
        deadline = time.time() + 20
        while subprocess.run(["pactl", "info"], env=env, capture_output=True).returncode != 0:
            if server.poll() is not None or time.time() > deadline:
                sys.exit("pulseaudio did not start:\n" + open(log.name).read()[-2000:])
            time.sleep(0.1)
        yield env
    finally:
        server.terminate()
        server.wait(timeout=20)
        log.close()


class Recorder:
    """parec recording the sink's monitor, raw, for as long as the server runs: a fresh
    record stream takes seconds to start delivering, one that runs does not."""

    FRAME = 4  # bytes: two channels of 16 bits

    def __init__(self, folder, env):
        self.raw = os.path.join(folder, "monitor.raw")
        # A short latency, or parec hands the monitor's audio over in 2 s pieces.
        self.proc = subprocess.Popen(["parec", "-d", "krin.monitor", "--latency-msec=20",
                                      "--raw", "--format=s16le", "--rate=44100",
                                      "--channels=2", self.raw], env=env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     preexec_fn=raised)
        deadline = time.time() + 20
        while self.size() < 44100 * self.FRAME // 2:
            if time.time() > deadline or self.proc.poll() is not None:
                sys.exit("parec recorded nothing")
            time.sleep(0.05)

    def size(self):
        return os.path.getsize(self.raw) if os.path.exists(self.raw) else 0

    def save(self, start, path):
        """What was recorded from byte `start` until now, as a WAV file."""
        with open(self.raw, "rb") as f:
            f.seek(start)
            data = f.read()
        with wave.open(path, "wb") as w:
            w.setnchannels(2)
            w.setsampwidth(2)
            w.setframerate(44100)
            w.writeframes(data[:len(data) // self.FRAME * self.FRAME])

    def close(self):
        self.proc.terminate()
        self.proc.wait(timeout=10)


def record_run(krin, script, folder, env, recorder, name):
    """Runs the script while the sink is recorded; returns (stdout, stderr, recording)."""
    with open(os.path.join(folder, name + ".krin"), "w") as f:
        f.write(script)
    start = recorder.size()
    proc = subprocess.run([krin, name + ".krin"], cwd=folder, env=env,
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    time.sleep(0.3)
    recording = os.path.join(folder, name + ".wav")
    recorder.save(start, recording)
    if proc.returncode != 0:
        sys.exit(f"{name}: status {proc.returncode}\n{proc.stdout.decode()}")
    return proc.stdout.decode(), proc.stderr.decode(errors="replace"), recording


def sox_stats(path, channel, start, length):
    """sox's RMS level in dB of one channel (1 left, 2 right) over [start, start+length)."""
    out = subprocess.run(["sox", path, "-n", "remix", str(channel), "trim", f"{start:.3f}",
                          f"{length:.3f}", "stats"], capture_output=True, text=True).stderr
    m = re.search(r"^RMS lev dB\s+(\S+)", out, re.M)
    return float(m.group(1)) if m else float("-inf")


def rough_frequency(path, start, length):
    out = subprocess.run(["sox", path, "-n", "remix", "1", "trim", f"{start:.3f}",
                          f"{length:.3f}", "stat"], capture_output=True, text=True).stderr
    return float(re.search(r"Rough\s+frequency:\s+(\S+)", out).group(1))


def median(values):
    values = sorted(values)
    return values[len(values) // 2]


def typical(measure, levels, run):
    """The median of `measure` over the loud windows of a run: a window cut by a hiccup
    of the server does not sway it."""
    start, count = run
    return median([measure(i) for i in range(start, start + count) if levels[i] > LOUD_DB])


def loudness(path, channel):
    """The RMS level of every WINDOW of the recording, in order."""
    length = float(subprocess.run(["soxi", "-D", path], capture_output=True,
                                  text=True, check=True).stdout)
    count = int(length / WINDOW)
    return [sox_stats(path, channel, i * WINDOW, WINDOW) for i in range(count)]


def runs(levels):
    """(first window, window count) of each run of loud windows. Up to two quiet windows
    inside a run do not split it: on a busy machine (the sanitizer build) the server may miss
    a moment of a client's stream and make it up later. The scripts' own pauses are longer."""
    loud = [db > LOUD_DB for db in levels] + [False] * 3
    found, start = [], None
    for i in range(len(levels) + 1):
        if loud[i] and start is None:
            start = i
        elif not any(loud[i:i + 3]) and start is not None:
            found.append((start, i - start))
            start = None
    return found


class Check:
    def __init__(self):
        self.failures = 0

    def expect(self, ok, what):
        if not ok:
            self.failures += 1
            print("FAIL " + what)


def seconds(count):
    return count * WINDOW


def check_overlap(check, stdout, stderr, rec):
    check.expect(stdout == "true\nfalse\n", f"overlap: isPlaying printed {stdout!r}")
    check.expect(NO_DEVICE not in stderr, "overlap: the device did not open")
    left, right = loudness(rec, 1), loudness(rec, 2)
    lruns, rruns = runs(left), runs(right)
    desc = f"left runs {lruns}, right runs {rruns}"
    check.expect(len(lruns) == 1 and len(rruns) == 1, "overlap: one sound per channel: " + desc)
    if len(lruns) != 1 or len(rruns) != 1:
        return
    (ls, ln), (rs, rn) = lruns[0], rruns[0]
    # The left voice rang 1.2 s: across the right one's start, and stopped with it.
    check.expect(1.0 <= seconds(ln) <= 1.5, "overlap: left voice length: " + desc)
    check.expect(0.4 <= seconds(rn) <= 0.9, "overlap: right voice length: " + desc)
    check.expect(ls + 3 <= rs and abs((ls + ln) - (rs + rn)) <= 1,
                 "overlap: right starts later, both stop together: " + desc)
    # Pan 0 is the left speaker alone.
    check.expect(sum(db > LOUD_DB for db in right[ls:rs - 1]) == 0,
                 "overlap: pan 0 leaves the right channel silent: " + desc)
    check.expect(all(db <= LOUD_DB for db in left[ls + ln + 1:]),
                 "overlap: silent after sound.stop: " + desc)


def check_options(check, rec):
    levels = loudness(rec, 1)
    found = runs(levels)
    check.expect(len(found) == 3, f"options: three plays, found {found}")
    if len(found) != 3:
        return
    level = [typical(lambda i: levels[i], levels, run) for run in found]
    drop = level[0] - level[1]
    check.expect(10 <= drop <= 14, f"options: volume 0.25 is 12 dB down, got {drop:.1f} dB")
    plain, octave = (typical(lambda i: rough_frequency(rec, seconds(i), WINDOW), levels, run)
                     for run in (found[0], found[2]))
    check.expect(400 <= plain <= 480 and 800 <= octave <= 960,
                 f"options: pitch 2 is an octave up, got {plain} Hz then {octave} Hz")


def check_formats(check, rec):
    found = runs(loudness(rec, 1))
    check.expect(len(found) == 2 and all(0.4 <= seconds(n) <= 0.9 for _, n in found),
                 f"formats: ogg and flac each played 0.6 s, found {found}")


def check_music(check, stdout, rec):
    check.expect(stdout == "true\nfalse\ntrue\nfalse\nfalse\n",
                 f"music: isPlaying printed {stdout!r}")
    found = runs(loudness(rec, 1))
    check.expect(len(found) == 3, f"music: looped, resumed, once: found {found}")
    if len(found) != 3:
        return
    looped, resumed, once = (seconds(n) for _, n in found)
    # Kept fed by the frames, the 1 s song plays on through its loop without a gap.
    check.expect(looped >= 1.6, f"music: looped play lasted {looped:.1f} s")
    check.expect(0.3 <= resumed <= 0.8, f"music: resumed play lasted {resumed:.1f} s")
    check.expect(0.8 <= once <= 1.3, f"music: loop = false played {once:.1f} s")


def check_errors(check, krin, folder, env, cases, where):
    for source, message in cases:
        with open(os.path.join(folder, "misuse.krin"), "w") as f:
            f.write(source + "\n")
        proc = subprocess.run([krin, "misuse.krin"], cwd=folder, env=env,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        out = proc.stdout.decode()
        check.expect(proc.returncode == 1 and out == f"error: {message} [1:7]\n",
                     f"{source} {where}: status {proc.returncode}, printed {out!r}")


def check_silent(check, krin, folder, env, name, script, expected):
    with open(os.path.join(folder, name + ".krin"), "w") as f:
        f.write(script)
    try:
        proc = subprocess.run([krin, name + ".krin"], cwd=folder, env=env,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    except subprocess.TimeoutExpired:
        check.expect(False, f"{name} without a server: hung")
        return
    err = proc.stderr.decode(errors="replace")
    check.expect(proc.returncode == 0 and proc.stdout.decode() == expected,
                 f"{name} without a server: status {proc.returncode}, "
                 f"printed {proc.stdout.decode()!r}")
    check.expect(err.count(NO_DEVICE) == 1 and "ALSA" not in err and "AUDIO:" not in err,
                 f"{name} without a server: standard error was\n{err[-1500:]}")


def check_null_backend(check, krin, folder):
    """With neither libpulse nor libasound to load, miniaudio falls back to its Null backend,
    which opens fine and plays nothing: that counts as no device. The libraries are hidden
    under /dev/null in a mount namespace of the run's own, which needs root (as in CI)."""
    if os.geteuid() != 0 or not shutil.which("unshare"):
        print("sound: not root, the Null backend case is skipped")
        return
    listing = subprocess.run(["ldconfig", "-p"], capture_output=True, text=True).stdout
    libraries = sorted({os.path.realpath(m) for m in re.findall(
        r"^\s*(?:libpulse\.so\.0|libasound\.so\.2) \(.*\) => (\S+)$", listing, re.M)})
    check.expect(len(libraries) >= 2, f"Null backend: libpulse and libasound found: {libraries}")
    hide = "".join(f"mount --bind /dev/null '{lib}' && " for lib in libraries)
    with open(os.path.join(folder, "null.krin"), "w") as f:
        f.write('var t = load("tone.wav")\nsound.play(t)\nmusic.play(t)\n'
                'print(sound.isPlaying(t))\nprint(music.isPlaying())\n')
    proc = subprocess.run(["unshare", "-m", "sh", "-c", hide + f"exec '{krin}' null.krin"],
                          cwd=folder, stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    err = proc.stderr.decode(errors="replace")
    check.expect(proc.returncode == 0 and proc.stdout.decode() == "false\nfalse\n",
                 f"Null backend: status {proc.returncode}, printed {proc.stdout.decode()!r}")
    check.expect(err.count(NO_DEVICE) == 1 and "AUDIO:" not in err,
                 f"Null backend: standard error was\n{err[-1500:]}")


def main():
    krin = os.path.abspath(sys.argv[1])
    for tool in ("pulseaudio", "parec", "pactl", "sox", "soxi"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is needed (scripts/setup.sh installs it)")
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    from xserver import xserver

    check = Check()
    with tempfile.TemporaryDirectory(prefix="krin-sound-") as folder, xserver() as xenv:
        make_tones(folder)
        with pulse_server(folder) as env:
            recorder = Recorder(folder, env)
            try:
                out, err, rec = record_run(krin, OVERLAP, folder, env, recorder, "overlap")
                check_overlap(check, out, err, rec)
                _, _, rec = record_run(krin, OPTIONS, folder, env, recorder, "options")
                check_options(check, rec)
                _, _, rec = record_run(krin, FORMATS, folder, env, recorder, "formats")
                check_formats(check, rec)
                out, _, rec = record_run(krin, MUSIC, folder, dict(env, **xenv), recorder,
                                         "music")
                check_music(check, out, rec)
                check_errors(check, krin, folder, env, ERRORS + DEVICE_ERRORS, "with a device")
            finally:
                recorder.close()

        # No server: the socket named is not there, and ALSA, with an empty configuration,
        # knows no device either (on a machine with a sound card it would play).
        no_alsa = os.path.join(folder, "no-alsa.conf")
        open(no_alsa, "w").close()
        silent = dict(os.environ, PULSE_SERVER="unix:" + os.path.join(folder, "none"),
                      ALSA_CONFIG_PATH=no_alsa)
        check_errors(check, krin, folder, silent, ERRORS, "without a device")
        check_silent(check, krin, folder, silent, "overlap", OVERLAP, "false\nfalse\n")
        check_null_backend(check, krin, folder)
        check_silent(check, krin, folder, dict(xenv, PULSE_SERVER=silent["PULSE_SERVER"],
                                               ALSA_CONFIG_PATH=no_alsa),
                     "music", MUSIC, "false\n" * 5)

    print(f"sound: {check.failures} failed")
    return 1 if check.failures else 0


if __name__ == "__main__":
    sys.exit(main())
