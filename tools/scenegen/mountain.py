"""The Mountain gameplay scene "GamePlay".

The player keeps watch from a post on a ridge; below lies a flat valley closed by mountains on
three sides. Every scene configuration 0 to 17 has its own enemy group in the valley, its paths
and its player start point."""
import math
import random

from .builders import *  # noqa: F401,F403
from .hud import canvas, hud_feedback, scene_ui_manager
from .models import foliage, model, model_child
from .terrain import *  # noqa: F401,F403

CONFIGURATIONS = 18
# Spawn points per configuration: at least the gameplay total the spawner writes. Configurations 15
# to 17 write none, so the total of the level before stands; 20 covers every total of the catalogue.
SPAWN_POINTS = [4, 7, 10, 13, 15, 11, 5, 10, 12, 15, 7, 12, 14, 15, 20, 20, 20, 20]
# Enemies present from the start. The spawner adds one per death only while at most its limit
# (3; 5 in configuration 11) of "Flesh" objects exist, the dying one included, so more than that
# at the start would never be replaced and the level could not be finished.
PRESENT = [2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 5, 3, 3, 3, 3, 3, 3]


# ---- the scene ----------------------------------------------------------------------------------

def valley_area(c):
    """Centre of configuration c's enemy group on the valley floor: six lanes across the valley, the
    middle ones first, and three bands of distance, the later levels farther away."""
    col = (2, 3, 1, 4, 0, 5)[c % 6]
    row = (c // 6) % 3
    return (-75.0 + 30.0 * col, 55.0 + 35.0 * row)


def spawn_points(c, rng):
    cx, cz = valley_area(c)
    pts = []
    n = SPAWN_POINTS[c]
    for i in range(n):
        angle = 2 * math.pi * i / n + rng.uniform(-0.2, 0.2)
        radius = 6.0 + 5.0 * (i % 3) + rng.uniform(-1.0, 1.0)
        x = max(-85.0, min(85.0, cx + radius * math.cos(angle)))
        z = max(40.0, min(160.0, cz + radius * math.sin(angle)))
        pts.append((round(x, 2), 0.0, round(z, 2)))
    return pts


def patrol(point, c, i):
    """A small square around a spawn point; the walk turns at each corner."""
    x, _, z = point
    s = 7.0
    dx = s if (c + i) % 2 == 0 else -s
    corners = [(x, 0, z), (x + dx, 0, z), (x + dx, 0, z + s), (x, 0, z + s)]
    return [(round(a, 2), 0.0, round(b, 2)) for a, _, b in corners]


def post_rotation(c):
    """The start point of a configuration faces its enemy group."""
    cx, cz = valley_area(c)
    return (0.0, round(math.degrees(math.atan2(cx, cz)), 2), 0.0)


def build_scene():
    rng = random.Random(1)
    groups, paths, starts = [], [], []
    for c in range(CONFIGURATIONS):
        pts = spawn_points(c, rng)
        children = []
        level_paths = []
        for i, p in enumerate(pts):
            kids = None
            if i < PRESENT[c]:
                path_name = "Paths/Level%d/Patrol%d" % (c, i)
                level_paths.append(obj("Patrol%d" % i, children=[
                    obj("W%d" % k, position=w) for k, w in enumerate(patrol(p, c, i))]))
                kids = [{"prefab": "prefabs/Soldier.json", "name": "Soldier",
                         "components": [comp("PathMover", pathContainer=path_name)]}]
            children.append(obj("S%d" % i, position=p, children=kids))
        groups.append(obj("Level%d" % c, children=children, active=False))
        paths.append(obj("Level%d" % c, children=level_paths))
        # Every configuration starts at the post; nothing in the Mountain scene moves the player.
        starts.append(obj("Start%d" % c, position=(0, POST_TOP + CAPSULE_HALF, 0), rotation=post_rotation(c)))

    reinforcement = obj("Reinforcements", children=[
        obj("W%d" % k, position=w) for k, w in enumerate([(-12, 0, 85), (12, 0, 85), (12, 0, 100), (-12, 0, 100)])])

    environment = obj("Environment", children=[
        obj("Terrain", [comp("TerrainCollider", resolution=TERRAIN_RESOLUTION, size=r3(TERRAIN_SIZE),
                             heights=terrain_heights()), mesh("Terrain", "terrain")] + ground_cover(),
            position=TERRAIN_ORIGIN),
        obj("Look", [comp("SceneRenderSettings", skybox="materials/day_sky.json", ambientLight=[0.5, 0.54, 0.6, 1],
                          fog=True, fogColor=[0.81, 0.89, 0.95, 1], fogDensity=0.0022)]),
        obj("Sun", [comp("Light", type="Directional", intensity=1.05, color=[1, 0.96, 0.88, 1])],
            position=(-150, 600, 60), rotation=(42, -35, 0)),
        obj("Post", [comp("BoxCollider"), mesh("Cube", "concrete")], position=(0, POST_TOP - 0.3, 0),
            scale=(6, 0.6, 6)),
        # Low enough that the nearest spawn points stay in sight over them.
        obj("Sandbags", [comp("BoxCollider")], [
            model_child("sandbags.glb", (5, 0.3, 0.6), size=(1.7, 0.42, 1.2), offset=(0, -0.15, 0)),
        ], position=(0, POST_TOP + 0.15, 2.5), scale=(5, 0.3, 0.6)),
    ] + post_dressing() + rocks() + buildings() + valley_dressing())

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
        obj("UIManager", [scene_ui_manager()] + hud_feedback()),
        obj("LevelHandler", [comp("LevelHandler")]),
        # The developer's screenshot key (space) for store pictures.
        obj("DevTools", [comp("TakeScreenshot")]),
        obj("EnemiesHandler", [comp("EnemiesHandler",
                                    enemiesLevelPositions=["EnemiesPositions/Level%d" % c for c in range(CONFIGURATIONS)],
                                    enemiesAlreadyCreated=PRESENT,
                                    enemiesModel="Templates/Soldier")]),
        environment,
        obj("PlayerStarts", children=starts),
        obj("ObjectiveTarget", position=(0, 1, 100)),
        obj("Paths", children=[reinforcement] + paths),
        obj("EnemiesPositions", children=groups),
        # Inactive parent: the template is never alive itself, its copies are.
        obj("Templates", children=[
            {"prefab": "prefabs/Soldier.json", "name": "Soldier",
             "components": [comp("PathMover", pathContainer="Paths/Reinforcements", moveToPath=True)]},
        ], active=False),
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
        ])]),
        {"prefab": "prefabs/FPS Player.json", "name": PLAYER,
         "position": r3((0, POST_TOP + CAPSULE_HALF, 0)),
         "components": [comp("PlayerCharacter", zoomImage="Canvas/HUD/ZoomImage")],
         "overrides": {
             "View/Main Camera/Weapons": {"components": [comp("WeaponInventory",
                                                               ammoReadoutObject="Canvas/HUD/Ammo")]},
         }},
        canvas(),
    ]
    return {"objects": objects}


def rocks():
    rng = random.Random(3)
    out = []
    spots = []
    for k in range(10):  # along both flanks of the valley
        side = -1 if k % 2 == 0 else 1
        spots.append((side * rng.uniform(92, 110), rng.uniform(40, 165)))
    for k in range(4):   # on the slope behind the post
        spots.append((rng.uniform(-30, 30), rng.uniform(-40, -15)))
    for k, (x, z) in enumerate(spots):
        s = rng.uniform(3, 8)
        ground = ground_height(x, z, 0.0)
        scale = (round(s, 2), round(s * 0.7, 2), round(s * 0.9, 2))
        out.append(obj("Rock%d" % k, [comp("BoxCollider")], [
            obj("Model", [model("rock_%s.glb" % "ab"[k % 2])], position=(0, -0.5, 0), scale=(1.15, 1.4, 1.15)),
        ], position=(round(x, 2), round(ground + s * 0.35, 2), round(z, 2)),
            rotation=(0, round(rng.uniform(0, 90), 1), 0), scale=scale))
    # Camouflaged boulders at the back of the valley: the see-through view shows them as outlines.
    for k, x in enumerate((-50.0, 0.0, 50.0)):
        out.append(obj("HiddenRock%d" % k, [comp("BoxCollider"), model("rock_b.glb", ["rock"]),
                                            comp("TargetRenderer", outlineMaterial="materials/rock_outline.json",
                                                 normalMaterial="materials/rock.json")],
                       position=(x, 0, 166), scale=(8, 6.5, 4)))
    return out


def buildings():
    """The farm at the back of the valley. Each house keeps the box collider it has always had;
    the model inside fills the box, its roof above it."""
    out = []
    for k, (x, z, w, d, h) in enumerate([(-70, 178, 14, 10, 6), (-30, 182, 10, 8, 5), (25, 180, 16, 10, 7),
                                          (65, 176, 12, 9, 6)]):
        large = h >= 6
        mw, md, mh = (11.0, 7.0, 6.0) if large else (8.0, 6.0, 3.0)
        out.append(obj("Building%d" % k, [comp("BoxCollider")], [
            model_child("house_large.glb" if large else "house.glb", (w, h, d),
                        size=(w / mw, h / mh, d / md), offset=(0, -h * 0.5, 0), rotation=(0, 180, 0)),
        ], position=(x, h * 0.5, z), scale=(w, h, d)))
    # The tower stops rounds on its own legs, platform and roof, not on a box round it.
    tower = model_child("watchtower.glb", (3, 16, 3), size=(1, 1.8, 1), offset=(0, -8, 0), rotation=(0, -90, 0))
    tower["components"].append(comp("MeshCollider", mesh="models/watchtower.glb"))
    tower["tag"] = "Wood"
    out.append(obj("Watchtower", [], tag="Wood", children=[tower], position=(110, 8, 60), scale=(3, 16, 3)))
    return out


def post_dressing():
    """The player's post: sandbag walls on the flanks, ammunition crates and a barrel behind, a
    fence at the back. All below the line of sight and off the line of fire."""
    y = POST_TOP
    out = []
    for k, (x, z, yaw) in enumerate([(-2.8, 0.6, 90), (2.8, 0.6, 90), (-2.8, -1.8, 90), (2.8, -1.8, 90)]):
        out.append(obj("PostBags%d" % k, [model("sandbags.glb")], position=(x, y, z), rotation=(0, yaw, 0)))
    out.append(obj("AmmoCrate0", [model("crate.glb")], position=(-2.0, y, -2.4), rotation=(0, 12, 0),
                   scale=(0.8, 0.6, 0.6)))
    out.append(obj("AmmoCrate1", [model("crate.glb")], position=(-1.9, y + 0.6, -2.35), rotation=(0, -8, 0),
                   scale=(0.7, 0.45, 0.5)))
    out.append(obj("PostBarrel", [model("barrel.glb")], position=(2.1, y, -2.3)))
    for k in range(2):
        out.append(obj("PostFence%d" % k, [model("fence.glb")], position=(-1.5 + 3 * k, y, -3.1)))
    return out


def valley_dressing():
    """Farm props beside the houses and on the flanks, out of the enemies' lanes, with colliders
    so a stray round stops on them as on a real truck."""
    out = []
    # name, model, position, yaw, collider size, surface tag (the impact's sound and sparks)
    props = [("Truck", "truck.glb", (-48, 0, 174), 75, (2.5, 3.2, 7.6), "Metal"),
             ("CrateStack0", "crate.glb", (8, 0, 176), 20, (1, 1, 1), "Wood"),
             ("CrateStack1", "crate.glb", (9.2, 0, 176.4), -10, (1, 1, 1), "Wood"),
             ("CrateStack2", "crate.glb", (8.6, 1, 176.2), 5, (1, 1, 1), "Wood"),
             ("Barrel0", "barrel.glb", (44, 0, 173), 0, (0.6, 0.9, 0.6), "Metal"),
             ("Barrel1", "barrel.glb", (44.8, 0, 173.5), 0, (0.6, 0.9, 0.6), "Metal"),
             ("Barrel2", "barrel.glb", (-95, 0, 120), 0, (0.6, 0.9, 0.6), "Metal"),
             ("Bags0", "sandbags.glb", (-93, 0, 90), 90, (3, 0.8, 0.5), None),
             ("Bags1", "sandbags.glb", (93, 0, 140), 90, (3, 0.8, 0.5), None)]
    # The truck and the bag walls stop rounds on their own shapes (under the truck's bed, over
    # the bags they pass); the small props keep a box.
    shaped = {"truck.glb", "sandbags.glb"}
    for name, mesh_name, (x, y, z), yaw, size, tag in props:
        collider = (comp("MeshCollider", mesh="models/" + mesh_name) if mesh_name in shaped else
                    comp("BoxCollider", center=r3((0, size[1] / 2, 0)), size=r3(size)))
        out.append(obj(name, [collider, model(mesh_name)], position=(x, y, z), rotation=(0, yaw, 0), tag=tag))
    for k in range(10):  # a paddock fence along the back of the farm
        out.append(obj("Fence%d" % k, [model("fence.glb")], position=(-88 + k * 3.05, 0, 172), rotation=(0, 0, 0)))
    return out


def ground_cover():
    """Pines on the mountains and the ridge, bushes on the flanks, grass on the valley floor."""
    return [
        foliage("Pines", "pine", 220, 11, ((-200, -100), (200, 300)), minScale=0.8, maxScale=1.4, minUp=0.75,
                maxHeight=0.62, cellSize=100, drawDistance=700, exclude=r4((-100, -15, 100, 172))),
        foliage("Bushes", "bush", 60, 12, ((-200, -60), (200, 260)), minScale=0.7, maxScale=1.5, minUp=0.8,
                maxHeight=0.5, cellSize=100, drawDistance=300, exclude=r4((-92, -6, 92, 168))),
        foliage("Grass", "grass", 1000, 13, ((-110, 20), (110, 178)), minScale=1.0, maxScale=2.0, minUp=0.9,
                maxHeight=0.2, cellSize=48, drawDistance=110, castShadows=False),
    ]


def r4(v):
    return [round(float(x), 3) for x in v]
