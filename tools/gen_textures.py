#!/usr/bin/env python3
"""Writes the surface textures under assets/textures/: tileable 128 px pictures of grass, rock,
snow, sand, concrete, wood and metal, from seeded value noise (Python 3, no packages).

The terrain mixes grass, rock and snow by height and slope; the others dress props. The same
seed writes the same bytes. Usage: gen_textures.py [ASSETS_DIR] (default: the repository's assets/).
"""
import math
import os
import random
import struct
import sys
import zlib

SIZE = 128


def png(path, pixels):
    raw = b"".join(b"\x00" + bytes(row) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def noise(seed, cells):
    """Tileable value noise in 0..1 with `cells` lattice cells across."""
    rng = random.Random(seed)
    lattice = [[rng.random() for _ in range(cells)] for _ in range(cells)]

    def at(x, y):
        fx, fy = x * cells / SIZE, y * cells / SIZE
        x0, y0 = int(fx) % cells, int(fy) % cells
        x1, y1 = (x0 + 1) % cells, (y0 + 1) % cells
        tx, ty = fx - int(fx), fy - int(fy)
        tx, ty = tx * tx * (3 - 2 * tx), ty * ty * (3 - 2 * ty)
        a = lattice[y0][x0] + (lattice[y0][x1] - lattice[y0][x0]) * tx
        b = lattice[y1][x0] + (lattice[y1][x1] - lattice[y1][x0]) * tx
        return a + (b - a) * ty
    return at


def fbm(seed, octaves=4, base=4):
    layers = [noise(seed + k, base << k) for k in range(octaves)]

    def at(x, y):
        total, amp, norm = 0.0, 1.0, 0.0
        for f in layers:
            total += f(x, y) * amp
            norm += amp
            amp *= 0.5
        return total / norm
    return at


def paint(colour_at):
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            r, g, b = colour_at(x, y)
            row += [max(0, min(255, int(round(c * 255)))) for c in (r, g, b)]
        rows.append(row)
    return rows


def tone(hexc, k):
    h = hexc.lstrip("#")
    return tuple(int(h[i:i + 2], 16) / 255.0 * k for i in (0, 2, 4))


def grass():
    n, blades = fbm(11), noise(12, 64)
    return paint(lambda x, y: tone("#6E8B3D", 0.78 + 0.3 * n(x, y) + 0.12 * (blades(x, y) - 0.5)))


def rock():
    n, cracks = fbm(21, 5), noise(22, 16)
    return paint(lambda x, y: tone("#8A8D8F", 0.7 + 0.4 * n(x, y) - (0.2 if abs(cracks(x, y) - 0.5) < 0.02 else 0)))


def snow():
    n = fbm(31, 3)
    return paint(lambda x, y: tuple(min(1.0, c) for c in tone("#F2F4F7", 0.93 + 0.08 * n(x, y))))


def sand():
    n, ripples = fbm(41), noise(42, 32)
    return paint(lambda x, y: tone("#D8B98A", 0.85 + 0.2 * n(x, y) + 0.05 * math.sin((y + 8 * ripples(x, y)) * 0.6)))


def concrete():
    n, speck = fbm(51, 5), noise(52, 64)
    return paint(lambda x, y: tone("#8F9089", 0.82 + 0.22 * n(x, y) - (0.15 if speck(x, y) > 0.93 else 0)))


def wood():
    n = fbm(61, 3, 2)
    return paint(lambda x, y: tone("#7A5A3A", 0.8 + 0.15 * math.sin(x * 0.35 + 6 * n(x, y)) + 0.1 * n(y, x)
                                   - (0.25 if y % 32 == 0 else 0)))


def metal():
    n, scratch = fbm(71, 4), noise(72, 64)
    return paint(lambda x, y: tone("#6F7377", 0.85 + 0.12 * n(x, y) + 0.06 * (scratch(x, y * 0.1) - 0.5)))


TEXTURES = {"grass": grass, "rock": rock, "snow": snow, "sand": sand, "concrete": concrete, "wood": wood,
            "metal": metal}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets")
    out = os.path.join(assets, "textures")
    os.makedirs(out, exist_ok=True)
    for name in sorted(TEXTURES):
        png(os.path.join(out, name + ".png"), TEXTURES[name]())
        print(name)


if __name__ == "__main__":
    main()
