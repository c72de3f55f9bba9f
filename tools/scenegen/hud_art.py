"""The gameplay HUD's pictures, drawn from signed distances like the front end's (frontend_art):
round button plates and white icons for fire, scope, reload, weapon, see-through, automatic fire
and pause; the health heart, the target and hit arrows, the hit marker and the red edge of damage."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from frontend_art import (WHITE, Image, capsule, circle, intersect, polygon, ring, rounded_box,  # noqa: E402
                          subtract, union)


def plate(size=128):
    """A round button: a dark translucent disc with a light rim (tinted by the Image's colour)."""
    img = Image(size, size)
    c = size / 2
    img.shape(circle(c, c, c - 1), (1, 1, 1, 0.9))
    img.shape(circle(c, c, c - 5), (1, 1, 1, 0.55))
    return img


def icon_fire():
    img = Image(128, 128)
    # A round seen from the side, nose up, inside a reticle ring.
    bullet = union(rounded_box(64, 78, 13, 26, 3), intersect(circle(64, 58, 13), lambda x, y: y - 58),
                   polygon([(51, 58), (77, 58), (64, 24)]))
    img.shape(union(subtract(ring(64, 64, 50, 6), union(rounded_box(64, 10, 5, 10, 0), rounded_box(64, 118, 5, 10, 0))),
                    bullet), WHITE)
    return img


def icon_scope():
    img = Image(128, 128)
    img.shape(union(ring(64, 64, 38, 7), capsule(64, 34, 64, 56, 3), capsule(64, 72, 64, 94, 3),
                    capsule(34, 64, 56, 64, 3), capsule(72, 64, 94, 64, 3), circle(64, 64, 4),
                    capsule(92, 92, 112, 112, 8)), WHITE)
    return img


def icon_reload():
    img = Image(128, 128)
    arc = intersect(ring(64, 64, 36, 9), lambda x, y: -max(x - 64, 64 - y))  # three quarters, open top right
    img.shape(union(subtract(ring(64, 64, 36, 9), intersect(lambda x, y: 64 - x, lambda x, y: y - 64)),
                    polygon([(64, 12), (92, 28), (64, 44)])), WHITE)
    del arc
    return img


def icon_weapon():
    img = Image(128, 128)
    rifle = union(rounded_box(58, 58, 40, 7, 2), rounded_box(104, 56, 10, 3, 1), rounded_box(24, 66, 12, 11, 3),
                  polygon([(50, 62), (62, 62), (56, 80), (46, 80)]), rounded_box(62, 46, 16, 5, 3))
    arrows = union(capsule(30, 98, 98, 98, 4), polygon([(92, 88), (106, 98), (92, 108)]),
                   polygon([(36, 88), (22, 98), (36, 108)]))
    img.shape(union(rifle, arrows), WHITE)
    return img


def icon_xray():
    img = Image(128, 128)
    eye = intersect(circle(64, 96, 58), circle(64, 32, 58))
    img.shape(subtract(eye, circle(64, 64, 20)), WHITE)
    img.shape(circle(64, 64, 11), WHITE)
    return img


def icon_auto():
    img = Image(128, 128)
    a = union(capsule(40, 96, 64, 32, 8), capsule(64, 32, 88, 96, 8), capsule(50, 74, 78, 74, 7))
    img.shape(union(a, ring(64, 64, 56, 4)), WHITE)
    return img


def icon_pause():
    img = Image(128, 128)
    img.shape(union(rounded_box(46, 64, 11, 36, 4), rounded_box(82, 64, 11, 36, 4)), WHITE)
    return img


def icon_heart():
    img = Image(64, 64)
    img.shape(union(circle(22, 26, 13), circle(42, 26, 13), polygon([(10, 32), (54, 32), (32, 56)])), WHITE)
    return img


def target_arrow():
    """An arrowhead pointing up, with a dark rim so it reads over sky and snow."""
    img = Image(64, 64)
    pts = [(32, 4), (58, 56), (32, 44), (6, 56)]
    img.shape(polygon(pts), (0.1, 0.1, 0.1, 0.9))
    inner = [(32, 12), (50, 50), (32, 40), (14, 50)]
    img.shape(polygon(inner), WHITE)
    return img


def hit_marker():
    img = Image(64, 64)
    arms = [capsule(10, 10, 24, 24, 3), capsule(54, 10, 40, 24, 3), capsule(10, 54, 24, 40, 3), capsule(54, 54, 40, 40, 3)]
    img.shape(union(*arms), WHITE)
    return img


def hit_arrow():
    """A wide chevron pointing up, drawn on the ring round the crosshair toward the shooter."""
    img = Image(128, 64)
    img.shape(union(capsule(14, 52, 64, 12, 7), capsule(64, 12, 114, 52, 7)), WHITE)
    return img


def damage_edge(size=128):
    """Red toward the edges, clear in the middle: stretched over the screen when hurt."""
    img = Image(size, size)

    def red(x, y):
        dx, dy = abs(x / size - 0.5) * 2, abs(y / size - 0.5) * 2
        d = max(0.0, math.hypot(dx * 0.9, dy) - 0.55) / 0.6
        return (0.84, 0.12, 0.1, min(1.0, d) ** 1.5 * 0.9)
    img.paint(red)
    return img


def bullet_hole(size=64):
    """A bullet's mark: a black hole in a scorched, ragged ring, clear outside."""
    img = Image(size, size)
    c = size / 2

    def mark(x, y):
        d = math.hypot(x - c, y - c) / c
        a = math.atan2(y - c, x - c)
        rag = 0.72 + 0.08 * math.sin(a * 7) + 0.05 * math.sin(a * 13 + 1)
        if d < 0.18:
            return (0.02, 0.02, 0.02, 1.0)
        if d < rag:
            return (0.08, 0.07, 0.06, max(0.0, 0.85 * (1 - (d - 0.18) / (rag - 0.18)) ** 0.6))
        return (0.0, 0.0, 0.0, 0.0)
    img.paint(mark)
    return img


def blood_spatter(size=128):
    """Blood thrown on a wall behind a hit: a dark red blot with droplets round it, clear outside."""
    img = Image(size, size)
    c = size / 2
    drops = [(c + c * 0.62 * math.cos(k * 2.39), c + c * 0.62 * math.sin(k * 2.39), c * (0.05 + 0.03 * (k % 3)))
             for k in range(9)]

    def mark(x, y):
        d = math.hypot(x - c, y - c) / c
        a = math.atan2(y - c, x - c)
        rag = 0.42 + 0.1 * math.sin(a * 5 + 0.7) + 0.06 * math.sin(a * 11)
        if d < rag:
            return (0.32, 0.02, 0.02, 0.9 * min(1.0, (rag - d) * 8))
        for dx, dy, r in drops:
            if math.hypot(x - dx, y - dy) < r:
                return (0.36, 0.03, 0.03, 0.8)
        return (0.0, 0.0, 0.0, 0.0)
    img.paint(mark)
    return img


def muzzle_flash(size=128):
    """The flash at a barrel, seen from behind: a hot core and uneven spikes, clear outside (the
    weapon turns it at random about the barrel and tints it)."""
    img = Image(size, size)
    c = size / 2
    spikes = [(k * 2 * math.pi / 7 + 0.3 * math.sin(k * 2.1), 0.62 + 0.3 * ((k * 5) % 7) / 6) for k in range(7)]

    def flash(x, y):
        d = math.hypot(x - c, y - c) / c
        a = math.atan2(y - c, x - c)
        glow = max(0.0, 1 - d / 0.45) ** 1.5
        spike = 0.0
        for angle, reach in spikes:
            off = abs((a - angle + math.pi) % (2 * math.pi) - math.pi)
            width = 0.22 * max(0.0, 1 - d / reach)
            if off < width:
                spike = max(spike, (1 - off / width) * (1 - d / reach))
        alpha = min(1.0, glow + spike)
        heat = min(1.0, glow * 1.6)
        return (1.0, 0.75 + 0.25 * heat, 0.45 + 0.55 * heat, alpha)
    img.paint(flash)
    return img


def all_pictures():
    return {
        "sprites/hud/plate.png": plate(),
        "sprites/hud/fire.png": icon_fire(),
        "sprites/hud/scope.png": icon_scope(),
        "sprites/hud/reload.png": icon_reload(),
        "sprites/hud/weapon.png": icon_weapon(),
        "sprites/hud/xray.png": icon_xray(),
        "sprites/hud/auto.png": icon_auto(),
        "sprites/hud/pause.png": icon_pause(),
        "sprites/hud/heart.png": icon_heart(),
        "sprites/hud/target_arrow.png": target_arrow(),
        "sprites/hud/hit_marker.png": hit_marker(),
        "sprites/hud/hit_arrow.png": hit_arrow(),
        "sprites/hud/damage_edge.png": damage_edge(),
        "sprites/hud/bullet_hole.png": bullet_hole(),
        "sprites/hud/blood_spatter.png": blood_spatter(),
        "sprites/hud/muzzle_flash.png": muzzle_flash(),
    }
