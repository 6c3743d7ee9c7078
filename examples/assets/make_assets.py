#!/usr/bin/env python3
"""Makes the art and sounds of examples/hopper.krin: pixel sprites written as PNG (zlib
and struct, nothing else) and tones synthesised into 16-bit mono WAV files.

  make_assets.py [FOLDER]     writes into FOLDER (default: the folder of this script)

The output is the same on every run, so the files kept beside it can be checked against it.
"""
import math
import os
import struct
import sys
import wave
import zlib

CLEAR = (0, 0, 0, 0)
OUTLINE = (44, 32, 52, 255)
FUR = (236, 124, 44, 255)
BELLY = (252, 232, 200, 255)
EYE = (20, 16, 24, 255)
GOLD = (255, 204, 40, 255)
GOLD_DARK = (196, 128, 16, 255)
GOLD_LIGHT = (255, 248, 176, 255)
GRASS = (84, 180, 72, 255)
GRASS_DARK = (52, 128, 56, 255)
DIRT = (134, 92, 60, 255)
DIRT_DARK = (100, 66, 44, 255)


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = [[CLEAR] * width for _ in range(height)]

    def put(self, x, y, color):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = color

    def rect(self, x, y, w, h, color):
        for yy in range(y, y + h):
            for xx in range(x, x + w):
                self.put(xx, yy, color)

    def ellipse(self, cx, cy, rx, ry, color):
        for y in range(self.height):
            for x in range(self.width):
                dx, dy = (x + 0.5 - cx) / rx, (y + 0.5 - cy) / ry
                if dx * dx + dy * dy <= 1:
                    self.put(x, y, color)

    def png(self, path):
        rows = b"".join(b"\0" + bytes(c for px in row for c in px) for row in self.pixels)

        def chunk(kind, data):
            return (struct.pack(">I", len(data)) + kind + data +
                    struct.pack(">I", zlib.crc32(kind + data)))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                    chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def hero():
    """Four 16x16 frames side by side: two steps of a walk, standing, and a jump."""
    sheet = Canvas(64, 16)
    feet = [((3, 13), (10, 14)), ((4, 14), (9, 13)), ((4, 14), (9, 14)), ((2, 12), (11, 12))]
    for frame, pair in enumerate(feet):
        ox = frame * 16
        # Ears, then the round body with its outline, belly and eye.
        for ex in (4, 9):
            sheet.rect(ox + ex, 1, 3, 3, OUTLINE)
            sheet.rect(ox + ex + 1, 2, 1, 2, FUR)
        body = Canvas(16, 16)
        body.ellipse(8, 8, 6.5, 6, OUTLINE)
        body.ellipse(8, 8, 5.5, 5, FUR)
        body.ellipse(9, 10, 3.5, 2.5, BELLY)
        for y in range(16):
            for x in range(16):
                if body.pixels[y][x] != CLEAR:
                    sheet.put(ox + x, y, body.pixels[y][x])
        sheet.rect(ox + 10, 6, 2, 2, EYE)
        sheet.put(ox + 13, 9, OUTLINE)  # nose
        for fx, fy in pair:
            sheet.rect(ox + fx, fy, 3, 16 - fy, OUTLINE)
            sheet.rect(ox + fx + 1, fy, 1, 15 - fy, FUR)
    return sheet


def coin():
    """Four 8x8 frames of a turning coin."""
    sheet = Canvas(32, 8)
    for frame, half in enumerate([4, 2.8, 1, 2.8]):
        c = Canvas(8, 8)
        c.ellipse(4, 4, half, 4, GOLD_DARK)
        if half > 1.5:
            c.ellipse(4, 4, half - 1, 3, GOLD)
            c.put(3, 2, GOLD_LIGHT)
        for y in range(8):
            for x in range(8):
                if c.pixels[y][x] != CLEAR:
                    sheet.put(frame * 8 + x, y, c.pixels[y][x])
    return sheet


def ground():
    """One 16x16 tile: grass on top of dirt."""
    tile = Canvas(16, 16)
    tile.rect(0, 0, 16, 16, DIRT)
    for x, y in [(2, 8), (9, 6), (13, 11), (5, 13), (11, 14), (7, 10)]:
        tile.put(x, y, DIRT_DARK)
    tile.rect(0, 0, 16, 4, GRASS)
    for x in range(16):
        tile.put(x, 4 + (x * 7 % 3 == 0), GRASS_DARK)
    return tile


RATE = 22050


def write_wav(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s)) * 32000))
                               for s in samples))


def tone(freq, seconds, volume=0.5, shape="square"):
    n = int(RATE * seconds)
    out = []
    for i in range(n):
        phase = (i * freq / RATE) % 1.0
        if shape == "square":
            v = 1.0 if phase < 0.5 else -1.0
        else:  # triangle
            v = 4 * abs(phase - 0.5) - 1
        fade = min(1.0, (n - i) / (RATE * 0.01))  # no click at the end
        out.append(v * volume * fade)
    return out


def coin_sound():
    return tone(988, 0.06, 0.35) + tone(1319, 0.12, 0.35)


def jump_sound():
    n = int(RATE * 0.16)
    out, phase = [], 0.0
    for i in range(n):
        phase += (260 + 500 * i / n) / RATE
        out.append(0.4 * math.sin(2 * math.pi * phase) * (1 - i / n))
    return out


def music():
    """Eight bars at 150 beats a minute: a triangle tune over a square bass."""
    beat = 60 / 150
    tune = [76, 79, 81, 79, 76, 74, 72, 74, 76, 76, 79, 76, 74, 72, 74, 0,
            72, 76, 79, 84, 83, 79, 81, 79, 76, 74, 72, 74, 72, 0, 72, 0]
    bass = [48, 48, 43, 43, 45, 45, 43, 43]

    def hz(note):
        return 440 * 2 ** ((note - 69) / 12)

    melody = []
    for note in tune:
        melody += tone(hz(note), beat / 2, 0.3, "triangle") if note else [0.0] * int(RATE * beat / 2)
    low = []
    for note in bass:
        low += tone(hz(note), beat * 2, 0.12)
    size = min(len(melody), len(low))
    return [melody[i] + low[i] for i in range(size)]


def main(argv):
    folder = argv[1] if len(argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    os.makedirs(folder, exist_ok=True)
    hero().png(os.path.join(folder, "hero.png"))
    coin().png(os.path.join(folder, "coin.png"))
    ground().png(os.path.join(folder, "ground.png"))
    write_wav(os.path.join(folder, "coin.wav"), coin_sound())
    write_wav(os.path.join(folder, "jump.wav"), jump_sound())
    write_wav(os.path.join(folder, "music.wav"), music())


if __name__ == "__main__":
    main(sys.argv)
