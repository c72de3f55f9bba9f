"""The Desert campaign's scenery: the outpost pieces of "GamePlayDesert" and the military base pieces
of "GamePlayMilitary", their day sky, sun and fog, their materials and the objective props of the
campaign (the cargo truck, the gas pump and the helicopter that flies in).

A level file places pieces by kind in its environment:

  "pieces": [{"kind": "Tent", "name": "Tent0", "position": [x, y, z], "yaw": 90,
              "size": [w, h, d], "material": "canvas"}]

A piece is one scene object named after it (its kind and number by default) at its position and
yaw, whose children are its parts: boxes with a collider and a mesh. "size" scales the pieces that
take one (walls, fences, rocks, slabs, buildings); "material" replaces the main material. The parts
are what the lint walks on and the navigation mesh is baked from; a later visual pass may swap a
piece's meshes for a model of its kind without touching the level files, as long as the part
colliders stay."""
import json
import math

from .builders import *  # noqa: F401,F403

# ---- pieces -------------------------------------------------------------------------------------
# Each builder gives the parts of a piece as (name, local centre of the base [x, y, z], size [w, h, d],
# material, yaw within the piece), with y the height of the part's base above the piece's position.

LOW_COVER = 1.1  # m: over a crouched eye, under a standing one (the kit's cover rule)


def _size(piece, default):
    return piece.get("size", default)


def _mat(piece, default):
    return piece.get("material", default)


def wall(p):
    w, h, d = _size(p, [10, 3, 0.6])
    m = _mat(p, "mudbrick")
    return [("Wall", (0, 0, 0), (w, h, d), m, 0), ("Cap", (0, h, 0), (w + 0.1, 0.15, d + 0.15), "mudbrick_dark", 0)]


def low_wall(p):
    w, h, d = _size(p, [3, LOW_COVER, 0.6])
    return [("Bags", (0, 0, 0), (w, h, d), _mat(p, "sandbag"), 0)]


def barrier(p):
    w, h, d = _size(p, [3.2, LOW_COVER, 0.7])
    return [("Base", (0, 0, 0), (w, h * 0.45, d), _mat(p, "concrete"), 0),
            ("Top", (0, h * 0.45, 0), (w, h * 0.55, d * 0.5), _mat(p, "concrete"), 0)]


def tent(p):
    w, h, d = _size(p, [5, 2.8, 4])
    m = _mat(p, "canvas")
    return [("Body", (0, 0, 0), (w, h * 0.6, d), m, 0), ("Ridge", (0, h * 0.6, 0), (w, h * 0.4, d * 0.55), m, 0),
            ("Pole", (0, h, 0), (0.12, 0.3, 0.12), "wood", 0)]


def container(p):
    w, h, d = _size(p, [2.5, 2.6, 6.1])
    return [("Box", (0, 0, 0), (w, h, d), _mat(p, "container_red"), 0),
            ("Doors", (0, 0.1, d / 2), (w * 0.9, h * 0.9, 0.06), "container_dark", 0)]


def truck(p):
    m = _mat(p, "truck_paint")
    return [("Chassis", (0, 0.35, 0), (2.4, 0.5, 7.4), "container_dark", 0),
            ("Cab", (0, 0.85, 2.7), (2.4, 1.9, 2.0), m, 0),
            ("Bed", (0, 0.85, -1.1), (2.4, 0.3, 5.2), m, 0),
            ("Cover", (0, 1.15, -1.1), (2.3, 1.8, 5.0), "canvas", 0),
            ("WheelsFront", (0, 0, 2.6), (2.5, 0.7, 0.9), "tyre", 0),
            ("WheelsBack", (0, 0, -2.4), (2.5, 0.7, 1.8), "tyre", 0)]


def watchtower(p):
    """Four legs, a platform at 5 m with a parapet of low cover round it, a roof on posts."""
    top = 5.0
    s = 3.6
    parts = []
    for i, (x, z) in enumerate(((-1.5, -1.5), (1.5, -1.5), (-1.5, 1.5), (1.5, 1.5))):
        parts.append(("Leg%d" % i, (x, 0, z), (0.3, top, 0.3), "wood", 0))
    parts.append(("Platform", (0, top, 0), (s, 0.3, s), "wood", 0))
    floor = top + 0.3
    parts += [("RailNorth", (0, floor, s / 2 - 0.1), (s, LOW_COVER, 0.2), "wood", 0),
              ("RailSouth", (0, floor, -s / 2 + 0.1), (s, LOW_COVER, 0.2), "wood", 0),
              ("RailEast", (s / 2 - 0.1, floor, 0), (0.2, LOW_COVER, s - 0.4), "wood", 0),
              ("RailWest", (-s / 2 + 0.1, floor, 0), (0.2, LOW_COVER, s - 0.4), "wood", 0)]
    for i, (x, z) in enumerate(((-1.6, -1.6), (1.6, -1.6), (-1.6, 1.6), (1.6, 1.6))):
        parts.append(("Post%d" % i, (x, floor + LOW_COVER, z), (0.15, 1.2, 0.15), "wood", 0))
    parts.append(("Roof", (0, floor + LOW_COVER + 1.2, 0), (s + 0.6, 0.2, s + 0.6), "canvas", 0))
    return parts


def tower_floor(position):
    """Where a soldier stands on a watchtower placed at `position`."""
    return [position[0], round(position[1] + 5.3, 3), position[2]]


def rock(p):
    w, h, d = _size(p, [4, 2, 3])
    m = _mat(p, "rock")
    return [("Base", (0, 0, 0), (w, h * 0.65, d), m, 0),
            ("Top", (w * 0.1, h * 0.65, -d * 0.05), (w * 0.7, h * 0.35, d * 0.7), m, 25)]


def crates(p):
    return [("Crate0", (0, 0, 0), (1.2, 1.2, 1.2), "crate", 0), ("Crate1", (1.25, 0, 0.1), (1.2, 1.2, 1.2), "crate", 10),
            ("Crate2", (0.6, 1.2, 0.05), (1.1, 1.1, 1.1), "crate", -8)]


def gas_station(p):
    """A roof on four posts over the fuel island (the pump itself is a prop of the level)."""
    w, h, d = _size(p, [8, 4.5, 6])
    parts = [("Island", (0, 0, 0), (w * 0.6, 0.2, 1.4), "concrete", 0),
             ("Canopy", (0, h, 0), (w, 0.4, d), "canopy", 0)]
    for i, (x, z) in enumerate(((-1, -1), (1, -1), (-1, 1), (1, 1))):
        parts.append(("Post%d" % i, (x * (w / 2 - 0.4), 0, z * (d / 2 - 0.4)), (0.3, h, 0.3), "gate_metal", 0))
    return parts


def fuel_tank(p):
    return [("Tank", (0, 0.5, 0), (2.4, 2.2, 6), "tank_white", 0), ("Cradle", (0, 0, 0), (2.6, 0.5, 5), "concrete", 0)]


def hut(p):
    w, h, d = _size(p, [6, 3, 5])
    m = _mat(p, "mudbrick")
    return [("Walls", (0, 0, 0), (w, h, d), m, 0), ("Roof", (0, h, 0), (w + 0.6, 0.25, d + 0.6), "roof", 0)]


def building(p):
    """A closed block of a building with a flat roof and a parapet (walk on the roof: its top)."""
    w, h, d = _size(p, [12, 4, 8])
    m = _mat(p, "concrete")
    return [("Walls", (0, 0, 0), (w, h, d), m, 0), ("Parapet", (0, h, 0), (w + 0.2, 0.3, d + 0.2), "concrete_dark", 0)]


def fence(p):
    """Chain-link fence: posts and a mesh panel, with barbed wire on top."""
    w, h, d = _size(p, [10, 3, 0.1])
    parts = [("Panel", (0, 0, 0), (w, h, d), _mat(p, "fence_wire"), 0),
             ("Wire", (0, h, 0), (w, 0.3, 0.3), "wire", 0)]
    posts = max(2, int(round(w / 3.5)) + 1)
    for i in range(posts):
        x = -w / 2 + w * i / (posts - 1)
        parts.append(("Post%d" % i, (x, 0, 0), (0.12, h + 0.3, 0.12), "gate_metal", 0))
    return parts


def slab(p):
    w, h, d = _size(p, [10, 0.1, 10])
    return [("Slab", (0, 0, 0), (w, h, d), _mat(p, "concrete"), 0)]


def helipad(p):
    s = _size(p, [16, 0.15, 16])
    return [("Pad", (0, 0, 0), s, "helipad", 0),
            ("MarkLeft", (-1.6, s[1], 0), (0.8, 0.02, 5), "paint_white", 0),
            ("MarkRight", (1.6, s[1], 0), (0.8, 0.02, 5), "paint_white", 0),
            ("MarkBar", (0, s[1], 0), (2.4, 0.02, 0.8), "paint_white", 0)]


def computer(p):
    return [("Desk", (0, 0, 0), (2.2, 0.8, 0.9), "gate_metal", 0), ("Screen", (0, 0.8, 0.2), (1.2, 0.7, 0.1), "screen", 0),
            ("Rack", (1.6, 0, 0.1), (0.7, 2.0, 0.8), "container_dark", 0)]


def lamp_post(p):
    return [("Pole", (0, 0, 0), (0.18, 6, 0.18), "gate_metal", 0), ("Head", (0, 6, 0.4), (0.4, 0.25, 1.0), "gate_metal", 0)]


def booth(p):
    """A guard booth, 3 x 3 m, its doorway in the south wall (-z)."""
    m = _mat(p, "concrete")
    h = 2.6
    return [("Back", (0, 0, 1.4), (3, h, 0.2), m, 0), ("Left", (-1.4, 0, 0), (0.2, h, 2.6), m, 0),
            ("Right", (1.4, 0, 0), (0.2, h, 2.6), m, 0),
            ("FrontLeft", (-1.0, 0, -1.4), (1.0, h, 0.2), m, 0), ("FrontRight", (1.0, 0, -1.4), (1.0, h, 0.2), m, 0),
            ("Lintel", (0, 2.2, -1.4), (1.0, 0.4, 0.2), m, 0),
            ("Roof", (0, h, 0), (3.4, 0.2, 3.4), "roof", 0)]


def cell(p):
    """A prison cell, 3 m wide and 3.5 m deep, open to the south (-z) through a barred front with a
    doorway in its middle."""
    m = _mat(p, "concrete")
    h = 3.0
    parts = [("Back", (0, 0, 1.75), (3, h, 0.25), m, 0), ("Left", (-1.5, 0, 0), (0.25, h, 3.5), m, 0),
             ("Right", (1.5, 0, 0), (0.25, h, 3.5), m, 0)]
    for i, x in enumerate((-1.2, -0.9, -0.6, 0.6, 0.9, 1.2)):
        parts.append(("Bar%d" % i, (x, 0, -1.75), (0.06, h, 0.06), "gate_metal", 0))
    parts.append(("Header", (0, 2.3, -1.75), (3, 0.7, 0.15), "gate_metal", 0))
    return parts


def stairs(p):
    """Steps up toward +z: "size" is [width, rise, run]; each step rises 0.25 m."""
    w, rise, run = _size(p, [1.4, 3.0, 4.8])
    n = max(1, int(round(rise / 0.25)))
    depth = run / n
    m = _mat(p, "concrete")
    return [("Step%d" % i, (0, 0, -run / 2 + depth * (i + 0.5)), (w, rise * (i + 1) / n, depth), m, 0)
            for i in range(n)]


PIECES = {
    "Wall": wall, "LowWall": low_wall, "Barrier": barrier, "Tent": tent, "Container": container, "Truck": truck,
    "Watchtower": watchtower, "Rock": rock, "Crates": crates, "GasStation": gas_station, "FuelTank": fuel_tank,
    "Hut": hut, "Building": building, "Fence": fence, "Slab": slab, "Helipad": helipad, "Computer": computer,
    "LampPost": lamp_post, "Booth": booth, "Cell": cell, "Stairs": stairs,
}
SIZED = ("Wall", "LowWall", "Barrier", "Tent", "Container", "Rock", "GasStation", "Hut", "Building", "Fence", "Slab",
         "Helipad", "Stairs")

def piece_name(piece, index):
    return piece.get("name", "%s%d" % (piece["kind"], index))


def _turn(yaw, x, z):
    """A local offset turned by the yaw (degrees; +z toward +x)."""
    a = math.radians(yaw)
    return x * math.cos(a) + z * math.sin(a), -x * math.sin(a) + z * math.cos(a)


def piece_blocks(piece, index=0):
    """The parts of a piece as the level format's blocks (world placement), for the lint."""
    px, py, pz = piece["position"]
    yaw = piece.get("yaw", 0)
    out = []
    for name, (lx, ly, lz), size, material, part_yaw in PIECES[piece["kind"]](piece):
        dx, dz = _turn(yaw, lx, lz)
        out.append({"name": "%s/%s" % (piece_name(piece, index), name), "position": [px + dx, py + ly, pz + dz],
                    "size": list(size), "yaw": yaw + part_yaw, "material": material})
    return out


def environment_blocks(environment):
    """The blocks of an environment with its pieces' parts."""
    blocks = list(environment.get("blocks", []))
    for i, p in enumerate(environment.get("pieces", [])):
        if p.get("kind") in PIECES:
            blocks.extend(piece_blocks(p, i))
    return blocks


def piece_objects(environment):
    out = []
    for i, p in enumerate(environment.get("pieces", [])):
        parts = []
        for name, (lx, ly, lz), size, material, part_yaw in PIECES[p["kind"]](p):
            parts.append(obj(name, [comp("BoxCollider"), mesh("Cube", material)], position=(lx, ly + size[1] / 2, lz),
                             rotation=(0, part_yaw, 0) if part_yaw else None, scale=size))
        yaw = p.get("yaw", 0)
        out.append(obj(piece_name(p, i), children=parts, position=p["position"], rotation=(0, yaw, 0) if yaw else None))
    return out


def lint_pieces(environment):
    """Problems of the pieces' kinds and sizes, as "environment: pieces[i]: ..." messages (their
    shapes are checked when the level is read)."""
    out = []
    for i, p in enumerate(environment.get("pieces", [])):
        where = "environment: pieces[%d]" % i + (" \"%s\"" % p["name"] if "name" in p else "")
        if p["kind"] not in PIECES:
            out.append("%s: kind %s is no piece (%s)" % (where, json.dumps(p["kind"]), ", ".join(sorted(PIECES))))
        elif "size" in p and p["kind"] not in SIZED:
            out.append("%s: a %s has no size to set" % (where, p["kind"]))
        elif "size" in p and not all(x > 0 for x in p["size"]):
            out.append("%s: size: every side must be above 0" % where)
    return out


# ---- objective props ----------------------------------------------------------------------------

def cargo_truck_prefab():
    """The enemies' cargo: a covered truck that counts toward the objective at its first hit (tagged
    "Car", as the rules count cargo) and burns out."""
    return obj("CargoTruck", [comp("BoxCollider", size=[2.4, 3.0, 7.4], center=[0, 1.5, 0]),
                              comp("ExplosiveProp", hitPoints=100, blastRadius=7, explosionDamage=250)], [
        obj("Chassis", [mesh("Cube", "container_dark")], position=(0, 0.6, 0), scale=(2.4, 0.5, 7.4)),
        obj("Cab", [mesh("Cube", "truck_paint")], position=(0, 1.8, 2.7), scale=(2.4, 1.9, 2.0)),
        obj("Cover", [mesh("Cube", "cargo_canvas")], position=(0, 2.05, -1.1), scale=(2.3, 1.8, 5.0)),
        obj("Crates", [mesh("Cube", "crate")], position=(0, 1.45, -3.7), scale=(2.0, 0.9, 0.4)),
        obj("Wheels", [mesh("Cube", "tyre")], position=(0, 0.35, 0), scale=(2.5, 0.7, 6.0)),
    ], tag="Car")


def gas_pump_prefab():
    """The outpost's fuel pump: counts at its first hit and goes up with the fuel."""
    return obj("GasPump", [comp("BoxCollider", size=[1.2, 2.2, 0.8], center=[0, 1.1, 0]),
                           comp("ExplosiveProp", hitPoints=60, blastRadius=9, explosionDamage=300)], [
        obj("Body", [mesh("Cube", "pump_red")], position=(0, 0.9, 0), scale=(1.0, 1.8, 0.7)),
        obj("Display", [mesh("Cube", "screen")], position=(0, 1.5, 0.36), scale=(0.6, 0.35, 0.02)),
        obj("Top", [mesh("Cube", "paint_white")], position=(0, 1.95, 0), scale=(1.1, 0.3, 0.8)),
        obj("Hose", [mesh("Cylinder", "tyre")], position=(0.55, 1.0, 0), scale=(0.08, 0.5, 0.08)),
    ], tag="Car")


def flying_helicopter_prefab():
    """The helicopter called in for backup: it flies in from the north-west over 14 s and hovers over
    its spot, a "Helicopter" explosive prop that counts when it explodes. Its explosion deactivates
    it and its HeliBlast sets the burning wreck where it was; the wreck falls to the ground."""
    far = [[0, -140, 45, 160], [6, -70, 30, 80], [11, -15, 12, 18], [14, 0, 0, 0], [17, 0, 1, 0], [20, 0, 0, 0]]
    return obj("FlyingHelicopter", [comp("Animator", defaultState="Arrive", states=["Arrive"],
                                         clips=[{"name": "Arrive", "length": 20,
                                                 "curves": [{"path": "Flying", "position": far}]}])], [
        obj("Flying", [comp("Rigidbody", isKinematic=True, useGravity=False),
                       comp("BoxCollider", size=[3, 2.5, 9], center=[0, 0, 0]),
                       comp("ExplosiveProp", hitPoints=300, blastRadius=8, explosionDamage=250, removeOnExplode=False),
                       comp("HeliBlast", destroyedHeli="Wreck", OriginalHeli="Flying", fireParticle="Wreck/Fire")], [
            obj("Body", [mesh("Cube", "heli_body")], scale=(2.6, 2.2, 6)),
            obj("Canopy", [mesh("Cube", "screen")], position=(0, 0.3, 2.6), scale=(2.0, 1.2, 1.2)),
            obj("Tail", [mesh("Cube", "heli_body")], position=(0, 0.4, -5), scale=(0.6, 0.6, 4)),
            obj("Fin", [mesh("Cube", "heli_body")], position=(0, 1.1, -6.8), scale=(0.15, 1.4, 0.8)),
            obj("Skids", [mesh("Cube", "gun_metal")], position=(0, -1.3, 0), scale=(2.4, 0.12, 5)),
            obj("Rotor", [mesh("Cube", "gun_metal")], position=(0, 1.3, 0), scale=(10, 0.05, 0.4)),
            obj("Rotor2", [mesh("Cube", "gun_metal")], position=(0, 1.3, 0), rotation=(0, 90, 0), scale=(10, 0.05, 0.4)),
        ], tag="Helicopter"),
        obj("Wreck", [comp("Rigidbody", mass=2000), comp("BoxCollider", size=[3, 1.5, 8], center=[0, 0, 0])], [
            obj("Body", [mesh("Cube", "wreck")], scale=(2.6, 1.5, 6)),
            obj("Tail", [mesh("Cube", "wreck")], position=(0.3, 0.1, -4.5), rotation=(0, 12, 8), scale=(0.6, 0.6, 3.5)),
            obj("Fire", [comp("ParticleSystem", emissionRate=20, startLifetime=1.5, startSpeed=2, startSize=1.4,
                              playOnAwake=False), mesh("Quad", "fire")], position=(0, 1.0, 0), active=False),
        ], active=False),
    ])


# Prop kinds of the level files -> prefab, and those that count toward the objective.
PROP_PREFABS = {"Cargo": "CargoTruck", "GasPump": "GasPump", "FlyingHelicopter": "FlyingHelicopter"}
OBJECTIVE_PROP_KINDS = tuple(PROP_PREFABS)


def desert_prefabs():
    return {"CargoTruck": cargo_truck_prefab(), "GasPump": gas_pump_prefab(),
            "FlyingHelicopter": flying_helicopter_prefab()}


# ---- look ---------------------------------------------------------------------------------------

def desert_materials():
    def standard(name, color):
        return {"name": name, "shader": "Standard", "colors": {"_Color": r3(color)}}

    return {m["name"]: m for m in [
        standard("mudbrick", (0.72, 0.58, 0.42, 1)),
        standard("mudbrick_dark", (0.6, 0.47, 0.34, 1)),
        standard("canvas", (0.62, 0.58, 0.44, 1)),
        standard("cargo_canvas", (0.42, 0.45, 0.3, 1)),
        standard("container_red", (0.6, 0.22, 0.15, 1)),
        standard("container_blue", (0.2, 0.33, 0.52, 1)),
        standard("container_green", (0.28, 0.4, 0.26, 1)),
        standard("container_dark", (0.18, 0.18, 0.18, 1)),
        standard("truck_paint", (0.5, 0.46, 0.32, 1)),
        standard("tyre", (0.08, 0.08, 0.08, 1)),
        standard("crate", (0.55, 0.42, 0.25, 1)),
        standard("canopy", (0.85, 0.85, 0.82, 1)),
        standard("tank_white", (0.88, 0.88, 0.85, 1)),
        standard("pump_red", (0.75, 0.12, 0.1, 1)),
        standard("paint_white", (0.95, 0.95, 0.92, 1)),
        standard("screen", (0.1, 0.25, 0.35, 1)),
        standard("concrete_dark", (0.48, 0.47, 0.44, 1)),
        standard("fence_wire", (0.55, 0.57, 0.58, 1)),
        standard("wire", (0.3, 0.3, 0.3, 1)),
        standard("helipad", (0.3, 0.31, 0.3, 1)),
        standard("dune", (0.8, 0.68, 0.48, 1)),
        standard("floor_tiles", (0.55, 0.55, 0.52, 1)),
        {"name": "desert_sky", "shader": "Skybox",
         "colors": {"_HorizonColor": r3((0.93, 0.86, 0.74, 1)), "_ZenithColor": r3((0.33, 0.55, 0.82, 1))}},
    ]}


def desert_look():
    """A hot, hazy day: a pale sky, a high warm sun, warm ambient light and a thin sand haze."""
    return [obj("Look", [comp("SceneRenderSettings", skybox="materials/desert_sky.json",
                              ambientLight=[0.46, 0.43, 0.38, 1], fog=True, fogColor=[0.9, 0.83, 0.7, 1],
                              fogDensity=0.0045)]),
            obj("Sun", [comp("Light", type="Directional", intensity=1.05, color=[1, 0.93, 0.8, 1])],
                position=(-150, 600, 60), rotation=(58, -35, 0))]
