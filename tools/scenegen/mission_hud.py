"""The gameplay HUD of the mission scenes: the shared HUD and dialogues, with the mission's own
panels added to the HUD: the hack progress bar, the hint line, the objective panel with its OK
button and the tutorial panel."""
from .builders import *  # noqa: F401,F403
from .hud import canvas

WHITE = [1, 1, 1, 1]


def light_text(value, size):
    """A caption in white, readable on the panels' dark backing."""
    t = text(value, size)
    t["color"] = WHITE
    return t

HACK_PANEL = "Canvas/HUD/HackProgress"
HACK_SLIDER = HACK_PANEL + "/Bar"
HINT_PANEL = "Canvas/HUD/HintPanel"
HINT_TEXT = HINT_PANEL + "/HintText"
OBJECTIVE_PANEL = "Canvas/HUD/ObjectivePanel"
OBJECTIVE_TEXT = OBJECTIVE_PANEL + "/ObjectiveText"
TUTORIAL_PANEL = "Canvas/HUD/TutorialPanel"


def mission_panels(handler):
    return [
        ui("HackProgress", (0, -150), (520, 90), image((0, 0, 0, 0.6)), children=[
            ui("Label", (0, 22), (500, 36), light_text("HACKING...", 26)),
            ui("Bar", (0, -18), (480, 22), comp("Slider", minValue=0, maxValue=1, value=0, interactable=False)),
        ], active=False),
        ui("HintPanel", (0, 60), (700, 70), image((0, 0, 0, 0.6)), children=[
            ui("HintText", (0, 0), (680, 60), light_text("", 28)),
        ], active=False),
        ui("ObjectivePanel", (0, 0), (760, 360), image((0, 0, 0, 0.85)), children=[
            ui("Title", (0, 130), (700, 60), light_text("OBJECTIVE", 38)),
            ui("ObjectiveText", (0, 30), (700, 140), light_text("", 30)),
            action_button("Ok", "Ok", (0, -120), bind(handler, handler, "OnObjectiveOkButtonClick")),
        ], active=False),
        ui("TutorialPanel", (0, -250), (900, 80), image((0, 0, 0, 0.6)), children=[
            ui("Text", (0, 0), (880, 70), light_text("Drag to look, raise the scope and shoot. Walk with the stick.", 26)),
        ], active=False),
    ]


def mission_canvas(handler):
    """The shared canvas with the mission panels; `handler` names the scene's mission handler (its
    object carries a component of that class) for the objective panel's OK button."""
    c = canvas()
    hud = next(ch for ch in c["children"] if ch["name"] == "HUD")
    panels = mission_panels(handler)
    # Light text on the dark panels, readable at night too.
    def whiten(o):
        for k in o.get("components", []):
            if k["type"] == "Text":
                k["color"] = [1, 1, 1, 1]
        for ch in o.get("children", []):
            whiten(ch)
    for p in panels:
        whiten(p)
    hud["children"].extend(panels)
    # The Mountain caption is the Mountain scene's: here the objective panel says what to do (and
    # the Mountain rules, after Mountain level 20, only hide it).
    for ch in hud["children"]:
        if ch["name"] == "Objective":
            ch["active"] = False
    return c
