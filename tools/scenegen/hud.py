"""The gameplay HUD every gameplay scene shares: the mission manager's wiring and the canvas with
the on-screen controls, the HUD and the dialogues."""
from .builders import *  # noqa: F401,F403

def scene_ui_manager():
    return comp(
        "SceneUIManager",
        killCounterText="Canvas/HUD/KillCounter",
        pauseDialogue="Canvas/PauseDialogue",
        gameOverDialogue="Canvas/GameOverDialogue",
        gameCompleteDialogue="Canvas/GameCompleteDialogue",
        rewardedVidepDialogue="Canvas/RewardedDialogue",
        rateUsDialogue="Canvas/RateUsDialogue",
        taskMessagePanel="Canvas/HUD/TaskPanel",
        taskMessage="Canvas/HUD/TaskPanel/TaskMessage",
        objectiveText="Canvas/HUD/Objective",
        headshotImage="Canvas/HUD/HeadShot",
        totalKillText="Canvas/GameCompleteDialogue/TotalKill",
        totalHeadShotsText="Canvas/GameCompleteDialogue/TotalHeadShots",
        totalScoreText="Canvas/GameCompleteDialogue/TotalScore",
        loading="Canvas/Loading",
        tips=["Take head shots to earn maximum coins...", "Buy high specs weapons to save yourself...",
              "Use special glasses to see hidden enemies..."],
        tipsText="Canvas/Loading/TipsText",
        joystickObj="Canvas/HUD/Joystick",
        zoomSlider="Canvas/HUD/ZoomSlider",
        zoomImage="Canvas/HUD/ZoomImage",
        objectiveDialogue="Canvas/ObjectiveDialogue",
        minimapCanvas="Canvas/HUD/Minimap",
        playerUi="Canvas/HUD/Controls",
        sniperMat=["materials/sniper_skin_%d.json" % k for k in range(4)],
        sniperParts=[PLAYER + "/" + WEAPONS + "/SniperRifle/Sniper/All/" + p for p in ("Stock", "Barrel", "Scope")],
    )


# Interface palette: panels #101418, text white, accent #F2B134, danger #D64541, confirm #3FA34D.
PANEL = (0.063, 0.078, 0.094, 0.92)
WHITE = (1, 1, 1, 1)
SOFT = (0.9, 0.9, 0.9, 1)
ACCENT = (0.95, 0.69, 0.2, 1)
DANGER = (0.84, 0.27, 0.25, 1)
# Button faces dark enough that white text on them passes 4.5:1.
CONFIRM_FACE = (0.18, 0.49, 0.2, 1)
NEUTRAL_FACE = (0.2, 0.25, 0.3, 1)
HUD_PLATE = (0.05, 0.07, 0.09, 0.55)


def anchored(name, anchor, pos, size, *components, children=None, active=None):
    """A rectangle placed from an anchor point of the screen (0..1 of its width and height), so
    the corner pieces stay in their corners at every aspect ratio."""
    c = comp("RectTransform", anchoredPosition=r3(pos), sizeDelta=r3(size), anchorMin=r3(anchor), anchorMax=r3(anchor))
    return obj(name, [c] + list(components), children, active=active)


def stretched(name, *components, children=None, active=None, xmin=0.0, xmax=1.0):
    c = comp("RectTransform", anchorMin=[xmin, 0], anchorMax=[xmax, 1], sizeDelta=[0, 0])
    return obj(name, [c] + list(components), children, active=active)


def label_text(value, size=28, align="MiddleCenter", color=WHITE, shadow=False):
    """shadow: a soft drop shadow, for text straight over the 3D view (sky, snow, sand)."""
    c = comp("Text", text=value, fontSize=size, alignment=align, color=r3(color), raycastTarget=False)
    if shadow:
        c["shadowColor"] = r3((0, 0, 0, 0.6))
    return c


def sprite(path, color=WHITE, catches=True):
    c = comp("Image", sprite="sprites/%s" % path, color=r3(color))
    if not catches:
        c["raycastTarget"] = False
    return c


def icon_button(name, pos, size, icon, control, face=HUD_PLATE):
    """A round HUD button: a translucent plate with a white icon that lets taps through to it."""
    return anchored(name, (1, 0), pos, (size, size), sprite("hud/plate.png", face), comp("CommonOnScreenControl"),
                    *control, children=[ui("Icon", (0, 0), (size * 0.62, size * 0.62),
                                           sprite("hud/%s.png" % icon, WHITE, catches=False))])


def hud_dialogue_button(path, text_value, pos, face=NEUTRAL_FACE):
    name = path.rsplit("/", 1)[1]
    return ui(name, pos, (250, 88), sprite("ui/button.png", face),
              comp("Button", onClick=[bind("UIManager", "SceneUIManager", "ButtonPressed", {"object": path})]),
              children=[ui("Label", (0, 0), (250, 88), label_text(text_value, 32))])


def hud_action_button(name, text_value, pos, binding, face=NEUTRAL_FACE):
    return ui(name, pos, (250, 88), sprite("ui/button.png", face), comp("Button", onClick=[binding]),
              children=[ui("Label", (0, 0), (250, 88), label_text(text_value, 30))])


def panel(name, size, title, title_y, children, color=PANEL, active=None, extra=None):
    comps = [sprite("ui/panel.png", color)] + (extra or [])
    return ui(name, (0, 0), size, *comps, children=[ui("Title", (0, title_y), (size[0] - 60, 64),
                                                       label_text(title, 44, color=WHITE))] + children,
              active=active)


def canvas():
    input_target = PLAYER
    hold = lambda op: comp("HoldButton", onPress=[bind(input_target, "InputControl", op)],  # noqa: E731
                           onRelease=[bind(input_target, "InputControl", op)])
    # The right-hand column, from the bottom right corner: fire, scope, see-through, automatic fire;
    # reload and weapon beside fire; the zoom slider left of the column, clear of every button.
    controls = ui("Controls", (0, 0), (1280, 720), children=[
        # First, so it lies behind the buttons: a press on a button is the button's, the rest turns the view.
        stretched("LookPad", comp("LookPad"), xmin=0.5),
        icon_button("Fire", (-110, 120), 150, "fire", [hold("Fire")], face=(0.84, 0.27, 0.25, 0.8)),
        icon_button("Zoom", (-110, 265), 110, "scope",
                    [comp("Toggle", isOn=False, onValueChanged=[bind(input_target, "InputControl", "Zoom"),
                                                                 bind("Canvas/HUD/ZoomSlider", "ZoomSliderManager",
                                                                      "ZoomPressed")])]),
        icon_button("Reload", (-250, 95), 100, "reload", [hold("Reload")]),
        icon_button("GunChange", (-250, 210), 100, "weapon",
                    [comp("Button", onClick=[bind(input_target, "InputControl", "GunChange", 1)])]),
        icon_button("SeeThrough", (-110, 390), 86, "xray",
                    [comp("Toggle", isOn=False, onValueChanged=[bind("UIManager", "SceneUIManager", "TransParent")])]),
        icon_button("AutoShoot", (-110, 495), 86, "auto",
                    [comp("Toggle", isOn=False, onValueChanged=[bind(input_target, "InputControl", "AutoShoot")])]),
    ])
    hud = ui("HUD", (0, 0), (1280, 720), children=[
        # The scope picture: a round view on an opaque mask with a mil-dot reticle, drawn over the
        # whole screen; the magnification beside it.
        stretched("ZoomImage", comp("ScopeOverlay", color=[0, 0, 0, 1], raycastTarget=False, sideMargin=320),
                  children=[anchored("Magnification", (1, 0), (-215, 648), (120, 40),
                                     label_text("", 30, color=ACCENT), comp("MagnificationReadout"))],
                  active=False),
        # Red edges when hurt; never in the way of a tap.
        stretched("DamageEdge", sprite("hud/damage_edge.png", (1, 1, 1, 0), catches=False), active=False),
        controls,
        anchored("Joystick", (0.13, 0.25), (0, 0), (220, 220), image((1, 1, 1, 0.25)),
                 comp("Joystick", knob="Canvas/HUD/Joystick/Knob"),
                 children=[ui("Knob", (0, 0), (90, 90), image((1, 1, 1, 0.55)))]),
        anchored("KillCounter", (0.5, 1), (0, -38), (200, 50), label_text("0/0", 36, shadow=True)),
        anchored("Pause", (1, 1), (-52, -52), (72, 72), sprite("hud/plate.png", HUD_PLATE),
                 comp("Button", onClick=[bind("UIManager", "SceneUIManager", "ButtonPressed",
                                              {"object": "Canvas/HUD/Pause"})]),
                 children=[ui("Icon", (0, 0), (44, 44), sprite("hud/pause.png", WHITE, catches=False))]),
        # A bar that shows, not a control: no handle, and it takes no drags.
        anchored("HealthIcon", (0, 1), (34, -40), (30, 30), sprite("hud/heart.png", DANGER, catches=False)),
        anchored("HealthBar", (0, 1), (210, -40), (300, 20),
                 comp("Slider", minValue=0, maxValue=200, value=200, interactable=False),
                 comp("playerHealth", player=PLAYER)),
        # The one ammunition readout, beside the trigger: rounds in the rifle / rounds left, over a
        # drop shadow (the weapon writes both readouts) so it reads over snow and sky.
        anchored("Ammo", (1, 0), (-250, 290), (120, 36), comp("AmmoReadout", text="Canvas/HUD/Ammo/Shadow"), children=[
            ui("Shadow", (2, -2), (120, 36), label_text("", 26, color=(0, 0, 0, 0.6))),
            ui("Value", (0, 0), (120, 36), label_text("", 26), comp("AmmoReadout")),
        ]),
        # A small dot: it must not hide a distant target.
        ui("Crosshair(Clone)", (0, 0), (6, 6), comp("RawImage", color=[1, 1, 1, 1], raycastTarget=False)),
        ui("HitMarker", (0, 0), (40, 40), sprite("hud/hit_marker.png", WHITE, catches=False), active=False),
        anchored("ZoomSlider", (1, 0), (-215, 475), (64, 290),
                 comp("Slider", minValue=4, maxValue=20, value=20, direction="TopToBottom", wheelStep=-0.08,
                      onValueChanged=[bind("Canvas/HUD/ZoomSlider", "ZoomSliderManager", "OnZoomValueChange")]),
                 comp("ZoomSliderManager"), active=False),
        anchored("Objective", (0.5, 1), (0, -90), (760, 40), label_text("Eliminate every enemy in the valley!", 26, shadow=True),
                 comp("ScalePulse")),
        anchored("HeadShot", (0.5, 1), (0, -250), (300, 84), sprite("ui/pill.png", ACCENT), active=False,
                 children=[ui("Label", (0, 0), (300, 84), label_text("HEAD SHOT", 38, color=(0.1, 0.08, 0.05, 1)))]),
        anchored("TaskPanel", (0.5, 1), (0, -155), (600, 70), sprite("ui/panel.png", PANEL), active=False,
                 children=[ui("TaskMessage", (0, 0), (580, 60), label_text("", 28))]),
        # The objective's direction and distance, right of the counter.
        anchored("TargetArrow", (0.5, 1), (150, -38), (60, 60),
                 comp("TargetDirectionIndicator", targetpos="ObjectiveTarget", player=PLAYER,
                      direction="Canvas/HUD/TargetArrow/Arrow", distancText="Canvas/HUD/TargetArrow/Distance"),
                 children=[ui("Arrow", (0, 0), (40, 40), sprite("hud/target_arrow.png", ACCENT, catches=False)),
                           ui("Distance", (85, 0), (100, 34), label_text("", 24, "MiddleLeft", shadow=True))]),
        ui("HitArrow", (0, 0), (300, 300), comp("hitDirection", target=PLAYER, direction="Canvas/HUD/HitArrow/Arrow"),
           children=[ui("Arrow", (0, 130), (90, 45), sprite("hud/hit_arrow.png", DANGER, catches=False), active=False)]),
        # A small radar: the post in the middle, pointing the way the view faces.
        anchored("Minimap", (0, 1), (95, -145), (140, 140), sprite("hud/plate.png", (0.05, 0.08, 0.06, 0.5), catches=False),
                 children=[ui("Player", (0, 0), (26, 26), sprite("hud/target_arrow.png", WHITE, catches=False))]),
    ])
    dialogues = [
        panel("PauseDialogue", (700, 520), "PAUSED", 185, [
            hud_dialogue_button("Canvas/PauseDialogue/Resume", "Resume", (0, 75), CONFIRM_FACE),
            hud_dialogue_button("Canvas/PauseDialogue/Restart", "Restart", (0, -30)),
            hud_dialogue_button("Canvas/PauseDialogue/Home", "Home", (0, -135)),
        ]),
        panel("GameOverDialogue", (700, 500), "MISSION FAILED", 170, [
            ui("Subtitle", (0, 60), (600, 50), label_text("The enemy got the better of you.", 28, color=SOFT)),
            hud_dialogue_button("Canvas/GameOverDialogue/Restart", "Restart", (-150, -140), CONFIRM_FACE),
            hud_dialogue_button("Canvas/GameOverDialogue/Home", "Home", (150, -140)),
        ], color=(0.22, 0.06, 0.06, 0.94)),
        panel("GameCompleteDialogue", (760, 520), "MISSION COMPLETE", 190, [
            ui("KillLabel", (-150, 100), (260, 50), label_text("Kills", 30, color=SOFT)),
            ui("TotalKill", (130, 100), (260, 50), label_text("", 30)),
            ui("HeadShotLabel", (-150, 40), (260, 50), label_text("Head shots", 30, color=SOFT)),
            ui("TotalHeadShots", (130, 40), (260, 50), label_text("", 30)),
            ui("ScoreLabel", (-150, -20), (260, 50), label_text("Score", 30, color=SOFT)),
            ui("TotalScore", (130, -20), (260, 50), label_text("", 34, color=ACCENT)),
            hud_dialogue_button("Canvas/GameCompleteDialogue/Next", "Next", (0, -155), CONFIRM_FACE),
            hud_dialogue_button("Canvas/GameCompleteDialogue/Restart", "Restart", (-255, -155)),
            hud_dialogue_button("Canvas/GameCompleteDialogue/Home", "Home", (255, -155)),
        ], color=(0.05, 0.14, 0.08, 0.94),
            extra=[comp("ScoreCountUp", duration=2, onStep=[bind("UIManager", "SceneUIManager", "StartScoreCounter")])]),
        panel("RewardedDialogue", (700, 460), "Watch a video for extra health?", 140, [
            hud_action_button("Watch", "Watch", (-150, -110), bind("UIManager", "SceneUIManager", "ShowRewardVideo"),
                              CONFIRM_FACE),
            hud_action_button("Close", "No thanks", (150, -110),
                              bind("UIManager", "SceneUIManager", "ShowRewardedVideoDialogue", False)),
        ]),
        panel("RateUsDialogue", (700, 460), "Enjoying the game? Rate us!", 140, [
            hud_action_button("RateUs", "Rate us", (-150, -110), bind("UIManager", "SceneUIManager", "RateUsClicked"),
                              CONFIRM_FACE),
            hud_action_button("No", "Later", (150, -110), bind("UIManager", "SceneUIManager", "onNoClicked")),
        ], active=False),
        ui("ObjectiveDialogue", (0, 0), (700, 400), sprite("ui/panel.png", PANEL), children=[
            ui("Text", (0, 60), (620, 160), label_text("Eliminate every enemy in the valley below your post.", 30)),
            hud_dialogue_button("Canvas/ObjectiveDialogue/Ok", "Ok", (0, -120), CONFIRM_FACE),
        ], active=False),
        stretched("Loading", image((0.03, 0.04, 0.05, 1)), children=[
            ui("Title", (0, 60), (800, 80), label_text("LOADING...", 44)),
            ui("TipsText", (0, -200), (1100, 60), label_text("", 28, color=SOFT)),
            ui("ProgressBar", (0, -280), (800, 24), comp("Slider", minValue=0, maxValue=1, value=0, interactable=False)),
        ]),
    ]
    return obj("Canvas", [comp("RectTransform"), comp("Canvas", referenceResolution=[1280, 720])],
               [hud] + dialogues)


def hud_feedback():
    """The HUD's own feedback around the rules: the pause key, the hit marker and kill sound, the
    damage edge with the hit arrow and shake, and the HUD hidden during the final-kill flight."""
    return [
        comp("PauseKey", pauseButton="Canvas/HUD/Pause", resumeButton="Canvas/PauseDialogue/Resume"),
        comp("AudioSource", playOnAwake=False),
        comp("HitFeedback", player=PLAYER, marker="Canvas/HUD/HitMarker", killSound="audio/kill_confirm.wav"),
        comp("DamageFeedback", player=PLAYER, edge="Canvas/HUD/DamageEdge"),
        comp("KillCamHud", hide=["Canvas/HUD/" + n for n in (
            "KillCounter", "Pause", "HealthIcon", "HealthBar", "Ammo", "Crosshair(Clone)", "Objective", "TargetArrow", "Minimap",
            "HitArrow")]),
    ]
