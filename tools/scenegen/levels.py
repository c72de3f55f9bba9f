"""Level data files: one JSON file per level of a mission scene.

A scene's levels live in one folder, LEVELS/<scene>/, beside a scene.json that says which mission
handler the scene has ({"mode": "Desert"} for the Desert and Military scenes, {"mode": "Zombie"}) and,
optionally, "night": true. Each level is <configuration>.json:

{
 "configuration": 3,                          the scene configuration; the file's name
 "comment": "...",
 "start": {"position": [x, y, z], "yaw": 90},  the player's start point (feet)
 "environment": {
   "ground": [{"name": "Yard", "center": [x, z], "size": [w, d], "height": 0, "material": "sand",
               "heights": [[...], ...]}],      flat at "height", or an n x n height grid (rows along z, metres above it)
   "blocks": [{"name": "Barracks", "position": [x, y, z], "size": [w, h, d], "yaw": 0, "material": "concrete"}],
   "lamps": [{"name": "Lamp0", "position": [x, y, z], "yaw": 0}],   street lamps (night_env.py), light hung toward +z
   "fires": [{"name": "Fire0", "position": [x, y, z]}],             burning drums
   "pieces": [{"kind": "Tent", "position": [x, y, z], "yaw": 0}]   scenery by kind (desert_env.py)
 },                                            blocks stand on "position" (the middle of their base)
 "patrols": {"Yard": [[x, y, z], ...]},
 "coverGroups": [{"name": "Gate", "active": true, "coverPoints": [[x, y, z], ...],
                  "enemies": [{"kind": "Soldier", "position": [x, y, z], "yaw": 180, "patrol": "Yard"}]}],
 "volumes": [{"tag": "FenceTrigger", "position": [x, y, z], "size": [w, h, d], "opens": "fence"},
             {"kind": "GameOver", "position": [x, y, z], "size": [w, h, d]}],
 "doors": [{"role": "fence", "prefab": "Fence", "position": [x, y, z], "yaw": 0}],
 "prisoners": [{"name": "Pilot", "position": [x, y, z], "yaw": 0, "escape": [[x, y, z], ...]}],
 "mines": [{"name": "M1", "position": [x, y, z]}],
 "props": [{"kind": "Car", "position": [x, y, z], "yaw": 30}],
 "pickups": [{"kind": "Ammo", "amount": 30, "position": [x, y, z]}]
}

Points are where feet stand; yaw is in degrees about the vertical. Objects of every level are in the
scene at once: levels that share a scene keep to their own part of it.

- coverGroups: in order; the mission handler switches on the first, the file decides the others
  ("active", default true). Enemy kinds: "Soldier", "Zombie", "Bomber" (a bomber wears its
  "SucideBomber" vest).
- volumes: a "tag" of the player's trigger rules ("FenceTrigger", "EnterDoorTrigger",
  "ExitDoorTrigger", "SubDoorTrigger", "ComputerHackTrigger", "FinishPoint", "Escape", "Chip",
  "Toll1", "Toll2", "Toll3"), or a "kind": "GameOver" (loses the level) or "EdgeClimb" (wakes a
  climbing edge). Hack and toll volumes name what they open in "opens": "fence", "enterDoor",
  "subDoor", "toll1", "toll2", "toll3".
- doors: "role" is one of those; "prefab" "Door", "Gate", "Fence" or "TollGate" (by default a
  fence for the fence, a door for the doors, a toll gate for the tolls). The hinge is at "position".
- prisoners: freed by the player's touch, they run their "escape" path.
- mines: a "DeactivateMine" volume with its charge and its "MineBlast" volume.
- props: "Car" (counts at its first hit), "Helicopter" (counts when it explodes), "Barrel".
- pickups: "Ammo" (rounds for the weapon in hand, or "weaponNumber") or "Health".

scene.json may also give "look": "desert" (the desert's sky, sun and fog, desert_env.py), "panelRifles":
true (the player carries the rifle panel's four rifles, mission_rifles.py) and "navigation": {"center":
[x, y, z], "size": [w, h, d]}: the navigation mesh is then baked in that box about the player's start
point of the level being played, so that only that level is baked; every point of a level must lie
in its box.

Loading checks the shapes of values; lint.py checks the rules.
"""
import json
import os

SCENE_KEYS = {"mode": str, "night": bool, "comment": str, "look": str, "panelRifles": bool, "navigation": dict}

POINT = "point"      # [x, y, z]
PAIR = "pair"        # [a, b]
NUMBER = "number"
LIST_OF_POINTS = "points"

ENVIRONMENT_KEYS = ("ground", "blocks", "pieces", "lamps", "fires")

# key -> (kind, required)
LEVEL_SCHEMA = {
    "configuration": (int, True), "comment": (str, False), "start": ("start", True),
    "environment": ("environment", False), "patrols": ("patrols", False), "coverGroups": ("coverGroups", False),
    "volumes": ("volumes", False), "doors": ("doors", False), "prisoners": ("prisoners", False),
    "mines": ("mines", False), "props": ("props", False), "pickups": ("pickups", False),
}
ITEM_SCHEMAS = {
    "start": {"position": (POINT, True), "yaw": (NUMBER, False)},
    "ground": {"name": (str, False), "center": (PAIR, True), "size": (PAIR, True), "height": (NUMBER, False),
               "material": (str, False), "heights": ("grid", False)},
    "blocks": {"name": (str, False), "position": (POINT, True), "size": (POINT, True), "yaw": (NUMBER, False),
               "material": (str, False)},
    "pieces": {"kind": (str, True), "name": (str, False), "position": (POINT, True), "yaw": (NUMBER, False),
               "size": (POINT, False), "material": (str, False)},
    "lamps": {"name": (str, False), "position": (POINT, True), "yaw": (NUMBER, False)},
    "fires": {"name": (str, False), "position": (POINT, True)},
    "coverGroups": {"name": (str, True), "active": (bool, False), "coverPoints": (LIST_OF_POINTS, False),
                    "enemies": ("enemies", False)},
    "enemies": {"kind": (str, True), "name": (str, False), "position": (POINT, True), "yaw": (NUMBER, False),
                "patrol": (str, False), "layer": (int, False)},
    "volumes": {"tag": (str, False), "kind": (str, False), "name": (str, False), "position": (POINT, True),
                "size": (POINT, True), "opens": (str, False), "yaw": (NUMBER, False)},
    "doors": {"role": (str, True), "prefab": (str, False), "name": (str, False), "position": (POINT, True),
              "yaw": (NUMBER, False)},
    "prisoners": {"name": (str, True), "position": (POINT, True), "yaw": (NUMBER, False), "escape": (LIST_OF_POINTS, True),
                  "layer": (int, False)},
    "mines": {"name": (str, False), "position": (POINT, True)},
    "props": {"kind": (str, True), "name": (str, False), "position": (POINT, True), "yaw": (NUMBER, False)},
    "pickups": {"kind": (str, True), "name": (str, False), "amount": (NUMBER, False), "position": (POINT, True),
                "weaponNumber": (int, False)},
}


class Level:
    def __init__(self, path, data):
        self.path = path
        self.data = data

    @property
    def configuration(self):
        return self.data["configuration"]

    def get(self, key, default=None):
        return self.data.get(key, default)


class Scene:
    def __init__(self, name, folder, settings, levels):
        self.name = name
        self.folder = folder
        self.settings = settings
        self.levels = levels  # in configuration order

    @property
    def mode(self):
        return self.settings.get("mode")


def _is_number(v):
    return isinstance(v, (int, float)) and not isinstance(v, bool)


def _check_value(kind, value, where, problems):
    if kind is int:
        ok = isinstance(value, int) and not isinstance(value, bool)
    elif kind is str:
        ok = isinstance(value, str)
    elif kind is bool:
        ok = isinstance(value, bool)
    elif kind == NUMBER:
        ok = _is_number(value)
    elif kind == POINT:
        ok = isinstance(value, list) and len(value) == 3 and all(_is_number(x) for x in value)
    elif kind == PAIR:
        ok = isinstance(value, list) and len(value) == 2 and all(_is_number(x) for x in value)
    elif kind == LIST_OF_POINTS:
        ok = isinstance(value, list) and all(isinstance(p, list) and len(p) == 3 and all(_is_number(x) for x in p)
                                             for p in value)
    elif kind == "grid":
        ok = (isinstance(value, list) and len(value) >= 2 and all(isinstance(r, list) and len(r) == len(value)
                                                                  and all(_is_number(x) for x in r) for r in value))
    elif kind == "patrols":
        ok = isinstance(value, dict)
        if ok:
            for name, pts in value.items():
                _check_value(LIST_OF_POINTS, pts, where + " \"" + name + "\"", problems)
        return
    elif kind == "environment":
        ok = isinstance(value, dict)
        if ok:
            for k in value:
                if k not in ENVIRONMENT_KEYS:
                    problems.append("%s: unknown key '%s'" % (where, k))
            for k in ENVIRONMENT_KEYS:
                if k in value:
                    _check_items(k, value[k], where + ": " + k, problems)
        else:
            problems.append("%s: expected an object" % where)
        return
    elif kind in ITEM_SCHEMAS:
        if kind == "start":
            _check_object(ITEM_SCHEMAS[kind], value, where, problems)
        else:
            _check_items(kind, value, where, problems)
        return
    else:
        raise ValueError(kind)
    if not ok:
        names = {int: "a whole number", str: "text", bool: "true or false", NUMBER: "a number", POINT: "[x, y, z]",
                 PAIR: "[a, b]", LIST_OF_POINTS: "a list of [x, y, z]", "grid": "n rows of n numbers (n of 2 or more)",
                 "patrols": "an object of point lists"}
        problems.append("%s: expected %s, got %s" % (where, names[kind], json.dumps(value)[:60]))


def _check_object(schema, value, where, problems):
    if not isinstance(value, dict):
        problems.append("%s: expected an object, got %s" % (where, json.dumps(value)[:60]))
        return
    for k in value:
        if k not in schema:
            problems.append("%s: unknown key '%s'" % (where, k))
    for k, (kind, required) in schema.items():
        if k in value:
            _check_value(kind, value[k], where + ": " + k, problems)
        elif required:
            problems.append("%s: needs \"%s\"" % (where, k))


def label(where, index, item):
    """How lint messages name an item: "coverGroups[0] "Gate": enemies[2]"."""
    name = item.get("name") if isinstance(item, dict) else None
    return "%s[%d]" % (where, index) + (" \"%s\"" % name if isinstance(name, str) else "")


def _check_items(kind, value, where, problems):
    if not isinstance(value, list):
        problems.append("%s: expected a list" % where)
        return
    for i, item in enumerate(value):
        _check_object(ITEM_SCHEMAS[kind], item, label(where, i, item), problems)


def check_level_shape(data):
    """Problems with the shapes of a level's values, each "item: what is wrong"."""
    problems = []
    if not isinstance(data, dict):
        return ["expected a level object {\"configuration\", \"start\", ...}"]
    for k in data:
        if k not in LEVEL_SCHEMA:
            problems.append("unknown key '%s'" % k)
    for k, (kind, required) in LEVEL_SCHEMA.items():
        if k in data:
            _check_value(kind, data[k], k, problems)
        elif required:
            problems.append("needs \"%s\"" % k)
    return problems


def load_scene(folder):
    """A scene's settings and levels, with the problems of reading them as (file, message) pairs."""
    name = os.path.basename(os.path.normpath(folder))
    problems = []
    settings = {}
    settings_path = os.path.join(folder, "scene.json")
    try:
        with open(settings_path, encoding="utf-8") as f:
            settings = json.load(f)
        if not isinstance(settings, dict):
            problems.append((settings_path, "expected {\"mode\": \"Desert\" or \"Zombie\"}"))
            settings = {}
        for k, v in settings.items():
            if k not in SCENE_KEYS:
                problems.append((settings_path, "unknown key '%s'" % k))
            elif not isinstance(v, SCENE_KEYS[k]):
                problems.append((settings_path, "\"%s\" has the wrong type" % k))
    except FileNotFoundError:
        problems.append((settings_path, "missing: a scene folder needs its scene.json"))
    except json.JSONDecodeError as e:
        problems.append((settings_path, "not JSON: %s" % e))
    levels = []
    for entry in sorted(os.listdir(folder)):
        path = os.path.join(folder, entry)
        if entry == "scene.json" or not entry.endswith(".json"):
            continue
        try:
            with open(path, encoding="utf-8") as f:
                data = json.load(f)
        except json.JSONDecodeError as e:
            problems.append((path, "not JSON: %s" % e))
            continue
        shape = check_level_shape(data)
        problems.extend((path, p) for p in shape)
        if shape:
            continue
        stem = entry[:-5]
        if stem != str(data["configuration"]):
            problems.append((path, "configuration: %d, but the file is named %s" % (data["configuration"], entry)))
            continue
        levels.append(Level(path, data))
    levels.sort(key=lambda lv: lv.configuration)
    return Scene(name, folder, settings, levels), problems
