#!/usr/bin/env python3
"""Draws the pictures of the stand-in host's catalog "vornimate4".

Each picture is a small RGBA PNG in hostsim/catalog/vornimate4/images/NNN.png.
Run it again after changing a drawing; it needs nothing but the standard
library."""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(__file__), "..", "hostsim", "catalog", "vornimate4", "images")


def write_png(path, pixels):
    h = len(pixels)
    w = len(pixels[0])
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def canvas(n, colour=(0, 0, 0, 0)):
    return [[colour for _ in range(n)] for _ in range(n)]


def disc(n, inside, outside=(0, 0, 0, 0), ring=None):
    r = n / 2
    img = canvas(n, outside)
    for y in range(n):
        for x in range(n):
            d = math.hypot(x + 0.5 - r, y + 0.5 - r)
            if d <= r - 0.5:
                img[y][x] = inside
                if ring and d > r - 3.5:
                    img[y][x] = ring
    return img


def diamond(n, inside, ring):
    r = n / 2
    img = canvas(n)
    for y in range(n):
        for x in range(n):
            d = abs(x + 0.5 - r) + abs(y + 0.5 - r)
            if d <= r - 0.5:
                img[y][x] = ring if d > r - 3.5 else inside
    return img


def square_handle(n, symbol):
    img = canvas(n)
    for y in range(2, n - 2):
        for x in range(2, n - 2):
            edge = x < 4 or y < 4 or x >= n - 4 or y >= n - 4
            img[y][x] = (20, 20, 20, 255) if edge else (250, 250, 250, 255)
    c = n // 2
    for y in range(n):
        for x in range(n):
            if symbol == "move" and (abs(x - c) <= 1 or abs(y - c) <= 1) and 7 <= x < n - 7 and 7 <= y < n - 7:
                img[y][x] = (0, 0, 255, 255)
            if symbol == "size" and abs(x - y) <= 1 and 7 <= x < n - 7:
                img[y][x] = (0, 0, 255, 255)
            if symbol == "rotate":
                d = math.hypot(x + 0.5 - c, y + 0.5 - c)
                if 6 <= d <= 8.5 and not (x > c and y < c):
                    img[y][x] = (0, 0, 255, 255)
    return img


def arrow(n):
    """A triangle pointing right: yellow inside a dark rim."""
    img = canvas(n)
    c, left, right = n / 2, 1.0, n - 1.0
    for y in range(n):
        for x in range(n):
            px, py = x + 0.5, y + 0.5
            # Distances to the base and to the slanted sides (slope 1/2).
            to_base = px - left
            to_side = (0.5 * (right - px) - abs(py - c)) / math.sqrt(1.25)
            inner = min(to_base, to_side)
            if inner >= 1.8:
                img[y][x] = (255, 210, 0, 255)
            elif inner >= 0.0:
                img[y][x] = (30, 30, 30, 255)
    return img


def toggle_picture(n, symbol):
    """A small toggle face: a framed picture, or a magnet-like snap grid."""
    img = canvas(n, (200, 200, 200, 255))
    for y in range(n):
        for x in range(n):
            if x in (0, n - 1) or y in (0, n - 1):
                img[y][x] = (40, 40, 40, 255)
            elif symbol == "picture" and 4 <= x < n - 4 and 5 <= y < n - 5:
                img[y][x] = (60, 120, 220, 255) if y > x - 4 else (250, 220, 60, 255)
            elif symbol == "snap" and (x % 6 == 3 or y % 6 == 3):
                img[y][x] = (200, 30, 30, 255)
    return img


def main():
    os.makedirs(OUT, exist_ok=True)
    n = 32
    # The border brush: white disc on opaque black.
    write_png(os.path.join(OUT, "109.png"), disc(n, (255, 255, 255, 255), (0, 0, 0, 255)))
    write_png(os.path.join(OUT, "086.png"), disc(n, (255, 255, 255, 255), ring=(0, 0, 0, 255)))  # timed keyframe
    write_png(os.path.join(OUT, "105.png"), disc(n, (255, 200, 0, 255), ring=(0, 0, 0, 255)))  # current timed
    write_png(os.path.join(OUT, "087.png"), diamond(n, (255, 255, 255, 255), (0, 0, 0, 255)))  # path keyframe
    write_png(os.path.join(OUT, "097.png"), diamond(n, (255, 200, 0, 255), (0, 0, 0, 255)))  # current path
    write_png(os.path.join(OUT, "088.png"), square_handle(n, "rotate"))
    write_png(os.path.join(OUT, "089.png"), square_handle(n, "move"))
    write_png(os.path.join(OUT, "090.png"), square_handle(n, "size"))
    write_png(os.path.join(OUT, "098.png"), arrow(24))
    write_png(os.path.join(OUT, "111.png"), toggle_picture(24, "picture"))  # picture or outline
    write_png(os.path.join(OUT, "099.png"), toggle_picture(24, "snap"))  # snapping
    # The tab picture box.
    write_png(os.path.join(OUT, "032.png"), [[(90, 90, 90, 255)] * 48 for _ in range(36)])


if __name__ == "__main__":
    main()
