"""The rifles of the player outside the Mountain mode: the four of the menu's rifle panel, weapon
numbers 0 to 3 in the panel's order, so that the rifle chosen there (Constants.gunSelected) is the
one the weapon inventory selects. Stronger rifles hit harder, reach farther and zoom closer, and
fire and reload slower, as their cards say."""
from .builders import *  # noqa: F401,F403
from .prefabs import weapon

# name, weapon object, damage, range, seconds between shots, clip, rounds carried, scope FOV (start, closest),
# reload s, stock and body materials, length
PANEL_RIFLES = [
    ("SANDVIPER S2", "SandviperS2", 60, 400, 0.45, 10, 60, (22, 12), 1.8, "rifle_tan", "gun_metal", 0.9),
    ("MIRAGE 7.62", "Mirage762", 80, 500, 0.6, 8, 56, (20, 9), 2.0, "rifle_tan", "sniper_skin_0", 1.0),
    ("DUNE HUNTER", "DuneHunter", 100, 650, 0.8, 6, 48, (18, 6), 2.2, "wood", "gun_metal", 1.08),
    ("SIROCCO .50", "Sirocco50", 150, 800, 1.1, 5, 40, (16, 4), 2.5, "rifle_tan", "sniper_skin_0", 1.2),
]


def rifle_model(stock, body, length):
    return [
        obj("ArmMeshes", children=[
            obj("LeftArm", [mesh("Cylinder", "arm_sleeve")], position=(-0.12, -0.05, 0.2), rotation=(80, 0, 0),
                scale=(0.08, 0.2, 0.08)),
            obj("RightArm", [mesh("Cylinder", "arm_sleeve")], position=(0.06, -0.08, -0.05), rotation=(70, 0, 0),
                scale=(0.08, 0.2, 0.08)),
        ]),
        obj("All", children=[
            obj("Stock", [mesh("Cube", stock)], position=(0, -0.02, -0.1), scale=(0.05, 0.09, 0.35 * length)),
            obj("Barrel", [mesh("Cylinder", body)], position=(0, 0.02, 0.42 * length), rotation=(90, 0, 0),
                scale=(0.025, 0.32 * length, 0.025)),
            obj("Scope", [mesh("Cylinder", body)], position=(0, 0.08, 0.1), rotation=(90, 0, 0),
                scale=(0.04, 0.14, 0.04)),
        ]),
    ]


def panel_rifles():
    out = []
    for number, (_, name, damage, reach, interval, clip, carried, (fov, closest), reload, stock, body,
                 length) in enumerate(PANEL_RIFLES):
        out.append(weapon(name, number, rifle_model(stock, body, length), {
            "bulletsPerClip": clip, "bulletsToReload": clip, "bulletsLeft": clip, "ammo": carried,
            "maxAmmo": carried * 2, "damage": damage, "force": 60 + damage, "range": reach, "fireRate": interval,
            "semiAuto": True, "shotSpread": 0, "canZoom": True, "zoomFOV": fov, "startZoomFOV": fov,
            "maxZoomFOV": closest, "zoomSensitivity": 0.3, "reloadTime": reload, "fireSnd": "audio/shot_sniper.wav",
            "kickUp": 0, "kickSide": 0, "kickRoll": 0, "showZoomedCrosshair": True}))
    return out


def give_panel_rifles(player):
    """Replaces the weapons under the player's weapon holder by the panel's four rifles."""
    view = next(ch for ch in player["children"] if ch["name"] == "View")
    cam = next(ch for ch in view["children"] if ch["name"] == "Main Camera")
    holder = next(ch for ch in cam["children"] if ch["name"] == "Weapons")
    holder["children"] = panel_rifles()
    return player


def rifle_materials():
    return {"rifle_tan": {"name": "rifle_tan", "shader": "Standard", "colors": {"_Color": r3((0.6, 0.52, 0.36, 1))}}}
