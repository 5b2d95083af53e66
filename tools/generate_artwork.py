#!/usr/bin/env python3
"""Paints the program's carried pictures: the two rose-garden banners and the program icon.

  src/resources/启动Logo.Bmp   login window banner, 374 x 100, 24-bit uncompressed BMP
  src/resources/主体Logo.Bmp   main window banner,  694 x 60,  24-bit uncompressed BMP
  src/resources/floravin_icon.png   window and tray icon, 128 x 128 RGBA PNG

Everything is drawn here from simple shapes (gradients, hills, leaves, roses and a stroke
font for the product name), with nothing but the standard library, and the same run always
gives the same bytes.

Usage: generate_artwork.py [--check] [FOLDER]
  FOLDER defaults to src/resources next to this script's folder. With --check nothing is
  written; the exit code says whether the files in FOLDER are up to date.
"""

import math
import os
import random
import struct
import sys
import zlib

SUPERSAMPLE = 3


# ---------------------------------------------------------------------------------------
# Canvas: a float RGBA picture drawn at SUPERSAMPLE times the final size.


class Canvas:
    def __init__(self, width, height, scale=SUPERSAMPLE):
        self.scale = scale
        self.w = width * scale
        self.h = height * scale
        self.out_w = width
        self.out_h = height
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(self.w * self.h)]

    def blend(self, x, y, colour, alpha):
        if alpha <= 0.0:
            return
        if alpha > 1.0:
            alpha = 1.0
        p = self.px[y * self.w + x]
        inv = 1.0 - alpha
        p[0] = p[0] * inv + colour[0] * alpha
        p[1] = p[1] * inv + colour[1] * alpha
        p[2] = p[2] * inv + colour[2] * alpha
        p[3] = p[3] * inv + alpha

    def fill(self, fn):
        """fn(x, y) -> (r, g, b) in final-picture coordinates (floats)."""
        s = self.scale
        for y in range(self.h):
            fy = (y + 0.5) / s
            row = y * self.w
            for x in range(self.w):
                c = fn((x + 0.5) / s, fy)
                p = self.px[row + x]
                p[0], p[1], p[2], p[3] = c[0], c[1], c[2], 1.0

    def shape(self, box, coverage):
        """Paints over the box (x0, y0, x1, y1) in final coordinates; coverage(x, y) gives
        (colour, alpha) or None."""
        s = self.scale
        x0 = max(0, int(box[0] * s))
        y0 = max(0, int(box[1] * s))
        x1 = min(self.w, int(math.ceil(box[2] * s)) + 1)
        y1 = min(self.h, int(math.ceil(box[3] * s)) + 1)
        for y in range(y0, y1):
            fy = (y + 0.5) / s
            for x in range(x0, x1):
                r = coverage((x + 0.5) / s, fy)
                if r is not None:
                    self.blend(x, y, r[0], r[1])

    def downsample(self):
        """Final pixels as rows of (r, g, b, a) bytes, top row first."""
        s = self.scale
        n = s * s
        rows = []
        for oy in range(self.out_h):
            row = []
            for ox in range(self.out_w):
                r = g = b = a = 0.0
                for dy in range(s):
                    base = (oy * s + dy) * self.w + ox * s
                    for dx in range(s):
                        p = self.px[base + dx]
                        # Colours are stored as painted (not premultiplied); weight by alpha.
                        r += p[0] * p[3]
                        g += p[1] * p[3]
                        b += p[2] * p[3]
                        a += p[3]
                if a > 0:
                    r, g, b = r / a, g / a, b / a
                row.append((to_byte(r), to_byte(g), to_byte(b), to_byte(a / n * 255.0)))
            rows.append(row)
        return rows


def to_byte(v):
    v = int(round(v))
    return 0 if v < 0 else 255 if v > 255 else v


def mix(c1, c2, t):
    t = 0.0 if t < 0 else 1.0 if t > 1 else t
    return (c1[0] + (c2[0] - c1[0]) * t, c1[1] + (c2[1] - c1[1]) * t,
            c1[2] + (c2[2] - c1[2]) * t)


def hex_colour(text):
    return (int(text[1:3], 16), int(text[3:5], 16), int(text[5:7], 16))


def smooth_edge(distance, softness):
    """Alpha for a point distance inside (>0) or outside (<0) an edge."""
    if distance >= softness:
        return 1.0
    if distance <= -softness:
        return 0.0
    return 0.5 + 0.5 * distance / softness


# ---------------------------------------------------------------------------------------
# Garden elements.


def leaf(canvas, cx, cy, length, width, angle, colour):
    """A pointed leaf from (cx, cy) along angle, with a lighter vein."""
    ca, sa = math.cos(angle), math.sin(angle)
    vein = mix(colour, (235, 245, 210), 0.45)
    reach = length + 1

    def cover(x, y):
        dx, dy = x - cx, y - cy
        u = dx * ca + dy * sa  # along the leaf
        v = -dx * sa + dy * ca  # across
        if u < 0 or u > length:
            return None
        t = u / length
        half = width * math.sin(math.pi * t) ** 0.8 * 0.5
        inside = half - abs(v)
        alpha = smooth_edge(inside, 0.4)
        if alpha <= 0:
            return None
        shade = mix(colour, (20, 60, 25), 0.25 * (v / (half + 0.01) + 1) * 0.5)
        if abs(v) < 0.35 and t < 0.9:
            shade = mix(shade, vein, 0.6)
        return shade, alpha

    canvas.shape((cx - reach, cy - reach, cx + reach, cy + reach), cover)


def rose(canvas, cx, cy, radius, petal_colour):
    """A rose seen from above: outer petals, an inner cup and a spiral heart."""
    dark = mix(petal_colour, (60, 0, 20), 0.45)
    light = mix(petal_colour, (255, 235, 240), 0.45)
    petals = 5
    phase = (cx * 0.37 + cy * 0.11) % (2 * math.pi)

    def cover(x, y):
        dx, dy = x - cx, y - cy
        d = math.hypot(dx, dy)
        if d > radius + 0.6:
            return None
        a = math.atan2(dy, dx)
        # Scalloped outline of the outer petals.
        edge = radius * (0.86 + 0.14 * abs(math.cos(petals * (a + phase) / 2)))
        alpha = smooth_edge(edge - d, 0.45)
        if alpha <= 0:
            return None
        t = d / radius
        colour = mix(light, petal_colour, min(1.0, t * 1.3))
        # Petal folds: darker lines where neighbouring petals overlap.
        fold = abs(math.sin(petals * (a + phase) / 2))
        if fold < 0.12 and t > 0.35:
            colour = mix(colour, dark, 0.5)
        # Inner cup and a spiral heart.
        if t < 0.55:
            colour = mix(petal_colour, dark, 0.25)
            spiral = (a + phase) / (2 * math.pi) % 1.0
            ring = (t / 0.55 * 2.6 - spiral) % 1.0
            if ring < 0.22:
                colour = mix(colour, dark, 0.7)
            else:
                colour = mix(colour, light, 0.25 * (1 - t))
        # Light from the upper left.
        colour = mix(colour, (255, 255, 255), max(0.0, -(dx + dy) / (radius * 4)))
        return colour, alpha

    canvas.shape((cx - radius - 1, cy - radius - 1, cx + radius + 1, cy + radius + 1), cover)


def disc(canvas, cx, cy, radius, colour, alpha_scale=1.0):
    def cover(x, y):
        d = math.hypot(x - cx, y - cy)
        a = smooth_edge(radius - d, 0.45) * alpha_scale
        return (colour, a) if a > 0 else None

    canvas.shape((cx - radius - 1, cy - radius - 1, cx + radius + 1, cy + radius + 1), cover)


def sparkle(canvas, cx, cy, size, colour):
    def cover(x, y):
        dx, dy = abs(x - cx), abs(y - cy)
        v = size - (dx * dy) ** 0.5 * 3 - (dx + dy) * 0.6
        a = smooth_edge(v, 0.5) * 0.9
        return (colour, a) if a > 0 else None

    canvas.shape((cx - size - 1, cy - size - 1, cx + size + 1, cy + size + 1), cover)


# ---------------------------------------------------------------------------------------
# A stroke font: each glyph is a list of polylines in a box where the baseline is y = 0,
# the x-height 0.5 and the cap height 1.0 (y grows upwards); widths are advances.


def arc(cx, cy, r, a0, a1, steps=14, ry=None):
    ry = r if ry is None else ry
    pts = []
    for i in range(steps + 1):
        a = math.radians(a0 + (a1 - a0) * i / steps)
        pts.append((cx + r * math.cos(a), cy + ry * math.sin(a)))
    return pts


def bowl(x0):
    return arc(x0 + 0.24, 0.25, 0.24, 0, 360, 24, 0.25)


GLYPHS = {
    "F": (0.52, [[(0, 0), (0, 1)], [(0, 1), (0.5, 1)], [(0, 0.55), (0.42, 0.55)]]),
    "V": (0.62, [[(0, 1), (0.31, 0), (0.62, 1)]]),
    "a": (0.56, [bowl(0), [(0.48, 0.5), (0.48, 0.0), (0.56, 0.0)]]),
    "d": (0.56, [bowl(0), [(0.48, 1.0), (0.48, 0.0), (0.56, 0.0)]]),
    "e": (0.5, [[(0.02, 0.26), (0.47, 0.26)] + arc(0.245, 0.25, 0.235, 0, 320, 20, 0.25)]),
    "g": (0.52, [bowl(0), [(0.48, 0.5), (0.48, -0.1)] + arc(0.25, -0.1, 0.23, 0, -160, 10, 0.2)]),
    "h": (0.5, [[(0, 0), (0, 1.0)], [(0, 0.3)] + arc(0.24, 0.3, 0.24, 180, 0, 12, 0.2) +
                [(0.48, 0.0)]]),
    "i": (0.16, [[(0.04, 0), (0.04, 0.5)], [(0.04, 0.7), (0.04, 0.72)]]),
    "l": (0.2, [[(0.04, 1.0), (0.04, 0.1)] + arc(0.14, 0.1, 0.1, 180, 270, 5)]),
    "n": (0.5, [[(0, 0), (0, 0.5)], [(0, 0.3)] + arc(0.24, 0.3, 0.24, 180, 0, 12, 0.2) +
                [(0.48, 0.0)]]),
    "o": (0.52, [bowl(0)]),
    "p": (0.52, [bowl(0), [(0.0, 0.5), (0.0, -0.3)]]),
    "r": (0.34, [[(0, 0), (0, 0.5)], [(0, 0.28)] + arc(0.24, 0.28, 0.24, 180, 70, 8, 0.22)]),
    "s": (0.42, [[(0.4, 0.44), (0.3, 0.5), (0.12, 0.49), (0.03, 0.41), (0.05, 0.32),
                  (0.18, 0.27), (0.3, 0.23), (0.4, 0.16), (0.41, 0.07), (0.3, 0.0),
                  (0.12, 0.0), (0.01, 0.06)]]),
    "v": (0.5, [[(0, 0.5), (0.25, 0), (0.5, 0.5)]]),
    "1": (0.3, [[(0.02, 0.82), (0.2, 1.0), (0.2, 0)]]),
    "0": (0.5, [arc(0.25, 0.5, 0.25, 0, 360, 24, 0.5)]),
    ".": (0.16, [[(0.05, 0.0), (0.05, 0.02)]]),
    " ": (0.3, []),
}


def text_segments(text, x, baseline, size, spacing=0.14, slant=0.12):
    """Line segments of text at (x, baseline) in picture coordinates (y grows down),
    size = cap height in pixels; returns (segments, width)."""
    segments = []
    pen = 0.0
    for ch in text:
        advance, strokes = GLYPHS[ch]
        for stroke in strokes:
            pts = [(x + (pen + gx + gy * slant) * size, baseline - gy * size)
                   for gx, gy in stroke]
            for a, b in zip(pts, pts[1:]):
                segments.append((a, b))
        pen += advance + spacing
    return segments, (pen - spacing) * size


def segment_distance(px, py, seg):
    (ax, ay), (bx, by) = seg
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    if length2 == 0:
        return math.hypot(px - ax, py - ay)
    t = ((px - ax) * dx + (py - ay) * dy) / length2
    t = 0.0 if t < 0 else 1.0 if t > 1 else t
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def stroke_text(canvas, segments, half_width, colour, offset=(0.0, 0.0), alpha_scale=1.0):
    if not segments:
        return
    ox, oy = offset
    segs = [((a[0] + ox, a[1] + oy), (b[0] + ox, b[1] + oy)) for a, b in segments]
    pad = half_width + 1
    # Each segment paints its own neighbourhood; overlaps take the strongest coverage by
    # painting into a mask first.
    mask = {}
    s = canvas.scale
    for seg in segs:
        (ax, ay), (bx, by) = seg
        x0 = int((min(ax, bx) - pad) * s)
        x1 = int((max(ax, bx) + pad) * s) + 1
        y0 = int((min(ay, by) - pad) * s)
        y1 = int((max(ay, by) + pad) * s) + 1
        for y in range(max(0, y0), min(canvas.h, y1)):
            fy = (y + 0.5) / s
            for x in range(max(0, x0), min(canvas.w, x1)):
                d = segment_distance((x + 0.5) / s, fy, seg)
                a = smooth_edge(half_width - d, 0.35)
                if a > 0:
                    key = y * canvas.w + x
                    if a > mask.get(key, 0.0):
                        mask[key] = a
    for key, a in mask.items():
        canvas.blend(key % canvas.w, key // canvas.w, colour, a * alpha_scale)


def title(canvas, text, x, baseline, size, weight, fill, outline):
    segments, width = text_segments(text, x, baseline, size)
    stroke_text(canvas, segments, weight + size * 0.05, (90, 20, 45), (1.2, 1.6), 0.35)
    stroke_text(canvas, segments, weight + 1.6, outline)
    stroke_text(canvas, segments, weight, fill)
    return width


# ---------------------------------------------------------------------------------------
# The pictures.

SKY_TOP = hex_colour("#f9c9d6")
SKY_LOW = hex_colour("#fff4ea")
HILL_FAR = hex_colour("#b9dcae")
HILL_NEAR = hex_colour("#7fbf77")
HEDGE = hex_colour("#3f8a4a")
ROSE_COLOURS = [hex_colour(c) for c in ("#d81b60", "#e84a7f", "#c2185b", "#f06292",
                                        "#ad1457", "#ff8fab", "#e53935")]
TITLE_FILL = hex_colour("#a3134d")
WHITE = (255, 255, 255)


def garden_background(width, height, sun_x):
    """Sky, a soft sun, two rows of hills and a hedge along the bottom."""
    def far(x):
        return height * 0.62 + math.sin(x / 37.0) * height * 0.05 + math.sin(x / 13.0 + 1) * 1.2

    def near(x):
        return height * 0.74 + math.sin(x / 53.0 + 2) * height * 0.06 + math.sin(x / 17.0) * 1.5

    def hedge(x):
        return height * 0.86 + abs(math.sin(x / 9.0)) * -height * 0.05 + math.sin(x / 29.0) * 1.4

    sun_y = height * 0.28
    sun_r = height * 0.5

    def colour(x, y):
        c = mix(SKY_TOP, SKY_LOW, y / (height * 0.7))
        glow = max(0.0, 1 - math.hypot(x - sun_x, (y - sun_y) * 1.3) / sun_r)
        c = mix(c, (255, 250, 225), glow * glow * 0.9)
        if y > far(x):
            c = mix(HILL_FAR, SKY_LOW, 0.15 * (1 - (y - far(x)) / height))
        if y > near(x):
            c = mix(HILL_NEAR, HILL_FAR, 0.3 * (1 - (y - near(x)) / (height * 0.2)))
        if y > hedge(x):
            c = mix(HEDGE, (30, 70, 35), (y - hedge(x)) / (height * 0.2))
        return c

    return colour, hedge


def garden_banner(width, height, name_x, name_size, subtitle, seed):
    canvas = Canvas(width, height)
    sun_x = width * 0.78
    background, hedge = garden_background(width, height, sun_x)
    canvas.fill(background)
    rng = random.Random(seed)

    # Roses along the hedge, with leaves behind them; fewer behind the title.
    title_end = name_x + name_size * 4.6
    x = 3.0
    while x < width:
        base = hedge(x)
        size = height * rng.uniform(0.075, 0.12)
        behind_title = name_x - 6 < x < title_end and height > 80
        if not behind_title or rng.random() < 0.35:
            for _ in range(2):
                leaf(canvas, x, base + size * 0.6, size * 1.6, size * 0.9,
                     rng.uniform(0.3, 2.8) + math.pi, (60 + rng.randint(0, 30), 130, 70))
            rose(canvas, x, base + rng.uniform(-0.4, 0.7) * size, size,
                 ROSE_COLOURS[rng.randrange(len(ROSE_COLOURS))])
        x += size * rng.uniform(1.5, 2.6)

    # A few buds and sparkles in the sky.
    for _ in range(int(width / 60)):
        sx = rng.uniform(0, width)
        if name_x - 5 < sx < title_end:
            continue
        sparkle(canvas, sx, rng.uniform(height * 0.08, height * 0.45),
                rng.uniform(1.2, 2.2), (255, 255, 255))
    for _ in range(int(width / 90)):
        px = rng.uniform(0, width)
        py = rng.uniform(height * 0.1, height * 0.55)
        if name_x - 5 < px < title_end:
            continue
        disc(canvas, px, py, rng.uniform(1.0, 1.8), ROSE_COLOURS[rng.randrange(3)], 0.55)

    # The product name, and a line under it.
    baseline = height * (0.58 if subtitle else 0.7)
    weight = max(1.3, name_size * 0.075)
    width_title = title(canvas, "Floravin", name_x, baseline, name_size, weight, TITLE_FILL,
                        WHITE)
    if subtitle:
        sub_size = name_size * 0.34
        sub_segments, sub_width = text_segments(subtitle, 0, 0, sub_size, spacing=0.2, slant=0)
        sx = name_x + (width_title - sub_width) / 2
        sub_segments, _ = text_segments(subtitle, sx, baseline + sub_size * 1.5, sub_size,
                                        spacing=0.2, slant=0)
        stroke_text(canvas, sub_segments, 1.9, WHITE)
        stroke_text(canvas, sub_segments, 0.85, hex_colour("#6d2a45"))
    return canvas


def login_banner():
    return garden_banner(374, 100, 36, 44, "rose garden helper", 20090905)


def main_banner():
    return garden_banner(694, 60, 22, 30, None, 20090906)


def program_icon():
    canvas = Canvas(128, 128, 2)
    stroke_text(canvas, [((64, 90), (62, 108)), ((62, 108), (60, 126))], 3.2, (46, 110, 52))
    leaf(canvas, 62, 110, 40, 22, 3.45, (58, 140, 64))
    leaf(canvas, 62, 104, 40, 22, -0.35, (70, 150, 70))
    rose(canvas, 64, 54, 44, hex_colour("#d81b60"))
    return canvas


# ---------------------------------------------------------------------------------------
# File formats.


def bmp_bytes(rows):
    """24-bit uncompressed BMP (BITMAPINFOHEADER), rows bottom-up, each padded to 4 bytes."""
    height = len(rows)
    width = len(rows[0])
    stride = (width * 3 + 3) & ~3
    image_size = stride * height
    header = struct.pack("<2sIHHI", b"BM", 54 + image_size, 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, image_size, 2835, 2835,
                       0, 0)
    body = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for r, g, b, _ in row:
            line += bytes((b, g, r))
        line += b"\0" * (stride - len(line))
        body += line
    return header + info + bytes(body)


def png_bytes(rows):
    height = len(rows)
    width = len(rows[0])

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    raw = bytearray()
    for row in rows:
        raw.append(0)
        for px in row:
            raw += bytes(px)
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def artwork():
    return {
        "启动Logo.Bmp": bmp_bytes(login_banner().downsample()),
        "主体Logo.Bmp": bmp_bytes(main_banner().downsample()),
        "floravin_icon.png": png_bytes(program_icon().downsample()),
    }


def main(argv):
    check_only = "--check" in argv
    args = [a for a in argv if a != "--check"]
    folder = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                               "..", "src", "resources")
    stale = []
    for name, data in artwork().items():
        path = os.path.join(folder, name)
        if check_only:
            try:
                with open(path, "rb") as f:
                    if f.read() != data:
                        stale.append(name)
            except OSError:
                stale.append(name)
        else:
            with open(path, "wb") as f:
                f.write(data)
    if stale:
        print("out of date: " + ", ".join(stale) + " (run tools/generate_artwork.py)",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
