"""The materials of the gameplay scenes."""
from .builders import *  # noqa: F401,F403

# ---- materials ----------------------------------------------------------------------------------

def materials():
    def standard(name, color):
        return {"name": name, "shader": "Standard", "colors": {"_Color": r3(color)}}

    def transparent(name, tint):
        return {"name": name, "shader": "Transparent", "colors": {"_TintColor": r3(tint)}}

    return {
        "rock": standard("rock", (0.92, 0.9, 0.87, 1)),
        "grass": standard("grass", (0.42, 0.5, 0.3, 1)),
        "rock_outline": transparent("rock_outline", (1, 0.85, 0.2, 0.35)),
        "concrete": dict(standard("concrete", (0.95, 0.95, 0.95, 1)), mainTexture="textures/concrete.png"),
        "roof": standard("roof", (0.35, 0.2, 0.15, 1)),
        "wood": standard("wood", (0.45, 0.3, 0.18, 1)),
        "sandbag": standard("sandbag", (0.6, 0.55, 0.4, 1)),
        "soldier_uniform": standard("soldier_uniform", (0.3, 0.35, 0.22, 1)),
        "soldier_skin": standard("soldier_skin", (0.85, 0.68, 0.55, 1)),
        "gun_metal": standard("gun_metal", (0.15, 0.15, 0.17, 1)),
        "arm_sleeve": standard("arm_sleeve", (0.28, 0.3, 0.2, 1)),
        "sniper_skin_0": standard("sniper_skin_0", (0.3, 0.31, 0.33, 1)),
        "sniper_skin_1": standard("sniper_skin_1", (0.55, 0.48, 0.32, 1)),
        "sniper_skin_2": standard("sniper_skin_2", (0.25, 0.33, 0.2, 1)),
        "sniper_skin_3": standard("sniper_skin_3", (0.8, 0.8, 0.82, 1)),
        "muzzle_flash": {"name": "muzzle_flash", "shader": "Particles/Additive", "colors": {"_TintColor": r3((1, 0.85, 0.55, 0))},
                         "mainTexture": "sprites/hud/muzzle_flash.png"},
        "smoke": transparent("smoke", (0.8, 0.8, 0.8, 0)),
        "dust": transparent("dust", (0.55, 0.5, 0.4, 0.7)),
        "sparks": {"name": "sparks", "shader": "Particles/Additive", "colors": {"_TintColor": r3((1, 0.75, 0.35, 1))}},
        "splinters": transparent("splinters", (0.55, 0.4, 0.25, 0.9)),
        "blood": transparent("blood", (0.6, 0.02, 0.02, 0.9)),
        "blood_mark": dict(transparent("blood_mark", (1, 1, 1, 0.9)), mainTexture="sprites/hud/blood_spatter.png"),
        "bullet_mark": dict(transparent("bullet_mark", (1, 1, 1, 0.95)), mainTexture="sprites/hud/bullet_hole.png"),
        "brass": standard("brass", (0.8, 0.62, 0.2, 1)),
        "kill_bullet": standard("kill_bullet", (0.85, 0.7, 0.3, 1)),
        "laser": transparent("laser", (1, 0.1, 0.1, 0.6)),
        # Grass in the valley, rock on the flanks, snow on the peaks (by height).
        # The pictures mix by height and slope: grass low, rock on steep ground, snow on the peaks.
        "terrain": {"name": "terrain", "shader": "Standard", "mainTexture": "textures/grass.png",
                    "colors": {"_Color": r3((0.42, 0.5, 0.3, 1)), "_RockColor": r3((0.47, 0.44, 0.41, 1)),
                               "_SnowColor": r3((0.93, 0.94, 0.97, 1))}},
        "day_sky": {"name": "day_sky", "shader": "Skybox",
                    "colors": {"_HorizonColor": r3((0.81, 0.89, 0.95, 1)), "_ZenithColor": r3((0.35, 0.56, 0.82, 1))}},
    }
