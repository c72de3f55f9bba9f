"""Visual prefabs for the campaigns to come, in the Mountain's style: a zombie and a prisoner (skinned,
with their clips), the vehicles, the gas pump, the helicopter and its wreck, gates, doors and mines.
Pictures only (prefabs/visuals/): the campaigns put their colliders, tags and rules around them."""
from .builders import *  # noqa: F401,F403
from .models import model, skinned


def character(name, glb, clip_list, default):
    return obj(name, [comp("Animation", clip=default, clips=[
        dict({"name": c, "length": length}, **({"wrap": "Loop"} if loop else {})) for c, length, loop in clip_list])],
        [obj("Model", [skinned(glb, idleClip=default)])])


def visual_prefabs():
    zombie_clips = [("Idle", 2.0, True), ("Shamble", 1.4, True), ("Lunge", 0.7, True), ("Attack", 0.8, False),
                    ("Hit", 0.4, False), ("Death", 1.2, False), ("death_back", 1.2, False)]
    prisoner_clips = [("Idle", 2.0, True), ("Walk", 1.0, True), ("Run", 0.6, True), ("Death", 1.2, False)]
    props = {
        "Car": "car.glb", "CargoTruck": "cargo_truck.glb", "MilitaryTruck": "truck.glb", "GasPump": "gas_pump.glb",
        "Helicopter": "helicopter.glb", "HelicopterWreck": "helicopter_wreck.glb", "Gate": "gate.glb",
        "Door": "door.glb", "Mine": "mine.glb", "Crate": "crate.glb", "Barrel": "barrel.glb", "Fence": "fence.glb",
        "Sandbags": "sandbags.glb", "House": "house.glb", "LargeHouse": "house_large.glb",
        "Watchtower": "watchtower.glb",
    }
    out = {name: obj(name, [model(glb)]) for name, glb in props.items()}
    out["Zombie"] = character("Zombie", "zombie", zombie_clips, "Shamble")
    out["Prisoner"] = character("Prisoner", "prisoner", prisoner_clips, "Idle")
    return out
