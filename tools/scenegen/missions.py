"""A mission scene (Desert, Military or Zombie kind) built from its level files (levels.py).

Every level of the scene is in it at once, in its own part of the map: its ground and blocks, its
player start point, its enemy group (inactive; the mission handler switches it on with its first
cover group), its cover points and paths, and its mission objects (volumes, doors, prisoners, mines,
props, pick-ups). In the Zombie scene a level's ground and blocks sit in the environment object of
the catalogue (Level1_2_Env, ...), which the handler switches on.

The scene lists its set-up components after the rest on purpose: the handlers' start order holds
whatever order the objects are in."""
from .builders import *  # noqa: F401,F403
from .desert_env import PROP_PREFABS, desert_look, piece_objects
from .hud import scene_ui_manager
from .lint import DOOR_PREFABS, level_total
from .mission_hud import (HACK_PANEL, HACK_SLIDER, HINT_PANEL, HINT_TEXT, OBJECTIVE_PANEL, OBJECTIVE_TEXT,
                          TUTORIAL_PANEL, mission_canvas)
from .mission_prefabs import (TRIGGER, cover_group_components, cover_point_components, navigation_objects,
                              npc_overrides)
from .night_env import light_objects, night_look
from .vocabulary import PLAYER_TRIGGER_LAYER, VOLUME_LAYER

DOOR_NAMES = {"fence": "Fence", "enterDoor": "EnterDoor", "subDoor": "SubDoor", "toll1": "Toll1", "toll2": "Toll2",
              "toll3": "Toll3"}
PREFAB_OF = {"Soldier": "NpcSoldier", "Zombie": "NpcZombie", "Bomber": "NpcBomber", "Car": "Car",
             "Helicopter": "Helicopter", "Barrel": "Barrel", "Ammo": "AmmoPickup", "Health": "HealthPickup"}
PREFAB_OF.update(PROP_PREFABS)


def prefab(name, instance_name, position, yaw=0, **extra):
    o = {"prefab": "prefabs/%s.json" % name, "name": instance_name, "position": r3(position)}
    if yaw:
        o["rotation"] = r3((0, yaw, 0))
    o.update(extra)
    return o


def yawed(yaw):
    return (0, yaw, 0) if yaw else None


# ---- one level ----------------------------------------------------------------------------------

def ground_objects(environment):
    out = []
    for i, t in enumerate(environment.get("ground", [])):
        name = t.get("name", "Ground%d" % i)
        cx, cz = t["center"]
        w, d = t["size"]
        h = t.get("height", 0)
        material = t.get("material", "sand")
        grid = t.get("heights")
        if not grid:
            out.append(obj(name, [comp("BoxCollider"), mesh("Cube", material)], position=(cx, h - 0.5, cz),
                           scale=(w, 1, d)))
            continue
        n = len(grid)
        top = max(max(r) for r in grid)
        span = max(top, 1.0)
        heights = [round(grid[iz][ix] / span, 4) for iz in range(n) for ix in range(n)]
        out.append(obj(name, [comp("TerrainCollider", resolution=n, size=r3((w, span, d)), heights=heights),
                              mesh("Terrain", material)], position=(cx - w / 2, h, cz - d / 2)))
    for i, b in enumerate(environment.get("blocks", [])):
        x, y, z = b["position"]
        w, h, d = b["size"]
        out.append(obj(b.get("name", "Block%d" % i), [comp("BoxCollider"), mesh("Cube", b.get("material", "concrete"))],
                       position=(x, y + h / 2, z), rotation=yawed(b.get("yaw", 0)), scale=(w, h, d)))
    return out + piece_objects(environment)


def enemy_group(c, data):
    covers = []
    for g in data.get("coverGroups", []):
        kids = []
        for i, e in enumerate(g.get("enemies", [])):
            extra = {}
            if "patrol" in e:
                points = ["Paths/Level%d/%s/W%d" % (c, e["patrol"], k) for k in range(len(data["patrols"][e["patrol"]]))]
                if npc_overrides(points):
                    extra["components"] = npc_overrides(points)
            kids.append(prefab(PREFAB_OF[e["kind"]], e.get("name", "%s%d" % (e["kind"], i)), e["position"],
                               e.get("yaw", 0), **extra))
        markers = ["CoverPoints/Level%d/%s/P%d" % (c, g["name"], k) for k in range(len(g.get("coverPoints", [])))]
        group = obj(g["name"], cover_group_components(markers), kids, active=g.get("active", True))
        covers.append(group)
    return obj("Level%d" % c, children=covers, active=False)


def cover_points(c, data):
    groups = []
    for g in data.get("coverGroups", []):
        pts = [obj("P%d" % k, cover_point_components(), position=p) for k, p in enumerate(g.get("coverPoints", []))]
        groups.append(obj(g["name"], children=pts))
    return obj("Level%d" % c, children=groups)


def level_paths(c, data):
    paths = [obj(name, children=[obj("W%d" % k, position=p) for k, p in enumerate(pts)])
             for name, pts in sorted(data.get("patrols", {}).items())]
    for p in data.get("prisoners", []):
        paths.append(obj("Escape_" + p["name"], children=[obj("W%d" % k, position=q) for k, q in enumerate(p["escape"])]))
    return obj("Level%d" % c, children=paths)


def volume(v, index):
    tag, kind = v.get("tag"), v.get("kind")
    comps = [comp("BoxCollider", isTrigger=True, size=r3(v["size"]), center=[0, round(v["size"][1] / 2, 3), 0])]
    children = None
    if kind == "GameOver":
        comps.append(comp("GameOverTrigger"))
    elif kind == "EdgeClimb":
        comps.append(comp("EdgeClimbTriggerActivate", triggerToActivate="."))
    if tag == "Chip":
        children = [obj("Card", [mesh("Cube", "card")], position=(0, 1.0, 0), scale=(0.3, 0.02, 0.2))]
    elif tag in ("FinishPoint", "Escape"):
        children = [obj("Marker", [mesh("Cylinder", "marker")], position=(0, 0.05, 0),
                        scale=(v["size"][0], 0.05, v["size"][2]))]
    name = v.get("name", "%s%d" % (tag or kind, index))
    o = obj(name, comps, children, position=v["position"], rotation=yawed(v.get("yaw", 0)), tag=tag, layer=VOLUME_LAYER)
    return o


def mission_objects(c, data, root):
    base = root + "/Level%d" % c
    out = []
    for i, v in enumerate(data.get("volumes", [])):
        o = volume(v, i)
        if v.get("kind") == "EdgeClimb":
            # Its own climbing edge, dead until something enters.
            o["children"] = [obj("Edge", [comp("BoxCollider", isTrigger=True, enabled=False)], position=(0, 2, 0))]
            o["components"][-1]["triggerToActivate"] = base + "/" + o["name"] + "/Edge"
        out.append(o)
    for d in data.get("doors", []):
        out.append(prefab(d.get("prefab", DOOR_PREFABS[d["role"]]), d.get("name", DOOR_NAMES[d["role"]]), d["position"],
                          d.get("yaw", 0)))
    for p in data.get("prisoners", []):
        out.append(prefab("Prisoner", p["name"], p["position"], p.get("yaw", 0), components=[
            comp("PathMover", pathContainer="Paths/Level%d/Escape_%s" % (c, p["name"]))]))
    for i, m in enumerate(data.get("mines", [])):
        out.append(prefab("Mine", m.get("name", "Mine%d" % i), m["position"]))
    for i, p in enumerate(data.get("props", [])):
        out.append(prefab(PREFAB_OF[p["kind"]], p.get("name", "%s%d" % (p["kind"], i)), p["position"], p.get("yaw", 0)))
    for i, p in enumerate(data.get("pickups", [])):
        extra = {}
        fields = {k: p[k] for k in ("amount", "weaponNumber") if k in p}
        if fields:
            extra["components"] = [comp("Pickup", **fields)]
        out.append(prefab(PREFAB_OF[p["kind"]], p.get("name", "%sPickup%d" % (p["kind"], i)), p["position"], **extra))
    return obj("Level%d" % c, children=out)


def door_path(scene, role):
    for level in scene.levels:
        for d in level.get("doors", []):
            if d["role"] == role:
                return "Mission/Level%d/%s" % (level.configuration, d.get("name", DOOR_NAMES[role]))
    return ""


def navigation_round(tiles, margin=5, below=5, above=25):
    """A navigation mesh whose bake box holds the given ground tiles."""
    xs = [t["center"][0] + k * t["size"][0] / 2 for t in tiles for k in (-1, 1)]
    zs = [t["center"][1] + k * t["size"][1] / 2 for t in tiles for k in (-1, 1)]
    ys = [t.get("height", 0) for t in tiles]
    lo, hi = min(ys) - below, max(ys) + above
    nav = navigation_objects()[0]
    nav["position"] = r3(((min(xs) + max(xs)) / 2, (lo + hi) / 2, (min(zs) + max(zs)) / 2))
    nav["components"][0]["size"] = r3((max(xs) - min(xs) + 2 * margin, hi - lo, max(zs) - min(zs) + 2 * margin))
    return nav


# ---- the scene ----------------------------------------------------------------------------------

def build_mission_scene(scene, catalogue):
    desert = scene.mode == "Desert"
    night = scene.settings.get("night", not desert)
    handler = "ZombiesHandler" if desert else "ZombieGamePlayHandler"
    configs = [lv.configuration for lv in scene.levels]
    top = max(configs)

    starts, groups, points, paths, missions = [], [], [], [], []
    environments = {}  # object name -> (active, children)
    extents = {}  # object name -> the ground tiles of its levels
    for lv in scene.levels:
        c, data = lv.configuration, lv.data
        s = data["start"]
        sx, sy, sz = s["position"]
        starts.append(obj("Level%d" % c, position=(sx, sy + CAPSULE_HALF, sz), rotation=(0, s.get("yaw", 0), 0)))
        groups.append(enemy_group(c, data))
        points.append(cover_points(c, data))
        paths.append(level_paths(c, data))
        missions.append(mission_objects(c, data, "Mission"))
        env_name = "Level%d" % c
        active = True
        if not desert:
            row = next((r for r in catalogue["zombie"] if r["index"] == c), None)
            if row:
                env_name, active = row["environment"], False
        scenery = data.get("environment", {})
        environments.setdefault(env_name, (active, []))[1].extend(ground_objects(scenery) + light_objects(scenery))
        extents.setdefault(env_name, []).extend(scenery.get("ground", []))

    def by_config(path_of):
        return [path_of(c) if c in configs else "" for c in range(top + 1)]

    look_name = scene.settings.get("look")
    if night:
        sky_and_light = night_look()
    elif look_name == "desert":
        sky_and_light = desert_look()
    else:
        sky_and_light = [obj("Look", [comp("SceneRenderSettings", skybox="materials/day_sky.json",
                                           ambientLight=[0.5, 0.48, 0.45, 1], fog=True, fogColor=[0.85, 0.8, 0.7, 1],
                                           fogDensity=0.003)]),
                         obj("Sun", [comp("Light", type="Directional", intensity=1.15, color=[1, 0.95, 0.85, 1])],
                             position=(-150, 600, 60), rotation=(50, -30, 0))]
    # Environments that the handler switches on carry their own navigation mesh, baked round their
    # own ground when they wake: the scene's levels lie far apart, and one mesh round them all would
    # be coarse and mostly empty.
    switched = [name for name, (active, _) in environments.items() if not active]
    for name in switched:
        environments[name][1].append(navigation_round(extents[name]))
    environment = obj("Environment", children=sky_and_light + [
        obj(name, children=kids, active=None if active else False) for name, (active, kids) in environments.items()])

    handler_fields = {
        "zombiesLevelPositions": by_config(lambda c: "EnemyGroups/Level%d" % c),
        "objectivePanel": OBJECTIVE_PANEL,
        "objectiveText": OBJECTIVE_TEXT,
    }
    if desert:
        for k in (1, 2, 3):
            handler_fields["Toll%d" % k] = door_path(scene, "toll%d" % k)
    else:
        handler_fields["tutorialPanel"] = TUTORIAL_PANEL
        for env in ("Level1_2_Env", "Level3_4_Env", "Level5"):
            handler_fields[env] = ("Environment/" + env) if env in environments else ""

    ui = scene_ui_manager()
    if scene.settings.get("panelRifles"):
        ui["sniperParts"] = []  # the Mountain rifle's skin parts; these rifles keep their own look
    if not desert:
        ui["nightSkybox"] = "materials/night_sky.json"
    first = scene.levels[0].data["start"]["position"]
    player_prefab = ("FPS Player Night" if night else
                     "FPS Player Desert" if scene.settings.get("panelRifles") else "FPS Player Mission")
    player = {"prefab": "prefabs/%s.json" % player_prefab, "name": PLAYER,
              "position": r3((first[0], first[1] + CAPSULE_HALF, first[2])),
              "components": [comp("PlayerCharacter", zoomImage="Canvas/HUD/ZoomImage")],
              "overrides": {
                  "View/Main Camera/Weapons": {"components": [comp("WeaponInventory", ammoReadoutObject="Canvas/HUD/Ammo")]},
                  TRIGGER: {"components": [comp("TriggerHandler", slider=HACK_SLIDER, hackProgressPanel=HACK_PANEL,
                                                inGameHintPanel=HINT_PANEL, inGameText=HINT_TEXT,
                                                fence=door_path(scene, "fence"), enterDoor=door_path(scene, "enterDoor"),
                                                subDoor=door_path(scene, "subDoor"))]},
              }}
    navigation = navigation_objects() if not switched else []
    box = scene.settings.get("navigation")
    if box is not None and navigation:
        # Under the player, whom the level handler puts on the level's start point before the bake:
        # the box then holds the level being played and no other.
        navigation[0]["components"][0].update(center=r3(box.get("center", [0, 0, 0])), size=r3(box["size"]))
        player["children"] = navigation
        navigation = []
    objects = [
        {"prefab": "prefabs/AdvertManager.json"},
        {"prefab": "prefabs/InGameAudio.json",
         "components": [comp("AudioSource", clip="audio/ingame_loop.wav", loop=True, volume=0.5),
                        comp("SoundManagerTerrorist", **{"voiceover%d" % k: "audio/voiceover%d.wav" % k
                                                         for k in range(1, 7)})]},
        obj("SoundManager", [comp("AudioSource", loop=True, playOnAwake=False),
                             comp("SoundManager", bgSound="audio/music_loop.wav", buttonSound="audio/button_click.wav",
                                  levelCompleteSound="audio/level_complete.wav",
                                  LevelFailSound="audio/level_fail.wav")]),
        # Before the player: the weapon inventory's start asks the published manager for the rifle skin.
        obj("UIManager", [ui]),
        # The player's trigger meets the volumes and nothing else; the volumes meet only the player's trigger.
        obj("Physics", [comp("LayerCollisions", layer=PLAYER_TRIGGER_LAYER, collidesWith=[VOLUME_LAYER]),
                        comp("LayerCollisions", layer=VOLUME_LAYER, collidesWith=[PLAYER_TRIGGER_LAYER])]),
        environment,
    ] + navigation + [
        obj("PlayerStarts", children=starts),
        obj("ObjectiveTarget", position=first),
        obj("Paths", children=paths),
        obj("CoverPoints", children=points),
        obj("EnemyGroups", children=groups),
        obj("Mission", children=missions),
        obj("Pool", [comp("ObjectPool", slots=[
            {},
            {"prefab": {"asset": "prefabs/ImpactDust.json"}, "warmCount": 4},
            {"prefab": {"asset": "prefabs/Shell.json"}, "warmCount": 4},
            {"prefab": {"asset": "prefabs/Tracer.json"}, "warmCount": 4},
            {"prefab": {"asset": "prefabs/BulletMark.json"}, "warmCount": 8},
            {"prefab": {"asset": "prefabs/BloodSplash.json"}, "warmCount": 4},
            {"prefab": {"asset": "prefabs/KillBullet.json"}, "warmCount": 1},
            {"prefab": {"asset": "prefabs/ImpactMetal.json"}, "warmCount": 2},
            {"prefab": {"asset": "prefabs/ImpactWood.json"}, "warmCount": 2},
            {"prefab": {"asset": "prefabs/BloodMark.json"}, "warmCount": 4},
            {"prefab": {"asset": "prefabs/Explosion.json"}, "warmCount": 2},  # POOL_EXPLOSION (10)
        ])]),
        player,
        mission_canvas(handler),
        obj(handler, [comp(handler, **handler_fields)]),
        obj("LevelHandler", [comp("LevelHandler", playerPositions=by_config(lambda c: "PlayerStarts/Level%d" % c),
                                  playerObject=PLAYER, mainPlayerObject=PLAYER)]),
    ]
    return {"objects": objects}

