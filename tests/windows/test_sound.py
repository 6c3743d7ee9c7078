#!/usr/bin/env python3
"""sound and music in the Windows build, under Wine with no sound server: the script runs
on silently, exits 0, and says once on standard error that there is no device. A file that
is not a sound still ends the script with the error line.

Usage: test_sound.py KRIN   (KRIN: a wrapper that runs krin.exe under Wine)
"""
import math
import os
import struct
import subprocess
import sys
import tempfile
import wave

NO_DEVICE = "no audio device found, the game plays without sound"

SCRIPT = """
var t = load("tone.wav")
sound.play(t, { volume = 0.5, pitch = 1.5, pan = 0 })
sound.play(t)
print(sound.isPlaying(t))
sound.stop(t)
music.play(t, { loop = false })
music.pause()
music.resume()
print(music.isPlaying())
music.stop()
print("end")
"""


def write_tone(path):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(22050)
        w.writeframes(b"".join(struct.pack("<h", int(8000 * math.sin(i * 0.12)))
                               for i in range(11025)))


def run(krin, folder, source, env):
    with open(os.path.join(folder, "play.krin"), "w") as f:
        f.write(source)
    return subprocess.run([krin, "play.krin"], cwd=folder, env=env, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=90)


def main():
    krin = os.path.abspath(sys.argv[1])
    failures = []
    with tempfile.TemporaryDirectory(prefix="krin-win-sound-") as folder:
        write_tone(os.path.join(folder, "tone.wav"))
        with open(os.path.join(folder, "noise.wav"), "w") as f:
            f.write("not a sound\n")
        # Wine's own sound drivers find no server through this socket.
        env = dict(os.environ, PULSE_SERVER="unix:" + os.path.join(folder, "none"))
        proc = run(krin, folder, SCRIPT, env)
        out, err = proc.stdout.decode(), proc.stderr.decode(errors="replace")
        if proc.returncode != 0 or out != "false\nfalse\nend\n":
            failures.append(f"silent play: status {proc.returncode}, printed {out!r}")
        if err.count(NO_DEVICE) != 1:
            failures.append(f"silent play: standard error was\n{err[-2000:]}")
        proc = run(krin, folder, 'sound.play(load("noise.wav"))\n', env)
        out = proc.stdout.decode()
        if proc.returncode != 1 or out != "error: couldnt play noise.wav, is it a sound file? [1:7]\n":
            failures.append(f"not a sound: status {proc.returncode}, printed {out!r}")
    for f in failures:
        print("FAIL " + f)
    print(f"windows sound: {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
