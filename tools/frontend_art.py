"""The front end's pictures, drawn from signed distances: buttons, cards, icons, the menu's backdrop,
the mode pictures and the splash logo. Pure Python (zlib for PNG), fixed seeds, so the same bytes
come out on every run. Used by gen_frontend.py.

Shapes are functions of a pixel centre (x, y), y down, giving the signed distance in pixels to their
edge (negative inside); a pixel is covered by clamp(0.5 - d, 0, 1), which anti-aliases every edge.
"""
import math
import random
import struct
import zlib


# ---- images -------------------------------------------------------------------------------------

class Image:
    """Straight-alpha RGBA in floats 0..1, composited with "over"."""

    def __init__(self, w, h, fill=(0.0, 0.0, 0.0, 0.0)):
        self.w, self.h = w, h
        self.px = [list(fill) for _ in range(w * h)]

    def blend(self, x, y, color, cover):
        a = color[3] * cover
        if a <= 0.0:
            return
        p = self.px[y * self.w + x]
        da = p[3]
        out_a = a + da * (1.0 - a)
        if out_a <= 0.0:
            return
        k = da * (1.0 - a)
        p[0] = (color[0] * a + p[0] * k) / out_a
        p[1] = (color[1] * a + p[1] * k) / out_a
        p[2] = (color[2] * a + p[2] * k) / out_a
        p[3] = out_a

    def shape(self, sdf, color, bbox=None):
        """Fills the shape; color is an RGBA tuple or a function (x, y) -> RGBA."""
        x0, y0, x1, y1 = bbox if bbox else (0, 0, self.w, self.h)
        x0, y0 = max(0, int(x0)), max(0, int(y0))
        x1, y1 = min(self.w, int(math.ceil(x1))), min(self.h, int(math.ceil(y1)))
        flat = not callable(color)
        for y in range(y0, y1):
            cy = y + 0.5
            for x in range(x0, x1):
                cx = x + 0.5
                d = sdf(cx, cy)
                if d >= 0.5:
                    continue
                cover = 1.0 if d <= -0.5 else 0.5 - d
                self.blend(x, y, color if flat else color(cx, cy), cover)

    def paint(self, color_fn):
        """Every pixel from a function (x, y) -> RGBA, replacing what was there."""
        for y in range(self.h):
            for x in range(self.w):
                self.px[y * self.w + x] = list(color_fn(x + 0.5, y + 0.5))

    def png(self):
        # Float to byte by table lookup on a quantised value: exact rounding of c * 255.
        table = bytes(range(256))
        rows = bytearray()
        w = self.w
        for y in range(self.h):
            rows.append(0)
            flat = [c for p in self.px[y * w:(y + 1) * w] for c in p]
            rows.extend(table[int(c * 255.0 + 0.5)] if 0.0 < c < 1.0 else (255 if c >= 1.0 else 0) for c in flat)

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


# ---- distances ----------------------------------------------------------------------------------

def rounded_box(cx, cy, hw, hh, r):
    def d(x, y):
        qx = abs(x - cx) - hw + r
        qy = abs(y - cy) - hh + r
        return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r
    return d


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, thickness):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - thickness * 0.5


def capsule(ax, ay, bx, by, r):
    def d(x, y):
        px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
        t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
        return math.hypot(px - vx * t, py - vy * t) - r
    return d


def polygon(points):
    """A convex polygon, points in either winding."""
    n = len(points)
    area = sum(points[i][0] * points[(i + 1) % n][1] - points[(i + 1) % n][0] * points[i][1] for i in range(n))
    sign = 1.0 if area > 0 else -1.0
    edges = []
    for i in range(n):
        ax, ay = points[i]
        bx, by = points[(i + 1) % n]
        ex, ey = bx - ax, by - ay
        length = math.hypot(ex, ey)
        # Outward normal for the winding.
        nx, ny = sign * ey / length, -sign * ex / length
        edges.append((ax, ay, nx, ny))

    def d(x, y):
        return max((x - ax) * nx + (y - ay) * ny for ax, ay, nx, ny in edges)
    return d


def union(*sdfs):
    return lambda x, y: min(s(x, y) for s in sdfs)


def subtract(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def intersect(a, b):
    return lambda x, y: max(a(x, y), b(x, y))


def outline_polygon(points):
    """Any simple polygon: the distance to its nearest edge, negative inside (even-odd rule)."""
    n = len(points)
    edges = [(points[i], points[(i + 1) % n]) for i in range(n)]

    def d(x, y):
        best = float("inf")
        inside = False
        for (ax, ay), (bx, by) in edges:
            vx, vy = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy)))
            best = min(best, math.hypot(x - ax - vx * t, y - ay - vy * t))
            if (ay > y) != (by > y) and x < ax + (y - ay) * vx / vy:
                inside = not inside
        return -best if inside else best
    return d


def star(cx, cy, r_out, r_in, points=5, turn=-math.pi / 2):
    corners = []
    for k in range(points * 2):
        a = turn + math.pi * k / points
        r = r_out if k % 2 == 0 else r_in
        corners.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return outline_polygon(corners)


# ---- colours ------------------------------------------------------------------------------------

def hex_color(h, a=1.0):
    h = h.lstrip("#")
    return (int(h[0:2], 16) / 255.0, int(h[2:4], 16) / 255.0, int(h[4:6], 16) / 255.0, a)


def mix(c0, c1, t):
    t = max(0.0, min(1.0, t))
    return tuple(a + (b - a) * t for a, b in zip(c0, c1))


def vertical(c_top, c_bottom, y0, y1):
    return lambda x, y: mix(c_top, c_bottom, (y - y0) / max(1e-6, y1 - y0))


WHITE = (1.0, 1.0, 1.0, 1.0)


# ---- interface pieces (white, tinted by the widget's colour) -------------------------------------

def plate(w, h, r, border=2.0):
    """A rounded plate: lighter at the top, a thin darker rim, for buttons, cards and panels."""
    img = Image(w, h)
    img.shape(rounded_box(w / 2, h / 2, w / 2 - 1, h / 2 - 1, r), (0.62, 0.62, 0.62, 1.0))
    img.shape(rounded_box(w / 2, h / 2, w / 2 - 1 - border, h / 2 - 1 - border, max(1.0, r - border)),
              vertical((1.0, 1.0, 1.0, 1.0), (0.80, 0.80, 0.80, 1.0), 0, h))
    return img


def outline(w, h, r, thickness):
    img = Image(w, h)
    outer = rounded_box(w / 2, h / 2, w / 2 - 1, h / 2 - 1, r)
    inner = rounded_box(w / 2, h / 2, w / 2 - 1 - thickness, h / 2 - 1 - thickness, max(1.0, r - thickness))
    img.shape(subtract(outer, inner), WHITE)
    return img


def bar(w, h):
    img = Image(w, h)
    img.shape(rounded_box(w / 2, h / 2, w / 2 - 1, h / 2 - 1, h / 2 - 1), WHITE)
    return img


def vignette(w, h):
    """Transparent in the middle, dark toward the top and bottom: behind text over a picture."""
    img = Image(w, h)
    img.paint(lambda x, y: (0.0, 0.0, 0.0, 0.85 * max(0.0, abs(y / h - 0.5) * 2 - 0.35) / 0.65))
    return img



def soft_spot(w, h):
    """White, its alpha falling smoothly from the middle to nothing at the edges: stretched and tinted,
    the glow behind the menu's rifle and the shadow under it."""
    img = Image(w, h)

    def alpha(x, y):
        dx, dy = (x / w - 0.5) * 2, (y / h - 0.5) * 2
        t = max(0.0, 1.0 - (dx * dx + dy * dy))
        return (1.0, 1.0, 1.0, t * t)
    img.paint(alpha)
    return img

# ---- icons (128 px, white) ----------------------------------------------------------------------

def icon_lock():
    img = Image(128, 128)
    body = rounded_box(64, 80, 34, 28, 8)
    shackle = intersect(ring(64, 50, 22, 11), lambda x, y: y - 56)
    legs = union(capsule(42, 50, 42, 62, 5.5), capsule(86, 50, 86, 62, 5.5))
    hole = union(circle(64, 76, 7), rounded_box(64, 88, 3.5, 9, 2))
    img.shape(union(subtract(body, hole), shackle, legs), WHITE)
    return img


def icon_gear():
    img = Image(128, 128)
    teeth = []
    for k in range(8):
        a = 2 * math.pi * k / 8
        c, s = math.cos(a), math.sin(a)
        teeth.append(capsule(64 + 30 * c, 64 + 30 * s, 64 + 46 * c, 64 + 46 * s, 9))
    img.shape(subtract(union(circle(64, 64, 36), *teeth), circle(64, 64, 15)), WHITE)
    return img


def icon_chevron(direction):
    img = Image(128, 128)
    k = 1 if direction == "right" else -1
    tip = 64 + 18 * k
    img.shape(union(capsule(64 - 16 * k, 30, tip, 64, 10), capsule(tip, 64, 64 - 16 * k, 98, 10)), WHITE)
    return img


def icon_back():
    img = Image(128, 128)
    img.shape(union(capsule(36, 64, 96, 64, 8), capsule(36, 64, 62, 38, 8), capsule(36, 64, 62, 90, 8)), WHITE)
    return img


def icon_play():
    img = Image(128, 128)
    img.shape(polygon([(44, 28), (100, 64), (44, 100)]), WHITE)
    return img


def speaker():
    return union(rounded_box(36, 64, 12, 16, 3), polygon([(36, 52), (62, 30), (62, 98), (36, 76)]))


def icon_sound_on():
    img = Image(128, 128)
    waves = []
    for r in (24, 40):
        waves.append(intersect(ring(62, 64, r, 8), lambda x, y: 66 - x + 0.55 * abs(y - 64)))
    img.shape(union(speaker(), *waves), WHITE)
    return img


def icon_sound_off():
    img = Image(128, 128)
    img.shape(union(speaker(), capsule(78, 46, 108, 82, 6), capsule(78, 82, 108, 46, 6)), WHITE)
    return img


def icon_video():
    img = Image(128, 128)
    frame = subtract(rounded_box(64, 64, 50, 36, 10), rounded_box(64, 64, 40, 26, 4))
    img.shape(union(frame, polygon([(54, 46), (82, 64), (54, 82)])), WHITE)
    return img


def icon_star():
    img = Image(128, 128)
    img.shape(star(64, 68, 54, 23), WHITE)
    return img


def icon_grid():
    img = Image(128, 128)
    img.shape(union(*[rounded_box(64 + dx, 64 + dy, 20, 20, 6) for dx in (-25, 25) for dy in (-25, 25)]), WHITE)
    return img


def icon_shield():
    img = Image(128, 128)
    shape = outline_polygon([(64, 12), (106, 26), (102, 70), (64, 116), (26, 70), (22, 26)])
    check = union(capsule(44, 62, 58, 78, 7), capsule(58, 78, 86, 46, 7))
    img.shape(subtract(shape, check), WHITE)
    return img


def icon_close():
    img = Image(128, 128)
    img.shape(union(capsule(36, 36, 92, 92, 9), capsule(36, 92, 92, 36, 9)), WHITE)
    return img


def icon_target():
    img = Image(128, 128)
    img.shape(union(ring(64, 64, 40, 8), circle(64, 64, 8), capsule(64, 10, 64, 34, 4), capsule(64, 94, 64, 118, 4),
                    capsule(10, 64, 34, 64, 4), capsule(94, 64, 118, 64, 4)), WHITE)
    return img


def coin(size=96):
    img = Image(size, size)
    c = size / 2
    img.shape(circle(c, c, c - 2), hex_color("#B87A1A"))
    img.shape(circle(c, c, c - 7), vertical(hex_color("#FFD46B"), hex_color("#E39B22"), 0, size))
    img.shape(ring(c, c, c - 15, 3), hex_color("#C8871F", 0.8))
    img.shape(star(c, c + 2, c * 0.42, c * 0.18), hex_color("#FFF1C4"))
    return img


# ---- pictures -----------------------------------------------------------------------------------

def ridge(rng, width, base, amplitude):
    """Heights of a mountain ridge across the picture: folded waves give sharp summits between
    gentle slopes."""
    waves = [(rng.uniform(0.7, 1.3) * f, rng.uniform(0, 2 * math.pi), amplitude * a)
             for f, a in ((1.1, 0.55), (2.3, 0.3), (5.2, 0.12), (11.0, 0.05))]
    return [base - sum(a * (1.0 - abs(math.sin(f * math.pi * x / width + p))) for f, p, a in waves)
            for x in range(width)]


def backdrop(w=800, h=450):
    """The menu's backdrop: mountain ridges at dusk under the first stars, darker toward the bottom
    and the sides where the buttons sit."""
    rng = random.Random(11)
    top, mid, glow, sun = hex_color("#0B1322"), hex_color("#27385A"), hex_color("#C9714A"), hex_color("#F2B134")
    horizon = h * 0.64
    layers = [(ridge(rng, w, horizon - 10, 120), hex_color("#3A4C6B")),
              (ridge(rng, w, horizon + 25, 110), hex_color("#26344D")),
              (ridge(rng, w, horizon + 70, 100), hex_color("#182235")),
              (ridge(rng, w, horizon + 125, 80), hex_color("#0D131F"))]
    dusk = (0.02, 0.03, 0.05, 1.0)
    img = Image(w, h)
    for y in range(h):
        t = (y + 0.5) / horizon
        base = mix(top, mid, t / 0.7) if t < 0.7 else mix(mid, glow, (t - 0.7) / 0.3)
        fade = max(0.0, (y / h - 0.55) / 0.45) * 0.55
        row = img.px[y * w:(y + 1) * w]
        for x in range(w):
            glow_here = math.exp(-(((x - w * 0.68) / (w * 0.22)) ** 2 + ((y - horizon) / (h * 0.2)) ** 2))
            c = mix(base, sun, 0.45 * glow_here)
            for heights, colour in layers:
                cover = y + 1 - heights[x]
                if cover > 0:
                    c = mix(c, colour, cover)
            side = max(0.0, abs(x / w - 0.5) * 2 - 0.6) / 0.4 * 0.35
            row[x][:] = mix(c, dusk, min(1.0, fade + side))
    for _ in range(90):
        x, y = rng.uniform(0, w), rng.uniform(0, horizon * 0.5)
        r = rng.uniform(0.6, 1.4)
        img.shape(circle(x, y, r), (1.0, 1.0, 1.0, rng.uniform(0.3, 0.8)), (x - 3, y - 3, x + 3, y + 3))
    return img


def rounded_picture(w, h, r, paint):
    """A picture inside rounded corners."""
    img = Image(w, h)
    img.paint(paint)
    mask = rounded_box(w / 2, h / 2, w / 2, h / 2, r)
    for y in range(h):
        for x in range(w):
            d = mask(x + 0.5, y + 0.5)
            if d > -0.5:
                img.px[y * w + x][3] *= max(0.0, min(1.0, 0.5 - d))
    return img


def mode_mountain(w=250, h=220):
    rng = random.Random(21)
    peaks = [(0.22, 0.32, 0.3), (0.55, 0.18, 0.36), (0.85, 0.36, 0.28)]

    def paint(x, y):
        c = mix(hex_color("#5A8FD0"), hex_color("#CFE3F2"), y / (h * 0.7))
        for px, py, half in peaks:
            top, spread = py * h, half * w
            edge = top + abs(x - px * w) * (h * 0.75) / spread
            if y >= edge:
                snow = y < top + (edge - top) * 0.0 + h * 0.12 + 0.25 * abs(x - px * w) * (h * 0.75) / spread
                c = hex_color("#F2F4F7") if snow else hex_color("#8A8D8F")
        if y > h * 0.78:
            c = hex_color("#6E8B3D")
        return c

    img = rounded_picture(w, h, 16, paint)
    for k in range(9):
        x = 12 + k * 28 + rng.uniform(-6, 6)
        base = h * 0.86 + rng.uniform(-4, 6)
        size = rng.uniform(22, 34)
        img.shape(polygon([(x - size * 0.38, base), (x, base - size * 1.3), (x + size * 0.38, base)]),
                  hex_color("#2F4F2F"))
    return img


def mode_desert(w=250, h=220):
    def paint(x, y):
        c = mix(hex_color("#6FA3D8"), hex_color("#E9DCC4"), y / (h * 0.65))
        sun = math.hypot(x - w * 0.72, y - h * 0.3)
        if sun < 28:
            c = hex_color("#FFF1C4")
        elif sun < 60:
            c = mix(hex_color("#FFE7A8"), c, (sun - 28) / 32)
        for k, (amp, base, freq, col) in enumerate([(10, 0.62, 1.3, "#B08D5A"), (14, 0.74, 0.9, "#D8B98A"),
                                                    (12, 0.88, 1.7, "#C9A46C")]):
            if y > h * base + amp * math.sin(freq * 2 * math.pi * x / w + k):
                c = hex_color(col)
        return c

    return rounded_picture(w, h, 16, paint)


def mode_zombie(w=250, h=220):
    rng = random.Random(23)

    def paint(x, y):
        c = mix(hex_color("#0B1330"), hex_color("#1E2A4A"), y / h)
        moon = math.hypot(x - w * 0.7, y - h * 0.3)
        if moon < 30:
            c = mix(hex_color("#E8EEF9"), hex_color("#9DB4E0"), moon / 30)
        elif moon < 70:
            c = mix(hex_color("#3B4F7E"), c, (moon - 30) / 40)
        if y > h * 0.8 + 6 * math.sin(x / 23.0):
            c = hex_color("#0A0F1C")
        fog = math.exp(-((y - h * 0.8) / 14.0) ** 2)
        return mix(c, hex_color("#7C8C6A"), 0.35 * fog)

    img = rounded_picture(w, h, 16, paint)
    dark = hex_color("#070A12")
    for k in range(5):
        x = 20 + k * 30 + rng.uniform(-5, 5)
        base = h * 0.84
        img.shape(union(rounded_box(x, base - 16, 3, 16, 1.5), rounded_box(x, base - 22, 10, 3, 1.5)), dark)
    trunk = capsule(200, 190, 196, 120, 5)
    branches = union(capsule(197, 140, 176, 118, 3), capsule(198, 130, 222, 104, 3), capsule(196, 122, 190, 96, 2.5))
    img.shape(union(trunk, branches), dark)
    img.shape(union(circle(92, 150, 3), circle(104, 150, 3)), hex_color("#FF8A2B", 0.9))
    return img


def mode_special(w=250, h=220):
    def paint(x, y):
        return mix(hex_color("#2B2F36"), hex_color("#101418"), math.hypot(x - w / 2, y - h / 2) / (w * 0.6))

    img = rounded_picture(w, h, 16, paint)
    red = hex_color("#D64541")
    img.shape(union(ring(125, 110, 62, 6), ring(125, 110, 30, 4), circle(125, 110, 5)), red)
    for a in range(4):
        c, s = math.cos(a * math.pi / 2), math.sin(a * math.pi / 2)
        img.shape(capsule(125 + 40 * c, 110 + 40 * s, 125 + 84 * c, 110 + 84 * s, 3), red)
    return img


def logo(size=320):
    """The splash logo: a scope's reticle in the accent colour."""
    img = Image(size, size)
    c = size / 2
    accent = hex_color("#F2B134")
    img.shape(circle(c, c, c - 6), (0.04, 0.05, 0.07, 0.9))
    img.shape(ring(c, c, c - 10, 10), accent)
    img.shape(ring(c, c, c - 30, 2.5), (1.0, 1.0, 1.0, 0.5))
    lines = [capsule(c, 24, c, c - 24, 3), capsule(c, c + 24, c, size - 24, 3),
             capsule(24, c, c - 24, c, 3), capsule(c + 24, c, size - 24, c, 3)]
    img.shape(union(*lines), WHITE)
    for k in range(1, 5):
        for sx, sy in ((0, 1), (0, -1), (1, 0), (-1, 0)):
            img.shape(circle(c + sx * (24 + k * 22), c + sy * (24 + k * 22), 4), WHITE)
    img.shape(circle(c, c, 6), hex_color("#D64541"))
    return img


def app_icon(size):
    """The launcher's icon: the logo's reticle over a ridge at dusk on a rounded square, drawn at
    each size rather than scaled, so the small ones stay sharp."""
    k = size / 256.0
    c = size / 2
    img = Image(size, size)
    square = rounded_box(c, c, c - k * 8, c - k * 8, k * 52)
    img.shape(square, vertical(hex_color("#0B1322"), hex_color("#3A3050"), k * 8, size - k * 8))
    hills = outline_polygon([(k * 8, k * 190), (k * 70, k * 150), (k * 118, k * 176), (k * 180, k * 128),
                     (k * 248, k * 172), (k * 248, k * 248), (k * 8, k * 248)])
    img.shape(intersect(square, hills), hex_color("#101826"))
    accent = hex_color("#F2B134")
    img.shape(ring(c, c, k * 82, max(2.0, k * 12)), accent)
    arm = max(1.5, k * 5)
    lines = [capsule(c, c - k * 108, c, c - k * 26, arm), capsule(c, c + k * 26, c, c + k * 108, arm),
             capsule(c - k * 108, c, c - k * 26, c, arm), capsule(c + k * 26, c, c + k * 108, c, arm)]
    img.shape(union(*lines), WHITE)
    img.shape(circle(c, c, max(2.0, k * 10)), hex_color("#D64541"))
    return img


# ---- the set ------------------------------------------------------------------------------------

def all_pictures():
    """Asset path -> Image."""
    pics = {
        "sprites/ui/button_wide.png": plate(360, 120, 30),
        "sprites/ui/button.png": plate(240, 88, 24),
        "sprites/ui/button_square.png": plate(110, 110, 26),
        "sprites/ui/card.png": plate(270, 430, 26),
        "sprites/ui/tile.png": plate(170, 210, 24),
        "sprites/ui/tile_marker.png": outline(170, 210, 24, 6),
        "sprites/ui/panel.png": plate(480, 300, 18, 1.5),
        "sprites/ui/pill.png": plate(200, 60, 29),
        "sprites/ui/bar.png": bar(600, 24),
        "sprites/ui/vignette.png": vignette(64, 256),
        "sprites/icons/lock.png": icon_lock(),
        "sprites/icons/gear.png": icon_gear(),
        "sprites/icons/chevron_left.png": icon_chevron("left"),
        "sprites/icons/chevron_right.png": icon_chevron("right"),
        "sprites/icons/back.png": icon_back(),
        "sprites/icons/play.png": icon_play(),
        "sprites/icons/sound_on.png": icon_sound_on(),
        "sprites/icons/sound_off.png": icon_sound_off(),
        "sprites/icons/video.png": icon_video(),
        "sprites/icons/star.png": icon_star(),
        "sprites/icons/grid.png": icon_grid(),
        "sprites/icons/shield.png": icon_shield(),
        "sprites/icons/close.png": icon_close(),
        "sprites/icons/target.png": icon_target(),
        "sprites/icons/coin.png": coin(),
        "sprites/art/menu_backdrop.png": backdrop(),
        "sprites/art/mode_mountain.png": mode_mountain(),
        "sprites/art/mode_desert.png": mode_desert(),
        "sprites/art/mode_zombie.png": mode_zombie(),
        "sprites/art/mode_special.png": mode_special(),
        "sprites/art/logo.png": logo(),
        "sprites/art/menu_spot.png": soft_spot(64, 64),
        # Installed beside the program (the desktop's icon theme), not read by the game.
        "icons/longshot-48.png": app_icon(48),
        "icons/longshot-128.png": app_icon(128),
        "icons/longshot-256.png": app_icon(256),
    }
    return pics
