"""The night look of a mission scene: the skies, moonlight, fog, and the street lamps and burning
barrels that light a level's playing area.

Level files place the lights ("lamps" and "fires" in their "environment", levels.py); this module
decides what a lamp or a fire is made of. Object names and the rule-relevant parts stay as they are
here (a lamp's "Light", a fire's "Light", the colliders that stop shots), so a later visual pass can
swap the meshes and materials without touching any level file.

The scene's own sky is a dusk sky: the Zombie mode's mission manager replaces it with its
`nightSkybox` (the "night_sky" material) at scene start, and a Zombie level reached from the last
Mountain level under the Mountain rules keeps the dusk."""
from .builders import *  # noqa: F401,F403

NIGHT_SKY = "night_sky"   # SceneUIManager.nightSkybox of the Zombie scene
DUSK_SKY = "dusk_sky"     # the scene file's own sky

MOONLIGHT = (0.616, 0.706, 0.878, 1)   # #9DB4E0
FIRELIGHT = (1.0, 0.541, 0.169, 1)     # #FF8A2B
LAMPLIGHT = (1.0, 0.86, 0.62, 1)
AMBIENT = (0.14, 0.16, 0.24, 1)
FOG = (0.07, 0.09, 0.16, 1)
FOG_DENSITY = 0.012   # a zombie 60 m away still shows through about half the fog

LAMP_HEIGHT = 5.0
LAMP_RANGE = 20.0
FIRE_RANGE = 15.0


def night_materials():
    def standard(name, color):
        return {"name": name, "shader": "Standard", "colors": {"_Color": r3(color)}}

    def unlit(name, color):
        return {"name": name, "shader": "Unlit", "colors": {"_Color": r3(color)}}

    def sky(name, horizon, zenith):
        return {"name": name, "shader": "Skybox", "colors": {"_HorizonColor": r3(horizon), "_ZenithColor": r3(zenith)}}

    return {m["name"]: m for m in [
        sky(NIGHT_SKY, (0.118, 0.165, 0.29, 1), (0.043, 0.075, 0.19, 1)),   # #1E2A4A over #0B1330
        sky(DUSK_SKY, (0.55, 0.33, 0.3, 1), (0.1, 0.12, 0.28, 1)),
        standard("night_ground", (0.33, 0.31, 0.27, 1)),
        standard("night_asphalt", (0.2, 0.2, 0.22, 1)),
        standard("night_brick", (0.42, 0.3, 0.26, 1)),
        standard("night_plaster", (0.5, 0.48, 0.44, 1)),
        standard("lamp_pole", (0.18, 0.19, 0.2, 1)),
        unlit("lamp_glow", (1.0, 0.92, 0.7, 1)),
        standard("fire_barrel", (0.35, 0.2, 0.12, 1)),
        {"name": "flames", "shader": "Additive", "colors": {"_TintColor": r3((1.0, 0.55, 0.15, 0.9))}},
    ]}


def night_look():
    """The scene's render settings and its moon, in place of the day's look and sun."""
    look = obj("Look", [comp("SceneRenderSettings", skybox="materials/%s.json" % DUSK_SKY, ambientLight=r3(AMBIENT),
                             fog=True, fogColor=r3(FOG), fogDensity=FOG_DENSITY)])
    moon = obj("Moon", [comp("Light", type="Directional", intensity=0.55, color=r3(MOONLIGHT))],
               position=(-150, 600, 60), rotation=(40, 30, 0))
    return [look, moon]


def lamp(name, position, yaw=0):
    """A street lamp: a pole that stops shots and people, a glowing head and its light below it."""
    return obj(name, children=[
        obj("Pole", [comp("BoxCollider", size=[1, 2, 1]), mesh("Cylinder", "lamp_pole")], position=(0, LAMP_HEIGHT / 2, 0),
            scale=(0.18, LAMP_HEIGHT / 2, 0.18)),
        obj("Arm", [mesh("Cube", "lamp_pole")], position=(0, LAMP_HEIGHT, 0.6), scale=(0.1, 0.1, 1.3)),
        obj("Head", [mesh("Sphere", "lamp_glow")], position=(0, LAMP_HEIGHT - 0.15, 1.2), scale=(0.45, 0.3, 0.45)),
        obj("Light", [comp("Light", type="Point", intensity=1.6, range=LAMP_RANGE, color=r3(LAMPLIGHT))],
            position=(0, LAMP_HEIGHT - 0.4, 1.2)),
    ], position=position, rotation=(0, yaw, 0) if yaw else None)


def fire(name, position):
    """A burning oil drum: the drum stops shots, the flames flicker above it, the light is warm."""
    return obj(name, children=[
        obj("Drum", [comp("BoxCollider", size=[1, 2, 1]), mesh("Cylinder", "fire_barrel")],
            position=(0, 0.45, 0), scale=(0.6, 0.45, 0.6)),
        obj("Flames", [comp("ParticleSystem", emissionRate=14, startLifetime=0.8, startSpeed=1.2, startSize=0.6,
                            playOnAwake=True), mesh("Quad", "flames")], position=(0, 1.05, 0), scale=(0.7, 0.6, 0.7)),
        obj("Light", [comp("Light", type="Point", intensity=1.8, range=FIRE_RANGE, color=r3(FIRELIGHT))],
            position=(0, 1.6, 0)),
    ], position=position)


def light_objects(environment):
    """The lamps and fires of one level's environment."""
    out = []
    for i, l in enumerate(environment.get("lamps", [])):
        out.append(lamp(l.get("name", "Lamp%d" % i), l["position"], l.get("yaw", 0)))
    for i, f in enumerate(environment.get("fires", [])):
        out.append(fire(f.get("name", "Fire%d" % i), f["position"]))
    return out
