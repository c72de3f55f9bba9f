"""Scenery and props, static and vertex coloured, one metre a unit, standing on y = 0 unless said.

Sizes follow the art guide (doors 2.1 x 0.9 m, storeys 3 m, windows 1.2 x 1.0 m with the sill at
0.9 m, crates 1 m, barrels 0.9 m, sandbag walls 0.8 m, pines 8-18 m, cars 4.5 m, trucks 8 m)."""
import math
import random

from .glb import Writer, quat_axis, quat_euler
from .shapes import MeshBuilder, hex_color, shade

PLASTER = hex_color("#C9BFAE")
STONE = hex_color("#8F9089")
ROOF = hex_color("#7A3B2A")
WOOD = hex_color("#7A5A3A")
DARK_WOOD = hex_color("#4E3823")
GLASS = hex_color("#2F4656")
METAL = hex_color("#5F6367")
RUBBER = hex_color("#1E1E1E")
OLIVE = hex_color("#556B2F")
SAND = hex_color("#B5A37A")
RUST = hex_color("#8B4A2B")
YELLOW = hex_color("#E1B12C")


def single(name, b, roughness=0.85, double_sided=False):
    w = Writer()
    mat = w.material(name, (1, 1, 1, 1), roughness, double_sided=double_sided)
    w.node(name, mesh=w.mesh(name, [(b, mat)]))
    return w.bytes(), b.triangles()


def window(b, x, y, z, facing, width=1.2, height=1.0):
    """A window on a wall: the pane set 5 cm back inside four frame bars, a sill below; facing is
    the wall's outward axis ("x" or "z") and its sign. Houses are seen from 200 m, where a depth
    step is near a centimetre: no face lies closer than 5 cm over another facing the same way."""
    axis, sign = facing
    frame = DARK_WOOD
    t = 0.07  # the bars' width
    # (along the wall, up, out of the wall) centre and size
    pieces = [((0, height + t / 2, 0.05), (width, t, 0.1), frame),
              ((0, -t / 2, 0.05), (width, t, 0.1), frame),
              ((-(width + t) / 2, height / 2, 0.05), (t, height + 2 * t, 0.1), frame),
              (((width + t) / 2, height / 2, 0.05), (t, height + 2 * t, 0.1), frame),
              ((0, -0.09, 0.1), (width + 0.24, 0.08, 0.16), frame)]
    for (u, v, w), (su, sv, sw), color in pieces:
        if axis == "z":
            b.box((x + u, y + v, z + sign * w), (su, sv, sw), color, ao=0)
        else:
            b.box((x + sign * w, y + v, z + u), (sw, sv, su), color, ao=0)
    # The pane: one face (its back is against the wall), wound to face out of it.
    corners = []
    for u, v in ((-width / 2, 0), (width / 2, 0), (width / 2, height), (-width / 2, height)):
        corners.append((x + u, y + v, z + sign * 0.05) if axis == "z" else (x + sign * 0.05, y + v, z - u))
    if sign < 0:
        corners.reverse()
    b.quad(*corners, GLASS)


def door(b, x, z, sign, color=DARK_WOOD):
    """The leaf stands 4 cm proud of the footing (0.1 m out of the wall) and 2 cm back in its
    frame, clear of both at a distance's depth steps."""
    b.box((x, 1.05, z + sign * 0.11), (0.9, 2.1, 0.06), color, ao=0.1)
    b.box((x, 2.15, z + sign * 0.08), (1.04, 0.1, 0.16), shade(color, 0.8), ao=0)
    for dx in (-0.5, 0.5):
        b.box((x + dx, 1.05, z + sign * 0.08), (0.07, 2.1, 0.16), shade(color, 0.8), ao=0)
    b.box((x + 0.32, 1.0, z + sign * 0.16), (0.05, 0.05, 0.05), hex_color("#B8A070"), ao=0)


def house(width=8.0, depth=6.0, storeys=1, wall=PLASTER, roof=ROOF, seed=0):
    """Walls on a stone footing, windows on every side, a door at the front (-z), a pitched roof
    with eaves and a chimney. Origin at the middle of the ground floor."""
    b = MeshBuilder()
    h = 3.0 * storeys
    b.box((0, 0.25, 0), (width + 0.2, 0.5, depth + 0.2), STONE, ao=0.3)
    b.box((0, h / 2 + 0.25, 0), (width, h - 0.5, depth), wall, ao=0.2)
    for s in range(storeys):
        y = 0.9 + 3.0 * s
        n = max(1, int(width // 3.2))
        for k in range(n):
            x = -width / 2 + width * (k + 0.5) / n
            if s == 0 and k == n // 2:
                door(b, x, -depth / 2, -1)
            else:
                window(b, x, y, -depth / 2, ("z", -1))
            window(b, x, y, depth / 2, ("z", 1))
        for k in range(max(1, int(depth // 3.2))):
            z = -depth / 2 + depth * (k + 0.5) / max(1, int(depth // 3.2))
            window(b, -width / 2, y, z, ("x", -1))
            window(b, width / 2, y, z, ("x", 1))
    # roof: two slopes meeting at the ridge, gables filled in
    rise = depth * 0.35
    eave = 0.4
    half = depth / 2 + eave
    slope = math.degrees(math.atan2(rise, depth / 2))
    length = math.hypot(half, rise * half / (depth / 2))
    for sign in (-1, 1):
        # One slope 4 cm shorter: where they cross at the ridge their ends are not one face.
        b.box((0, h + rise / 2 - 0.05, sign * half / 2), (width + 2 * eave - 0.02 * (1 + sign), 0.14, length),
              roof, rot=quat_euler(sign * slope, 0, 0), ao=0.1)
    for sign in (-1, 1):
        b.prism([(-depth / 2, 0), (depth / 2, 0), (0, rise)], 0.1, wall, at=(sign * width / 2, h, 0),
                rot=quat_euler(0, 90, 0))
    b.box((width * 0.25, h + rise * 0.8, depth * 0.15), (0.6, 1.6, 0.6), STONE, ao=0.2)    # chimney
    return single("House", b)


def watchtower():
    """Four legs with braces, a platform at 6 m with rails, a roof on posts and a ladder."""
    b = MeshBuilder()
    top = 6.0
    for x in (-1.4, 1.4):
        for z in (-1.4, 1.4):
            b.box((x, top / 2, z), (0.2, top, 0.2), WOOD, taper=(0.8, 0.8))
            b.box((x, top + 1.3, z), (0.12, 2.6, 0.12), WOOD)
    for y in (1.5, 3.5):
        for sign in (-1, 1):
            b.box((0, y, sign * 1.4), (2.8, 0.12, 0.1), DARK_WOOD, rot=quat_euler(0, 0, 30))
            b.box((sign * 1.4, y, 0), (0.1, 0.12, 2.8), DARK_WOOD, rot=quat_euler(30, 0, 0))
    b.box((0, top, 0), (3.4, 0.18, 3.4), WOOD)
    for sign in (-1, 1):
        b.box((0, top + 0.55, sign * 1.65), (3.4, 0.9, 0.06), DARK_WOOD, ao=0.2)
        b.box((sign * 1.65, top + 0.55, 0), (0.06, 0.9, 3.24), DARK_WOOD, ao=0.2)   # between the others
    b.box((0, top + 2.75, 0), (4.0, 0.12, 4.0), RUST, taper=(0.3, 0.3))
    for k in range(int(top / 0.4)):
        b.box((0, 0.3 + k * 0.4, -1.9), (0.6, 0.05, 0.04), DARK_WOOD, ao=0)   # rungs inside the rails' faces
    for x in (-0.3, 0.3):
        b.box((x, top / 2, -1.9), (0.06, top, 0.06), DARK_WOOD, ao=0)
    return single("Watchtower", b)


def sandbags(length=3.0):
    """A wall of bags 0.8 m high, staggered in four rows."""
    b = MeshBuilder()
    rng = random.Random(7)
    for row in range(4):
        n = int(length / 0.55)
        off = 0.0 if row % 2 == 0 else 0.27
        for k in range(n - (row % 2)):
            x = -length / 2 + 0.3 + off + k * 0.55
            c = shade(SAND, 0.9 + 0.1 * rng.random())
            b.box((x, 0.1 + row * 0.19, 0), (0.52, 0.19, 0.38), c, taper=(0.85, 0.8), ao=0.35)
    return single("Sandbags", b)


def crate():
    b = MeshBuilder()
    b.box((0, 0.5, 0), (1.0, 1.0, 1.0), WOOD, ao=0.25)
    for sign in (-1, 1):
        for y in (0.06, 0.94):
            b.box((0, y, sign * 0.51), (1.02, 0.1, 0.03), DARK_WOOD, ao=0)
            b.box((sign * 0.51, y, 0), (0.03, 0.07, 1.03), DARK_WOOD, ao=0)   # slimmer: no shared top at the corners
        # The braces a centimetre behind the boards' faces, so they do not fight where they cross.
        b.box((0, 0.5, sign * 0.5), (0.1, 1.0, 0.03), DARK_WOOD, rot=quat_euler(0, 0, 45), ao=0)
        b.box((sign * 0.5, 0.5, 0), (0.03, 1.0, 0.1), DARK_WOOD, rot=quat_euler(45, 0, 0), ao=0)
    return single("Crate", b)


def barrel(color=hex_color("#3F5A3A")):
    b = MeshBuilder()
    b.cylinder((0, 0, 0), (0, 0.9, 0), 0.3, 0.3, color, seg=12)
    for y in (0.15, 0.45, 0.75):
        b.cylinder((0, y - 0.02, 0), (0, y + 0.02, 0), 0.32, 0.32, shade(color, 0.75), seg=12, caps=False)
    b.cylinder((0.12, 0.9, 0.1), (0.12, 0.93, 0.1), 0.04, 0.04, METAL, seg=6)
    return single("Barrel", b)


def fence(length=3.0):
    b = MeshBuilder()
    for x in (-length / 2, 0, length / 2):
        b.box((x, 0.6, 0), (0.12, 1.2, 0.12), DARK_WOOD, taper=(0.9, 0.9))
    for y in (0.45, 0.95):
        b.box((0, y, 0.07), (length, 0.12, 0.04), WOOD)   # ends inside the end posts
    return single("Fence", b)


def rock(seed):
    """A lumpy boulder 1 m across (scaled in the scene), flat shaded."""
    rng = random.Random(seed)
    b = MeshBuilder()
    rings, seg = 4, 7
    pts = []
    for r in range(rings + 1):
        phi = -math.pi / 2 + math.pi * r / rings
        row = []
        for s in range(seg):
            t = 2 * math.pi * s / seg + (0.3 if r % 2 else 0)
            k = 0.8 + 0.35 * rng.random()
            y = math.sin(phi) * 0.5 * k
            row.append((math.cos(phi) * math.cos(t) * 0.5 * k, max(-0.25, y) + 0.25, math.cos(phi) * math.sin(t) * 0.5 * k))
        if r == rings:  # one peak, not a fan of slivers up the axis
            row = [(0.0, sum(p[1] for p in row) / seg, 0.0)] * seg
        pts.append(row)
    base = hex_color("#8A8D8F")
    for r in range(rings):
        for s in range(seg):
            a, c = pts[r][s], pts[r][(s + 1) % seg]
            d, e = pts[r + 1][(s + 1) % seg], pts[r + 1][s]
            tone = shade(base, 0.8 + 0.25 * rng.random() + 0.1 * r / rings)
            b.quad(a, e, d, c, tone)
    return single("Rock", b)


def pine(height=12.0):
    """A trunk and three stacked cones; 1 m of height a unit so scenes scale it per tree."""
    b = MeshBuilder()
    trunk = hex_color("#5A4330")
    green = hex_color("#2F4F2F")
    b.cylinder((0, 0, 0), (0, height * 0.3, 0), height * 0.025, height * 0.018, trunk, seg=5, caps=False)
    # Three stacked cones, each closed underneath: the boughs' dark undersides from below, and
    # solid enough to cull their backs.
    for k in range(3):
        y0 = height * (0.2 + k * 0.24)
        r = height * (0.25 - k * 0.06)
        b.cylinder((0, y0, 0), (0, y0 + height * 0.4, 0), r, 0.0, shade(green, 0.85 + 0.08 * k), seg=7, ao=0.45)
    return single("Pine", b)


def bush(seed=1):
    rng = random.Random(seed)
    b = MeshBuilder()
    g = hex_color("#3E5F2A")
    for k in range(5):
        a = 2 * math.pi * k / 5
        r = 0.35 + 0.2 * rng.random()
        b.sphere((math.cos(a) * 0.36, r * 0.8, math.sin(a) * 0.36), (r, r * 0.85, r), shade(g, 0.85 + 0.2 * rng.random()),
                 rings=3, seg=6, ao=0.4)
    b.sphere((0, 0.72, 0), (0.5, 0.45, 0.5), g, rings=3, seg=6, ao=0.4)
    return single("Bush", b)


def grass():
    """A tuft of six blades, each one leaning triangle pair, for instanced ground cover."""
    b = MeshBuilder()
    g = hex_color("#6E8B3D")
    for k in range(6):
        a = 2 * math.pi * k / 6 + 0.4
        c, s = math.cos(a), math.sin(a)
        base = (c * 0.06, 0.0, s * 0.06)
        tip = (c * 0.22, 0.32 + 0.06 * (k % 3), s * 0.22)
        w = (-s * 0.035, 0.0, c * 0.035)
        dark, light = shade(g, 0.6), shade(g, 1.05 + 0.04 * (k % 2))
        i = len(b.pos)
        up = (0.0, 1.0, 0.0)
        for p, col in ((tuple(base[j] - w[j] for j in range(3)), dark), (tuple(base[j] + w[j] for j in range(3)), dark),
                       (tip, light)):
            b.pos.append(p)
            b.nrm.append(up)
            b.col.append(col)
        b.idx += [i, i + 2, i + 1]
    # Cards: seen from either side, so the renderer must not cull them.
    return single("Grass", b, double_sided=True)


def wheel(b, x, y, z, r=0.45, w=0.3):
    b.cylinder((x - w / 2, y, z), (x + w / 2, y, z), r, r, RUBBER, seg=10)
    b.cylinder((x - w / 2 - 0.01, y, z), (x + w / 2 + 0.01, y, z), r * 0.55, r * 0.55, METAL, seg=8)


def truck(cargo=False):
    """8 x 2.5 x 3.2 m: a cab at the front (+z), a bed with a canvas cover (the military truck) or a
    box body (the cargo truck)."""
    b = MeshBuilder()
    body = OLIVE if not cargo else hex_color("#3D5A80")
    b.box((0, 0.85, 0), (2.3, 0.3, 7.56), hex_color("#2B2B2B"))                       # chassis
    b.box((0, 1.6, 2.9), (2.36, 1.6, 1.9), body, ao=0.2)                            # cab, inside the tyres
    b.box((0, 2.0, 3.86), (2.1, 0.7, 0.04), GLASS, ao=0)                            # windscreen
    for sign in (-1, 1):
        b.box((sign * 1.21, 2.0, 2.95), (0.04, 0.6, 1.1), GLASS, ao=0)
        b.box((sign * 1.3, 1.9, 3.7), (0.08, 0.25, 0.06), METAL)                     # mirrors
    b.box((0, 1.15, 3.9), (2.3, 0.6, 0.2), hex_color("#2B2B2B"))                    # grille
    for x in (-0.8, 0.8):
        b.box((x, 1.2, 4.0), (0.3, 0.2, 0.05), hex_color("#F4E9C8"), ao=0)          # lamps
    if cargo:
        b.box((0, 2.05, -1.0), (2.5, 2.4, 5.6), hex_color("#D8D8D0"), ao=0.25)
        b.box((0, 2.05, -3.83), (2.3, 2.2, 0.04), hex_color("#BDBDB5"), ao=0)
    else:
        b.box((0, 1.3, -1.0), (2.5, 0.6, 5.6), body)
        b.box((0, 2.35, -1.0), (2.45, 1.5, 5.5), hex_color("#6B6B4A"), taper=(0.9, 1), ao=0.3)
    for z in (2.8, -1.8, -3.0):
        for sign in (-1, 1):
            wheel(b, sign * 1.05, 0.5, z, 0.5)
    return single("CargoTruck" if cargo else "Truck", b)


def car():
    """4.5 x 1.8 x 1.5 m hatchback."""
    b = MeshBuilder()
    body = hex_color("#8C2F2F")
    b.box((0, 0.62, 0), (1.8, 0.6, 4.5), body, ao=0.2)
    b.box((0, 1.15, -0.3), (1.6, 0.55, 2.4), body, taper=(0.85, 0.8))
    for sign in (-1, 1):
        b.box((sign * 0.75, 1.17, -0.3), (0.06, 0.4, 1.9), GLASS, ao=0)
        b.box((0, 1.15, -0.3 + sign * 1.08), (1.35, 0.42, 0.06), GLASS, rot=quat_euler(-sign * 35, 0, 0), ao=0)
        b.box((0, 0.5, sign * 2.27), (1.7, 0.2, 0.08), hex_color("#2B2B2B"))         # bumpers
    for x in (-0.6, 0.6):
        b.box((x, 0.75, 2.26), (0.3, 0.12, 0.03), hex_color("#F4E9C8"), ao=0)
        b.box((x, 0.8, -2.26), (0.3, 0.12, 0.03), hex_color("#C0392B"), ao=0)
    for z in (1.45, -1.45):
        for sign in (-1, 1):
            wheel(b, sign * 0.82, 0.33, z, 0.33, 0.22)
    return single("Car", b)


def gas_pump():
    b = MeshBuilder()
    b.box((0, 0.1, 0), (0.9, 0.2, 0.6), STONE)
    b.box((0, 0.9, 0), (0.7, 1.4, 0.45), hex_color("#C0392B"), ao=0.2)
    b.box((0, 1.75, 0), (0.8, 0.3, 0.5), hex_color("#ECECEC"))
    b.box((0, 1.2, -0.23), (0.45, 0.3, 0.02), hex_color("#1B2A33"), ao=0)
    b.box((0.36, 1.0, 0), (0.08, 0.25, 0.12), RUBBER)
    b.cylinder((0.38, 0.9, 0.0), (0.4, 0.4, -0.2), 0.02, 0.02, RUBBER, seg=5)
    return single("GasPump", b)


def helicopter(wreck=False):
    """A utility helicopter, 15 m rotor; the wreck lies burnt, tail broken and blades bent."""
    b = MeshBuilder()
    body = hex_color("#4B5320") if not wreck else hex_color("#2D2A26")
    b.sphere((0, 1.6, 1.0), (1.2, 1.1, 2.4), body, rings=6, seg=10)
    b.sphere((0, 1.85, 2.5), (0.95, 0.7, 1.0), GLASS if not wreck else hex_color("#141414"), rings=4, seg=8)
    tail_rot = quat_euler(-4, 0, 0) if not wreck else quat_euler(12, 25, 10)
    b.box((0, 1.9, -3.6), (0.35, 0.45, 5.5), body, rot=tail_rot, taper=(0.6, 1))
    b.box((0, 2.6, -6.2), (0.12, 1.4, 0.8), body, rot=tail_rot)
    b.cylinder((0, 2.7, 1.0), (0, 3.05, 1.0), 0.18, 0.14, METAL, seg=6)
    blades = 4
    for k in range(blades):
        yaw = 360.0 * k / blades + 20
        bend = 0 if not wreck else (-25 if k % 2 else 15)
        r = quat_euler(bend, yaw, 0)
        d = (math.sin(math.radians(yaw)) * 3.75, 0, math.cos(math.radians(yaw)) * 3.75)
        # Stacked a little on the hub, so the blades' faces do not fight where they cross.
        b.box((d[0], 3.08 + 0.012 * k - (0.8 if wreck and k % 2 else 0), 1.0 + d[2]), (0.32, 0.05, 7.5), hex_color("#222222"), rot=r)
    for sign in (-1, 1):
        b.box((sign * 0.9, 0.25, 1.0), (0.08, 0.08, 3.4), METAL)
        for z in (0.1, 1.9):
            b.box((sign * 0.75, 0.55, z), (0.06, 0.6, 0.06), METAL, rot=quat_euler(0, 0, sign * 20))
    if wreck:
        for k in range(6):
            b.box((math.cos(k) * 2.5, 0.15, math.sin(k * 1.7) * 3), (0.6, 0.1, 0.4), hex_color("#1C1B19"),
                  rot=quat_euler(0, k * 40, 8))
    return single("HelicopterWreck" if wreck else "Helicopter", b)


def gate():
    """A barrier gate: two posts and a swinging steel frame, 4 m wide."""
    b = MeshBuilder()
    for x in (-2.15, 2.15):
        b.box((x, 1.2, 0), (0.3, 2.4, 0.3), STONE)
    b.box((0, 0.3, 0), (4.1, 0.1, 0.08), METAL)     # ends inside the posts
    b.box((0, 2.0, 0), (4.1, 0.1, 0.08), METAL)
    for k in range(9):
        b.box((-1.95 + k * 0.49, 1.15, 0), (0.05, 1.7, 0.05), METAL)
    b.box((0, 1.15, 0), (0.08, 2.2, 0.03), METAL, rot=quat_euler(0, 0, 40))   # inside the bars' faces
    b.box((0, 2.3, 0.05), (1.2, 0.35, 0.02), YELLOW, ao=0)
    return single("Gate", b)


def door_prefab():
    b = MeshBuilder()
    b.box((0, 1.05, 0), (0.9, 2.1, 0.06), hex_color("#6F7377"), ao=0.15)
    for y in (0.5, 1.6):
        b.box((0, y, 0.04), (0.7, 0.6, 0.02), shade(hex_color("#6F7377"), 0.85), ao=0)
    b.box((0.33, 1.0, 0.06), (0.1, 0.04, 0.06), hex_color("#C0C0C0"), ao=0)
    b.box((0.3, 1.25, 0.055), (0.12, 0.18, 0.02), hex_color("#1B2A33"), ao=0)   # keypad, proud of the panel
    return single("Door", b)


def mine():
    b = MeshBuilder()
    b.cylinder((0, 0, 0), (0, 0.06, 0), 0.15, 0.14, hex_color("#4F5A3A"), seg=12)
    b.cylinder((0, 0.06, 0), (0, 0.09, 0), 0.05, 0.05, hex_color("#2B2B2B"), seg=8)
    b.box((0, 0.095, 0), (0.03, 0.01, 0.03), hex_color("#C0392B"), ao=0)
    return single("Mine", b)
