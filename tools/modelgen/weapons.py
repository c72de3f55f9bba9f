"""The first-person rifles, the arms that hold them and the final-kill bullet.

A rifle's origin is its grip; +Z points down the barrel. Each rifle has the nodes "Stock", "Barrel"
and "Scope" (the parts the skins paint): each part's first primitive is its paint, which a
renderer's material replaces, and its second the bare metal and glass, which keep their colours."""
from .glb import Writer, quat_euler
from .shapes import MeshBuilder, hex_color

PAINT = (0.82, 0.82, 0.82, 1.0)   # multiplied by the skin's colour
METAL = hex_color("#43474D")
DARK = hex_color("#26282B")
GLASS = hex_color("#1E3A4A")
BRASS = hex_color("#B8892F")

# The muzzle of each rifle (z, metres from the grip), where the flash sits.
MUZZLE = {"sniper": 0.86, "carbine": 0.62, "marksman": 0.78, "heavy": 0.98}


def _scope(paint, metal, z0, z1, y, r, rings=True):
    metal.cylinder((0, y, z0), (0, y, z1), r, r, METAL, seg=10)
    metal.cylinder((0, y, z1), (0, y, z1 + 0.05), r, r * 1.45, METAL, seg=10)   # objective bell
    metal.cylinder((0, y, z0 - 0.06), (0, y, z0), r * 1.3, r, METAL, seg=10)     # eyepiece
    metal.cylinder((0, y, z1 + 0.05), (0, y, z1 + 0.054), r * 1.35, r * 1.35, GLASS, seg=10)
    metal.box((0, y + r + 0.012, (z0 + z1) / 2), (0.025, 0.024, 0.03), METAL)   # turret
    metal.box((r + 0.012, y, (z0 + z1) / 2), (0.024, 0.025, 0.03), METAL)
    if rings:
        for z in (z0 + 0.04, z1 - 0.04):
            paint.box((0, y - r - 0.01, z), (0.03, 0.03, 0.025), PAINT)


def rifle(kind):
    parts = {"Stock": (MeshBuilder(), MeshBuilder()), "Barrel": (MeshBuilder(), MeshBuilder()),
             "Scope": (MeshBuilder(), MeshBuilder())}
    sp, sm = parts["Stock"]
    bp, bm = parts["Barrel"]
    cp, cm = parts["Scope"]
    mz = MUZZLE[kind]
    if kind == "sniper":  # bolt action, long heavy barrel, big scope
        sp.box((0, -0.005, -0.22), (0.045, 0.11, 0.3), PAINT, taper=(1, 0.85))        # butt
        sp.box((0, 0.04, -0.18), (0.035, 0.03, 0.14), PAINT)                           # cheek rest, above the butt
        sp.box((0, -0.03, 0.0), (0.04, 0.09, 0.1), PAINT, rot=quat_euler(15, 0, 0))   # grip
        sp.box((0, 0.0, 0.22), (0.052, 0.06, 0.46), PAINT)                             # fore-end
        sm.box((0, -0.07, -0.36), (0.05, 0.12, 0.02), DARK)                             # butt pad
        bm.box((0, 0.035, 0.08), (0.045, 0.045, 0.22), METAL)                           # action
        bm.cylinder((0.03, 0.04, 0.02), (0.07, 0.02, 0.02), 0.006, 0.006, METAL, seg=6)  # bolt handle
        bm.sphere((0.075, 0.018, 0.02), (0.012, 0.012, 0.012), METAL, rings=3, seg=6)
        bm.cylinder((0, 0.035, 0.19), (0, 0.035, mz - 0.04), 0.014, 0.011, METAL, seg=8)
        bm.cylinder((0, 0.035, mz - 0.05), (0, 0.035, mz), 0.016, 0.016, DARK, seg=8)  # brake
        bm.box((0, -0.01, 0.05), (0.035, 0.03, 0.05), DARK)                             # trigger guard
        _scope(cp, cm, -0.02, 0.22, 0.1, 0.021)
    elif kind == "carbine":  # short semi-auto with a magazine and a low scope
        sp.box((0, -0.01, -0.2), (0.04, 0.1, 0.22), PAINT, taper=(1, 0.7))
        sp.box((0, -0.06, 0.0), (0.035, 0.1, 0.05), PAINT, rot=quat_euler(18, 0, 0))
        sp.box((0, 0.01, 0.24), (0.044, 0.06, 0.26), PAINT)                            # inside the receiver's sides
        bm.box((0, 0.02, 0.06), (0.05, 0.07, 0.22), METAL)
        bm.box((0, -0.08, 0.09), (0.03, 0.14, 0.06), DARK, rot=quat_euler(-12, 0, 0))  # magazine
        bm.cylinder((0, 0.025, 0.37), (0, 0.025, mz - 0.03), 0.011, 0.01, METAL, seg=8)
        bm.cylinder((0, 0.025, mz - 0.04), (0, 0.025, mz), 0.014, 0.014, DARK, seg=8)
        bm.box((0, 0.06, 0.125), (0.02, 0.012, 0.34), DARK)                             # rail
        _scope(cp, cm, 0.0, 0.16, 0.09, 0.017)
    elif kind == "marksman":  # thumbhole stock, long magazine, muzzle brake
        sp.box((0, 0.0, -0.24), (0.045, 0.12, 0.22), PAINT, taper=(1, 0.9))
        sp.box((0, -0.05, -0.08), (0.04, 0.05, 0.16), PAINT)                            # thumbhole bar
        sp.box((0, 0.03, 0.28), (0.05, 0.065, 0.34), PAINT)
        bm.box((0, 0.03, 0.05), (0.044, 0.07, 0.26), METAL)      # inside the fore-end's sides
        bm.box((0, -0.085, 0.08), (0.03, 0.17, 0.07), DARK, rot=quat_euler(-8, 0, 0))
        bm.cylinder((0, 0.04, 0.45), (0, 0.04, mz - 0.06), 0.012, 0.011, METAL, seg=8)
        bm.box((0, 0.04, mz - 0.03), (0.034, 0.024, 0.06), DARK)                        # brake
        bm.box((0, -0.02, 0.5), (0.02, 0.07, 0.02), DARK)                               # bipod folded
        _scope(cp, cm, -0.01, 0.24, 0.11, 0.019)
    else:  # heavy: anti-materiel, huge brake, bipod, long scope
        sp.box((0, 0.0, -0.26), (0.05, 0.12, 0.24), PAINT)
        sp.box((0, 0.02, 0.0), (0.06, 0.09, 0.3), PAINT)
        sp.box((0, -0.06, 0.0), (0.04, 0.1, 0.05), PAINT, rot=quat_euler(15, 0, 0))
        bm.box((0, 0.032, 0.2), (0.064, 0.074, 0.2), METAL)     # proud of the stock's faces
        bm.box((0, -0.09, 0.1), (0.04, 0.12, 0.09), DARK)
        bm.cylinder((0, 0.04, 0.3), (0, 0.04, mz - 0.09), 0.018, 0.015, METAL, seg=8)
        bm.box((0, 0.04, mz - 0.045), (0.07, 0.04, 0.09), DARK)
        for x in (-0.02, 0.02):
            bm.cylinder((x, 0.0, 0.55), (x * 3, -0.05, 0.75), 0.006, 0.006, DARK, seg=5)
        _scope(cp, cm, -0.04, 0.26, 0.12, 0.023)
    w = Writer(gap=0.002)  # held at arm's length
    paint = w.material("Paint", (1, 1, 1, 1), roughness=0.7)
    bare = w.material("Metal", (1, 1, 1, 1), roughness=0.35, metallic=0.6)
    root = w.node("Rifle")
    tris = 0
    for name in ("Stock", "Barrel", "Scope"):
        p, m = parts[name]
        tris += p.triangles() + m.triangles()
        mesh = w.mesh(name, [(p, paint), (m, bare)])
        w.node(name, root, mesh=mesh)
    w.node("Muzzle", root, translation=(0, 0.035, mz))
    return w.bytes(), tris


def arms():
    """The player's forearms and gloved hands: the right at the grip, the left under the fore-end."""
    sleeve, cuff, glove = hex_color("#4C5632"), hex_color("#3A4126"), hex_color("#2A2A2A")
    w = Writer(gap=0.002)  # held at arm's length
    mat = w.material("Arms", (1, 1, 1, 1), roughness=0.9)
    root = w.node("Arms")
    tris = 0
    for name, hand, elbow in (("RightArm", (0.0, -0.05, 0.0), (0.1, -0.25, -0.3)),
                              ("LeftArm", (0.0, -0.04, 0.3), (-0.17, -0.28, 0.02))):
        b = MeshBuilder()
        wrist = tuple(h + (e - h) * 0.22 for h, e in zip(hand, elbow))
        b.cylinder(wrist, elbow, 0.042, 0.055, sleeve, seg=10)
        cuff_at = tuple(wv + (wv - e) * 0.01 for wv, e in zip(wrist, elbow))  # past the sleeve's end
        b.cylinder(cuff_at, tuple(wv + (e - wv) * 0.15 for wv, e in zip(wrist, elbow)), 0.047, 0.047, cuff, seg=10)
        b.box(hand, (0.07, 0.06, 0.1), glove)
        for k in range(4):  # fingers wrapped round the stock
            b.box((hand[0] - 0.03, hand[1] - 0.007, hand[2] - 0.03 + k * 0.02), (0.02, 0.05, 0.016), glove)  # below the palm
        b.box((hand[0] + 0.03, hand[1] + 0.01, hand[2] + 0.02), (0.018, 0.02, 0.05), glove)   # thumb
        b.cylinder(hand, wrist, 0.03, 0.04, glove, seg=8)
        tris += b.triangles()
        w.node(name, root, mesh=w.mesh(name, [(b, mat)]))
    return w.bytes(), tris


def bullet():
    """The final-kill bullet: a 0.05 m brass case under a copper ogive, pointing along +Z."""
    b = MeshBuilder()
    b.cylinder((0, 0, -0.03), (0, 0, 0.01), 0.0062, 0.0062, BRASS, seg=12)
    b.cylinder((0, 0, -0.032), (0, 0, -0.03), 0.0066, 0.0066, BRASS, seg=12)
    b.cylinder((0, 0, 0.01), (0, 0, 0.022), 0.0058, 0.0045, hex_color("#B0643A"), seg=12, caps=False)
    b.cylinder((0, 0, 0.022), (0, 0, 0.032), 0.0045, 0.0005, hex_color("#B0643A"), seg=12)
    w = Writer(gap=0.002)  # held at arm's length
    mat = w.material("Bullet", (1, 1, 1, 1), roughness=0.3, metallic=0.8)
    w.node("Bullet", mesh=w.mesh("Bullet", [(b, mat)]))
    return w.bytes(), b.triangles()
