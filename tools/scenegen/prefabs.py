"""Prefabs shared by the gameplay scenes: the player and its weapons, the soldier, its ragdoll, the
final-kill bullet and the pooled effects."""

from .builders import *  # noqa: F401,F403
from .models import follower, model, skinned
from .terrain import *  # noqa: F401,F403

# ---- prefabs ------------------------------------------------------------------------------------

def soldier_prefab():
    """The path-walking enemy: Flesh body and Head on layer 13, its clips and its ragdoll."""
    steps = [{"time": t, "event": [bind("Steps", "AudioSource", "Play")]} for t in (0.0, 0.5)]
    walk = dict(clips(["walk"], 1.0, "Loop")[0], events=steps)
    return obj("Soldier", [
        comp("Animation", clip="walk", clips=[walk] + clips(["run"], 0.6, "Loop") +
             clips(["shoot"], 0.5, "Loop")),
        comp("PathMover", speed=1.5, loopType="Loop", startOnStart=True, orientToPath=True, orientYawOnly=True,
             events=[{"waypoint": w, "event": [bind(".", "EnemyAi", "Attack")]} for w in (1, 3)]),
        comp("EnemyAi", anim=".", muzzleFlash="Gun/Flash", damagePower=10,
             deadReplacement={"asset": "prefabs/SoldierRagdoll.json"}),
    ], [
        # The picture: a skinned soldier posed by the clips above. The hit zones follow its bones.
        obj("Model", [skinned("soldier")], layer=ENEMY_LAYER),
        obj("Body", [comp("BoxCollider"), follower("Hips", (0, -0.2, 0), rotate=False)], position=(0, 0.75, 0),
            scale=(0.6, 1.5, 0.4), tag="Flesh", layer=ENEMY_LAYER),
        obj("Head", [comp("SphereCollider", radius=0.5), follower("Head", (0, 0.08, 0))], position=(0, 1.68, 0),
            scale=(0.34, 0.34, 0.34), tag="Head", layer=ENEMY_LAYER),
        obj("Gun", [follower("Weapon")], [
            # Each time the flash lights: the report from where he stands, and the round going past.
            obj("Flash", [GATE, mesh("Quad", "muzzle_flash"),
                          positional("audio/enemy_shot.wav", 0.9, near=4),
                          comp("AudioSource", clip="audio/bullet_whizz.wav", volume=0.35)],
                position=(0, 0.01, 0.76), scale=(0.25, 0.25, 0.25), active=False),
        ], position=(0.1, 1.2, 0.28), layer=ENEMY_LAYER),
        obj("Steps", [GATE, positional("audio/footstep.wav", 0.6, play=False)], layer=ENEMY_LAYER),
    ], layer=ENEMY_LAYER)


def positional(clip, volume=1.0, near=2.0, play=True):
    """A sound placed in the world: full within `near` metres, then falling off with distance, and
    panned by where it is from the listener."""
    c = comp("AudioSource", clip=clip, volume=volume, spatialBlend=1, minDistance=near, maxDistance=800)
    if not play:
        c["playOnAwake"] = False
    return c


GATE = comp("SoundSwitchGate")  # silent while the sound switch is off


def ragdoll_prefab():
    """The dead soldier: loose bodies joined at the pelvis; none tagged "Flesh", so it is not counted.
    DeadBody puts it to sleep where it lies if it is still twitching a while after the death."""
    def body(name, position, size, mass, joined_to=None, sphere=False):
        shape = comp("SphereCollider", radius=size[0] * 0.5) if sphere else comp("BoxCollider", size=r3(size))
        comps = [comp("Rigidbody", mass=mass), shape]
        if joined_to:
            comps.append(comp("CharacterJoint", connectedBody=joined_to, swing1Limit=40, swing2Limit=40,
                              lowTwistLimit=-20, highTwistLimit=20))
        return obj(name, comps, position=position, layer=RAGDOLL_LAYER)

    return obj("SoldierRagdoll", [comp("DeadBody")], children=[
        # The soldier's own model, its bones carried by the bodies.
        obj("Model", [skinned("soldier", drivenBones=["Hips=Pelvis", "Chest=Chest", "Head=Head",
                                                       "LeftUpperLeg=LeftLeg", "RightUpperLeg=RightLeg"])],
            layer=RAGDOLL_LAYER),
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
        # A real round, drawn a little larger than life so the chase camera shows it.
        obj("Tip", [model("bullet.glb")], scale=(2.5, 2.5, 2.5)),
        # The trail: a thin streak of disturbed air behind the round.
        obj("Laser", [comp("LineRenderer", startPosition=[0, 0, -0.08], endPosition=[0, 0, -8], width=0.03,
                           color=[0.95, 0.93, 0.88, 0.55])]),
        # Beside and behind the round, so it is seen three-quarters on against what it flies at.
        obj("Camera", [comp("Camera", fieldOfView=40, nearClipPlane=0.02, depth=5),
                       comp("Animator", defaultState="Follow",
                            states=["Follow", "Finish"]),
                       comp("ChaseCameraStop")],
            position=(0.22, 0.07, -0.55), rotation=(4, -12, 0)),
    ], layer=EFFECT_LAYER)


def effect_prefabs():
    # A pooled puff bursts its emission rate in particles each time it is spawned.
    return {
        # Each impact sounds its surface where it lands (the pool wakes it, which plays it).
        "ImpactDust": obj("ImpactDust", [GATE, comp("ParticleSystem", emissionRate=14, startLifetime=1.2, startSpeed=1.5,
                                              startSize=0.9, playOnAwake=False), mesh("Quad", "dust"),
                                         positional("audio/impact_dirt.wav")],
                          layer=EFFECT_LAYER, active=False),
        "ImpactMetal": obj("ImpactMetal", [GATE, comp("ParticleSystem", emissionRate=10, startLifetime=0.3, startSpeed=4,
                                                startSize=0.12, playOnAwake=False), mesh("Quad", "sparks"),
                                           positional("audio/impact_metal.wav")],
                           layer=EFFECT_LAYER, active=False),
        "ImpactWood": obj("ImpactWood", [GATE, comp("ParticleSystem", emissionRate=10, startLifetime=0.7, startSpeed=2.5,
                                              startSize=0.2, playOnAwake=False), mesh("Quad", "splinters"),
                                         positional("audio/impact_wood.wav")],
                          layer=EFFECT_LAYER, active=False),
        "BloodSplash": obj("BloodSplash", [GATE, comp("ParticleSystem", emissionRate=18, startLifetime=0.5, startSpeed=2.5,
                                                startSize=0.16, coneAngle=40, gravityModifier=0.6,
                                                playOnAwake=False), mesh("Quad", "blood"),
                                           positional("audio/impact_flesh.wav")],
                           layer=EFFECT_LAYER, active=False),
        "BloodMark": obj("BloodMark", [mesh("Quad", "blood_mark")], scale=(0.6, 0.6, 0.6),
                         layer=EFFECT_LAYER, active=False),
        "BulletMark": obj("BulletMark", [mesh("Quad", "bullet_mark")], scale=(0.14, 0.14, 0.14),
                          layer=EFFECT_LAYER, active=False),
        # The case is drawn at its own size (the primitive cylinder is a metre across and two high,
        # which filled the view beside the rifle on every shot).
        "Shell": obj("Shell", [comp("Rigidbody", mass=0.01), comp("CapsuleCollider", radius=0.006, height=0.05),
                               comp("EjectedShell")],
                     [obj("Case", [mesh("Cylinder", "brass")], scale=(0.012, 0.025, 0.012), layer=EFFECT_LAYER)],
                     layer=EFFECT_LAYER, active=False),
        "Tracer": obj("Tracer", [comp("LineRenderer", width=0.02, color=[1, 0.9, 0.6, 0.8])],
                      layer=EFFECT_LAYER, active=False),
    }


def weapon(name, number, mesh_children, values, sniper=False, muzzle=0.75):
    """A weapon under the holder. Its model holds the visible pieces and a frame with the clips and
    the muzzle flash; the frame is the weapon mesh, whose materials the weapon tints with the light
    (white in the sun), so the coloured, untextured pieces stay outside it."""
    path = WEAPONS + "/" + name
    model = ("Sniper" if sniper else "Model") + "/Frame"
    # The sniper's flash sits on the visible rifle ("All"), which the scope view hides: seen
    # through a 4-degree field of view a flash a metre ahead would fill the picture.
    flash_parent = ("Sniper/All" if sniper else model)
    fields = {
        "weaponNumber": number,
        "weaponMesh": path + "/" + model,
        "muzzleFlash": path + "/" + flash_parent + "/MuzzleFlash",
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
    ], ([] if sniper else [flash(muzzle)]) + [
        obj("ShellPos", position=(0.04, 0.04, 0.1)),
        obj("ShellPosZoom", position=(0.0, 0.06, 0.1)),
    ])
    if sniper:
        mesh_children = [dict(c, children=c.get("children", []) + [flash(muzzle)]) if c["name"] == "All" else c
                         for c in mesh_children]
    # The visible pieces follow the frame's roll and kick back on a shot.
    kick = comp("ViewModelKick", frame=path + "/" + model)
    mesh_children = [dict(c, components=c.get("components", []) + [kick]) for c in mesh_children]
    # Low on the right, the muzzle toward the crosshair, wholly inside the view.
    model_obj = obj(model.split("/")[0], children=[frame] + mesh_children, position=(0.16, -0.2, 0.3),
                    rotation=(0, -2.5, 0))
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


# Where each rifle model's muzzle is (metres from its grip, tools/modelgen/weapons.py).
MUZZLE = {"sniper": 0.86, "carbine": 0.62, "marksman": 0.78, "heavy": 0.98}


def flash(muzzle):
    return obj("MuzzleFlash", [mesh("Quad", "muzzle_flash")], position=(0, 0.035, muzzle + 0.05),
               scale=(0.12, 0.12, 0.12))


def arms():
    return obj("ArmMeshes", children=[
        obj("LeftArm", [model("arms.glb#LeftArm")]),
        obj("RightArm", [model("arms.glb#RightArm")]),
    ])


def sniper_model():
    """The Mountain rifle: its three painted parts take the chosen rifle's skin."""
    return [
        arms(),
        obj("All", children=[
            obj("Stock", [model("rifle_sniper.glb#Stock", ["sniper_skin_0"])]),
            obj("Barrel", [model("rifle_sniper.glb#Barrel", ["sniper_skin_0"])]),
            obj("Scope", [model("rifle_sniper.glb#Scope", ["sniper_skin_0"])]),
        ]),
    ]


def rifle_model(kind):
    return [arms(), obj("Body", [model("rifle_%s.glb" % kind)])]


def player_prefab():
    """The player rig: motor, character, input, look, camera and aim rigs, the holder and its weapons."""
    weapons = [
        weapon("Pistol", 0, rifle_model("carbine"), {
            "bulletsPerClip": 12, "bulletsToReload": 12, "bulletsLeft": 12, "ammo": 48, "maxAmmo": 96,
            "damage": 25, "force": 60, "range": 120, "fireRate": 0.25, "semiAuto": True, "shotSpread": 0.01,
            "canZoom": True, "zoomFOV": 50, "startZoomFOV": 50, "maxZoomFOV": 40, "reloadTime": 1.2,
            "fireSnd": "audio/shot_pistol.wav", "PistolSprintAnim": True, "kickUp": 0.3, "kickSide": 0.1},
            muzzle=MUZZLE["carbine"]),
        weapon("SniperRifle", 1, sniper_model(), {
            "bulletsPerClip": 5, "bulletsToReload": 5, "bulletsLeft": 5, "ammo": 40, "maxAmmo": 60,
            "damage": 120, "force": 150, "range": 800, "fireRate": 1.0, "semiAuto": True, "shotSpread": 0,
            "canZoom": True, "zoomFOV": 20, "startZoomFOV": 20, "maxZoomFOV": 4, "zoomSensitivity": 0.3,
            "reloadTime": 2.0, "fireSnd": "audio/shot_sniper.wav", "kickUp": 0, "kickSide": 0, "kickRoll": 0,
            "readySnd": "audio/bolt.wav", "reloadLastSnd": "audio/bolt.wav",
            "showZoomedCrosshair": True}, sniper=True, muzzle=MUZZLE["sniper"]),
        weapon("Carbine", 2, rifle_model("marksman"), {
            "bulletsPerClip": 30, "bulletsToReload": 30, "bulletsLeft": 30, "ammo": 120, "maxAmmo": 240,
            "damage": 35, "force": 80, "range": 300, "fireRate": 0.1, "semiAuto": False, "shotSpread": 0.015,
            "canZoom": True, "zoomFOV": 35, "startZoomFOV": 35, "maxZoomFOV": 25, "reloadTime": 1.8,
            "fireSnd": "audio/shot_carbine.wav", "kickUp": 0.4, "kickSide": 0.15}, muzzle=MUZZLE["marksman"]),
        weapon("Marksman", 3, rifle_model("heavy"), {
            "bulletsPerClip": 10, "bulletsToReload": 10, "bulletsLeft": 10, "ammo": 50, "maxAmmo": 100,
            "damage": 80, "force": 120, "range": 600, "fireRate": 0.5, "semiAuto": True, "shotSpread": 0.002,
            "canZoom": True, "zoomFOV": 25, "startZoomFOV": 25, "maxZoomFOV": 10, "reloadTime": 2.2,
            "fireSnd": "audio/shot_marksman.wav", "kickUp": 0.2, "kickSide": 0.05}, muzzle=MUZZLE["heavy"]),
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
            {"tag": "Flesh", "impactPoolIndex": POOL_BLOOD, "spatterPoolIndex": POOL_SPATTER},
            {"tag": "Head", "impactPoolIndex": POOL_BLOOD, "spatterPoolIndex": POOL_SPATTER},
            {"tag": "Metal", "impactPoolIndex": POOL_METAL, "markPoolIndex": POOL_MARK},
            {"tag": "Wood", "impactPoolIndex": POOL_WOOD, "markPoolIndex": POOL_MARK},
        ]),
    ], [view], tag="Player")
