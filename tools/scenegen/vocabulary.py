"""The words the mission rules test, spelled as the game spells them (odd spellings included), and
the physics layers of the mission scenes."""

# Tags of the volumes the player's TriggerHandler reacts to.
TRIGGER_TAGS = (
    "Usable", "Toll1", "Toll2", "Toll3", "Prisoner", "Chip", "FenceTrigger", "EnterDoorTrigger",
    "ExitDoorTrigger", "SubDoorTrigger", "ComputerHackTrigger", "FinishPoint", "DeactivateMine", "MineBlast",
    "SucideBomber", "Escape",
)
# Every other tag a rule tests.
RULE_TAGS = ("Player", "Head", "Flesh", "Water", "Untagged", "Car", "Helicopter", "MainCamera")
KNOWN_TAGS = TRIGGER_TAGS + RULE_TAGS

# Volumes placed from a level file's "volumes" list (mines, prisoners, bombers and items carry the
# others), and the door each hack opens.
VOLUME_TAGS = ("FenceTrigger", "EnterDoorTrigger", "ExitDoorTrigger", "SubDoorTrigger", "ComputerHackTrigger",
               "FinishPoint", "Escape", "Chip", "Toll1", "Toll2", "Toll3")
OPENS = {"FenceTrigger": "fence", "EnterDoorTrigger": "enterDoor", "SubDoorTrigger": "subDoor",
         "Toll1": "toll1", "Toll2": "toll2", "Toll3": "toll3"}
DOOR_ROLES = ("fence", "enterDoor", "subDoor", "toll1", "toll2", "toll3")
# Volumes that are no trigger tag: a component does the work.
VOLUME_KINDS = ("GameOver", "EdgeClimb")

OBJECTIVE_PROPS = ("Car", "Helicopter")  # props that count toward the level's total
PROP_KINDS = OBJECTIVE_PROPS + ("Barrel",)
ENEMY_KINDS = ("Soldier", "Zombie", "Bomber")
PICKUP_KINDS = ("Ammo", "Health")

# Layers. 0, 1 and 13 are the ones shots test; 2 ("Ignore Raycast") holds effects and shells.
DEFAULT_LAYER = 0
EFFECT_LAYER = 2
RAGDOLL_LAYER = 9
PLAYER_TRIGGER_LAYER = 10   # the player's mission trigger: it meets only the volume layer
VOLUME_LAYER = 11           # mission volumes, prisoners, bomber vests: they meet only the player's trigger
ENEMY_LAYER = 13


def suggest(word, choices):
    """The known word closest to a misspelt one, for lint messages."""
    def distance(a, b):
        a, b = a.lower(), b.lower()
        prev = list(range(len(b) + 1))
        for i, ca in enumerate(a, 1):
            cur = [i]
            for j, cb in enumerate(b, 1):
                cur.append(min(prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (ca != cb)))
            prev = cur
        return prev[-1]
    best = min(choices, key=lambda c: distance(word, c))
    return best if distance(word, best) <= max(2, len(best) // 3) else None
