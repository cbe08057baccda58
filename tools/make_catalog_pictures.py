#!/usr/bin/env python3
"""Draws the pictures of the stand-in host's catalog "vornimate4" and of its
GUI's own picture set "hostgui".

Each picture is a small RGBA PNG in hostsim/catalog/vornimate4/images/NNN.png.
Run it again after changing a drawing; it needs nothing but the standard
library."""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(__file__), "..", "hostsim", "catalog", "vornimate4", "images")
GUI_OUT = os.path.join(os.path.dirname(__file__), "..", "hostsim", "catalog", "hostgui", "images")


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


# ---- Button pictures ---------------------------------------------------------
# Drawn on a 20 x 20 grid (the stand-in shows a button's picture at up to 20
# pixels high) with a few shapes: thick lines, filled polygons, rings and
# boxes, and a 3 x 5 pixel font for the few pictures that carry a sign.
INK = (30, 30, 30, 255)
BLUE = (40, 90, 200, 255)
GREEN = (30, 150, 60, 255)
RED = (200, 40, 40, 255)
GREY = (120, 120, 120, 255)
PAPER = (250, 250, 250, 255)
GOLD = (230, 170, 0, 255)


def blank(w=20, h=20):
    return [[(0, 0, 0, 0) for _ in range(w)] for _ in range(h)]


def plot(img, x, y, colour):
    if 0 <= y < len(img) and 0 <= x < len(img[0]):
        img[y][x] = colour


def line(img, x0, y0, x1, y1, colour, width=2.0):
    """A line of the given width between pixel centres."""
    for y in range(len(img)):
        for x in range(len(img[0])):
            px, py = x + 0.5, y + 0.5
            dx, dy = x1 - x0, y1 - y0
            length2 = dx * dx + dy * dy
            t = 0 if length2 == 0 else max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / length2))
            if math.hypot(px - (x0 + t * dx), py - (y0 + t * dy)) <= width / 2:
                img[y][x] = colour


def polygon(img, points, colour):
    for y in range(len(img)):
        for x in range(len(img[0])):
            px, py = x + 0.5, y + 0.5
            inside = False
            for i in range(len(points)):
                (ax, ay), (bx, by) = points[i], points[i - 1]
                if (ay > py) != (by > py) and px < (bx - ax) * (py - ay) / (by - ay) + ax:
                    inside = not inside
            if inside:
                img[y][x] = colour


def box(img, x0, y0, x1, y1, colour, fill=None):
    """A rectangle from (x0, y0) to (x1, y1), both included, one pixel wide."""
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            edge = x in (x0, x1) or y in (y0, y1)
            if edge:
                plot(img, x, y, colour)
            elif fill:
                plot(img, x, y, fill)


def ring(img, cx, cy, r, colour, width=2.0, gap=None):
    """A circle; gap (from, to) in degrees, counted clockwise from the right, is left open."""
    for y in range(len(img)):
        for x in range(len(img[0])):
            px, py = x + 0.5 - cx, y + 0.5 - cy
            if abs(math.hypot(px, py) - r) <= width / 2:
                angle = math.degrees(math.atan2(py, px)) % 360
                if gap and gap[0] <= angle <= gap[1]:
                    continue
                img[y][x] = colour


def arrow_line(img, x0, y0, x1, y1, colour, width=2.0, head=5.0):
    """A line ending in a filled arrow head at (x1, y1)."""
    a = math.atan2(y1 - y0, x1 - x0)
    bx, by = x1 - head * math.cos(a), y1 - head * math.sin(a)
    line(img, x0, y0, bx, by, colour, width)
    side = head * 0.6
    polygon(img, [(x1, y1), (bx + side * math.sin(a), by - side * math.cos(a)),
                  (bx - side * math.sin(a), by + side * math.cos(a))], colour)


FONT = {
    "1": ["010", "110", "010", "010", "111"], "2": ["111", "001", "111", "100", "111"],
    ":": ["000", "010", "000", "010", "000"], "+": ["000", "010", "111", "010", "000"],
}


def sign(img, text, x, y, colour, scale=2):
    for ch in text:
        for row, bits in enumerate(FONT[ch]):
            for col, bit in enumerate(bits):
                if bit == "1":
                    for sy in range(scale):
                        for sx in range(scale):
                            plot(img, x + col * scale + sx, y + row * scale + sy, colour)
        x += 4 * scale


def triangle(direction, colour=INK, bar=None):
    img = blank()
    if direction == "left":
        polygon(img, [(4, 10), (15, 3), (15, 17)], colour)
    else:
        polygon(img, [(16, 10), (5, 3), (5, 17)], colour)
    if bar == "left":
        box(img, 2, 3, 3, 16, colour, colour)
    if bar == "right":
        box(img, 16, 3, 17, 16, colour, colour)
    return img


def direction_arrow(angle):
    """An arrow from the centre towards `angle` degrees (0 up, clockwise)."""
    img = blank()
    a = math.radians(angle)
    dx, dy = math.sin(a), -math.cos(a)
    arrow_line(img, 10 - 6 * dx, 10 - 6 * dy, 10 + 8 * dx, 10 + 8 * dy, INK, 2.0, 6.0)
    return img


def rotate_arrow(clockwise):
    img = blank()
    if clockwise:
        ring(img, 10, 10, 6.5, BLUE, 2.0, gap=(250, 300))
        polygon(img, [(13, 1), (17, 4.5), (12, 7.5)], BLUE)
    else:
        ring(img, 10, 10, 6.5, BLUE, 2.0, gap=(240, 290))
        polygon(img, [(7, 1), (3, 4.5), (8, 7.5)], BLUE)
    return img


def curved_arrow(back):
    img = blank()
    ring(img, 10, 12, 6, BLUE, 2.0, gap=(0, 180))
    if back:
        polygon(img, [(0.5, 12), (8, 12), (4, 17)], BLUE)
        line(img, 16, 12, 16, 16, BLUE)
    else:
        polygon(img, [(19.5, 12), (12, 12), (16, 17)], BLUE)
        line(img, 4, 12, 4, 16, BLUE)
    return img


def module_pictures():
    p = {}
    crop = blank()
    line(crop, 5, 1, 5, 15, INK); line(crop, 1, 15, 15, 15, INK)
    line(crop, 15, 19, 15, 5, BLUE); line(crop, 19, 5, 5, 5, BLUE)
    p[20] = crop
    clock = blank()
    ring(clock, 10, 10, 8, INK, 1.6)
    line(clock, 10, 10, 10, 4, INK, 1.6); line(clock, 10, 10, 14, 12, RED, 1.6)
    p[23] = clock
    size = blank()
    arrow_line(size, 10, 10, 18, 2, BLUE, 2, 6); arrow_line(size, 10, 10, 2, 18, BLUE, 2, 6)
    p[24] = size
    p[27] = rotate_arrow(False)
    p[28] = rotate_arrow(True)
    dup = blank()
    box(dup, 2, 2, 12, 12, INK, PAPER); box(dup, 7, 7, 17, 17, INK, (200, 220, 255, 255))
    p[37] = dup
    play = blank()
    polygon(play, [(5, 2), (17, 10), (5, 18)], GREEN)
    p[42] = play
    reset = blank()
    ring(reset, 10, 10, 7, INK, 2.0, gap=(200, 250))
    polygon(reset, [(0.5, 6), (7, 2), (7, 10)], INK)
    p[49] = reset
    front = blank(); box(front, 2, 1, 17, 2, INK, INK); arrow_line(front, 10, 19, 10, 4, BLUE, 2.5, 7); p[60] = front
    up = blank(); arrow_line(up, 10, 18, 10, 2, BLUE, 2.5, 7); p[61] = up
    down = blank(); arrow_line(down, 10, 2, 10, 18, BLUE, 2.5, 7); p[62] = down
    back = blank(); box(back, 2, 17, 17, 18, INK, INK); arrow_line(back, 10, 1, 10, 16, BLUE, 2.5, 7); p[63] = back
    cancel = blank(); line(cancel, 4, 4, 16, 16, RED, 3); line(cancel, 16, 4, 4, 16, RED, 3); p[64] = cancel
    plus = blank(); line(plus, 10, 3, 10, 17, GREEN, 4); line(plus, 3, 10, 17, 10, GREEN, 4); p[65] = plus
    minus = blank(); line(minus, 3, 10, 17, 10, RED, 4); p[66] = minus
    choose = blank()
    for x in (4, 10, 16):
        ring(choose, x, 12, 1.2, INK, 2.4)
    box(choose, 1, 4, 18, 17, GREY)
    p[67] = choose
    move = blank()
    for end in ((10, 1), (10, 19), (1, 10), (19, 10)):
        arrow_line(move, 10, 10, end[0], end[1], BLUE, 2, 5)
    p[69] = move
    zoom = blank()
    ring(zoom, 8, 8, 6, INK, 2); line(zoom, 12, 12, 18, 18, INK, 3); line(zoom, 5, 8, 11, 8, INK, 2)
    p[81] = zoom
    archive = blank()
    box(archive, 2, 6, 17, 17, INK, GOLD); box(archive, 1, 3, 18, 6, INK, GOLD); line(archive, 7, 10, 12, 10, INK)
    p[82] = archive
    outline_play = blank()
    line(outline_play, 5, 2, 17, 10, GREEN, 1.8); line(outline_play, 17, 10, 5, 18, GREEN, 1.8)
    line(outline_play, 5, 18, 5, 2, GREEN, 1.8)
    p[83] = outline_play
    save = blank()
    box(save, 2, 2, 17, 17, INK, BLUE); box(save, 5, 3, 14, 8, INK, PAPER); box(save, 5, 12, 14, 17, INK, PAPER)
    p[94] = save
    p[95] = curved_arrow(True)
    p[96] = curved_arrow(False)
    grid = blank()
    for v in (2, 7, 12, 17):
        line(grid, v, 1, v, 18, GREY, 1); line(grid, 1, v, 18, v, GREY, 1)
    ring(grid, 12, 7, 2, RED, 3)
    p[99] = grid
    copy = blank()
    box(copy, 2, 2, 12, 14, INK, PAPER); box(copy, 7, 6, 17, 18, INK, PAPER)
    p[101] = copy
    paste = blank()
    box(paste, 3, 3, 16, 18, INK, GOLD); box(paste, 6, 1, 13, 4, INK, GREY); box(paste, 6, 7, 13, 15, INK, PAPER)
    p[102] = paste
    timeline = blank()
    box(timeline, 1, 6, 18, 13, INK, PAPER)
    for x in (4, 8, 12, 16):
        line(timeline, x, 7, x, 12, GREY, 1)
    polygon(timeline, [(8, 1), (13, 1), (10.5, 6)], RED); line(timeline, 10.5, 5, 10.5, 18, RED, 1.5)
    p[103] = timeline
    full = blank()
    box(full, 1, 3, 18, 16, INK)
    for (x0, y0, x1, y1) in ((7, 8, 3, 5), (12, 8, 16, 5), (7, 11, 3, 14), (12, 11, 16, 14)):
        arrow_line(full, x0, y0, x1, y1, BLUE, 1.5, 3.5)
    p[104] = full
    numbers = blank()
    box(numbers, 0, 0, 19, 19, GREY)
    sign(numbers, "12", 2, 5, INK)
    p[106] = numbers
    pictures = blank(); box(pictures, 2, 3, 17, 16, INK, (90, 160, 230, 255)); p[110] = pictures
    outlines = blank()
    for i in range(2, 18):
        if i % 4 < 2:
            for (x, y) in ((i, 3), (i, 16), (2, min(i, 16)), (17, min(i, 16))):
                plot(outlines, x, y, INK)
    p[111] = outlines
    source = blank()
    box(source, 0, 2, 19, 17, INK, PAPER)
    sign(source, "1", 2, 5, INK, 2)
    sign(source, ":", 8, 5, INK, 2); sign(source, "1", 13, 5, INK, 2)
    p[1001] = source
    importing = blank()
    box(importing, 2, 9, 17, 18, INK, GOLD); arrow_line(importing, 10, 0, 10, 14, BLUE, 2.5, 6)
    p[1002] = importing
    return p


def gui_pictures():
    p = {2: triangle("left"), 3: triangle("right"), 45: triangle("left", bar="left"),
         46: triangle("right", bar="right")}
    place = blank()
    arrow_line(place, 10, 10, 10, 1, INK, 2, 6); arrow_line(place, 10, 10, 10, 19, INK, 2, 6)
    p[20] = place
    for i in range(8):
        p[21 + i] = direction_arrow(45 * i)
    centre = blank()
    box(centre, 1, 1, 18, 18, GREY); box(centre, 6, 6, 13, 13, INK, INK)
    p[33] = centre
    compact = blank()
    box(compact, 1, 1, 18, 18, INK); box(compact, 10, 10, 16, 16, INK, BLUE)
    arrow_line(compact, 3, 3, 9, 9, BLUE, 1.5, 4)
    p[43] = compact
    return p


def tracking_box(found):
    """The tracking tab's picture: a dashed tracked box, green with a tick
    when the layer has tracking results, grey and empty when it has none."""
    w, h = 48, 36
    img = [[(235, 235, 235, 255) for _ in range(w)] for _ in range(h)]
    colour = GREEN if found else GREY
    for i in range(4, 44):
        if i % 6 < 4:
            for (x, y) in ((i, 4), (i, 31)):
                img[y][x] = colour
    for j in range(4, 32):
        if j % 6 < 4:
            img[j][4] = img[j][43] = colour
    if found:
        line(img, 15, 18, 21, 25, GREEN, 3.5)
        line(img, 21, 25, 34, 10, GREEN, 3.5)
    else:
        line(img, 18, 12, 30, 24, GREY, 2.5)
        line(img, 30, 12, 18, 24, GREY, 2.5)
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
    # The tracking tab's picture box: results, no results.
    write_png(os.path.join(OUT, "032.png"), tracking_box(True))
    write_png(os.path.join(OUT, "033.png"), tracking_box(False))
    for number, img in module_pictures().items():
        write_png(os.path.join(OUT, "%03d.png" % number), img)
    # The host GUI's own pictures (the stand-in's set "hostgui").
    os.makedirs(GUI_OUT, exist_ok=True)
    for number, img in gui_pictures().items():
        write_png(os.path.join(GUI_OUT, "%03d.png" % number), img)


if __name__ == "__main__":
    main()
