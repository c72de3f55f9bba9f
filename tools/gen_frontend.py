#!/usr/bin/env python3
"""Writes the front end: the "Splash" and "MainMenu" scenes, the materials of the menu's rifle
stand (its sky, the glow behind it and the shadow on it), and the interface pictures (buttons, icons, the backdrop, the mode pictures, the logo).

Laid out for a phone held in landscape: the canvases are designed at 1280 x 720 and follow the
screen's height, so a wider screen (19.5:9) gets more room at the sides and corner pieces stay in
their corners; on a 4:3 screen the widest rows shrink (see `scaler`). Output: scenes/Splash.json, scenes/MainMenu.json, materials/menu_*.json and
sprites/**.png under the assets folder. Fixed seeds and sorted keys, so running this again writes
the same bytes. Usage: gen_frontend.py [ASSETS_DIR] (default: the repository's assets/).
"""
import json
import os
import sys

sys.dont_write_bytecode = True  # the art module sits beside this file; leave no cache in the tree
import frontend_art  # noqa: E402
from scenegen.mission_rifles import PANEL_RIFLES  # noqa: E402

# ---- palette (ART.md, interface) ----------------------------------------------------------------

PANEL = (0.063, 0.078, 0.094, 0.85)
PANEL_SOLID = (0.075, 0.09, 0.11, 0.96)
CARD = (0.09, 0.11, 0.14, 0.94)
TILE = (0.13, 0.16, 0.2, 0.95)
TEXT = (1.0, 1.0, 1.0, 1.0)
TEXT2 = (0.9, 0.9, 0.9, 1.0)
MUTED = (0.64, 0.68, 0.73, 1.0)
ACCENT = (0.949, 0.694, 0.204, 1.0)
DANGER = (0.839, 0.271, 0.255, 1.0)
CONFIRM = (0.247, 0.639, 0.302, 1.0)
INK = (0.063, 0.078, 0.094, 1.0)
DIM = (0.0, 0.0, 0.0, 0.62)

BOLD = "fonts/DejaVuSans-Bold.ttf"
MENU = "Menu"  # the object carrying MainMenuScene

TIPS = [
    "Take head shots to earn maximum coins...",
    "Buy high specs weapons to save yourself...",
    "Use special glasses to see hidden enemies...",
    "Hold your breath: a zoomed scope sways less than you think...",
    "Enemies that hear a shot come looking for you...",
]


def r3(v):
    return [round(float(x), 3) for x in v]


# ---- small builders -----------------------------------------------------------------------------

def obj(name, components=None, children=None, position=None, rotation=None, scale=None, tag=None, active=None):
    o = {"name": name}
    if tag is not None:
        o["tag"] = tag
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


def bind(target, component, operation, arg=None):
    b = {"target": target, "component": component, "operation": operation}
    if arg is not None:
        b["arg"] = arg
    return b


def rect(pos, size, anchor=(0.5, 0.5), pivot=None, stretch=False):
    if stretch:
        return comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0])
    c = comp("RectTransform", anchoredPosition=r3(pos), sizeDelta=r3(size), anchorMin=r3(anchor), anchorMax=r3(anchor))
    if pivot is not None:
        c["pivot"] = r3(pivot)
    return c


def across(pos, height, inset=0):
    """A rectangle as wide as its parent less `inset` at each side, `height` high."""
    return comp("RectTransform", anchoredPosition=r3(pos), sizeDelta=r3((-2 * inset, height)), anchorMin=[0, 0.5],
                anchorMax=[1, 0.5])


def scaler(match):
    """A Canvas inside the canvas: the element and everything under it are measured in its units.
    Designed at 1280 x 720 like the root, so a 16:9 screen sees no difference; a `match` below 1
    lets a row that the root's height-following scale makes too wide for 4:3 shrink there (and
    grow a little on a 19.5:9 screen, where the room is)."""
    return comp("Canvas", referenceResolution=[1280, 720], matchWidthOrHeight=match)


# The widest rows' scalers: each shrinks its row into a 4:3 screen with 20 units to spare at the sides.
ROW_MATCH = 0.6  # the main panel's buttons, 1020 wide: 89% at 4:3, 108% at 19.5:9
CARD_MATCH = 0.15  # the mode cards, 1170 wide: 78% at 4:3, 118% at 19.5:9


def ui(name, pos=(0, 0), size=(100, 100), *components, anchor=(0.5, 0.5), pivot=None, children=None, active=None,
       stretch=False):
    return obj(name, [rect(pos, size, anchor, pivot, stretch)] + list(components), children, active=active)


def full(name, *components, children=None, active=None):
    """An element that fills its parent."""
    return obj(name, [rect(None, None, stretch=True)] + list(components), children, active=active)


def text(value, size=28, align="MiddleCenter", color=TEXT, bold=False):
    # Labels never catch taps: the button under them does.
    c = comp("Text", text=value, fontSize=size, alignment=align, color=r3(color), raycastTarget=False)
    if bold:
        c["font"] = BOLD
    return c


def image(sprite=None, color=(1, 1, 1, 1), catches=True, **extra):
    c = comp("Image", color=r3(color), **extra)
    if sprite:
        c["sprite"] = "sprites/" + sprite
    if not catches:
        c["raycastTarget"] = False
    return c


def button(*bindings, interactable=None):
    c = comp("Button", onClick=list(bindings))
    if interactable is not None:
        c["interactable"] = interactable
    return c


def menu_op(operation, arg=None):
    return bind(MENU, "MainMenuScene", operation, arg)


def icon(name, pos, size, color=TEXT):
    return ui("Icon", pos, (size, size), image("icons/%s.png" % name, color, catches=False))


def label(value, size=30, color=TEXT, bold=True, pos=(0, 0), box=(400, 80), align="MiddleCenter", name="Label"):
    return ui(name, pos, box, text(value, size, align, color, bold))


# The same label in the eleven languages; shown in English, the language the game selects.
TRANSLATIONS = {
    "PLAY": ["SPIELEN", "العب", "开始", "JOGAR", "JUGAR", "ИГРАТЬ", "プレイ", "खेलें", "JOUER", "플레이"],
    "SETTINGS": ["EINSTELLUNGEN", "الإعدادات", "设置", "CONFIGURAÇÕES", "AJUSTES", "НАСТРОЙКИ", "設定", "सेटिंग्स",
                 "PARAMÈTRES", "설정"],
    "SELECT MODE": ["MODUS WÄHLEN", "اختر الوضع", "选择模式", "ESCOLHA O MODO", "ELIGE EL MODO", "ВЫБЕРИТЕ РЕЖИМ",
                    "モード選択", "मोड चुनें", "CHOISIR LE MODE", "모드 선택"],
    "LEAVE THE GAME?": ["SPIEL VERLASSEN?", "مغادرة اللعبة؟", "离开游戏？", "SAIR DO JOGO?", "¿SALIR DEL JUEGO?",
                        "ВЫЙТИ ИЗ ИГРЫ?", "ゲームを終了しますか？", "गेम छोड़ें?", "QUITTER LE JEU ?", "게임을 종료할까요?"],
}
LANGUAGE_FIELDS = ["germanText", "arabicText", "ChineseText", "PortugueseText", "SpanishText", "RussianText",
                   "JapaneseText", "hindiText", "FrenchText", "koreanText"]


def localized(english):
    fields = {"englishText": english}
    fields.update(zip(LANGUAGE_FIELDS, TRANSLATIONS[english]))
    return comp("LocalizationGeneric", **fields)


def plate_button(name, pos, size, caption, binding, color=PANEL, caption_color=TEXT, sprite="ui/button.png",
                 icon_name=None, caption_size=30, anchor=(0.5, 0.5), extra=(), children=(), translate=False,
                 active=None):
    kids = []
    if icon_name:
        icon_size = min(size[1] * 0.55, 56)
        kids.append(icon(icon_name, (-size[0] / 2 + icon_size * 0.5 + 22, 0), icon_size, caption_color))
        cap = ui("Label", (icon_size * 0.5 + 6, 0), (size[0] - icon_size - 40, size[1]),
                 text(caption, caption_size, "MiddleCenter", caption_color, True))
    else:
        cap = ui("Label", (0, 0), size, text(caption, caption_size, "MiddleCenter", caption_color, True))
    if translate:
        cap["components"].append(localized(caption))
    kids.append(cap)
    kids.extend(children)
    return ui(name, pos, size, image(sprite, color), button(binding), *extra, anchor=anchor, children=kids,
              active=active)


def coins_box():
    """The coin balance in the top right corner."""
    return ui("Coins", (-160, -60), (260, 84), image("ui/pill.png", PANEL), anchor=(1, 1), children=[
        icon("coin", (-88, 0), 56, (1, 1, 1, 1)),
        ui("Amount", (26, 0), (170, 70), text("0", 36, "MiddleRight", TEXT, True), comp("CoinsDisplay")),
    ])


def back_button(operation):
    return ui("Back", (78, -60), (104, 96), image("ui/button_square.png", PANEL), button(menu_op(operation)),
              anchor=(0, 1), children=[icon("back", (0, 0), 56)])


def title(value, translate=False):
    """The panel's heading, read from beside the back button, so that on a 4:3 screen it ends
    before the coin box (centred, a translated one would run under either)."""
    t = ui("Title", (150, -60), (500, 90), text(value, 44, "MiddleLeft", TEXT, True), anchor=(0, 1), pivot=(0, 0.5))
    if translate:
        t["components"].append(localized(value))
    return t


def backdrop():
    return full("Backdrop", image("art/menu_backdrop.png"))


def dim(name="Dim"):
    # Catches every tap behind a dialogue.
    return full(name, image(None, DIM))


# ---- the main panel -----------------------------------------------------------------------------

def main_panel():
    row = [("Settings", "SETTINGS", "OptionPress", "gear"), ("FreeCoins", "FREE COINS", "ShowRewardedvideo", "video"),
           ("RateUs", "RATE US", "RateUs", "star"), ("MoreGames", "MORE GAMES", "MoreApps", "grid")]
    buttons = [plate_button(name, (-390 + 260 * k, -236), (240, 88), caption, menu_op(op), icon_name=ic,
                            caption_size=24, translate=caption == "SETTINGS", extra=[scaler(ROW_MATCH)])
               for k, (name, caption, op, ic) in enumerate(row)]
    countdown = ui("DailyGift", (200, -60), (340, 84), image("ui/pill.png", PANEL), anchor=(0, 1), children=[
        icon("coin", (-128, 0), 48),
        ui("Caption", (30, 18), (240, 30), text("DAILY GIFT IN", 20, "MiddleCenter", MUTED, True)),
        ui("Hours", (-22, -14), (60, 40), text("2", 32, "MiddleRight", ACCENT, True)),
        ui("Colon1", (15, -16), (12, 40), text(":", 32, "MiddleCenter", ACCENT, True)),
        ui("Minutes", (34, -14), (44, 40), text("2", 32, "MiddleCenter", ACCENT, True)),
        ui("Colon2", (53, -16), (12, 40), text(":", 32, "MiddleCenter", ACCENT, True)),
        ui("Seconds", (91, -14), (60, 40), text("40", 32, "MiddleLeft", ACCENT, True)),
    ])
    return full("MainPanel", children=[
        backdrop(),
        # Clear of the corner pieces, whose lower edges are 102 units below the top.
        ui("Title", (0, 190), (760, 130), text("LONGSHOT", 118, "MiddleCenter", TEXT, True)),
        ui("Subtitle", (0, 100), (800, 50), text("SNIPER  MISSIONS", 32, "MiddleCenter", ACCENT, True)),
        plate_button("Play", (0, -44), (400, 132), "PLAY", menu_op("PlayButton"), ACCENT, INK, "ui/button_wide.png",
                     icon_name="play", caption_size=60, translate=True),
        countdown,
        coins_box(),
    ] + buttons)


# ---- mode selection -----------------------------------------------------------------------------

MODES = [
    # name, title, missions, picture, operation, lock (object, condition)
    ("Mountain", "MOUNTAIN", "20 MISSIONS", "mode_mountain", "MountainModeSelectionPlay", None),
    ("Desert", "DESERT", "18 MISSIONS", "mode_desert", "DesertModeSelectionPlay", None),
    ("Zombie", "ZOMBIE", "NIGHT MISSIONS", "mode_zombie", "ZombieModeSelectionPlay", "Clear Desert level 9 to unlock"),
    ("SpecialOps", "SPECIAL OPS", "COMING SOON", "mode_special", None, "Clear Zombie level 3 to unlock"),
]


def mode_card(k, name, caption, missions, picture, operation, lock):
    binding = menu_op(operation) if operation else bind("SoundManager", "SoundManager", "PlayButtonSound")
    kids = [
        ui("Picture", (0, 92), (246, 216), image("art/%s.png" % picture, catches=False)),
        ui("Name", (0, -46), (250, 56), text(caption, 36, "MiddleCenter", TEXT, True)),
        ui("Missions", (0, -88), (250, 36), text(missions, 22, "MiddleCenter", MUTED, True)),
        ui("Go", (0, -156), (200, 62), image("ui/pill.png", ACCENT, catches=False), children=[
            ui("Label", (0, 0), (200, 62), text("PLAY" if operation else "SOON", 28, "MiddleCenter", INK, True))]),
    ]
    if lock:
        kids.append(ui("Lock", (0, 0), (270, 430), image("ui/card.png", (0.05, 0.06, 0.075, 1)), children=[
            ui("Picture", (0, 92), (246, 216), image("art/%s.png" % picture, (1, 1, 1, 0.18), False)),
            icon("lock", (0, 92), 96, TEXT),
            ui("Name", (0, -46), (250, 56), text(caption, 36, "MiddleCenter", MUTED, True)),
            ui("Condition", (0, -130), (236, 90), text(lock, 24, "MiddleCenter", ACCENT, True)),
        ]))
    return ui(name, (-450 + 300 * k, -24), (270, 430), image("ui/card.png", CARD),
              button(binding, interactable=False if lock else None), scaler(CARD_MATCH), children=kids)


def mode_panel():
    return full("ModeSelection", active=False, children=[
        backdrop(), back_button("ModeSelectionBack"), title("SELECT MODE", translate=True), coins_box(),
    ] + [mode_card(k, *m) for k, m in enumerate(MODES)])


# ---- weapon panels ------------------------------------------------------------------------------

# name, price, damage, range, zoom, fire rate (0..1), and the model on the turntable
MOUNTAIN_RIFLES = [
    ("HAWK LR-7", 500, 0.55, 0.6, 0.5, 0.7),
    ("RIDGEBACK 308", 1500, 0.7, 0.7, 0.6, 0.55),
    ("GLACIER .338", 3000, 0.85, 0.85, 0.8, 0.45),
    ("THUNDER .50", 5000, 1.0, 1.0, 0.95, 0.3),
]
DESERT_RIFLES = [
    ("SANDVIPER S2", 500, 0.5, 0.55, 0.5, 0.8),
    ("MIRAGE 7.62", 1500, 0.68, 0.68, 0.6, 0.6),
    ("DUNE HUNTER", 3000, 0.82, 0.82, 0.78, 0.5),
    ("SIROCCO .50", 5000, 1.0, 0.98, 0.95, 0.32),
]
# Each card shows the rifle the player gets for its number. A Mountain mission always arms the
# sniper rifle and paints it in the chosen card's skin (the scene's sniperMat); the rifle panel's
# number is the weapon number of the Desert and Military player (prefabs/FPS Player Desert.json,
# whose rifles come from scenegen/mission_rifles.py, read here so the two cannot drift apart) and
# of the night scene's player (prefabs/FPS Player Night.json), which holds the same models in turn.
MOUNTAIN_MODELS = [("sniper", "sniper_skin_%d" % k) for k in range(4)]
DESERT_MODELS = [(r[9], r[10]) for r in PANEL_RIFLES]
assert [r[0] for r in DESERT_RIFLES] == [r[0] for r in PANEL_RIFLES], "the rifle panel's names"

# The rifles' bounds in the engine's axes, grip at the origin and barrel along +z (measured from
# the models tools/modelgen/weapons.py writes).
RIFLE_BOUNDS = {
    "carbine": ((-0.025, -0.155, -0.31), (0.041, 0.131, 0.62)),
    "marksman": ((-0.028, -0.174, -0.35), (0.043, 0.153, 0.78)),
    "sniper": ((-0.03, -0.13, -0.37), (0.086, 0.145, 0.86)),
    "heavy": ((-0.065, -0.15, -0.38), (0.066, 0.167, 0.98)),
}
# Every rifle is shown at one length, whatever its real one, so that each fills the stand: side on
# it spans the gap between the browse arrows even on a 4:3 screen.
SHOWN_LENGTH = 1.1
SHOWN_HEIGHT = 0.36
PEDESTAL_TOP = -0.14
FLOAT = 0.03  # the rifle hovers this far above the stand


def part(name, kind, material, position, scale, rotation=None):
    return obj(name, [comp("MeshRenderer", mesh=kind, materials=["materials/%s.json" % material])],
               position=position, rotation=rotation, scale=scale)


def rifle_model(k, kind, skin):
    """The game's rifle model, laid on its side (barrel toward +x) and centred over the stand's axis;
    the turntable above it is what turns."""
    lo, hi = RIFLE_BOUNDS[kind]
    s = min(SHOWN_LENGTH / (hi[2] - lo[2]), SHOWN_HEIGHT / (hi[1] - lo[1]))
    cx, cz = (lo[0] + hi[0]) * 0.5, (lo[2] + hi[2]) * 0.5
    # Turned 90 degrees about y, a model point (x, y, z) lands on (z, y, -x).
    renderer = comp("MeshRenderer", mesh="models/rifle_%s.glb" % kind)
    if skin:
        renderer["materials"] = ["materials/%s.json" % skin]
    model = obj("Model", [renderer], position=(-s * cz, PEDESTAL_TOP + FLOAT - s * lo[1], s * cx),
                rotation=(0, 90, 0), scale=(s, s, s))
    # A soft shadow on the stand, under the rifle and turning with it.
    shadow = obj("Shadow", [comp("MeshRenderer", mesh="Quad", materials=["materials/menu_shadow.json"])],
                 position=(0, PEDESTAL_TOP + 0.003, 0), rotation=(90, 0, 0),
                 scale=(SHOWN_LENGTH * 1.05, SHOWN_HEIGHT * 0.7, 1))
    return obj("Rifle%d" % k, [comp("RotatObject", rotateAxes=[0, 0.06, 0])], [model, shadow], rotation=(0, -25, 0),
               active=False)


def showroom_models(name, models):
    return obj(name, children=[
        part("Pedestal", "Cylinder", "menu_pedestal", (0, PEDESTAL_TOP - 0.03, 0), (1.0, 0.03, 1.0)),
        part("PedestalRim", "Cylinder", "menu_accent", (0, PEDESTAL_TOP - 0.045, 0), (1.03, 0.015, 1.03)),
        # A pool of light on the sky behind, so that dark metal stands out from it.
        part("Glow", "Quad", "menu_glow", (0, 0.05, 1.6), (4.2, 1.5, 1)),
    ] + [rifle_model(k, kind, skin) for k, (kind, skin) in enumerate(models)], active=False)


def spec_card(k, rifle):
    name, price, damage, rng, zoom, rate = rifle
    rows = []
    for j, (caption, value) in enumerate([("DAMAGE", damage), ("RANGE", rng), ("ZOOM", zoom), ("FIRE RATE", rate)]):
        y = 60 - j * 40
        rows += [
            ui("%sLabel" % caption.title().replace(" ", ""), (-130, y), (170, 34), text(caption, 22, "MiddleLeft", MUTED, True)),
            ui("%sTrack" % caption.title().replace(" ", ""), (90, y), (250, 16), image("ui/bar.png", (0.22, 0.25, 0.3, 1), False)),
            ui("%sBar" % caption.title().replace(" ", ""), (90, y), (250, 16),
               image("ui/bar.png", ACCENT, False, type="Filled", fillMethod="Horizontal", fillAmount=value)),
        ]
    # In the bottom left corner, whatever the screen's width.
    return ui("Specs%d" % k, (290, 138), (470, 196), image("ui/panel.png", PANEL), children=rows, anchor=(0, 0),
              active=False)


def weapon_panel(name, rifles, models_path, back_op, play_op):
    path = "Canvas/" + name
    shop = comp("RifleSelectionMode",
                guns=["%s/Rifle%d" % (models_path, k) for k in range(len(rifles))],
                gunSpecs=["%s/Specs%d" % (path, k) for k in range(len(rifles))],
                gunsNames=[r[0] for r in rifles], gunsPrice=[r[1] for r in rifles],
                gunsNameText=path + "/Name", amountText=path + "/Buy/Price", buyButton=path + "/Buy",
                playButton=path + "/Select")
    # Above Select in the bottom right corner: beside it there is no room on a 4:3 screen, where the
    # rifle's figures card reaches to the middle.
    buy = ui("Buy", (-185, 206), (290, 100), image("ui/button.png", CONFIRM), button(bind(path, "RifleSelectionMode", "BuyGun")),
             children=[
                 ui("Label", (-80, 0), (110, 70), text("BUY", 34, "MiddleCenter", TEXT, True)),
                 icon("coin", (2, 0), 44),
                 ui("Price", (88, 0), (100, 60), text("", 30, "MiddleLeft", TEXT, True)),
             ], anchor=(1, 0), active=False)
    return full(name, shop, active=False, children=[
        # The rifle turns on its stand in the 3D view behind: only the edges are darkened.
        full("Shade", image("ui/vignette.png", (1, 1, 1, 1), False)),
        back_button(back_op), title("CHOOSE YOUR RIFLE"), coins_box(),
        ui("Name", (0, 196), (760, 70), text("", 46, "MiddleCenter", TEXT, True)),
        ui("Left", (104, 20), (112, 112), image("ui/button_square.png", PANEL),
           button(bind(path, "RifleSelectionMode", "LeftPress")), anchor=(0, 0.5), children=[icon("chevron_left", (0, 0), 64)]),
        ui("Right", (-104, 20), (112, 112), image("ui/button_square.png", PANEL),
           button(bind(path, "RifleSelectionMode", "RightPress")), anchor=(1, 0.5), children=[icon("chevron_right", (0, 0), 64)]),
    ] + [spec_card(k, r) for k, r in enumerate(rifles)] + [
        buy,
        plate_button("Select", (-200, 88), (320, 116), "SELECT", menu_op(play_op), ACCENT, INK, "ui/button_wide.png",
                     caption_size=42, anchor=(1, 0)),
    ])


# ---- level panels -------------------------------------------------------------------------------

def level_tile(panel, k, spacing, argument):
    x = 30 + spacing * k + 85
    return ui("Level%d" % (k + 1), (x, 0), (170, 210), image("ui/tile.png", TILE),
              button(bind(panel, "LevelSelectionController", "SelectLevel", argument), interactable=False),
              comp("ScalePulse", enabled=False, pulseScale=1.07, duration=0.55),
              anchor=(0, 0.5), children=[
                  ui("h", (0, 0), (186, 226), image("ui/tile_marker.png", ACCENT, False), active=False),
                  ui("Caption", (0, 66), (150, 30), text("MISSION", 20, "MiddleCenter", MUTED, True)),
                  ui("Number", (0, -6), (150, 110), text(str(k + 1), 76, "MiddleCenter", TEXT, True)),
                  # The number shows dimmed through it; the lock sits below.
                  ui("Lock", (0, 0), (170, 210), image("ui/tile.png", (0.02, 0.025, 0.035, 0.72)),
                     button(bind(panel, "LevelSelectionController", "LockedLevel", k)), children=[
                         icon("lock", (0, -70), 46, TEXT2)]),
              ])


def level_panel(name, mode_title, count, desert, scroll_field):
    path = "Canvas/" + name
    spacing = 200 if count > 6 else 240
    content_width = 30 * 2 + spacing * (count - 1) + 170
    view = path + "/List/Viewport"
    bar_size = round(min(1.0, 1200.0 / content_width), 3)
    tiles = [level_tile(path, k, spacing, k + 2 if desert else k) for k in range(count)]
    controller = {
        "levels": ["%s/Content/Level%d" % (view, k + 1) for k in range(count)],
        "levelNumberText": path + "/Info/LevelNumber",
        "objectiveText": path + "/Info/ObjectiveRow/Value",
        "totalRewardText": path + "/Info/RewardRow/Value",
        "objectiveTextHardCode": path + "/Info/Objective",
        "LockedImage": path + "/Info/Locked",
        "playButton": path + "/Play",
        "specialObjectiveTextLevel1": path + "/Info/Level1Note",
        "specialObjectiveTextLevel11": path + "/Info/Level11Note",
        scroll_field: path + "/List",
    }
    # The row spans 1200 of its own units, which follow the screen's width (so a 4:3 screen shows
    # the same tiles smaller, a 19.5:9 one larger): the scroll position is worked out at the
    # reference size, so a view that changed its width in units could not reach the last tiles.
    # Its centre is placed by anchor, 96 units above the middle whatever its scale.
    centre = round(0.5 + 96 / 720.0, 4)
    scroll = obj("List", [comp("RectTransform", anchorMin=[0.5, centre], anchorMax=[0.5, centre], sizeDelta=[1200, 250]),
                          scaler(0),
                          comp("ScrollRect", horizontal=True, vertical=False, content=view + "/Content", viewport=view,
                               horizontalScrollbar=path + "/List/Scrollbar")], children=[
        obj("Viewport", [across((0, 8), 234), image(None, (0, 0, 0, 0.001)), comp("RectMask2D")], children=[
            ui("Content", (0, 0), (content_width, 234), anchor=(0, 0.5), pivot=(0, 0.5), children=tiles),
        ]),
        obj("Scrollbar", [across((0, -128), 16), image("ui/bar.png", (0.16, 0.19, 0.23, 0.9)),
                          comp("Scrollbar", size=bar_size, handleRect=path + "/List/Scrollbar/Handle")],
            active=content_width > 1200, children=[obj("Handle", [comp("RectTransform", anchorMin=[0, 0], anchorMax=[bar_size, 1], sizeDelta=[0, 0]),
                                    image("ui/bar.png", (0.62, 0.67, 0.74, 1), False)])]),
    ])
    note = "Tip: raise the scope, then drag the slider to zoom in." if name == "MountainLevels" else ""

    def column(name, left, width, y, height, children=None, **extra):
        """A column of the info box whose left edge sits at `left` = (fraction of the box's width,
        units): the columns draw together on a narrow screen and apart on a wide one."""
        c = comp("RectTransform", anchoredPosition=r3((left[1], y)), sizeDelta=r3((width, height)),
                 anchorMin=[left[0], 0.5], anchorMax=[left[0], 0.5], pivot=[0, 0.5])
        return obj(name, [c], children, **extra)

    # As wide as the screen less 40 units at the left and the PLAY button with its margins at the
    # right: 900 at 16:9, 580 at 4:3. Enemies and reward start at 190 and 360 at 4:3, 300 and 580
    # at 16:9; the lines below are centred.
    enemies_at, reward_at = (0.344, -9.5), (0.6875, -38.75)
    info = obj("Info", [comp("RectTransform", anchoredPosition=[-150, -218], sizeDelta=[-380, 214], anchorMin=[0, 0.5],
                             anchorMax=[1, 0.5]), image("ui/panel.png", PANEL)], children=[
        obj("MissionLabel", [comp("RectTransform", anchoredPosition=[20, 56], sizeDelta=[150, 30], anchorMin=[0, 0.5],
                                  anchorMax=[0, 0.5], pivot=[0, 0.5]), text("MISSION", 22, "MiddleLeft", MUTED, True)]),
        # Its text begins with three spaces, so the number stands a little right of its label.
        obj("LevelNumber", [comp("RectTransform", anchoredPosition=[2, 10], sizeDelta=[180, 60], anchorMin=[0, 0.5],
                                 anchorMax=[0, 0.5], pivot=[0, 0.5]), text("   # 1", 44, "MiddleLeft", TEXT, True)]),
        column("ObjectiveRow", enemies_at, 160, 30, 100, [
            ui("Caption", (0, 26), (160, 30), text("ENEMIES", 22, "MiddleLeft", MUTED, True)),
            ui("Value", (0, -14), (160, 56), text("", 44, "MiddleLeft", TEXT, True)),
        ]),
        column("RewardRow", reward_at, 200, 30, 100, [
            ui("Caption", (0, 26), (200, 30), text("REWARD", 22, "MiddleLeft", MUTED, True)),
            icon("coin", (-80, -14), 40),
            ui("Value", (30, -14), (140, 56), text("", 40, "MiddleLeft", ACCENT, True)),
        ]),
        # Over the enemies and reward, which a locked mission hides with the objective line: the
        # reason takes that line's place.
        full("Locked", active=False, children=[
            column("Heading", enemies_at, 320, 30, 80, [
                icon("lock", (35 - 160, 0), 70, TEXT2),
                ui("Caption", (195 - 160, 0), (220, 44), text("LOCKED", 36, "MiddleLeft", TEXT, True)),
            ]),
            obj("Detail", [across((0, -52), 36, inset=20), text("Win the mission before it to open this one.", 22,
                                                                "MiddleCenter", TEXT2)]),
        ]),
        obj("Objective", [across((0, -52), 36, inset=20), text("Eliminate every enemy to complete the mission.", 24,
                                                               "MiddleCenter", TEXT2)]),
        obj("Level1Note", [across((0, -86), 30, inset=20), text(note, 22, "MiddleCenter", ACCENT)]),
        obj("Level11Note", [across((0, -86), 30, inset=20), text("", 22, "MiddleCenter", ACCENT)]),
    ])
    back_op = {"MountainLevels": "LevelSelectionBack", "DesertLevels": "DesertLevelSelectionBack",
               "ZombieLevels": "ZombieLevelSelectionBack"}[name]
    # In the bottom right corner, 40 units in: beside the info box on every screen.
    play = plate_button("Play", (-180, -218), (280, 150), "PLAY", menu_op("LevelSelectionPlay"), ACCENT, INK,
                        "ui/button_wide.png", caption_size=56, icon_name="play", anchor=(1, 0.5),
                        extra=[comp("ScalePulse", enabled=False, pulseScale=1.05, duration=0.5)])
    return full(name, comp("LevelSelectionController", **controller), active=False, children=[
        backdrop(), back_button(back_op), title(mode_title + " MISSIONS"), coins_box(), scroll, info,
        play,
    ])


# ---- loading, options and dialogues -------------------------------------------------------------

def loading_panel(name, heading, tip_text, index):
    path = "Canvas/" + name
    return full(name, image(None, (0, 0, 0, 1)), active=False, children=[
        backdrop(),
        full("Shade", image(None, (0.02, 0.03, 0.05, 0.55), False)),
        ui("Heading", (0, 150), (1000, 80), text(heading, 54, "MiddleCenter", TEXT, True)),
        ui("Target", (0, 40), (120, 120), image("icons/target.png", ACCENT, False)),
        ui("Track", (0, -70), (760, 30), image("ui/bar.png", (0.18, 0.2, 0.24, 1), False)),
        ui("Bar", (0, -70), (760, 30), image("ui/bar.png", ACCENT, False, type="Filled", fillMethod="Horizontal",
                                               fillAmount=0)),
        ui("Progress", (0, -116), (400, 40), text("LOADING 0%", 24, "MiddleCenter", TEXT2, True)),
        ui("TipBox", (0, -230), (1040, 100), image("ui/panel.png", PANEL, False), children=[
            ui("TipLabel", (-450, 0), (100, 40), text("TIP", 28, "MiddleCenter", ACCENT, True)),
            ui("TipsText", (50, 0), (880, 80), text(tip_text, 28, "MiddleLeft", TEXT2)),
        ]),
    ]), (path + "/Bar", path + "/Progress")


def options_panel():
    path = "Canvas/Options"
    return full("Options", active=False, children=[
        dim(),
        ui("Panel", (0, 0), (760, 520), image("ui/panel.png", PANEL_SOLID), children=[
            ui("Title", (0, 200), (600, 70), text("SETTINGS", 48, "MiddleCenter", TEXT, True), localized("SETTINGS")),
            ui("Close", (320, 200), (84, 84), image("ui/button_square.png", PANEL), button(menu_op("OptionClose")),
               children=[icon("close", (0, 0), 44)]),
            ui("SoundLabel", (-170, 80), (300, 60), text("SOUND", 32, "MiddleLeft", TEXT, True)),
            # Shown while the sound is on: a tap turns it off, and the other way round.
            plate_button("SoundOn", (170, 80), (240, 88), "ON", bind("SoundManager", "SoundManager", "SoundOnPress"),
                         CONFIRM, icon_name="sound_on"),
            plate_button("SoundOff", (170, 80), (240, 88), "OFF", bind("SoundManager", "SoundManager", "SoundOfPress"),
                         (0.35, 0.37, 0.4, 1), icon_name="sound_off", active=False),
            plate_button("PrivacyPolicy", (0, -40), (460, 88), "PRIVACY POLICY", menu_op("PrivacyPolicyClicked"),
                         (0.2, 0.23, 0.28, 1), icon_name="shield", caption_size=28),
            plate_button("Consent", (0, -145), (460, 88), "PRIVACY CONSENT",
                         bind("ConsentCanvas", "GdprPopup", "OnClick_WithdrawConcent"), (0.2, 0.23, 0.28, 1),
                         icon_name="shield", caption_size=28),
            ui("Version", (0, -228), (400, 30), text("Longshot 1.0", 20, "MiddleCenter", MUTED)),
        ]),
    ]), path


def dialogue(name, size, children, active=False):
    return full(name, active=active, children=[
        dim(), ui("Panel", (0, 0), size, image("ui/panel.png", PANEL_SOLID), children=children)])


def exit_panel():
    return dialogue("ExitPanel", (660, 360), [
        ui("Title", (0, 100), (600, 70), text("LEAVE THE GAME?", 44, "MiddleCenter", TEXT, True),
           localized("LEAVE THE GAME?")),
        ui("Body", (0, 30), (600, 50), text("Your progress is saved on this device.", 26, "MiddleCenter", TEXT2)),
        plate_button("Yes", (-150, -95), (260, 92), "YES", menu_op("YesExit"), DANGER),
        plate_button("No", (150, -95), (260, 92), "NO", menu_op("NoExit"), CONFIRM),
    ])


def reward_dialogue():
    return dialogue("RewardDialogue", (720, 430), [
        icon("coin", (0, 130), 110),
        ui("Title", (0, 40), (660, 64), text("WELCOME, SNIPER!", 44, "MiddleCenter", TEXT, True)),
        ui("Body", (0, -30), (660, 80), text("Here are 500 coins to start your career.\n"
                                             "Collecting sets your balance to 500 coins.", 26, "MiddleCenter", TEXT2)),
        plate_button("Collect", (0, -140), (340, 96), "COLLECT 500", menu_op("crossRewardDialogue"), ACCENT, INK,
                     "ui/button_wide.png", caption_size=34),
    ])


def consent_canvas():
    accept = bind("ConsentCanvas", "GdprPopup", "OnClick_AcceptAndContinue")
    leave = bind("ConsentCanvas", "GdprPopup", "OnClick_LeaveGame")
    gdpr = full("GdprPanel", image(None, (0.02, 0.03, 0.04, 0.94)), active=False, children=[
        ui("Panel", (0, 0), (940, 600), image("ui/panel.png", PANEL_SOLID), children=[
            icon("shield", (0, 226), 96, ACCENT),
            ui("Title", (0, 146), (860, 70), text("YOUR PRIVACY", 50, "MiddleCenter", TEXT, True)),
            ui("Body", (0, 40), (840, 150), text(
                "Longshot keeps your progress on this device, shows adverts and sends anonymous game events "
                "to improve the game. Accept to start playing, or read the privacy policy first.", 26,
                "MiddleCenter", TEXT2)),
            plate_button("Accept", (0, -100), (520, 104), "ACCEPT AND CONTINUE", accept, ACCENT, INK,
                         "ui/button_wide.png", caption_size=34),
            plate_button("PrivacyPolicy", (-170, -222), (320, 80), "PRIVACY POLICY",
                         bind("ConsentCanvas", "GdprPopup", "Onclick_PrivacyPolicy"), (0.2, 0.23, 0.28, 1),
                         caption_size=24),
            plate_button("Leave", (170, -222), (320, 80), "LEAVE GAME", leave, (0.2, 0.23, 0.28, 1), caption_size=24),
        ]),
    ])
    withdraw = dialogue("WithdrawPanel", (860, 460), [
        ui("Title", (0, 150), (800, 70), text("WITHDRAW CONSENT?", 46, "MiddleCenter", TEXT, True)),
        ui("Body", (0, 40), (780, 130), text(
            "The game needs your consent to be played: withdrawing it closes the game, and it asks again "
            "the next time you start it.", 26, "MiddleCenter", TEXT2)),
        plate_button("Keep", (-200, -130), (360, 96), "KEEP PLAYING", accept, CONFIRM, caption_size=30),
        plate_button("Withdraw", (200, -130), (360, 96), "WITHDRAW AND LEAVE", leave, DANGER, caption_size=26),
    ])
    return obj("ConsentCanvas", [comp("RectTransform"), canvas_comp(20),
                                 comp("GdprPopup", gdprPanel="ConsentCanvas/GdprPanel",
                                      withdrawPanel="ConsentCanvas/WithdrawPanel")], [gdpr, withdraw])


def canvas_comp(order=0):
    # Laid out at 720 units of height on every screen: wider screens get more width.
    return comp("Canvas", referenceResolution=[1280, 720], matchWidthOrHeight=1, sortingOrder=order)


# ---- the scenes ---------------------------------------------------------------------------------

def persistent_objects():
    """The advert manager and the in-game audio live for the whole process; each scene that can be
    loaded first carries a copy (the later copies take themselves out)."""
    return [
        {"prefab": "prefabs/AdvertManager.json"},
        {"prefab": "prefabs/InGameAudio.json",
         "components": [comp("AudioSource", clip="audio/ingame_loop.wav", loop=True, volume=0.5),
                        comp("SoundManagerTerrorist", **{"voiceover%d" % k: "audio/voiceover%d.wav" % k
                                                         for k in range(1, 7)})]},
    ]


def main_menu_scene():
    loading, (bar1, progress1) = loading_panel("Loading", "LOADING MISSION", "", 0)
    loading2, (bar2, progress2) = loading_panel("Loading2", "HEAVY RESISTANCE AHEAD",
                                                "Enemies keep coming in this mission: make every shot count.", 1)
    options, options_path = options_panel()
    menu = comp(
        "MainMenuScene",
        ExitPanel="Canvas/ExitPanel", mainMenu="Canvas/MainPanel",
        gunSelection="Canvas/GunSelection", gunsmodel="Showroom/GunsModels",
        RiflesgunSelection="Canvas/RifleSelection", Riflesgunsmodel="Showroom/RiflesModels",
        LevelSelection="Canvas/MountainLevels", DesertLevelSelection="Canvas/DesertLevels",
        ZombieLevelSelection="Canvas/ZombieLevels", modeSelectionPannel="Canvas/ModeSelection",
        optionPannel=options_path, loadingImage="Canvas/Loading", loading2="Canvas/Loading2",
        buyButton="Canvas/GunSelection/Buy", tips=TIPS, tipsText="Canvas/Loading/TipBox/TipsText",
        RewardDialogue="Canvas/RewardDialogue",
        buttonZombie="Canvas/ModeSelection/Zombie", buttonSniper="Canvas/ModeSelection/SpecialOps",
        buttonZombielock="Canvas/ModeSelection/Zombie/Lock", buttonSniperLock="Canvas/ModeSelection/SpecialOps/Lock",
        loadingBars=[bar1, bar2], loadingTexts=[progress1, progress2])
    canvas = obj("Canvas", [comp("RectTransform"), canvas_comp()], [
        main_panel(),
        mode_panel(),
        weapon_panel("GunSelection", MOUNTAIN_RIFLES, "Showroom/GunsModels", "GunSelectionBack", "GunSelectionPlay"),
        weapon_panel("RifleSelection", DESERT_RIFLES, "Showroom/RiflesModels", "RifleGunSelectionBack",
                     "RiflesGunSelectionPlay"),
        level_panel("MountainLevels", "MOUNTAIN", 20, False, "sniperScrollRect"),
        level_panel("DesertLevels", "DESERT", 18, True, "desertScrollRect"),
        level_panel("ZombieLevels", "ZOMBIE", 5, False, "zombieScrollRect"),
        options,
        reward_dialogue(),
        exit_panel(),
        loading,
        loading2,
    ])
    objects = persistent_objects() + [
        obj("SoundManager", [comp("AudioSource", loop=True, playOnAwake=False, volume=0.6),
                             comp("SoundManager", bgSound="audio/menu_music.wav", buttonSound="audio/button_click.wav",
                                  soundOnButton="Canvas/Options/Panel/SoundOn",
                                  soundOffButton="Canvas/Options/Panel/SoundOff")]),
        obj(MENU, [menu,
                   comp("ChangeLanguage", texts=["Canvas/MainPanel/Title", "Canvas/MainPanel/Play/Label",
                                                 "Canvas/ModeSelection/Title"]),
                   comp("WelcomeGift", dialogue="Canvas/RewardDialogue"),
                   comp("CountdownTimer", hourText="Canvas/MainPanel/DailyGift/Hours",
                        minuteText="Canvas/MainPanel/DailyGift/Minutes",
                        secondText="Canvas/MainPanel/DailyGift/Seconds")]),
        obj("Look", [comp("SceneRenderSettings", skybox="materials/menu_sky.json", ambientLight=[0.42, 0.45, 0.52, 1])]),
        # From high in front and to the left: the tops of the parts catch it, their sides less.
        obj("Key Light", [comp("Light", type="Directional", intensity=1.1, color=[1, 0.95, 0.88, 1])],
            rotation=(58, 34, 0)),
        obj("Main Camera", [comp("Camera", fieldOfView=30, nearClipPlane=0.05, farClipPlane=50), comp("AudioListener")],
            position=(0, 0.34, -2.5), rotation=(7, 0, 0), tag="MainCamera"),
        obj("Showroom", children=[showroom_models("GunsModels", MOUNTAIN_MODELS),
                                  showroom_models("RiflesModels", DESERT_MODELS)]),
        canvas,
        consent_canvas(),
    ]
    return {"objects": objects}


def splash_scene():
    clip = {"name": "Intro", "length": 3.0, "events": [
        {"time": 0.05, "event": [bind("Splash", "SplashMusic", "PlayFirstSound")]},
        {"time": 0.8, "event": [bind("Splash", "SplashMusic", "PlaySecondSound")]},
        {"time": 1.5, "event": [bind("Splash", "SplashMusic", "PlayLogoSound")]},
        {"time": 3.0, "event": [bind("Splash", "SplashScreen", "Finish")]},
    ]}
    sources = [obj(n, [comp("AudioSource", clip="audio/%s.wav" % c, playOnAwake=False)])
               for n, c in (("First", "splash_whoosh"), ("Second", "splash_impact"), ("Logo", "splash_logo"))]
    canvas = obj("Canvas", [comp("RectTransform"), canvas_comp()], [
        full("Background", image(None, (0.035, 0.045, 0.06, 1))),
        ui("Logo", (0, 70), (300, 300), image("art/logo.png", catches=False)),
        ui("Title", (0, -150), (900, 120), text("LONGSHOT", 92, "MiddleCenter", TEXT, True)),
        ui("Subtitle", (0, -222), (700, 44), text("SNIPER  MISSIONS", 28, "MiddleCenter", ACCENT, True)),
        ui("Hint", (0, 40), (500, 40), text("Tap to skip", 22, "MiddleCenter", MUTED), anchor=(0.5, 0)),
        # Over everything and transparent: a tap anywhere skips the splash.
        full("TapToSkip", image(None, (0, 0, 0, 0)), button(bind("Splash", "SplashScreen", "Skip"))),
    ])
    objects = persistent_objects() + [
        obj("Splash", [comp("SplashMusic", firstSound="Splash/First", secondSound="Splash/Second",
                            logoSound="Splash/Logo"),
                       comp("SplashScreen", fadeIn=["Canvas/Logo", "Canvas/Title", "Canvas/Subtitle"]),
                       comp("Animation", clip="Intro", clips=[clip])], sources),
        canvas,
    ]
    return {"objects": objects}


def materials():
    def standard(name, color):
        return {"name": name, "shader": "Standard", "colors": {"_Color": r3(color)}}

    return {
        "menu_pedestal": standard("menu_pedestal", (0.16, 0.18, 0.21, 1)),
        "menu_glow": {"name": "menu_glow", "shader": "Additive", "mainTexture": "sprites/art/menu_spot.png",
                      "colors": {"_TintColor": r3((0.45, 0.55, 0.7, 0.3))}},
        "menu_shadow": {"name": "menu_shadow", "shader": "Transparent", "mainTexture": "sprites/art/menu_spot.png",
                        "colors": {"_TintColor": r3((0, 0, 0, 0.6))}},
        "menu_accent": standard("menu_accent", (0.949, 0.694, 0.204, 1)),
        "menu_sky": {"name": "menu_sky", "shader": "Skybox",
                     "colors": {"_HorizonColor": r3((0.2, 0.25, 0.32, 1)), "_ZenithColor": r3((0.03, 0.04, 0.06, 1))}},
    }


# ---- output -------------------------------------------------------------------------------------

def dump(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(json.dumps(data, indent=1, sort_keys=True, ensure_ascii=False))
        f.write("\n")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets")
    dump(os.path.join(assets, "scenes", "Splash.json"), splash_scene())
    dump(os.path.join(assets, "scenes", "MainMenu.json"), main_menu_scene())
    for name, data in sorted(materials().items()):
        dump(os.path.join(assets, "materials", name + ".json"), data)
    for path, picture in sorted(frontend_art.all_pictures().items()):
        out = os.path.join(assets, path)
        os.makedirs(os.path.dirname(out), exist_ok=True)
        with open(out, "wb") as f:
            f.write(picture.png())


if __name__ == "__main__":
    main()
