"""The rifles of the player outside the Mountain mode: the four of the menu's rifle panel, weapon
numbers 0 to 3 in the panel's order, so that the rifle chosen there (Constants.gunSelected) is the
one the weapon inventory selects. Stronger rifles hit harder, reach farther and zoom closer, and
fire and reload slower, as their cards say. Each is drawn with the game's own rifle model, the one
the menu's stand shows for its card (gen_frontend.py DESERT_MODELS), held by the player's arms."""
import math

from .builders import *  # noqa: F401,F403
from .models import model
from .prefabs import MUZZLE, arms, weapon

# name, weapon object, damage, range, seconds between shots, clip, rounds carried, scope FOV (start, closest),
# reload s, model, skin (None: the model's own paint)
PANEL_RIFLES = [
    ("SANDVIPER S2", "SandviperS2", 60, 400, 0.45, 10, 60, (22, 12), 1.8, "carbine", None),
    ("MIRAGE 7.62", "Mirage762", 80, 500, 0.6, 8, 56, (20, 9), 2.0, "sniper", "sniper_skin_0"),
    ("DUNE HUNTER", "DuneHunter", 100, 650, 0.8, 6, 48, (18, 6), 2.2, "marksman", None),
    ("SIROCCO .50", "Sirocco50", 150, 800, 1.1, 5, 40, (16, 4), 2.5, "heavy", None),
]

# Where the model hangs in the view (metres from the camera, degrees): low on the right, the muzzle
# toward the crosshair. Low enough that a raised scope (at most 22 degrees of view, and no scope
# picture outside the Mountain mode) looks past the muzzle rather than at it.
HOLD = (0.17, -0.25, 0.26)
HOLD_YAW = -3.0
FLASH_RISE = 0.035  # the muzzle's height above the grip line (tools/modelgen/weapons.py)


def rifle_model(kind, skin):
    """The arms and the rifle's three parts under "All", each in the chosen paint."""
    skins = [skin] if skin else None
    return [
        arms(),
        obj("All", children=[obj(part, [model("rifle_%s.glb#%s" % (kind, part), skins)])
                             for part in ("Stock", "Barrel", "Scope")]),
    ]


def muzzle_in_view(kind):
    """The muzzle of the held model, in the weapon's (the camera's) axes."""
    reach = MUZZLE[kind] + 0.05
    yaw = math.radians(HOLD_YAW)
    return (HOLD[0] + reach * math.sin(yaw), HOLD[1] + FLASH_RISE, HOLD[2] + reach * math.cos(yaw))


def hold(rifle, kind):
    """Puts the model where HOLD says and the flash light and the smoke at its muzzle."""
    muzzle = muzzle_in_view(kind)
    for child in rifle["children"]:
        if child["name"] == "Model":
            child["position"], child["rotation"] = r3(HOLD), r3((0, HOLD_YAW, 0))
        elif child["name"] in ("FlashLight", "MuzzleSmoke", "BarrelSmoke"):
            child["position"] = r3(muzzle)
        if child["name"] == "MuzzleSmoke":
            # A puff of a few soft particles that drift off and fade, tinted by the renderer's
            # material; the renderer draws no mesh of its own (a quad here would hang a metre-wide
            # sheet in front of the view after the first shot).
            child["components"] = [
                comp("ParticleSystem", emissionRate=5, startLifetime=0.8, startSpeed=0.35, startSize=0.14,
                     coneAngle=30, playOnAwake=False),
                comp("MeshRenderer", materials=["materials/smoke.json"]),
            ]
    # The smoke is placed afresh on every shot, from the camera: forward by smokeForward, then by
    # these offsets (right, up, and along the aim).
    behaviour = next(c for c in rifle["components"] if c["type"] == "WeaponBehavior")
    offset = r3((muzzle[0], muzzle[1], muzzle[2] - 0.15))
    behaviour.update(smokeForward=0.15, muzzleSmokeOffset=offset, barrelSmokeOffset=offset)
    return rifle


def panel_rifles():
    out = []
    for number, (_, name, damage, reach, interval, clip, carried, (fov, closest), reload, kind,
                 skin) in enumerate(PANEL_RIFLES):
        out.append(hold(weapon(name, number, rifle_model(kind, skin), {
            "bulletsPerClip": clip, "bulletsToReload": clip, "bulletsLeft": clip, "ammo": carried,
            "maxAmmo": carried * 2, "damage": damage, "force": 60 + damage, "range": reach, "fireRate": interval,
            "semiAuto": True, "shotSpread": 0, "canZoom": True, "zoomFOV": fov, "startZoomFOV": fov,
            "maxZoomFOV": closest, "zoomSensitivity": 0.3, "reloadTime": reload, "fireSnd": "audio/shot_sniper.wav",
            "kickUp": 0, "kickSide": 0, "kickRoll": 0, "showZoomedCrosshair": True}, muzzle=MUZZLE[kind]), kind))
    return out


def give_panel_rifles(player):
    """Replaces the weapons under the player's weapon holder by the panel's four rifles."""
    view = next(ch for ch in player["children"] if ch["name"] == "View")
    cam = next(ch for ch in view["children"] if ch["name"] == "Main Camera")
    holder = next(ch for ch in cam["children"] if ch["name"] == "Weapons")
    holder["children"] = panel_rifles()
    return player
