#!/usr/bin/env python3
"""Writes the Mountain gameplay scene "GamePlay" and the prefabs and materials it uses.

The player keeps watch from a post on a ridge; below lies a flat valley closed by mountains on
three sides. Every scene configuration 0 to 17 has its own enemy group in the valley, its paths
and its player start point. Output: scenes/GamePlay.json, prefabs/*.json and materials/*.json under
the assets folder. Fixed seeds and sorted keys, so running this again writes the same bytes.
Usage: gen_gameplay.py [ASSETS_DIR] (default: the repository's assets/).
"""
import json
import math
import os
import random
import sys

CONFIGURATIONS = 18
# Spawn points per configuration: at least the gameplay total the spawner writes. Configurations 15
# to 17 write none, so the total of the level before stands; 20 covers every total of the catalogue.
SPAWN_POINTS = [4, 7, 10, 13, 15, 11, 5, 10, 12, 15, 7, 12, 14, 15, 20, 20, 20, 20]
# Enemies present from the start. The spawner adds one per death only while at most its limit
# (3; 5 in configuration 11) of "Flesh" objects exist, the dying one included, so more than that
# at the start would never be replaced and the level could not be finished.
PRESENT = [2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 5, 3, 3, 3, 3, 3, 3]

ENEMY_LAYER = 13
RAGDOLL_LAYER = 9
EFFECT_LAYER = 2  # "Ignore Raycast": effects never stop a shot

TERRAIN_ORIGIN = (-200.0, 0.0, -100.0)
TERRAIN_SIZE = (400.0, 80.0, 400.0)
TERRAIN_RESOLUTION = 65
POST_HEIGHT = 20.0          # ground height at the post on the ridge
POST_TOP = POST_HEIGHT + 0.2
VALLEY_START_Z = 30.0       # the slope below the post ends here; the floor is flat at 0
VALLEY_END_Z = 170.0
VALLEY_HALF_WIDTH = 100.0

CAPSULE_HALF = 1.0          # player capsule: radius 0.4, height 2, origin at its centre
CAMERA_HEIGHT = 0.9         # above the capsule centre (the motor's standing height)

POOL_IMPACT, POOL_SHELL, POOL_TRACER, POOL_MARK, POOL_BLOOD, POOL_KILL_BULLET = 1, 2, 3, 4, 5, 6

PLAYER = "FPS Player"
CAMERA = "View/Main Camera"
WEAPONS = CAMERA + "/Weapons"


def r3(v):
    return [round(float(x), 3) for x in v]


# ---- terrain ------------------------------------------------------------------------------------

def ground_height(x, z, rng_noise):
    """Valley floor 0, a concave slope from the post down to the floor, mountains around."""
    if z < 0:
        base = POST_HEIGHT + 30.0 * min(-z, 100.0) / 100.0
    elif z < VALLEY_START_Z:
        base = POST_HEIGHT * (1.0 - z / VALLEY_START_Z) ** 2
    elif z <= VALLEY_END_Z:
        base = 0.0
    else:
        base = 45.0 * min(1.0, (z - VALLEY_END_Z) / 130.0) ** 1.5
    side = 0.0
    if abs(x) > VALLEY_HALF_WIDTH:
        side = 55.0 * min(1.0, (abs(x) - VALLEY_HALF_WIDTH) / 100.0) ** 1.5
    h = max(base, side)
    # Rough only the mountains: the floor where enemies walk and the slope under the shots stay clean.
    if h > 5.0 and (z < -10.0 or z > VALLEY_END_Z or abs(x) > VALLEY_HALF_WIDTH):
        h += rng_noise
    return h


def terrain_heights():
    rng = random.Random(7)
    n = TERRAIN_RESOLUTION
    heights = []
    for iz in range(n):
        for ix in range(n):
            x = TERRAIN_ORIGIN[0] + TERRAIN_SIZE[0] * ix / (n - 1)
            z = TERRAIN_ORIGIN[2] + TERRAIN_SIZE[2] * iz / (n - 1)
            h = ground_height(x, z, rng.uniform(-3.0, 3.0))
            heights.append(round(max(0.0, min(1.0, h / TERRAIN_SIZE[1])), 4))
    return heights


# ---- small builders -----------------------------------------------------------------------------

def obj(name, components=None, children=None, position=None, rotation=None, scale=None, tag=None,
        layer=None, active=None):
    o = {"name": name}
    if tag is not None:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    if active is not None:
        o["active"] = active
    if position is not None:
        o["position"] = r3(position)
    if rotation is not None:
        o["rotation"] = r3(rotation)
    if scale is not None:
        o["scale"] = r3(scale)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def comp(kind, **fields):
    # "type" names the component class; a field of that name goes in "fields".
    c = {"type": kind}
    if "type" in fields:
        c["fields"] = {"type": fields.pop("type")}
    c.update(fields)
    return c


def mesh(kind, material):
    return comp("MeshRenderer", mesh=kind, materials=["materials/%s.json" % material])


def clips(names, length=0.5, wrap=None):
    out = []
    for n in names:
        c = {"name": n, "length": length}
        if wrap:
            c["wrap"] = wrap
        out.append(c)
    return out


def bind(target, component, operation, arg=None):
    b = {"target": target, "component": component, "operation": operation}
    if arg is not None:
        b["arg"] = arg
    return b


def rect(pos, size, anchor=None):
    c = comp("RectTransform", anchoredPosition=r3(pos), sizeDelta=r3(size))
    if anchor is not None:
        c["anchorMin"] = r3(anchor)
        c["anchorMax"] = r3(anchor)
    return c


def text(value, size=28, align="MiddleCenter"):
    return comp("Text", text=value, fontSize=size, alignment=align)


def image(color=None):
    return comp("Image", color=r3(color)) if color else comp("Image")


def ui(name, pos, size, *components, children=None, active=None):
    return obj(name, [rect(pos, size)] + list(components), children, active=active)


def label(value, size=26):
    # A caption that does not catch taps, so the control under it gets them.
    return ui("Label", (0, 0), (160, 60), comp("Text", text=value, fontSize=size, alignment="MiddleCenter",
                                                 color=[1, 1, 1, 0.9], raycastTarget=False))


def dialogue_button(path, label, pos):
    name = path.rsplit("/", 1)[1]
    return ui(name, pos, (220, 80), image((0.2, 0.45, 0.2, 1)),
              comp("Button", onClick=[bind("UIManager", "SceneUIManager", "ButtonPressed", {"object": path})]),
              children=[ui("Label", (0, 0), (220, 80), text(label, 30))])


def action_button(name, label, pos, binding):
    return ui(name, pos, (220, 80), image((0.2, 0.3, 0.5, 1)), comp("Button", onClick=[binding]),
              children=[ui("Label", (0, 0), (220, 80), text(label, 30))])


# ---- materials ----------------------------------------------------------------------------------

def materials():
    def standard(name, color):
        return {"name": name, "shader": "Standard", "colors": {"_Color": r3(color)}}

    def transparent(name, tint):
        return {"name": name, "shader": "Transparent", "colors": {"_TintColor": r3(tint)}}

    return {
        "rock": standard("rock", (0.45, 0.42, 0.4, 1)),
        "grass": standard("grass", (0.42, 0.5, 0.3, 1)),
        "rock_outline": transparent("rock_outline", (1, 0.85, 0.2, 0.35)),
        "concrete": standard("concrete", (0.62, 0.6, 0.55, 1)),
        "roof": standard("roof", (0.35, 0.2, 0.15, 1)),
        "wood": standard("wood", (0.45, 0.3, 0.18, 1)),
        "sandbag": standard("sandbag", (0.6, 0.55, 0.4, 1)),
        "soldier_uniform": standard("soldier_uniform", (0.3, 0.35, 0.22, 1)),
        "soldier_skin": standard("soldier_skin", (0.85, 0.68, 0.55, 1)),
        "gun_metal": standard("gun_metal", (0.15, 0.15, 0.17, 1)),
        "arm_sleeve": standard("arm_sleeve", (0.28, 0.3, 0.2, 1)),
        "sniper_skin_0": standard("sniper_skin_0", (0.12, 0.12, 0.12, 1)),
        "sniper_skin_1": standard("sniper_skin_1", (0.55, 0.48, 0.32, 1)),
        "sniper_skin_2": standard("sniper_skin_2", (0.25, 0.33, 0.2, 1)),
        "sniper_skin_3": standard("sniper_skin_3", (0.8, 0.8, 0.82, 1)),
        "muzzle_flash": transparent("muzzle_flash", (1, 0.85, 0.55, 0)),
        "smoke": transparent("smoke", (0.8, 0.8, 0.8, 0)),
        "dust": transparent("dust", (0.6, 0.55, 0.45, 0.8)),
        "blood": transparent("blood", (0.6, 0.02, 0.02, 0.9)),
        "bullet_mark": transparent("bullet_mark", (0.05, 0.05, 0.05, 0.9)),
        "brass": standard("brass", (0.8, 0.62, 0.2, 1)),
        "kill_bullet": standard("kill_bullet", (0.85, 0.7, 0.3, 1)),
        "laser": transparent("laser", (1, 0.1, 0.1, 0.6)),
        # Grass in the valley, rock on the flanks, snow on the peaks (by height).
        "terrain": {"name": "terrain", "shader": "Standard",
                    "colors": {"_Color": r3((0.42, 0.5, 0.3, 1)), "_RockColor": r3((0.47, 0.44, 0.41, 1)),
                               "_SnowColor": r3((0.93, 0.94, 0.97, 1))}},
        "day_sky": {"name": "day_sky", "shader": "Skybox",
                    "colors": {"_HorizonColor": r3((0.78, 0.85, 0.92, 1)), "_ZenithColor": r3((0.25, 0.45, 0.78, 1))}},
    }


# ---- prefabs ------------------------------------------------------------------------------------

def soldier_prefab():
    """The path-walking enemy: Flesh body and Head on layer 13, its clips and its ragdoll."""
    return obj("Soldier", [
        comp("Animation", clip="walk", clips=clips(["walk"], 1.0, "Loop") + clips(["run"], 0.6, "Loop") +
             clips(["shoot"], 0.5, "Loop")),
        comp("PathMover", speed=1.5, loopType="Loop", startOnStart=True, orientToPath=True, orientYawOnly=True,
             events=[{"waypoint": w, "event": [bind(".", "EnemyAi", "Attack")]} for w in (1, 3)]),
        comp("EnemyAi", anim=".", muzzleFlash="Gun/Flash", damagePower=10,
             deadReplacement={"asset": "prefabs/SoldierRagdoll.json"}),
    ], [
        obj("Body", [comp("BoxCollider"), mesh("Cube", "soldier_uniform")], position=(0, 0.75, 0),
            scale=(0.6, 1.5, 0.4), tag="Flesh", layer=ENEMY_LAYER),
        obj("Head", [comp("SphereCollider", radius=0.5), mesh("Sphere", "soldier_skin")], position=(0, 1.68, 0),
            scale=(0.34, 0.34, 0.34), tag="Head", layer=ENEMY_LAYER),
        obj("Gun", [mesh("Cube", "gun_metal")], [
            obj("Flash", [mesh("Quad", "muzzle_flash")], position=(0, 0, 0.5), active=False),
        ], position=(0.25, 1.3, 0.4), layer=ENEMY_LAYER),
    ], layer=ENEMY_LAYER)


def ragdoll_prefab():
    """The dead soldier: loose bodies joined at the pelvis; none tagged "Flesh", so it is not counted.
    DeadBody puts it to sleep where it lies if it is still twitching a while after the death."""
    def body(name, position, size, mass, joined_to=None, sphere=False):
        shape = comp("SphereCollider", radius=size[0] * 0.5) if sphere else comp("BoxCollider", size=r3(size))
        comps = [comp("Rigidbody", mass=mass), shape, mesh("Sphere" if sphere else "Cube",
                                                           "soldier_skin" if sphere else "soldier_uniform")]
        if joined_to:
            comps.append(comp("CharacterJoint", connectedBody=joined_to, swing1Limit=40, swing2Limit=40,
                              lowTwistLimit=-20, highTwistLimit=20))
        return obj(name, comps, position=position, layer=RAGDOLL_LAYER)

    return obj("SoldierRagdoll", [comp("DeadBody")], children=[
        body("Pelvis", (0, 0.95, 0), (0.4, 0.3, 0.25), 10),
        body("Chest", (0, 1.35, 0), (0.5, 0.5, 0.3), 15, "Pelvis"),
        body("Head", (0, 1.75, 0), (0.3, 0.3, 0.3), 4, "Chest", sphere=True),
        body("LeftLeg", (-0.12, 0.45, 0), (0.16, 0.8, 0.16), 6, "Pelvis"),
        body("RightLeg", (0.12, 0.45, 0), (0.16, 0.8, 0.16), 6, "Pelvis"),
    ], layer=RAGDOLL_LAYER)


def kill_bullet_prefab():
    """The final-kill bullet: a kinematic trigger that strikes the last enemy, with its own camera."""
    return obj("KillBullet", [
        comp("SphereCollider", radius=0.1, isTrigger=True),
        comp("Rigidbody", isKinematic=True, useGravity=False),
        comp("AudioSource", playOnAwake=False),
        comp("BulletMover", deathSound="audio/final_kill_strike.wav", blood={"asset": "prefabs/BloodSplash.json"}),
    ], [
        obj("Tip", [mesh("Capsule", "kill_bullet")], scale=(0.03, 0.05, 0.03), rotation=(90, 0, 0)),
        obj("Laser", [comp("LineRenderer", startPosition=[0, 0, 0], endPosition=[0, 0, -3], width=0.01,
                           color=[1, 0.1, 0.1, 0.6])]),
        obj("Camera", [comp("Camera", fieldOfView=40, nearClipPlane=0.02, depth=5),
                       comp("Animator", defaultState="Follow",
                            states=["Follow", "Finish"])],
            position=(0.15, 0.05, -0.6)),
    ], layer=EFFECT_LAYER)


def effect_prefabs():
    return {
        "ImpactDust": obj("ImpactDust", [comp("ParticleSystem", emissionRate=0, startLifetime=0.6, startSpeed=2,
                                              startSize=0.3, playOnAwake=False), mesh("Quad", "dust")],
                          layer=EFFECT_LAYER, active=False),
        "BloodSplash": obj("BloodSplash", [comp("ParticleSystem", emissionRate=0, startLifetime=0.5, startSpeed=1.5,
                                                startSize=0.2, playOnAwake=False), mesh("Quad", "blood")],
                           layer=EFFECT_LAYER, active=False),
        "BulletMark": obj("BulletMark", [mesh("Quad", "bullet_mark")], scale=(0.08, 0.08, 0.08),
                          layer=EFFECT_LAYER, active=False),
        "Shell": obj("Shell", [comp("Rigidbody", mass=0.01), comp("CapsuleCollider", radius=0.006, height=0.05),
                               comp("EjectedShell"), mesh("Cylinder", "brass")],
                     layer=EFFECT_LAYER, active=False),
        "Tracer": obj("Tracer", [comp("LineRenderer", width=0.02, color=[1, 0.9, 0.6, 0.8])],
                      layer=EFFECT_LAYER, active=False),
    }


def weapon(name, number, mesh_children, values, sniper=False):
    """A weapon under the holder. Its model holds the visible pieces and a frame with the clips and
    the muzzle flash; the frame is the weapon mesh, whose materials the weapon tints with the light
    (white in the sun), so the coloured, untextured pieces stay outside it."""
    path = WEAPONS + "/" + name
    model = ("Sniper" if sniper else "Model") + "/Frame"
    fields = {
        "weaponNumber": number,
        "weaponMesh": path + "/" + model,
        "muzzleFlash": path + "/" + model + "/MuzzleFlash",
        "muzzleLightObj": path + "/FlashLight",
        "muzzleSmokeParticles": path + "/MuzzleSmoke",
        "barrelSmokeParticles": path + "/BarrelSmoke",
        "shellEjectPosition": path + "/" + model + "/ShellPos",
        "shellEjectPositionZoom": path + "/" + model + "/ShellPosZoom",
        "shellRBPoolIndex": POOL_SHELL,
        "spawnShell": True,
        "bulletPrefab": {"asset": "prefabs/KillBullet.json"},
        "bulletPos": path + "/BulletPos",
        "useTracers": True,
        "cycleSelect": True,
        "bulletMask": ~(1 << EFFECT_LAYER),  # every layer but "Ignore Raycast"
        # The holder already turns with the camera; sway and kick that turned the weapon away from
        # the view would send a scoped shot off the crosshair.
        "swayAmountZoomed": 0, "zoomIdleSwayAmt": 0, "idleSwayAmt": 0,
        "fireSnd": "audio/shot_sniper.wav",
        "reloadSnd": "audio/reload.wav",
        "reloadLastSnd": "audio/reload.wav",
        "noammoSnd": "audio/dry_click.wav",
        "readySnd": "audio/ready.wav",
    }
    fields.update(values)
    frame = obj("Frame", [
        comp("Animation", playAutomatically=False,
             clips=clips(["Fire", "Ready", "Reload", "Neutral", "Pull", "Melee", "MeleeSwingLeft", "MeleeSwingRight"])),
    ], [
        obj("MuzzleFlash", [mesh("Quad", "muzzle_flash")], position=(0, 0.02, 0.75), scale=(0.15, 0.15, 0.15)),
        obj("ShellPos", position=(0.04, 0.04, 0.1)),
        obj("ShellPosZoom", position=(0.0, 0.06, 0.1)),
    ])
    model_obj = obj(model.split("/")[0], children=[frame] + mesh_children, position=(0.12, -0.14, 0.28))
    return obj(name, [
        comp("Animation", playAutomatically=False, clips=clips(["RifleSprinting", "PistolSprinting"])),
        comp("WeaponBehavior", **fields),
    ], [
        model_obj,
        obj("FlashLight", [comp("Light", intensity=0, range=4, color=[1, 0.8, 0.5, 1])],
            position=(0.12, -0.12, 1.0)),
        obj("MuzzleSmoke", [comp("ParticleSystem", emissionRate=0, startLifetime=0.8, playOnAwake=False),
                            mesh("Quad", "smoke")], position=(0.12, -0.12, 1.0)),
        obj("BarrelSmoke", [comp("ParticleSystem", emissionRate=0, startLifetime=1.2, playOnAwake=False)],
            position=(0.12, -0.12, 1.0)),
        # Outside the player's capsule, so the final-kill bullet does not start inside it.
        obj("BulletPos", position=(0, -0.05, 0.7)),
    ])


def sniper_model():
    return [
        obj("ArmMeshes", children=[
            obj("LeftArm", [mesh("Cylinder", "arm_sleeve")], position=(-0.12, -0.05, 0.2), rotation=(80, 0, 0),
                scale=(0.08, 0.2, 0.08)),
            obj("RightArm", [mesh("Cylinder", "arm_sleeve")], position=(0.06, -0.08, -0.05), rotation=(70, 0, 0),
                scale=(0.08, 0.2, 0.08)),
        ]),
        obj("All", children=[
            obj("Stock", [mesh("Cube", "sniper_skin_0")], position=(0, -0.02, -0.1), scale=(0.05, 0.09, 0.35)),
            obj("Barrel", [mesh("Cylinder", "sniper_skin_0")], position=(0, 0.02, 0.42), rotation=(90, 0, 0),
                scale=(0.025, 0.32, 0.025)),
            obj("Scope", [mesh("Cylinder", "sniper_skin_0")], position=(0, 0.08, 0.1), rotation=(90, 0, 0),
                scale=(0.04, 0.14, 0.04)),
        ]),
    ]


def simple_model(length):
    return [obj("Body", [mesh("Cube", "gun_metal")], scale=(0.05, 0.08, length))]


def player_prefab():
    """The player rig: motor, character, input, look, camera and aim rigs, the holder and its weapons."""
    weapons = [
        weapon("Pistol", 0, simple_model(0.2), {
            "bulletsPerClip": 12, "bulletsToReload": 12, "bulletsLeft": 12, "ammo": 48, "maxAmmo": 96,
            "damage": 25, "force": 60, "range": 120, "fireRate": 0.25, "semiAuto": True, "shotSpread": 0.01,
            "canZoom": True, "zoomFOV": 50, "startZoomFOV": 50, "maxZoomFOV": 40, "reloadTime": 1.2,
            "fireSnd": "audio/shot_pistol.wav", "PistolSprintAnim": True, "kickUp": 0.3, "kickSide": 0.1}),
        weapon("SniperRifle", 1, sniper_model(), {
            "bulletsPerClip": 5, "bulletsToReload": 5, "bulletsLeft": 5, "ammo": 40, "maxAmmo": 60,
            "damage": 120, "force": 150, "range": 800, "fireRate": 1.0, "semiAuto": True, "shotSpread": 0,
            "canZoom": True, "zoomFOV": 20, "startZoomFOV": 20, "maxZoomFOV": 4, "zoomSensitivity": 0.3,
            "reloadTime": 2.0, "fireSnd": "audio/shot_sniper.wav", "kickUp": 0, "kickSide": 0, "kickRoll": 0,
            "showZoomedCrosshair": True}, sniper=True),
        weapon("Carbine", 2, simple_model(0.45), {
            "bulletsPerClip": 30, "bulletsToReload": 30, "bulletsLeft": 30, "ammo": 120, "maxAmmo": 240,
            "damage": 35, "force": 80, "range": 300, "fireRate": 0.1, "semiAuto": False, "shotSpread": 0.015,
            "canZoom": True, "zoomFOV": 35, "startZoomFOV": 35, "maxZoomFOV": 25, "reloadTime": 1.8,
            "fireSnd": "audio/shot_carbine.wav", "kickUp": 0.4, "kickSide": 0.15}),
        weapon("Marksman", 3, simple_model(0.55), {
            "bulletsPerClip": 10, "bulletsToReload": 10, "bulletsLeft": 10, "ammo": 50, "maxAmmo": 100,
            "damage": 80, "force": 120, "range": 600, "fireRate": 0.5, "semiAuto": True, "shotSpread": 0.002,
            "canZoom": True, "zoomFOV": 25, "startZoomFOV": 25, "maxZoomFOV": 10, "reloadTime": 2.2,
            "fireSnd": "audio/shot_sniper.wav", "kickUp": 0.2, "kickSide": 0.05}),
    ]
    camera_clips = clips(["CameraReloadMP5", "CameraReloadAK47", "CameraReloadPistol", "CameraReloadSingle",
                          "CameraSwitch", "CameraMeleeSwingRight", "CameraMeleeSwingLeft", "Reload"])
    holder = obj("Weapons", [
        comp("WeaponInventory", switchTime=0.4),
        comp("AudioSource", playOnAwake=False),
        comp("AudioSource", playOnAwake=False),
        comp("AudioSource", playOnAwake=False),
    ], weapons)
    main_camera = obj("Main Camera", [
        comp("Camera", fieldOfView=60, nearClipPlane=0.05, farClipPlane=1500),
        comp("AudioListener"),
        comp("CameraRig", playerObj=".", weaponObj=WEAPONS),
        comp("AimRig", normalFOV=60, zoomSpeed=10),
        comp("SmoothMouseLook"),
        comp("Animation", playAutomatically=False, clips=camera_clips),
    ], [holder], tag="MainCamera")
    view = obj("View", children=[main_camera], position=(0, CAMERA_HEIGHT, 0))
    return obj(PLAYER, [
        comp("CapsuleCollider", radius=0.4, height=2 * CAPSULE_HALF),
        comp("PlayerMotor", cameraHolder="View"),
        comp("PlayerCharacter", hitPoints=200, maximumHitPoints=200),
        comp("InputControl"),
        comp("AimPivot"),
        comp("LeanCollider", player="."),
        comp("ImpactEffects", tracerPoolIndex=POOL_TRACER, markLifetime=8, surfaces=[
            {"tag": "", "impactPoolIndex": POOL_IMPACT, "markPoolIndex": POOL_MARK},
            {"tag": "Flesh", "impactPoolIndex": POOL_BLOOD},
            {"tag": "Head", "impactPoolIndex": POOL_BLOOD},
        ]),
    ], [view], tag="Player")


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
                             heights=terrain_heights()), mesh("Terrain", "terrain")], position=TERRAIN_ORIGIN),
        obj("Look", [comp("SceneRenderSettings", skybox="materials/day_sky.json", ambientLight=[0.45, 0.47, 0.5, 1],
                          fog=True, fogColor=[0.78, 0.85, 0.92, 1], fogDensity=0.0025)]),
        obj("Sun", [comp("Light", type="Directional", intensity=1.1, color=[1, 0.96, 0.88, 1])],
            position=(-150, 600, 60), rotation=(50, -30, 0)),
        obj("Post", [comp("BoxCollider"), mesh("Cube", "concrete")], position=(0, POST_TOP - 0.3, 0),
            scale=(6, 0.6, 6)),
        # Low enough that the nearest spawn points stay in sight over them.
        obj("Sandbags", [comp("BoxCollider"), mesh("Cube", "sandbag")], position=(0, POST_TOP + 0.15, 2.5),
            scale=(5, 0.3, 0.6)),
    ] + rocks() + buildings())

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
        obj("UIManager", [scene_ui_manager()]),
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
        out.append(obj("Rock%d" % k, [comp("BoxCollider"), mesh("Cube", "rock")],
                       position=(round(x, 2), round(ground + s * 0.35, 2), round(z, 2)),
                       rotation=(0, round(rng.uniform(0, 90), 1), 0), scale=(round(s, 2), round(s * 0.7, 2), round(s * 0.9, 2))))
    # Camouflaged boulders at the back of the valley: the see-through view shows them as outlines.
    for k, x in enumerate((-50.0, 0.0, 50.0)):
        out.append(obj("HiddenRock%d" % k, [comp("BoxCollider"), mesh("Cube", "rock"),
                                            comp("TargetRenderer", outlineMaterial="materials/rock_outline.json",
                                                 normalMaterial="materials/rock.json")],
                       position=(x, 2.5, 166), scale=(8, 5, 4)))
    return out


def buildings():
    out = []
    for k, (x, z, w, d, h) in enumerate([(-70, 178, 14, 10, 6), (-30, 182, 10, 8, 5), (25, 180, 16, 10, 7),
                                          (65, 176, 12, 9, 6)]):
        out.append(obj("Building%d" % k, [comp("BoxCollider"), mesh("Cube", "concrete")],
                       [obj("Roof", [mesh("Cube", "roof")], position=(0, 0.55, 0), scale=(1.1, 0.1, 1.1))],
                       position=(x, h * 0.5, z), scale=(w, h, d)))
    out.append(obj("Watchtower", [comp("BoxCollider"), mesh("Cube", "wood")], position=(110, 8, 60),
                   scale=(3, 16, 3)))
    return out


def scene_ui_manager():
    return comp(
        "SceneUIManager",
        killCounterText="Canvas/HUD/KillCounter",
        pauseDialogue="Canvas/PauseDialogue",
        gameOverDialogue="Canvas/GameOverDialogue",
        gameCompleteDialogue="Canvas/GameCompleteDialogue",
        rewardedVidepDialogue="Canvas/RewardedDialogue",
        rateUsDialogue="Canvas/RateUsDialogue",
        taskMessagePanel="Canvas/HUD/TaskPanel",
        taskMessage="Canvas/HUD/TaskPanel/TaskMessage",
        objectiveText="Canvas/HUD/Objective",
        headshotImage="Canvas/HUD/HeadShot",
        totalKillText="Canvas/GameCompleteDialogue/TotalKill",
        totalHeadShotsText="Canvas/GameCompleteDialogue/TotalHeadShots",
        totalScoreText="Canvas/GameCompleteDialogue/TotalScore",
        loading="Canvas/Loading",
        tips=["Take head shots to earn maximum coins...", "Buy high specs weapons to save yourself...",
              "Use special glasses to see hidden enemies..."],
        tipsText="Canvas/Loading/TipsText",
        joystickObj="Canvas/HUD/Joystick",
        zoomSlider="Canvas/HUD/ZoomSlider",
        zoomImage="Canvas/HUD/ZoomImage",
        objectiveDialogue="Canvas/ObjectiveDialogue",
        minimapCanvas="Canvas/HUD/Minimap",
        playerUi="Canvas/HUD/Controls",
        sniperMat=["materials/sniper_skin_%d.json" % k for k in range(4)],
        sniperParts=[PLAYER + "/" + WEAPONS + "/SniperRifle/Sniper/All/" + p for p in ("Stock", "Barrel", "Scope")],
    )


def canvas():
    input_target = PLAYER
    controls = ui("Controls", (0, 0), (1280, 720), children=[
        # First, so it lies behind the buttons: a press on a button is the button's, the rest turns the view.
        ui("LookPad", (200, 0), (700, 720), comp("LookPad")),
        # Held, not clicked: the trigger is down while the finger is.
        ui("Fire", (540, -220), (150, 150), image((0.7, 0.1, 0.1, 0.8)), comp("CommonOnScreenControl"),
           comp("HoldButton", onPress=[bind(input_target, "InputControl", "Fire")],
                onRelease=[bind(input_target, "InputControl", "Fire")]),
           children=[label("FIRE")]),
        ui("Zoom", (540, -40), (120, 120), image((0.2, 0.2, 0.2, 0.8)), comp("CommonOnScreenControl"),
           comp("Toggle", isOn=False, onValueChanged=[bind(input_target, "InputControl", "Zoom"),
                                                      bind("Canvas/HUD/ZoomSlider", "ZoomSliderManager",
                                                           "ZoomPressed")]),
           children=[label("SCOPE")]),
        ui("Reload", (380, -260), (110, 110), image((0.2, 0.2, 0.2, 0.8)), comp("CommonOnScreenControl"),
           comp("HoldButton", onPress=[bind(input_target, "InputControl", "Reload")],
                onRelease=[bind(input_target, "InputControl", "Reload")]),
           children=[label("RELOAD", 22)]),
        ui("GunChange", (380, -120), (110, 110), image((0.2, 0.2, 0.2, 0.8)), comp("CommonOnScreenControl"),
           comp("Button", onClick=[bind(input_target, "InputControl", "GunChange", 1)]),
           children=[label("GUN", 22)]),
        ui("AutoShoot", (560, 120), (90, 90), image((0.2, 0.2, 0.2, 0.8)), comp("CommonOnScreenControl"),
           comp("Toggle", isOn=False, onValueChanged=[bind(input_target, "InputControl", "AutoShoot")]),
           children=[label("AUTO", 20)]),
        ui("SeeThrough", (460, 120), (90, 90), image((0.2, 0.2, 0.2, 0.8)), comp("CommonOnScreenControl"),
           comp("Toggle", isOn=False, onValueChanged=[bind("UIManager", "SceneUIManager", "TransParent")]),
           children=[label("X-RAY", 20)]),
    ])
    hud = ui("HUD", (0, 0), (1280, 720), children=[
        # The scope picture: dark edges around a clear view, and a thin reticle.
        ui("ZoomImage", (0, 0), (1280, 720), children=[
            ui("Top", (0, 290), (1280, 140), image((0, 0, 0, 0.95))),
            ui("Bottom", (0, -290), (1280, 140), image((0, 0, 0, 0.95))),
            ui("Left", (-430, 0), (420, 440), image((0, 0, 0, 0.95))),
            ui("Right", (430, 0), (420, 440), image((0, 0, 0, 0.95))),
            ui("ReticleH", (0, 0), (440, 2), image((0, 0, 0, 0.9))),
            ui("ReticleV", (0, 0), (2, 440), image((0, 0, 0, 0.9))),
        ], active=False),
        controls,
        ui("Joystick", (-500, -230), (220, 220), image((1, 1, 1, 0.3)), comp("Joystick", knob="Canvas/HUD/Joystick/Knob"),
           children=[ui("Knob", (0, 0), (90, 90), image((1, 1, 1, 0.6)))]),
        ui("KillCounter", (0, 320), (300, 60), text("0/0", 34)),
        ui("Pause", (590, 320), (90, 70), image((0.2, 0.2, 0.2, 0.8)),
           comp("Button", onClick=[bind("UIManager", "SceneUIManager", "ButtonPressed", {"object": "Canvas/HUD/Pause"})]),
           children=[ui("Label", (0, 0), (90, 70), text("II", 30))]),
        ui("HealthBar", (-470, 320), (300, 24), comp("Slider", minValue=0, maxValue=200, value=200),
           comp("playerHealth", player=PLAYER)),
        ui("Ammo", (-480, 270), (200, 40), text("", 26, "MiddleLeft"), comp("AmmoReadout"),
           children=[ui("Spare", (120, 0), (120, 40), text("", 22, "MiddleLeft"), comp("AmmoReadout", showMags=False))]),
        # A small dot: it must not hide a distant target.
        ui("Crosshair(Clone)", (0, 0), (6, 6), comp("RawImage", color=[1, 1, 1, 1])),
        ui("ZoomSlider", (470, 0), (40, 300),
           comp("Slider", minValue=4, maxValue=20, value=20,
                onValueChanged=[bind("Canvas/HUD/ZoomSlider", "ZoomSliderManager", "OnZoomValueChange")]),
           comp("ZoomSliderManager"), active=False),
        ui("Objective", (0, 230), (700, 60), text("Eliminate every enemy in the valley!", 30), comp("ScalePulse")),
        ui("HeadShot", (0, 160), (300, 90), image((0.9, 0.6, 0.1, 0.9)),
           children=[ui("Label", (0, 0), (300, 90), text("HEAD SHOT", 36))], active=False),
        ui("TaskPanel", (0, 120), (600, 80), image((0, 0, 0, 0.6)),
           children=[ui("TaskMessage", (0, 0), (580, 60), text("", 28))], active=False),
        ui("TargetArrow", (0, 280), (80, 80),
           comp("TargetDirectionIndicator", targetpos="ObjectiveTarget", player=PLAYER,
                direction="Canvas/HUD/TargetArrow/Arrow", distancText="Canvas/HUD/TargetArrow/Distance"),
           children=[ui("Arrow", (0, 0), (50, 50), image((1, 0.8, 0.1, 1))),
                     ui("Distance", (0, -45), (120, 30), text("", 22))]),
        ui("HitArrow", (0, 0), (300, 300), comp("hitDirection", target=PLAYER, direction="Canvas/HUD/HitArrow/Arrow"),
           children=[ui("Arrow", (0, 120), (60, 40), image((0.9, 0.1, 0.1, 0.8)), active=False)]),
        ui("Minimap", (-540, 170), (160, 160), image((0.1, 0.2, 0.1, 0.6))),
    ])
    dialogues = [
        ui("PauseDialogue", (0, 0), (700, 500), image((0, 0, 0, 0.8)), children=[
            ui("Title", (0, 180), (600, 60), text("PAUSED", 40)),
            dialogue_button("Canvas/PauseDialogue/Resume", "Resume", (0, 80)),
            dialogue_button("Canvas/PauseDialogue/Restart", "Restart", (0, -20)),
            dialogue_button("Canvas/PauseDialogue/Home", "Home", (0, -120)),
        ]),
        ui("GameOverDialogue", (0, 0), (700, 500), image((0.25, 0, 0, 0.85)), children=[
            ui("Title", (0, 180), (600, 60), text("MISSION FAILED", 40)),
            dialogue_button("Canvas/GameOverDialogue/Restart", "Restart", (-150, -150)),
            dialogue_button("Canvas/GameOverDialogue/Home", "Home", (150, -150)),
        ]),
        ui("GameCompleteDialogue", (0, 0), (700, 500), image((0, 0.2, 0, 0.85)),
           comp("ScoreCountUp", duration=2, onStep=[bind("UIManager", "SceneUIManager", "StartScoreCounter")]),
           children=[
            ui("Title", (0, 190), (600, 60), text("MISSION COMPLETE", 40)),
            ui("KillLabel", (-150, 110), (250, 50), text("Kills", 28)),
            ui("TotalKill", (120, 110), (250, 50), text("", 28)),
            ui("HeadShotLabel", (-150, 50), (250, 50), text("Head shots", 28)),
            ui("TotalHeadShots", (120, 50), (250, 50), text("", 28)),
            ui("ScoreLabel", (-150, -10), (250, 50), text("Score", 28)),
            ui("TotalScore", (120, -10), (250, 50), text("", 28)),
            dialogue_button("Canvas/GameCompleteDialogue/Next", "Next", (0, -150)),
            dialogue_button("Canvas/GameCompleteDialogue/Restart", "Restart", (-240, -150)),
            dialogue_button("Canvas/GameCompleteDialogue/Home", "Home", (240, -150)),
        ]),
        ui("RewardedDialogue", (0, 0), (700, 500), image((0, 0, 0, 0.85)), children=[
            ui("Title", (0, 150), (600, 60), text("Watch a video for extra health?", 32)),
            action_button("Watch", "Watch", (-150, -120), bind("UIManager", "SceneUIManager", "ShowRewardVideo")),
            action_button("Close", "No thanks", (150, -120),
                          bind("UIManager", "SceneUIManager", "ShowRewardedVideoDialogue", False)),
        ]),
        ui("RateUsDialogue", (0, 0), (700, 500), image((0, 0, 0, 0.85)), children=[
            ui("Title", (0, 150), (600, 60), text("Enjoying the game? Rate us!", 32)),
            action_button("RateUs", "Rate us", (-150, -120), bind("UIManager", "SceneUIManager", "RateUsClicked")),
            action_button("No", "Later", (150, -120), bind("UIManager", "SceneUIManager", "onNoClicked")),
        ], active=False),
        ui("ObjectiveDialogue", (0, 0), (700, 400), image((0, 0, 0, 0.85)), children=[
            ui("Text", (0, 60), (640, 160), text("Eliminate every enemy in the valley below your post.", 30)),
            dialogue_button("Canvas/ObjectiveDialogue/Ok", "Ok", (0, -130)),
        ], active=False),
        ui("Loading", (0, 0), (1280, 720), image((0, 0, 0, 1)), children=[
            ui("Title", (0, 60), (800, 80), text("LOADING...", 44)),
            ui("TipsText", (0, -200), (1100, 60), text("", 28)),
            ui("ProgressBar", (0, -280), (800, 24), comp("Slider", minValue=0, maxValue=1, value=0)),
        ]),
    ]
    return obj("Canvas", [comp("RectTransform"), comp("Canvas", referenceResolution=[1280, 720])],
               [hud] + dialogues)


# ---- output -------------------------------------------------------------------------------------

def dump(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(json.dumps(data, indent=1, sort_keys=True, ensure_ascii=False))
        f.write("\n")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets")
    prefabs = {
        "FPS Player": player_prefab(),
        "Soldier": soldier_prefab(),
        "SoldierRagdoll": ragdoll_prefab(),
        "KillBullet": kill_bullet_prefab(),
    }
    prefabs.update(effect_prefabs())
    for name, data in sorted(prefabs.items()):
        dump(os.path.join(assets, "prefabs", name + ".json"), data)
    for name, data in sorted(materials().items()):
        dump(os.path.join(assets, "materials", name + ".json"), data)
    dump(os.path.join(assets, "scenes", "GamePlay.json"), build_scene())


if __name__ == "__main__":
    main()
