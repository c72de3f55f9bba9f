"""The rules every level of a mission scene must keep before the scene is written. Each problem
names the level file and the item: "tools/levels/GamePlayMilitary/19.json: coverGroups[1] "Yard":
inactive, ...".

- The objective sources (enemies, prisoners, "Car" props and the helicopter) add up to the total the
  mission handler writes for the configuration (the catalogue's).
- Cover groups after the first are active in the file: the handler switches on only the first, and
  the cover-advance hook does nothing, so an inactive later group would never fight.
- Tags and kinds are spelled as the rules spell them ("SucideBomber", not "SuicideBomber").
- Hack volumes name the door they open, and a scene has at most one fence, enter door and sub door
  (and one of each toll gate): the player's trigger and the handler hold one of each. The Zombie
  scene's handler has no toll gates.
- No prisoner is on the enemy layer (a shot there would count it as an enemy).
- Every point the characters stand on or walk to, and every lamp and fire, lies on walkable ground:
  on a ground tile or a block's top within the walkable climb, where the slope is at most 45
  degrees, with room to stand under any block. (A height and slope rule: the scene's navigation
  mesh is the kit's.)
- Pieces of scenery are of a known kind (desert_env.py); where the scene bakes its navigation mesh
  about the start point ("navigation" in scene.json), every point of the level lies in that box.
- Desert configurations 0 and 1 have no level in the catalogue, yet a stale selection reaches them:
  the handler then writes no total, and the level screen's (6 and 10) stands, so their sources add
  up to that.
"""
import json
import math
import os

from .desert_env import OBJECTIVE_PROP_KINDS, PROP_PREFABS, environment_blocks, lint_pieces
from .levels import label
from .vocabulary import (DOOR_ROLES, ENEMY_KINDS, ENEMY_LAYER, OBJECTIVE_PROPS, OPENS, PICKUP_KINDS, PROP_KINDS,
                         VOLUME_KINDS, VOLUME_TAGS, suggest)

HERE = os.path.dirname(os.path.abspath(__file__))
CATALOGUE = os.path.join(HERE, "..", "levels", "catalogue.json")

WALKABLE_CLIMB = 0.4   # m between a point and the surface under it
MAX_SLOPE = 45.0       # degrees
HEADROOM = 1.8         # m of free height a character needs
DOOR_PREFABS = {"fence": "Fence", "enterDoor": "Door", "subDoor": "Door", "toll1": "TollGate", "toll2": "TollGate",
                "toll3": "TollGate"}
DOOR_PREFAB_NAMES = ("Door", "Gate", "Fence", "TollGate")
FIRST_DESERT_LEVEL = 2  # configurations below it have no catalogue level
OBJECTIVE_KINDS = OBJECTIVE_PROPS + OBJECTIVE_PROP_KINDS
ALL_PROP_KINDS = PROP_KINDS + tuple(PROP_PREFABS)


def load_catalogue(path=CATALOGUE):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def level_total(catalogue, mode, configuration):
    """(total, objective) the handler writes, or (None, None) when it writes none."""
    if mode == "Desert":
        for row in catalogue["desert"]:
            if row["configuration"] == configuration:
                return row["total"], row["objective"]
        screen = catalogue.get("desertScreenTotals", [])
        if 0 <= configuration < FIRST_DESERT_LEVEL and configuration < len(screen):
            return screen[configuration], None
        return None, None
    for row in catalogue["zombie"]:
        if row["index"] == configuration:
            return row["total"], row["objective"]
    # Later Zombie levels keep the level screen's total.
    screen = catalogue["zombieScreenTotals"]
    return (screen[configuration], None) if 0 <= configuration < len(screen) else (None, None)


# ---- walkable ground ----------------------------------------------------------------------------

class Ground:
    """The surfaces of one level: ground tiles (flat or a height grid) and block tops."""

    def __init__(self, environment):
        self.tiles = environment.get("ground", [])
        self.blocks = environment_blocks(environment)

    @staticmethod
    def tile_height(tile, x, z):
        cx, cz = tile["center"]
        w, d = tile["size"]
        u, v = (x - (cx - w / 2)) / w, (z - (cz - d / 2)) / d
        if not (0 <= u <= 1 and 0 <= v <= 1):
            return None
        base = tile.get("height", 0)
        grid = tile.get("heights")
        if not grid:
            return base
        rows, cols = len(grid), len(grid[0])
        fx, fz = u * (cols - 1), v * (rows - 1)
        ix, iz = min(int(fx), cols - 2), min(int(fz), rows - 2)
        tx, tz = fx - ix, fz - iz
        a = grid[iz][ix] * (1 - tx) + grid[iz][ix + 1] * tx
        b = grid[iz + 1][ix] * (1 - tx) + grid[iz + 1][ix + 1] * tx
        return base + a * (1 - tz) + b * tz

    @staticmethod
    def block_local(block, x, z):
        bx, _, bz = block["position"]
        yaw = math.radians(block.get("yaw", 0))
        dx, dz = x - bx, z - bz
        # Into the block's own axes (a yaw turns +z toward +x).
        return dx * math.cos(yaw) - dz * math.sin(yaw), dx * math.sin(yaw) + dz * math.cos(yaw)

    @classmethod
    def block_covers(cls, block, x, z):
        lx, lz = cls.block_local(block, x, z)
        w, _, d = block["size"]
        return abs(lx) <= w / 2 and abs(lz) <= d / 2

    def surfaces(self, x, z):
        """(height, slope in degrees, what) of every surface over (x, z)."""
        out = []
        e = 0.25
        for i, t in enumerate(self.tiles):
            h = self.tile_height(t, x, z)
            if h is None:
                continue
            hx = [self.tile_height(t, x + s, z) for s in (-e, e)]
            hz = [self.tile_height(t, x, z + s) for s in (-e, e)]
            gx = (hx[1] - hx[0]) / (2 * e) if None not in hx else 0
            gz = (hz[1] - hz[0]) / (2 * e) if None not in hz else 0
            out.append((h, math.degrees(math.atan(math.hypot(gx, gz))), label("environment: ground", i, t)))
        for i, b in enumerate(self.blocks):
            if self.block_covers(b, x, z):
                out.append((b["position"][1] + b["size"][1], 0.0, label("environment: blocks", i, b)))
        return out

    def problem(self, point):
        """Why a point is not walkable ground, or None."""
        x, y, z = point
        under = self.surfaces(x, z)
        near = [s for s in under if abs(y - s[0]) <= WALKABLE_CLIMB]
        if not near:
            if not under:
                return "is on no ground (no ground tile or block under it)"
            h = min(under, key=lambda s: abs(y - s[0]))[0]
            return "is %.2f m %s the ground under it (more than the %.1f m a character climbs)" % (
                abs(y - h), "above" if y > h else "below", WALKABLE_CLIMB)
        h, slope, what = min(near, key=lambda s: abs(y - s[0]))
        if slope > MAX_SLOPE:
            return "stands on a %.0f degree slope of %s (at most %.0f is walkable)" % (slope, what, MAX_SLOPE)
        for i, b in enumerate(self.blocks):
            bottom, top = b["position"][1], b["position"][1] + b["size"][1]
            if self.block_covers(b, x, z) and bottom < h + HEADROOM and top > h + 0.05:
                return "is inside %s" % label("environment: blocks", i, b)
        return None


# ---- the rules ----------------------------------------------------------------------------------

def lint_scene(scene, catalogue):
    """Every problem of the scene's levels as (file, "item: message")."""
    problems = []
    mode = scene.mode
    if mode not in ("Desert", "Zombie"):
        problems.append((os.path.join(scene.folder, "scene.json"),
                         "mode: expected \"Desert\" or \"Zombie\", got %s" % json.dumps(mode)))
        return problems
    doors_by_role = {}
    box = scene.settings.get("navigation")
    for level in scene.levels:
        problems.extend((level.path, p) for p in lint_level(level, mode, catalogue, scene.name))
        if box is not None:
            problems.extend((level.path, p) for p in lint_navigation_box(level, box))
        for i, door in enumerate(level.get("doors", [])):
            doors_by_role.setdefault(door["role"], []).append((level.path, label("doors", i, door)))
    for role, where in sorted(doors_by_role.items()):
        if role in DOOR_ROLES and len(where) > 1:
            for path, item in where[1:]:
                problems.append((path, "%s: a second %s in scene %s (the first is %s in %s); a scene has one" % (
                    item, role, scene.name, where[0][1], os.path.basename(where[0][0]))))
    roles = set(doors_by_role)
    for level in scene.levels:
        for i, v in enumerate(level.get("volumes", [])):
            want = OPENS.get(v.get("tag"))
            if want and want.startswith("toll") and mode == "Zombie":
                problems.append((level.path, "%s: a %s volume, but the Zombie scene's handler has no toll gates to open" % (
                    label("volumes", i, v), v["tag"])))
            elif want and want not in roles:
                problems.append((level.path, "%s: a %s volume, but scene %s has no %s door to open" % (
                    label("volumes", i, v), v["tag"], scene.name, want)))
    return problems


def lint_level(level, mode, catalogue, scene_name):
    out = []
    data = level.data
    c = level.configuration

    total, _ = level_total(catalogue, mode, c)
    if mode == "Desert":
        row = next((r for r in catalogue["desert"] if r["configuration"] == c), None)
        if row is None and 0 <= c < FIRST_DESERT_LEVEL:
            if scene_name == "GamePlayMilitary":
                out.append("configuration: %d is built by GamePlayDesert, not by GamePlayMilitary" % c)
        elif row is None:
            out.append("configuration: %d is no Desert level (the Desert levels build 2 to 19)" % c)
        elif scene_name in ("GamePlayDesert", "GamePlayMilitary") and row["scene"] != scene_name:
            out.append("configuration: %d is a level of %s, not of %s" % (c, row["scene"], scene_name))

    groups = data.get("coverGroups", [])
    enemies = [(g, i, e) for g in groups for i, e in enumerate(g.get("enemies", []))]
    prisoners = data.get("prisoners", [])
    props = data.get("props", [])
    objective_props = [p for p in props if p["kind"] in OBJECTIVE_KINDS]
    if total is not None:
        sources = len(enemies) + len(prisoners) + len(objective_props)
        if sources != total:
            out.append("objective sources: %d enemies + %d prisoners + %d objective props (\"Car\", \"Helicopter\") "
                       "= %d, but the level's total is %d" % (len(enemies), len(prisoners), len(objective_props),
                                                             sources, total))
    if not groups:
        out.append("coverGroups: none, but the mission handler switches on the level's first cover group")
    for gi, g in enumerate(groups):
        where = label("coverGroups", gi, g)
        if gi > 0 and not g.get("active", True):
            out.append("%s: inactive, but only the first cover group is switched on by the handler; "
                       "a later one must be active in the file" % where)
        for ei, e in enumerate(g.get("enemies", [])):
            ew = label(where + ": enemies", ei, e)
            if e["kind"] not in ENEMY_KINDS:
                out.append("%s: kind \"%s\" is no enemy (%s)%s" % (ew, e["kind"], ", ".join(ENEMY_KINDS),
                                                                  _did_you_mean(e["kind"], ENEMY_KINDS)))
            if "patrol" in e and e["patrol"] not in data.get("patrols", {}):
                out.append("%s: patrol \"%s\" is not among the level's patrols" % (ew, e["patrol"]))
            if e.get("layer", ENEMY_LAYER) != ENEMY_LAYER:
                out.append("%s: an enemy belongs on layer %d, where shots count it" % (ew, ENEMY_LAYER))

    for i, v in enumerate(data.get("volumes", [])):
        where = label("volumes", i, v)
        tag, kind = v.get("tag"), v.get("kind")
        if (tag is None) == (kind is None):
            out.append("%s: give a \"tag\" (%s) or a \"kind\" (%s)" % (where, ", ".join(VOLUME_TAGS),
                                                                      ", ".join(VOLUME_KINDS)))
            continue
        if tag is not None and tag not in VOLUME_TAGS:
            out.append("%s: tag \"%s\" is not a volume tag the rules know%s" % (where, tag, _did_you_mean(tag, VOLUME_TAGS)))
        if kind is not None and kind not in VOLUME_KINDS:
            out.append("%s: kind \"%s\" is no volume kind (%s)%s" % (where, kind, ", ".join(VOLUME_KINDS),
                                                                    _did_you_mean(kind, VOLUME_KINDS)))
        want = OPENS.get(tag)
        if want and v.get("opens") != want:
            out.append("%s: a %s volume opens the %s; \"opens\" says %s" % (where, tag, want, json.dumps(v.get("opens"))))
        if not want and "opens" in v:
            out.append("%s: \"opens\" is for the hack and toll volumes; a %s volume opens nothing" % (where, tag or kind))
        if tag == "Escape" and c != 19:
            out.append("%s: an \"Escape\" volume does something only in configuration 19" % where)
    for i, d in enumerate(data.get("doors", [])):
        where = label("doors", i, d)
        if d["role"] not in DOOR_ROLES:
            out.append("%s: role \"%s\" is no door the rules open (%s)%s" % (where, d["role"], ", ".join(DOOR_ROLES),
                                                                           _did_you_mean(d["role"], DOOR_ROLES)))
        if "prefab" in d and d["prefab"] not in DOOR_PREFAB_NAMES:
            out.append("%s: prefab \"%s\" is no door (%s)" % (where, d["prefab"], ", ".join(DOOR_PREFAB_NAMES)))
    for i, p in enumerate(props):
        if p["kind"] not in ALL_PROP_KINDS:
            out.append("%s: kind \"%s\" is no prop (%s)%s" % (label("props", i, p), p["kind"], ", ".join(ALL_PROP_KINDS),
                                                             _did_you_mean(p["kind"], ALL_PROP_KINDS)))
    for i, p in enumerate(data.get("pickups", [])):
        if p["kind"] not in PICKUP_KINDS:
            out.append("%s: kind \"%s\" is no pick-up (%s)%s" % (label("pickups", i, p), p["kind"],
                                                                ", ".join(PICKUP_KINDS), _did_you_mean(p["kind"], PICKUP_KINDS)))
    for i, p in enumerate(prisoners):
        where = label("prisoners", i, p)
        if p.get("layer") == ENEMY_LAYER:
            out.append("%s: on the enemy layer %d, where a shot would count the prisoner as a kill" % (where, ENEMY_LAYER))
        if len(p["escape"]) < 2:
            out.append("%s: an escape path needs two points or more" % where)

    out.extend(lint_pieces(data.get("environment", {})))
    ground = Ground(data.get("environment", {}))
    for item, point in walk_points(data):
        why = ground.problem(point)
        if why:
            out.append("%s: point %s %s" % (item, json.dumps([round(x, 3) for x in point]), why))
    # Lamps and fires stand on the ground they light, not in the air or inside a house.
    for key in ("lamps", "fires"):
        for i, item in enumerate(data.get("environment", {}).get(key, [])):
            why = ground.problem(item["position"])
            if why:
                out.append("%s: point %s %s" % (label("environment: " + key, i, item),
                                                json.dumps([round(x, 3) for x in item["position"]]), why))
    return out


def lint_navigation_box(level, box):
    """Points of the level outside the navigation box about its start point."""
    out = []
    centre, size = box.get("center", [0, 0, 0]), box.get("size", [0, 0, 0])
    sx, sy, sz = level.data["start"]["position"]
    lo = [sx + centre[0] - size[0] / 2, sy + centre[1] - size[1] / 2, sz + centre[2] - size[2] / 2]
    hi = [lo[0] + size[0], lo[1] + size[1], lo[2] + size[2]]
    points = list(walk_points(level.data))
    for i, v in enumerate(level.get("volumes", [])):
        points.append((label("volumes", i, v), v["position"]))
    for i, p in enumerate(level.get("props", [])):
        points.append((label("props", i, p), p["position"]))
    for item, p in points:
        if not all(lo[k] <= p[k] <= hi[k] for k in range(3)):
            out.append("%s: point %s is outside the navigation box about the start point (%s to %s)" % (
                item, json.dumps([round(x, 3) for x in p]), json.dumps([round(x, 1) for x in lo]),
                json.dumps([round(x, 1) for x in hi])))
    return out


def walk_points(data):
    """Every point a character stands on or walks to, with the item it belongs to."""
    yield "start: position", data["start"]["position"]
    for name, pts in sorted(data.get("patrols", {}).items()):
        for k, p in enumerate(pts):
            yield "patrols \"%s\"[%d]" % (name, k), p
    for gi, g in enumerate(data.get("coverGroups", [])):
        where = label("coverGroups", gi, g)
        for ei, e in enumerate(g.get("enemies", [])):
            yield label(where + ": enemies", ei, e), e["position"]
        for k, p in enumerate(g.get("coverPoints", [])):
            yield "%s: coverPoints[%d]" % (where, k), p
    for i, p in enumerate(data.get("prisoners", [])):
        where = label("prisoners", i, p)
        yield where, p["position"]
        for k, q in enumerate(p["escape"]):
            yield "%s: escape[%d]" % (where, k), q


def _did_you_mean(word, choices):
    s = suggest(word, choices)
    return "; did you mean \"%s\"?" % s if s else ""
