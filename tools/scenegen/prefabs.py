"""Prefabs shared by the gameplay scenes: the player and its weapons, the soldier, its ragdoll, the
final-kill bullet and the pooled effects."""

from .builders import *  # noqa: F401,F403
from .terrain import *  # noqa: F401,F403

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
