"""People on one skeleton: the soldier, the zombie and the prisoner, with their clips.

The skeleton stands in its bind pose with the arms down; every clip starts from a carrying pose.
Heights follow the art guide: 1.8 m with the helmet, the head's centre at 1.68 m (where the head
zone of the scene sits), eyes at 1.65 m, shoulders 0.45 m across."""
import math

from .glb import Writer, quat_euler
from .shapes import MeshBuilder, hex_color, shade

# name, parent, head position in the bind pose (engine axes, metres)
SKELETON = [
    ("Hips", None, (0.0, 0.95, 0.0)),
    ("Spine", "Hips", (0.0, 1.08, 0.0)),
    ("Chest", "Spine", (0.0, 1.28, 0.0)),
    ("Neck", "Chest", (0.0, 1.50, 0.0)),
    ("Head", "Neck", (0.0, 1.60, 0.0)),
    ("LeftUpperArm", "Chest", (-0.21, 1.45, 0.0)),
    ("LeftLowerArm", "LeftUpperArm", (-0.23, 1.17, 0.0)),
    ("LeftHand", "LeftLowerArm", (-0.24, 0.92, 0.0)),
    ("RightUpperArm", "Chest", (0.21, 1.45, 0.0)),
    ("RightLowerArm", "RightUpperArm", (0.23, 1.17, 0.0)),
    ("RightHand", "RightLowerArm", (0.24, 0.92, 0.0)),
    ("LeftUpperLeg", "Hips", (-0.1, 0.92, 0.0)),
    ("LeftLowerLeg", "LeftUpperLeg", (-0.1, 0.5, 0.0)),
    ("LeftFoot", "LeftLowerLeg", (-0.1, 0.09, 0.0)),
    ("RightUpperLeg", "Hips", (0.1, 0.92, 0.0)),
    ("RightLowerLeg", "RightUpperLeg", (0.1, 0.5, 0.0)),
    ("RightFoot", "RightLowerLeg", (0.1, 0.09, 0.0)),
    ("Weapon", "Chest", (0.1, 1.2, 0.28)),
]
BONE = {name: i for i, (name, _, _) in enumerate(SKELETON)}
HEAD_AT = dict((n, p) for n, _, p in SKELETON)
FPS = 30


def limb(b, bone, a, c, r0, r1, color, seg=8):
    b.cylinder(a, c, r0, r1, color, BONE[bone], seg=seg)


def body(b, cloth, vest, webbing, skin, boots, helmet=None, hair=None, gloves=None, torn=False):
    """The shared figure; pieces vary by the colours given."""
    H = HEAD_AT
    # pelvis and belt
    b.box((0, 0.93, 0), (0.34, 0.2, 0.22), cloth, bone=BONE["Hips"])
    b.box((0, 1.02, 0), (0.38, 0.05, 0.26), webbing, bone=BONE["Hips"], ao=0)
    # torso: waist to shoulders, a trunk wider at the top
    b.box((0, 1.18, 0), (0.32, 0.22, 0.21), cloth, bone=BONE["Spine"], taper=(1.15, 1.05))
    b.box((0, 1.39, 0), (0.4, 0.22, 0.23), cloth, bone=BONE["Chest"], taper=(0.95, 0.95))
    if vest:
        b.box((0, 1.3, 0), (0.42, 0.34, 0.27), vest, bone=BONE["Chest"], taper=(0.95, 0.9))
        for x in (-0.12, 0.0, 0.12):  # magazine pouches on the chest
            b.box((x, 1.23, 0.15), (0.09, 0.12, 0.05), webbing, bone=BONE["Chest"])
        for x in (-0.13, 0.13):  # shoulder straps
            b.box((x, 1.47, 0), (0.06, 0.03, 0.25), webbing, bone=BONE["Chest"], ao=0)
        b.box((0, 1.3, -0.16), (0.26, 0.24, 0.07), webbing, bone=BONE["Chest"])  # back pack
    if torn:
        b.box((0.06, 1.12, 0.11), (0.12, 0.1, 0.01), hex_color("#5A0F0F"), bone=BONE["Spine"], ao=0)
    # neck and head
    limb(b, "Neck", (0, 1.47, 0), (0, 1.59, 0), 0.055, 0.05, skin)
    b.sphere((0, 1.68, 0.005), (0.1, 0.118, 0.11), skin, BONE["Head"], rings=7, seg=10)
    b.box((0, 1.66, 0.108), (0.025, 0.04, 0.03), shade(skin, 0.92), bone=BONE["Head"], ao=0)  # nose
    for x in (-0.038, 0.038):  # eyes
        b.box((x, 1.695, 0.106), (0.022, 0.012, 0.016), hex_color("#1C1A18"), bone=BONE["Head"], ao=0)
    if helmet:
        b.sphere((0, 1.716, 0), (0.128, 0.114, 0.138), helmet, BONE["Head"], rings=4, seg=12, cut=0.0)
        b.cylinder((0, 1.705, 0), (0, 1.725, 0), 0.152, 0.146, shade(helmet, 0.85), BONE["Head"], seg=12)
        b.box((0, 1.64, 0.0), (0.2, 0.012, 0.012), webbing, bone=BONE["Head"], ao=0)  # chin strap
    elif hair:
        b.sphere((0, 1.71, -0.01), (0.117, 0.102, 0.127), hair, BONE["Head"], rings=4, seg=10, cut=0.1)
    # arms
    for side, s in (("Left", -1), ("Right", 1)):
        up, lo, hand = H[side + "UpperArm"], H[side + "LowerArm"], H[side + "Hand"]
        b.sphere(up, (0.065, 0.065, 0.065), cloth, BONE[side + "UpperArm"], rings=4, seg=8)
        limb(b, side + "UpperArm", up, lo, 0.058, 0.05, cloth)
        limb(b, side + "LowerArm", lo, (hand[0], hand[1] + 0.02, hand[2]), 0.048, 0.04,
             skin if torn else cloth)
        b.box((hand[0], hand[1] - 0.06, 0.0), (0.05, 0.13, 0.09), gloves or skin, bone=BONE[side + "Hand"])
        # legs and boots
        hip, knee, ankle = H[side + "UpperLeg"], H[side + "LowerLeg"], H[side + "Foot"]
        limb(b, side + "UpperLeg", hip, knee, 0.078, 0.062, cloth)
        limb(b, side + "LowerLeg", knee, (ankle[0], ankle[1] + 0.06, ankle[2]), 0.058, 0.047, cloth)
        b.box((s * 0.1, 0.1, 0.0), (0.09, 0.1, 0.12), boots, bone=BONE[side + "LowerLeg"])
        b.box((s * 0.1, 0.045, 0.04), (0.11, 0.09, 0.27), boots, bone=BONE[side + "Foot"])
        if vest:  # knee pads
            b.box((knee[0], knee[1], 0.055), (0.09, 0.1, 0.03), webbing, bone=BONE[side + "LowerLeg"])


def carried_rifle(b, bone="Weapon"):
    """An assault rifle 1.1 m long on the weapon bone, muzzle forward."""
    k = BONE[bone]
    o = HEAD_AT[bone]
    metal, dark, wood = hex_color("#2B2D30"), hex_color("#1B1C1E"), hex_color("#5C4129")

    def at(x, y, z):
        return (o[0] + x, o[1] + y, o[2] + z)
    b.box(at(0, 0, 0.025), (0.064, 0.08, 0.33), metal, bone=k)  # clear of the pouches' sides             # receiver
    b.box(at(0, -0.01, -0.28), (0.045, 0.1, 0.26), wood, bone=k, taper=(1, 0.8))  # stock
    b.box(at(0, 0.0, 0.3), (0.06, 0.065, 0.22), wood, bone=k)             # handguard
    b.cylinder(at(0, 0.01, 0.4), at(0, 0.01, 0.72), 0.012, 0.011, dark, k, seg=6)  # barrel
    b.box(at(0, -0.1, 0.06), (0.035, 0.14, 0.07), dark, bone=k, rot=quat_euler(-15, 0, 0))  # magazine
    b.box(at(0, -0.07, -0.06), (0.03, 0.08, 0.04), dark, bone=k)          # grip
    b.box(at(0, 0.055, 0.02), (0.02, 0.03, 0.2), dark, bone=k)            # rail


# ---- clips: each a function of time giving bone rotations (Euler degrees) and a hips offset ----

HOLD = {  # the rifle across the chest
    "LeftUpperArm": (-55, 0, -10), "LeftLowerArm": (-55, 25, 0), "LeftHand": (0, 0, 0),
    "RightUpperArm": (-20, 0, 15), "RightLowerArm": (-75, -20, 0),
}
AIM = {  # the rifle at the shoulder
    "LeftUpperArm": (-80, -20, -5), "LeftLowerArm": (-20, 30, 0),
    "RightUpperArm": (-50, 30, 40), "RightLowerArm": (-80, -10, 0),
    "Weapon": (0, 0, 0), "Chest": (0, 8, 0), "Head": (5, -8, 0),
}


def merge(*poses):
    out = {}
    for p in poses:
        for k, v in p.items():
            base = out.get(k, (0, 0, 0))
            out[k] = (base[0] + v[0], base[1] + v[1], base[2] + v[2])
    return out


def gait(phase, stride, knee, lean, bob, arm_swing=0.0):
    s = math.sin(2 * math.pi * phase)
    c = math.cos(2 * math.pi * phase)
    pose = {
        "LeftUpperLeg": (-stride * s, 0, 0), "RightUpperLeg": (stride * s, 0, 0),
        "LeftLowerLeg": (knee * max(0.0, c), 0, 0), "RightLowerLeg": (knee * max(0.0, -c), 0, 0),
        "LeftFoot": (stride * 0.3 * s, 0, 0), "RightFoot": (-stride * 0.3 * s, 0, 0),
        "Spine": (lean, 4 * s, 0), "Chest": (0, -4 * s, 0),
    }
    if arm_swing:
        pose["LeftUpperArm"] = (arm_swing * s, 0, 0)
        pose["RightUpperArm"] = (-arm_swing * s, 0, 0)
    return pose, (0, -bob * abs(c), 0)


def clip_soldier(name, t, length):
    p = t / length
    if name == "idle":
        return merge(HOLD, {"Chest": (1.5 * math.sin(2 * math.pi * p), 0, 0)}), (0, 0, 0)
    if name == "walk":
        g, off = gait(p, 24, 35, 3, 0.03)
        return merge(HOLD, g), off
    if name == "run":
        g, off = gait(p, 42, 70, 12, 0.06)
        return merge(HOLD, g, {"LeftUpperArm": (-10, 0, 0)}), off
    if name in ("aim", "shoot"):
        kick = 0.0
        if name == "shoot":
            kick = max(0.0, 1.0 - p * 5.0)  # a shot at the start of every loop
        return merge(AIM, {"Chest": (-4 * kick, 0, 0), "RightUpperArm": (-8 * kick, 0, 0)}), (0, 0, -0.02 * kick)
    if name == "fire":
        kick = max(0.0, 1.0 - p * 2.5)
        return merge(AIM, {"Chest": (-6 * kick, 0, 0), "Head": (-4 * kick, 0, 0)}), (0, 0, -0.03 * kick)
    if name == "reload":
        lift = math.sin(math.pi * p)
        return merge(HOLD, {"LeftUpperArm": (30 * lift, 0, 10 * lift), "LeftLowerArm": (-30 * lift, 0, 0),
                            "Head": (20 * lift, 0, 0), "Weapon": (0, 0, 25 * lift)}), (0, 0, 0)
    if name == "hit":
        j = math.sin(math.pi * p)
        return merge(HOLD, {"Spine": (-12 * j, 0, 0), "Chest": (-10 * j, 8 * j, 0), "Head": (-15 * j, 0, 0)}), (0, 0, -0.05 * j)
    if name in ("death_forward", "death_back"):
        s = min(1.0, p * 1.4)
        e = s * s * (3 - 2 * s)
        sign = 1 if name == "death_forward" else -1
        pose = merge(HOLD, {"Hips": (sign * 80 * e, 0, 0), "Spine": (sign * 10 * e, 0, 0),
                            "LeftUpperLeg": (-sign * 20 * e, 0, 0), "RightUpperLeg": (-sign * 10 * e, 0, 0),
                            "LeftLowerLeg": (30 * e, 0, 0), "RightLowerLeg": (40 * e, 0, 0),
                            "Head": (sign * 20 * e, 0, 0), "RightUpperArm": (-40 * e, 0, 30 * e)})
        return pose, (0, -0.78 * e, sign * 0.35 * e)
    raise KeyError(name)


def clip_zombie(name, t, length):
    p = t / length
    reach = {"LeftUpperArm": (-80, 0, 0), "RightUpperArm": (-75, 0, 0),
             "LeftLowerArm": (-10, 0, 0), "RightLowerArm": (-15, 0, 0), "Head": (15, 10, 10)}
    if name == "Shamble":
        g, off = gait(p, 16, 25, 14, 0.04)
        g["Spine"] = (14, 10 * math.sin(2 * math.pi * p), 6)
        return merge(reach, g), off
    if name == "Lunge":
        g, off = gait(p, 36, 60, 25, 0.06)
        return merge(reach, g), off
    if name == "Attack":
        j = math.sin(math.pi * p)
        return merge(reach, {"LeftUpperArm": (-40 * j, 0, 20 * j), "RightUpperArm": (-30 * j, 0, -20 * j),
                             "Spine": (20 * j, 0, 0)}), (0, 0, 0.05 * j)
    if name == "Hit":
        j = math.sin(math.pi * p)
        return merge(reach, {"Spine": (-15 * j, 0, 0), "Head": (-20 * j, 0, 0)}), (0, 0, -0.06 * j)
    if name == "Idle":
        return merge(reach, {"Spine": (14 + 3 * math.sin(2 * math.pi * p), 0, 5)}), (0, 0, 0)
    if name in ("Death", "death_back"):
        s = min(1.0, p * 1.4)
        e = s * s * (3 - 2 * s)
        sign = 1 if name == "Death" else -1
        return merge(reach, {"Hips": (sign * 85 * e, 0, 0), "LeftLowerLeg": (40 * e, 0, 0)}), (0, -0.8 * e, sign * 0.3 * e)
    raise KeyError(name)


def clip_prisoner(name, t, length):
    p = t / length
    tied = {"LeftUpperArm": (10, 0, 8), "RightUpperArm": (10, 0, -8), "LeftLowerArm": (-20, -40, 0),
            "RightLowerArm": (-20, 40, 0), "Head": (12, 0, 0)}
    if name == "Idle":
        return merge(tied, {"Chest": (2 * math.sin(2 * math.pi * p), 0, 0)}), (0, 0, 0)
    if name == "Walk":
        g, off = gait(p, 24, 35, 6, 0.03)
        return merge(tied, g), off
    if name == "Run":
        g, off = gait(p, 40, 65, 14, 0.06)
        return merge(tied, g), off
    if name == "Death":
        e = min(1.0, p * 1.4)
        return merge(tied, {"Hips": (80 * e, 0, 0)}), (0, -0.8 * e, 0.3 * e)
    raise KeyError(name)


def write_character(builder, clips, clip_fn, name="Body"):
    w = Writer(gap=0.005)  # a figure at 150 m: a depth step is near 5 mm
    mat = w.material(name, (1, 1, 1, 1), roughness=0.85)
    root = w.node(name + "Root")
    nodes = []
    for bname, parent, head in SKELETON:
        if parent is None:
            nodes.append(w.node(bname, root, translation=head))
        else:
            ph = HEAD_AT[parent]
            nodes.append(w.node(bname, nodes[BONE[parent]], translation=tuple(h - q for h, q in zip(head, ph))))
    inv = []
    for _, _, head in SKELETON:
        inv.append([[1, 0, 0, -head[0]], [0, 1, 0, -head[1]], [0, 0, 1, -head[2]], [0, 0, 0, 1]])
    skin = w.skin(name + "Skin", nodes, inv)
    mesh = w.mesh(name, [(builder, mat)])
    w.node(name + "Mesh", root, mesh=mesh, skin=skin)
    for cname, length in clips:
        n = max(2, int(round(length * FPS)) + 1)
        times = [length * i / (n - 1) for i in range(n)]
        samples = [clip_fn(cname, t, length) for t in times]
        moved = sorted({b for pose, _ in samples for b in pose})
        tracks = []
        for bname in moved:
            rots = [quat_euler(*pose.get(bname, (0, 0, 0))) for pose, _ in samples]
            tracks.append((nodes[BONE[bname]], "rotation", times, rots))
        if any(any(abs(c) > 1e-6 for c in off) for _, off in samples):
            hips = HEAD_AT["Hips"]
            tracks.append((nodes[BONE["Hips"]], "translation", times,
                           [tuple(h + o for h, o in zip(hips, off)) for _, off in samples]))
        w.animation(cname, tracks)
    return w.bytes()


SOLDIER_CLIPS = [("idle", 2.0), ("walk", 1.0), ("run", 0.6), ("aim", 1.0), ("shoot", 0.5), ("fire", 0.3),
                 ("reload", 2.0), ("hit", 0.4), ("death_forward", 1.2), ("death_back", 1.2)]
ZOMBIE_CLIPS = [("Idle", 2.0), ("Shamble", 1.4), ("Lunge", 0.7), ("Attack", 0.8), ("Hit", 0.4), ("Death", 1.2),
                ("death_back", 1.2)]
PRISONER_CLIPS = [("Idle", 2.0), ("Walk", 1.0), ("Run", 0.6), ("Death", 1.2)]


def soldier():
    b = MeshBuilder(skinned=True)
    body(b, cloth=hex_color("#4E5B33"), vest=hex_color("#3C4428"), webbing=hex_color("#2C311F"),
         skin=hex_color("#C89B7B"), boots=hex_color("#2A241E"), helmet=hex_color("#465030"),
         gloves=hex_color("#2B2B2B"))
    carried_rifle(b)
    return write_character(b, SOLDIER_CLIPS, clip_soldier, "Soldier"), b.triangles()


def zombie():
    b = MeshBuilder(skinned=True)
    body(b, cloth=hex_color("#4A4F57"), vest=None, webbing=hex_color("#33302B"), skin=hex_color("#7C8C6A"),
         boots=hex_color("#3A3128"), hair=hex_color("#2E2A24"), torn=True)
    return write_character(b, ZOMBIE_CLIPS, clip_zombie, "Zombie"), b.triangles()


def prisoner():
    b = MeshBuilder(skinned=True)
    body(b, cloth=hex_color("#D9782D"), vest=None, webbing=hex_color("#6B4A2E"), skin=hex_color("#B98A6A"),
         boots=hex_color("#3B3B3B"), hair=hex_color("#2A2420"))
    return write_character(b, PRISONER_CLIPS, clip_prisoner, "Prisoner"), b.triangles()
