"""Small builders of scene data: objects, components, bindings, UI rectangles, and the writer."""
import json
import os

ENEMY_LAYER = 13
RAGDOLL_LAYER = 9
EFFECT_LAYER = 2  # "Ignore Raycast": effects never stop a shot

CAPSULE_HALF = 1.0          # player capsule: radius 0.4, height 2, origin at its centre
CAMERA_HEIGHT = 0.9         # above the capsule centre (the motor's standing height)

POOL_IMPACT, POOL_SHELL, POOL_TRACER, POOL_MARK, POOL_BLOOD, POOL_KILL_BULLET = 1, 2, 3, 4, 5, 6
POOL_METAL, POOL_WOOD, POOL_SPATTER = 7, 8, 9

PLAYER = "FPS Player"
CAMERA = "View/Main Camera"
WEAPONS = CAMERA + "/Weapons"


def r3(v):
    return [round(float(x), 3) for x in v]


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


def dump(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(json.dumps(data, indent=1, sort_keys=True, ensure_ascii=False))
        f.write("\n")
