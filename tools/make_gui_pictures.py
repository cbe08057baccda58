#!/usr/bin/env python3
"""Draws the pictures of the stand-in host's own GUI set "hostgui" (what
vgGetGuiResource hands out): navigation arrows, the placement and compact
buttons. Each is a 24x24 RGBA PNG in hostsim/catalog/hostgui/images/NNN.png.
It needs nothing but the standard library."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from make_catalog_pictures import write_png  # noqa: E402

ROOT = os.path.join(os.path.dirname(__file__), "..", "hostsim", "catalog", "hostgui")
N = 24
INK = (230, 232, 235, 255)
NONE = (0, 0, 0, 0)


def blank():
    return [[NONE for _ in range(N)] for _ in range(N)]


def triangle(img, tip_x, base_x, half):
    """A filled triangle pointing from base_x to tip_x, centred vertically."""
    mid = N / 2
    step = 1 if tip_x > base_x else -1
    length = abs(tip_x - base_x)
    for i in range(length + 1):
        x = base_x + i * step
        h = half * (1 - i / length)
        for y in range(N):
            if abs(y + 0.5 - mid) <= h:
                img[y][x] = INK


def bar(img, x0, x1, y0, y1):
    for y in range(y0, y1):
        for x in range(x0, x1):
            img[y][x] = INK


def pictures():
    previous = blank()
    triangle(previous, 6, 17, 7)
    following = blank()
    triangle(following, 17, 6, 7)
    first = blank()
    bar(first, 5, 8, 5, 19)
    triangle(first, 8, 19, 7)
    last = blank()
    bar(last, 16, 19, 5, 19)
    triangle(last, 15, 4, 7)
    placement = blank()  # up and down: the panel goes to the other edge
    for i in range(7):
        bar(placement, 12 - i, 12 + i, 3 + i, 4 + i)
        bar(placement, 12 - i, 12 + i, 20 - i, 21 - i)
    bar(placement, 11, 13, 10, 14)
    compact = blank()  # a small frame: the panel shrinks
    bar(compact, 6, 18, 6, 8)
    bar(compact, 6, 18, 16, 18)
    bar(compact, 6, 8, 6, 18)
    bar(compact, 16, 18, 6, 18)
    return {2: previous, 3: following, 45: first, 46: last, 20: placement, 43: compact}


def main():
    images = os.path.join(ROOT, "images")
    os.makedirs(images, exist_ok=True)
    with open(os.path.join(ROOT, "strings.txt"), "w", encoding="utf-8") as f:
        f.write("# The stand-in host's own GUI set: pictures only.\n")
    for number, img in pictures().items():
        write_png(os.path.join(images, "%03d.png" % number), img)


if __name__ == "__main__":
    main()
