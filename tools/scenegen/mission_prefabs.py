"""Prefabs of the mission scenes (Desert, Military, Zombie): the player variants with their mission
trigger, the kit's NPC enemies (soldier, zombie, suicide bomber), prisoners, mines, objective props,
doors and gates, loose items and the explosion effect. The materials they use are here too."""
import copy

from .builders import *  # noqa: F401,F403
from .mission_rifles import give_panel_rifles
from .night_env import night_materials
from .prefabs import player_prefab
from .vocabulary import EFFECT_LAYER, ENEMY_LAYER, PLAYER_TRIGGER_LAYER, RAGDOLL_LAYER, VOLUME_LAYER

# The kit's NPC brain takes its kind ("Soldier", "Zombie", "Bomber"), its body pivot and its patrol,
# and the squads' CoverGroup, the CoverPoint markers and the scene's NavMeshSurface come with the NPC
# work; until the kit registers them the NPCs are written without them (they stand where they are
# placed and die when shot). Turn it on with the kit's NPCs and run the generators again.
KIT_NPC_BRAIN = True

POOL_EXPLOSION = 10  # after the Mountain pool's slots (builders.POOL_*)
TRIGGER = "MissionTrigger"  # the player's mission trigger, a child of the player

# Shots pass through effects, the player's own trigger and the mission volumes.
MISSION_BULLET_MASK = ~((1 << EFFECT_LAYER) | (1 << PLAYER_TRIGGER_LAYER) | (1 << VOLUME_LAYER))


def mission_materials():
    def standard(name, color):
        return {"name": name, "shader": "Standard", "colors": {"_Color": r3(color)}}

    def transparent(name, tint):
        return {"name": name, "shader": "Transparent", "colors": {"_TintColor": r3(tint)}}

    out = {m["name"]: m for m in [
        standard("sand", (0.76, 0.66, 0.47, 1)),
        standard("asphalt", (0.22, 0.22, 0.24, 1)),
        standard("gate_metal", (0.35, 0.37, 0.4, 1)),
        standard("toll_stripe", (0.85, 0.2, 0.15, 1)),
        standard("door_wood", (0.5, 0.34, 0.2, 1)),
        standard("prisoner_cloth", (0.85, 0.45, 0.15, 1)),
        standard("zombie_skin", (0.45, 0.55, 0.4, 1)),
        standard("zombie_cloth", (0.3, 0.28, 0.3, 1)),
        standard("bomber_vest", (0.55, 0.5, 0.3, 1)),
        standard("mine_metal", (0.25, 0.28, 0.22, 1)),
        standard("car_paint", (0.55, 0.1, 0.08, 1)),
        standard("heli_body", (0.3, 0.34, 0.28, 1)),
        standard("wreck", (0.12, 0.1, 0.09, 1)),
        standard("card", (0.2, 0.5, 0.85, 1)),
        standard("ammo_box", (0.3, 0.35, 0.2, 1)),
        standard("medkit", (0.9, 0.9, 0.9, 1)),
        transparent("mine_light", (1, 0.1, 0.05, 0.9)),
        transparent("fire", (1, 0.5, 0.1, 0.8)),
        transparent("marker", (1, 0.85, 0.2, 0.35)),
    ]}
    out.update(night_materials())  # the skies, lamps and fires of the night scenes
    return out


# ---- the player ---------------------------------------------------------------------------------

def mission_trigger():
    """The player's mission trigger: a kinematic body with a trigger capsule on its own layer, so the
    level's static volumes report the player; tagged "Player" for the game-over volumes."""
    return obj(TRIGGER, [
        comp("Rigidbody", isKinematic=True, useGravity=False),
        comp("CapsuleCollider", isTrigger=True, radius=0.45, height=2 * CAPSULE_HALF),
        comp("TriggerHandler"),
    ], tag="Player", layer=PLAYER_TRIGGER_LAYER)


def mission_player_prefab(night=False, panel_rifles=False):
    """The player of the mission scenes: the Mountain rig with a mission trigger, shots that pass
    through the volumes, and explosions from the pool. At night it carries a torch. With
    panel_rifles its weapons are the rifle panel's four (mission_rifles.py)."""
    p = copy.deepcopy(player_prefab())
    if panel_rifles:
        give_panel_rifles(p)
    for c in p["components"]:
        if c["type"] == "ImpactEffects":
            c["explosionPoolIndex"] = POOL_EXPLOSION

    def weapons(o):
        for c in o.get("components", []):
            if c["type"] == "WeaponBehavior":
                c["bulletMask"] = MISSION_BULLET_MASK
        for ch in o.get("children", []):
            weapons(ch)
    weapons(p)
    p["children"].append(mission_trigger())
    if night:
        view = p["children"][0]
        view["children"].append(obj("Torch", [comp("Light", type="Spot", intensity=1.4, range=40, spotAngle=45,
                                                   color=[1, 0.95, 0.85, 1])], position=(0.2, -0.1, 0.2)))
    return p


# ---- NPC enemies --------------------------------------------------------------------------------

def npc_prefab(kind):
    """A kit NPC enemy on the enemy layer: its health, brain and agent on the NPC object, and under
    its body pivot the hit colliders, each a hit zone: the "Head" (a head hit kills), the "Flesh" of
    the torso and the legs (half damage). The soldier's ragdoll takes its place at death. Bombers
    wear a vest that is a "SucideBomber" volume. A zombie's torso is the NPC object's own collider."""
    skin, cloth = {"Soldier": ("soldier_skin", "soldier_uniform"), "Zombie": ("zombie_skin", "zombie_cloth"),
                   "Bomber": ("soldier_skin", "bomber_vest")}[kind]
    hp = {"Soldier": 100, "Zombie": 150, "Bomber": 60}[kind]
    brain = comp("NpcBrain")
    if KIT_NPC_BRAIN:
        brain["kind"] = kind
        brain["bodyPivot"] = "Body"
    parts = [
        obj("Torso", [comp("CapsuleCollider", radius=0.3, height=0.9), comp("HitZone", damageMultiplier=1),
                      mesh("Cube", cloth)], position=(0, 1.05, 0), scale=(0.6, 0.9, 0.4), tag="Flesh", layer=ENEMY_LAYER),
        obj("Legs", [comp("BoxCollider"), comp("HitZone", damageMultiplier=0.5), mesh("Cube", cloth)],
            position=(0, 0.3, 0), scale=(0.5, 0.6, 0.3), tag="Flesh", layer=ENEMY_LAYER),
        obj("Head", [comp("SphereCollider", radius=0.5), comp("HitZone", damageMultiplier=4), mesh("Sphere", skin)],
            position=(0, 1.68, 0), scale=(0.34, 0.34, 0.34), tag="Head", layer=ENEMY_LAYER),
    ]
    root_colliders = []
    if kind == "Zombie":
        # The torso's collider is the NPC object's own, so that a body shot meets the character
        # itself: under the Mountain rules (the Zombie level that follows Mountain level 20) that is
        # the hit that sends the final-kill bullet to the last zombie. The head keeps its zone and
        # kills at once.
        torso, head = parts[0], parts[2]
        torso["components"] = [c for c in torso["components"] if c["type"] == "MeshRenderer"]
        del torso["tag"]
        root_colliders = [comp("CapsuleCollider", radius=0.3, height=0.9, center=[0, 1.05, 0])]
        head["components"][1]["part"] = "Head"
        brain.update(walkSpeed=0.8, runSpeed=3.0)  # a shamble, and a lurching run when it has seen you
    if kind == "Soldier":
        parts.append(obj("Gun", [mesh("Cube", "gun_metal")], position=(0.25, 1.3, 0.4), scale=(0.08, 0.1, 0.6),
                         layer=ENEMY_LAYER))
    children = [obj("Body", children=parts, layer=ENEMY_LAYER)]
    if kind == "Bomber":
        children.append(obj("Vest", [comp("BoxCollider", isTrigger=True, size=[1.2, 1.2, 1.2]),
                                     mesh("Cube", "bomber_vest")],
                            position=(0, 1.1, 0), scale=(0.7, 0.6, 0.5), tag="SucideBomber", layer=VOLUME_LAYER))
    return obj(kind, root_colliders + [
        comp("CharacterHealth", hitPoints=hp, maximumHitPoints=hp, deadReplacement={"asset": "prefabs/SoldierRagdoll.json"}),
        brain,
        comp("NavAgent", speed={"Soldier": 3.5, "Zombie": 2.0, "Bomber": 4.5}[kind]),
    ], children, layer=ENEMY_LAYER, tag="Flesh" if kind == "Zombie" else None)


def npc_overrides(patrol_points):
    """What a placed NPC adds to its prefab: the patrol it walks (marker paths)."""
    if KIT_NPC_BRAIN and patrol_points:
        return [comp("NpcBrain", patrolPoints=patrol_points)]
    return []


def cover_group_components(cover_points):
    """The squad's component, with its cover markers (kept outside the group, so that the group's
    children are its enemies alone, as the mission set-up counts them)."""
    return [comp("CoverGroup", coverPoints=cover_points)] if KIT_NPC_BRAIN else []


def cover_point_components():
    return [comp("CoverPoint")] if KIT_NPC_BRAIN else []


def navigation_objects():
    """The scene's navigation mesh, baked from its static colliders when the scene starts."""
    return [obj("Navigation", [comp("NavMeshSurface")])] if KIT_NPC_BRAIN else []


# ---- people and things of the missions ----------------------------------------------------------

def prisoner_prefab():
    """A prisoner: a "Prisoner" volume on the volume layer (never the enemy layer, where shots would
    count it as an enemy), an escape path mover that the player's touch enables, and an animation
    controller whose "Run" state plays as it goes."""
    return obj("Prisoner", [
        comp("BoxCollider", isTrigger=True, size=[1.2, 2, 1.2], center=[0, 1, 0]),
        comp("PathMover", enabled=False, speed=6, loopType="Once", moveToPath=True, startOnStart=True),
        comp("Animator", defaultState="Idle", states=["Idle", "Run"]),
    ], [
        obj("Body", [mesh("Cube", "prisoner_cloth")], position=(0, 0.75, 0), scale=(0.55, 1.5, 0.35)),
        obj("Head", [mesh("Sphere", "soldier_skin")], position=(0, 1.68, 0), scale=(0.32, 0.32, 0.32)),
    ], tag="Prisoner", layer=VOLUME_LAYER)


def mine_prefab():
    """A mine: a wide "DeactivateMine" volume where standing disarms it, whose first two children are
    its visible charge and its narrow "MineBlast" volume (the disarm deactivates both)."""
    return obj("Mine", [comp("BoxCollider", isTrigger=True, size=[5, 2, 5], center=[0, 1, 0])], [
        obj("Charge", [mesh("Cylinder", "mine_metal")], position=(0, 0.05, 0), scale=(0.4, 0.05, 0.4)),
        obj("Blast", [comp("BoxCollider", isTrigger=True, size=[1.4, 2, 1.4], center=[0, 1, 0])], [
            obj("Light", [mesh("Sphere", "mine_light")], position=(0, 0.12, 0), scale=(0.08, 0.08, 0.08)),
        ], tag="MineBlast", layer=VOLUME_LAYER),
    ], tag="DeactivateMine", layer=VOLUME_LAYER)


def explosion_prefab():
    return obj("Explosion", [comp("ParticleSystem", emissionRate=40, startLifetime=1.2, startSpeed=6, startSize=1.5,
                                  playOnAwake=False), mesh("Quad", "fire")], layer=EFFECT_LAYER, active=False)


def car_prefab():
    """A "Car": an objective prop that counts at its first hit and explodes."""
    return obj("Car", [comp("BoxCollider", size=[2, 1.4, 4.2], center=[0, 0.7, 0]),
                       comp("ExplosiveProp", hitPoints=100, blastRadius=6, explosionDamage=250)], [
        obj("Body", [mesh("Cube", "car_paint")], position=(0, 0.55, 0), scale=(2, 0.9, 4.2)),
        obj("Cabin", [mesh("Cube", "car_paint")], position=(0, 1.2, -0.3), scale=(1.8, 0.6, 2)),
    ], tag="Car")


def barrel_prefab():
    return obj("Barrel", [comp("CapsuleCollider", radius=0.35, height=1.1, center=[0, 0.55, 0]),
                          comp("ExplosiveProp", hitPoints=30, blastRadius=4, explosionDamage=200),
                          mesh("Cylinder", "car_paint")])


def helicopter_prefab():
    """The helicopter: a "Helicopter" explosive prop that counts when it explodes; its explosion
    deactivates it and its HeliBlast puts the burning wreck in its place."""
    return obj("Helicopter", children=[
        obj("Flying", [comp("BoxCollider", size=[3, 2.5, 9], center=[0, 0, 0]),
                       comp("ExplosiveProp", hitPoints=300, blastRadius=8, explosionDamage=250, removeOnExplode=False),
                       comp("HeliBlast", destroyedHeli="Wreck", OriginalHeli="Flying", fireParticle="Wreck/Fire")], [
            obj("Body", [mesh("Cube", "heli_body")], scale=(2.6, 2.2, 6)),
            obj("Tail", [mesh("Cube", "heli_body")], position=(0, 0.4, -5), scale=(0.6, 0.6, 4)),
            obj("Rotor", [mesh("Cube", "gun_metal")], position=(0, 1.3, 0), scale=(10, 0.05, 0.4)),
        ], tag="Helicopter"),
        obj("Wreck", [comp("BoxCollider", size=[3, 1.5, 8], center=[0, 0.75, 0])], [
            obj("Body", [mesh("Cube", "wreck")], position=(0, 0.75, 0), scale=(2.6, 1.5, 6)),
            obj("Fire", [comp("ParticleSystem", emissionRate=20, startLifetime=1.5, startSpeed=2, startSize=1,
                              playOnAwake=False), mesh("Quad", "fire")], position=(0, 1.5, 0), active=False),
        ], active=False),
    ])


def door_clip(motion, width):
    """The opening of a door's leaf: a swing about the hinge, a slide along the wall, or a barrier
    arm that lifts."""
    if motion == "swing":
        return {"name": "Open", "length": 1.5, "curves": [{"path": "Leaf", "rotation": [[0, 0, 0, 0], [1.5, 0, -95, 0]]}]}
    if motion == "slide":
        return {"name": "Open", "length": 2.5,
                "curves": [{"path": "Leaf", "position": [[0, 0, 0, 0], [2.5, round(-width, 3), 0, 0]]}]}
    return {"name": "Open", "length": 1.5, "curves": [{"path": "Leaf", "rotation": [[0, 0, 0, 0], [1.5, 0, 0, 80]]}]}


DOORS = {
    # prefab: (motion, width, height, thickness, material)
    "Door": ("swing", 1.4, 2.4, 0.12, "door_wood"),
    "Gate": ("slide", 5.0, 3.0, 0.3, "gate_metal"),
    "Fence": ("slide", 4.0, 2.5, 0.1, "gate_metal"),
    "TollGate": ("lift", 4.0, 0.25, 0.25, "toll_stripe"),
}


def door_prefab(name):
    """A door or gate that opens when its animation controller is enabled. The leaf hangs from the
    hinge at the prefab's origin and spans `width` along +x; it is a kinematic body, so its collider
    moves with the opening."""
    motion, width, height, thick, material = DOORS[name]
    arm_y = 1.0 if motion == "lift" else height * 0.5
    return obj(name, [comp("Animator", enabled=False, defaultState="Open", states=["Open"],
                           clips=[door_clip(motion, width)])], [
        obj("Leaf", [comp("Rigidbody", isKinematic=True, useGravity=False)], [
            obj("Panel", [comp("BoxCollider"), mesh("Cube", material)], position=(width * 0.5, arm_y, 0),
                scale=(width, height, thick)),
        ]),
        obj("Post", [comp("BoxCollider"), mesh("Cube", "concrete")], position=(-0.2, 1.0, 0), scale=(0.3, 2.0, 0.3)),
    ])


def pickup_prefab(kind):
    """A loose item tagged "Usable": the kit's Pickup gives it when the player's trigger touches it."""
    material = "ammo_box" if kind == "Ammo" else "medkit"
    pickup = comp("Pickup", amount=30 if kind == "Ammo" else 50)
    pickup["kind"] = kind
    return obj(kind + "Pickup", [comp("BoxCollider", isTrigger=True, size=[1.2, 1.2, 1.2], center=[0, 0.6, 0]),
                                 pickup, comp("ItemPickup")], [
        obj("Box", [mesh("Cube", material)], position=(0, 0.2, 0), scale=(0.5, 0.4, 0.35)),
    ], tag="Usable", layer=VOLUME_LAYER)


def mission_prefabs():
    out = {
        "FPS Player Mission": mission_player_prefab(),
        "FPS Player Night": mission_player_prefab(night=True),
        "FPS Player Desert": mission_player_prefab(panel_rifles=True),
        "NpcSoldier": npc_prefab("Soldier"),
        "NpcZombie": npc_prefab("Zombie"),
        "NpcBomber": npc_prefab("Bomber"),
        "Prisoner": prisoner_prefab(),
        "Mine": mine_prefab(),
        "Car": car_prefab(),
        "Barrel": barrel_prefab(),
        "Helicopter": helicopter_prefab(),
        "Explosion": explosion_prefab(),
        "AmmoPickup": pickup_prefab("Ammo"),
        "HealthPickup": pickup_prefab("Health"),
    }
    for name in DOORS:
        out[name] = door_prefab(name)
    return out
