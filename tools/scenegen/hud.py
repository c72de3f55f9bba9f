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


def canvas():
    input_target = PLAYER
    controls = ui("Controls", (0, 0), (1280, 720), children=[
        # First, so it lies behind the buttons: a press on a button is the button's, the rest turns the view.
        ui("LookPad", (200, 0), (700, 720), comp("LookPad")),
        # Held, not clicked: the trigger is down while the finger is.
        ui("Fire", (540, -220), (150, 150), image((0.7, 0.1, 0.1, 0.8)), comp("CommonOnScreenControl"),
           comp("HoldButton", onPress=[bind(input_target, "InputControl", "Fire")],
                onRelease=[bind(input_target, "InputControl", "Fire")]),
           children=[label("FIRE")]),
        ui("Zoom", (540, -40), (120, 120), image((0.2, 0.2, 0.2, 0.8)), comp("CommonOnScreenControl"),
           comp("Toggle", isOn=False, onValueChanged=[bind(input_target, "InputControl", "Zoom"),
                                                      bind("Canvas/HUD/ZoomSlider", "ZoomSliderManager",
                                                           "ZoomPressed")]),
           children=[label("SCOPE")]),
        ui("Reload", (380, -260), (110, 110), image((0.2, 0.2, 0.2, 0.8)), comp("CommonOnScreenControl"),
           comp("HoldButton", onPress=[bind(input_target, "InputControl", "Reload")],
                onRelease=[bind(input_target, "InputControl", "Reload")]),
           children=[label("RELOAD", 22)]),
        ui("GunChange", (380, -120), (110, 110), image((0.2, 0.2, 0.2, 0.8)), comp("CommonOnScreenControl"),
           comp("Button", onClick=[bind(input_target, "InputControl", "GunChange", 1)]),
           children=[label("GUN", 22)]),
        ui("AutoShoot", (560, 120), (90, 90), image((0.2, 0.2, 0.2, 0.8)), comp("CommonOnScreenControl"),
           comp("Toggle", isOn=False, onValueChanged=[bind(input_target, "InputControl", "AutoShoot")]),
           children=[label("AUTO", 20)]),
        ui("SeeThrough", (460, 120), (90, 90), image((0.2, 0.2, 0.2, 0.8)), comp("CommonOnScreenControl"),
           comp("Toggle", isOn=False, onValueChanged=[bind("UIManager", "SceneUIManager", "TransParent")]),
           children=[label("X-RAY", 20)]),
    ])
    hud = ui("HUD", (0, 0), (1280, 720), children=[
        # The scope picture: dark edges around a clear view, and a thin reticle.
        ui("ZoomImage", (0, 0), (1280, 720), children=[
            ui("Top", (0, 290), (1280, 140), image((0, 0, 0, 0.95))),
            ui("Bottom", (0, -290), (1280, 140), image((0, 0, 0, 0.95))),
            ui("Left", (-430, 0), (420, 440), image((0, 0, 0, 0.95))),
            ui("Right", (430, 0), (420, 440), image((0, 0, 0, 0.95))),
            ui("ReticleH", (0, 0), (440, 2), image((0, 0, 0, 0.9))),
            ui("ReticleV", (0, 0), (2, 440), image((0, 0, 0, 0.9))),
        ], active=False),
        controls,
        ui("Joystick", (-500, -230), (220, 220), image((1, 1, 1, 0.3)), comp("Joystick", knob="Canvas/HUD/Joystick/Knob"),
           children=[ui("Knob", (0, 0), (90, 90), image((1, 1, 1, 0.6)))]),
        ui("KillCounter", (0, 320), (300, 60), text("0/0", 34)),
        ui("Pause", (590, 320), (90, 70), image((0.2, 0.2, 0.2, 0.8)),
           comp("Button", onClick=[bind("UIManager", "SceneUIManager", "ButtonPressed", {"object": "Canvas/HUD/Pause"})]),
           children=[ui("Label", (0, 0), (90, 70), text("II", 30))]),
        ui("HealthBar", (-470, 320), (300, 24), comp("Slider", minValue=0, maxValue=200, value=200),
           comp("playerHealth", player=PLAYER)),
        ui("Ammo", (-480, 270), (200, 40), text("", 26, "MiddleLeft"), comp("AmmoReadout"),
           children=[ui("Spare", (120, 0), (120, 40), text("", 22, "MiddleLeft"), comp("AmmoReadout", showMags=False))]),
        # A small dot: it must not hide a distant target.
        ui("Crosshair(Clone)", (0, 0), (6, 6), comp("RawImage", color=[1, 1, 1, 1])),
        ui("ZoomSlider", (470, 0), (40, 300),
           comp("Slider", minValue=4, maxValue=20, value=20,
                onValueChanged=[bind("Canvas/HUD/ZoomSlider", "ZoomSliderManager", "OnZoomValueChange")]),
           comp("ZoomSliderManager"), active=False),
        ui("Objective", (0, 230), (700, 60), text("Eliminate every enemy in the valley!", 30), comp("ScalePulse")),
        ui("HeadShot", (0, 160), (300, 90), image((0.9, 0.6, 0.1, 0.9)),
           children=[ui("Label", (0, 0), (300, 90), text("HEAD SHOT", 36))], active=False),
        ui("TaskPanel", (0, 120), (600, 80), image((0, 0, 0, 0.6)),
           children=[ui("TaskMessage", (0, 0), (580, 60), text("", 28))], active=False),
        ui("TargetArrow", (0, 280), (80, 80),
           comp("TargetDirectionIndicator", targetpos="ObjectiveTarget", player=PLAYER,
                direction="Canvas/HUD/TargetArrow/Arrow", distancText="Canvas/HUD/TargetArrow/Distance"),
           children=[ui("Arrow", (0, 0), (50, 50), image((1, 0.8, 0.1, 1))),
                     ui("Distance", (0, -45), (120, 30), text("", 22))]),
        ui("HitArrow", (0, 0), (300, 300), comp("hitDirection", target=PLAYER, direction="Canvas/HUD/HitArrow/Arrow"),
           children=[ui("Arrow", (0, 120), (60, 40), image((0.9, 0.1, 0.1, 0.8)), active=False)]),
        ui("Minimap", (-540, 170), (160, 160), image((0.1, 0.2, 0.1, 0.6))),
    ])
    dialogues = [
        ui("PauseDialogue", (0, 0), (700, 500), image((0, 0, 0, 0.8)), children=[
            ui("Title", (0, 180), (600, 60), text("PAUSED", 40)),
            dialogue_button("Canvas/PauseDialogue/Resume", "Resume", (0, 80)),
            dialogue_button("Canvas/PauseDialogue/Restart", "Restart", (0, -20)),
            dialogue_button("Canvas/PauseDialogue/Home", "Home", (0, -120)),
        ]),
        ui("GameOverDialogue", (0, 0), (700, 500), image((0.25, 0, 0, 0.85)), children=[
            ui("Title", (0, 180), (600, 60), text("MISSION FAILED", 40)),
            dialogue_button("Canvas/GameOverDialogue/Restart", "Restart", (-150, -150)),
            dialogue_button("Canvas/GameOverDialogue/Home", "Home", (150, -150)),
        ]),
        ui("GameCompleteDialogue", (0, 0), (700, 500), image((0, 0.2, 0, 0.85)),
           comp("ScoreCountUp", duration=2, onStep=[bind("UIManager", "SceneUIManager", "StartScoreCounter")]),
           children=[
            ui("Title", (0, 190), (600, 60), text("MISSION COMPLETE", 40)),
            ui("KillLabel", (-150, 110), (250, 50), text("Kills", 28)),
            ui("TotalKill", (120, 110), (250, 50), text("", 28)),
            ui("HeadShotLabel", (-150, 50), (250, 50), text("Head shots", 28)),
            ui("TotalHeadShots", (120, 50), (250, 50), text("", 28)),
            ui("ScoreLabel", (-150, -10), (250, 50), text("Score", 28)),
            ui("TotalScore", (120, -10), (250, 50), text("", 28)),
            dialogue_button("Canvas/GameCompleteDialogue/Next", "Next", (0, -150)),
            dialogue_button("Canvas/GameCompleteDialogue/Restart", "Restart", (-240, -150)),
            dialogue_button("Canvas/GameCompleteDialogue/Home", "Home", (240, -150)),
        ]),
        ui("RewardedDialogue", (0, 0), (700, 500), image((0, 0, 0, 0.85)), children=[
            ui("Title", (0, 150), (600, 60), text("Watch a video for extra health?", 32)),
            action_button("Watch", "Watch", (-150, -120), bind("UIManager", "SceneUIManager", "ShowRewardVideo")),
            action_button("Close", "No thanks", (150, -120),
                          bind("UIManager", "SceneUIManager", "ShowRewardedVideoDialogue", False)),
        ]),
        ui("RateUsDialogue", (0, 0), (700, 500), image((0, 0, 0, 0.85)), children=[
            ui("Title", (0, 150), (600, 60), text("Enjoying the game? Rate us!", 32)),
            action_button("RateUs", "Rate us", (-150, -120), bind("UIManager", "SceneUIManager", "RateUsClicked")),
            action_button("No", "Later", (150, -120), bind("UIManager", "SceneUIManager", "onNoClicked")),
        ], active=False),
        ui("ObjectiveDialogue", (0, 0), (700, 400), image((0, 0, 0, 0.85)), children=[
            ui("Text", (0, 60), (640, 160), text("Eliminate every enemy in the valley below your post.", 30)),
            dialogue_button("Canvas/ObjectiveDialogue/Ok", "Ok", (0, -130)),
        ], active=False),
        ui("Loading", (0, 0), (1280, 720), image((0, 0, 0, 1)), children=[
            ui("Title", (0, 60), (800, 80), text("LOADING...", 44)),
            ui("TipsText", (0, -200), (1100, 60), text("", 28)),
            ui("ProgressBar", (0, -280), (800, 24), comp("Slider", minValue=0, maxValue=1, value=0)),
        ]),
    ]
    return obj("Canvas", [comp("RectTransform"), comp("Canvas", referenceResolution=[1280, 720])],
               [hud] + dialogues)
