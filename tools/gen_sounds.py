#!/usr/bin/env python3
"""Writes the game's sounds as mono 16-bit WAV files under assets/audio/: the interface and music
at 22.05 kHz, the gunfire, impacts and ambience at 48 kHz.

Every clip is synthesised from tones, chirps, resonances and noise of fixed-seed generators, so
running this again writes the same bytes. A rifle shot is a sharp crack, a low body and the valley's
echo: discrete reflections off the mountains and a long diffuse tail (1.5 to 3 s), different per
rifle. Usage: gen_sounds.py [ASSETS_DIR] (default: the repository's assets/).
"""
import math
import os
import random
import struct
import sys

RATE = 22050


def samples(seconds):
    return int(round(seconds * RATE))


def envelope(i, n, attack, release):
    """Linear attack and release in samples, flat between."""
    a = min(1.0, i / attack) if attack > 0 else 1.0
    r = min(1.0, (n - i) / release) if release > 0 else 1.0
    return max(0.0, min(a, r))


def tone(seconds, freq, volume=0.5, attack=0.01, release=0.05, harmonics=(1.0,)):
    n = samples(seconds)
    out = []
    for i in range(n):
        t = i / RATE
        v = sum(h * math.sin(2 * math.pi * freq * (k + 1) * t) for k, h in enumerate(harmonics))
        out.append(volume * v * envelope(i, n, attack * RATE, release * RATE))
    return out


def chirp(seconds, f0, f1, volume=0.5, attack=0.01, release=0.05):
    n = samples(seconds)
    out = []
    phase = 0.0
    for i in range(n):
        f = f0 + (f1 - f0) * i / max(1, n - 1)
        phase += 2 * math.pi * f / RATE
        out.append(volume * math.sin(phase) * envelope(i, n, attack * RATE, release * RATE))
    return out


def noise_burst(rng, seconds, volume=0.8, decay=12.0, lowpass=0.3):
    """A shot-like crack: white noise, smoothed by a one-pole filter, with an exponential decay."""
    n = samples(seconds)
    out = []
    y = 0.0
    for i in range(n):
        y += lowpass * (rng.uniform(-1.0, 1.0) - y)
        out.append(volume * y * math.exp(-decay * i / RATE) * envelope(i, n, 0.002 * RATE, 0.02 * RATE))
    return out


def mix(*tracks):
    n = max(len(p) for p in tracks)
    return [sum(p[i] for p in tracks if i < len(p)) for i in range(n)]


def concat(*pieces):
    out = []
    for p in pieces:
        out.extend(p)
    return out


def silence(seconds):
    return [0.0] * samples(seconds)


def melody(notes, beat, volume=0.3):
    """Notes as frequencies (0 for a rest), each one beat long."""
    return concat(*[tone(beat, f, volume, 0.01, beat * 0.4, (1.0, 0.3, 0.1)) if f else silence(beat) for f in notes])


def wav_bytes(data, rate=RATE):
    frames = struct.pack("<%dh" % len(data), *[int(round(max(-1.0, min(1.0, s)) * 32767)) for s in data])
    header = b"RIFF" + struct.pack("<I", 36 + len(frames)) + b"WAVE"
    fmt = b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16)
    return header + fmt + b"data" + struct.pack("<I", len(frames)) + frames


def build():
    rng = random.Random(20240501)
    a3, c4, d4, e4, g4, a4, c5, e5 = 220.0, 261.63, 293.66, 329.63, 392.0, 440.0, 523.25, 659.25
    clips = {
        "button_click": tone(0.06, 1200, 0.3, 0.002, 0.03),
        "music_loop": melody([a3, c4, e4, a4, g4, e4, d4, e4, a3, c4, e4, g4, a4, g4, e4, c4], 0.25, 0.25),
        "level_complete": melody([c4, e4, g4, c5, e5, 0], 0.25, 0.4),
        "level_fail": concat(chirp(0.6, 440, 220, 0.4, 0.01, 0.1), chirp(0.8, 220, 110, 0.4, 0.01, 0.3)),
    }
    for k, (f0, f1) in enumerate([(300, 600), (600, 300), (400, 800), (800, 400), (350, 700), (700, 350)], start=1):
        clips["voiceover%d" % k] = concat(chirp(0.35, f0, f1, 0.35), silence(0.1), chirp(0.35, f1, f0, 0.35))
    clips.update(front_end_sounds())
    return clips


def front_end_sounds():
    """The splash screen's three sounds and the menu's music; a generator of their own, so the
    game's other clips keep their bytes."""
    rng = random.Random(20240613)
    d3, f3, a3, c4, d4, e4, f4, g4, a4, c5, d5 = 146.83, 174.61, 220.0, 261.63, 293.66, 329.63, 349.23, 392.0, 440.0, 523.25, 587.33
    bass = [d3, d3, f3, f3, a3, a3, c4, c4] * 2
    lead = [d4, f4, a4, 0, g4, f4, e4, 0, d4, f4, a4, c5, d5, c5, a4, 0]
    return {
        "splash_whoosh": mix(noise_burst(rng, 0.7, 0.35, 3.0, 0.08), chirp(0.7, 120, 480, 0.15, 0.3, 0.3)),
        "splash_impact": mix(noise_burst(rng, 0.6, 0.8, 9.0, 0.2), tone(0.6, 55, 0.5, 0.002, 0.5)),
        "splash_logo": melody([d4, a4, d5, 0], 0.22, 0.3),
        "menu_music": mix(melody(bass, 0.5, 0.18), concat(melody(lead, 0.5, 0.12))),
    }


# ---- 48 kHz effects --------------------------------------------------------------------------------

HI = 48000


class Noise:
    """Seeded white noise with one-pole low- and high-pass stages."""

    def __init__(self, seed):
        self.rng = random.Random(seed)

    def filtered(self, n, lowpass=1.0, highpass=0.0):
        lo = hi_state = 0.0
        prev = 0.0
        out = [0.0] * n
        for i in range(n):
            x = self.rng.uniform(-1.0, 1.0)
            lo += lowpass * (x - lo)
            y = lo
            if highpass > 0:
                hi_state = highpass * (hi_state + y - prev)
                prev = y
                y = hi_state
            out[i] = y
        return out


def n_hi(seconds):
    return int(round(seconds * HI))


def decay(track, rate_per_s, attack=0.0005):
    a = max(1, int(attack * HI))
    return [v * math.exp(-rate_per_s * i / HI) * min(1.0, i / a) for i, v in enumerate(track)]


def ring(seconds, partials, volume, damping):
    """Damped sine partials (frequency, relative level): metal, glass, a bolt's ring."""
    n = n_hi(seconds)
    out = [0.0] * n
    for f, level in partials:
        w = 2 * math.pi * f / HI
        k = damping * (1 + f / 3000.0)
        for i in range(n):
            out[i] += volume * level * math.sin(w * i) * math.exp(-k * i / HI)
    return out


def thump(seconds, f0, f1, volume, rate):
    """A low body whose pitch falls from f0 to f1."""
    n = n_hi(seconds)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / n
        phase += 2 * math.pi * (f1 + (f0 - f1) * math.exp(-t * 8)) / HI
        out.append(volume * math.sin(phase) * math.exp(-rate * i / HI) * min(1.0, i / 40.0))
    return out


def place(track, piece, at_seconds, gain=1.0):
    start = n_hi(at_seconds)
    need = start + len(piece)
    if len(track) < need:
        track.extend([0.0] * (need - len(track)))
    for i, v in enumerate(piece):
        track[start + i] += v * gain
    return track


def lowpass(track, k):
    y = 0.0
    out = []
    for v in track:
        y += k * (v - y)
        out.append(y)
    return out


def normalise(track, peak=0.7):
    m = max(1e-9, max(abs(v) for v in track))
    return [v * peak / m for v in track]


def fade_out(track, seconds):
    n = n_hi(seconds)
    L = len(track)
    return [v * (min(1.0, (L - i) / n) if L - i < n else 1.0) for i, v in enumerate(track)]


def rifle_shot(seed, crack, body_hz, tail_seconds, echoes, brightness, peak=0.7):
    """Crack (bright noise, a few ms), body (falling thump and dark noise), then the valley: echoes
    off the mountains, each darker and quieter, over a diffuse tail fading out."""
    nz = Noise(seed)
    crack_part = decay(nz.filtered(n_hi(0.05), 0.9, 0.6), 90.0 / crack)
    body_part = [a + b for a, b in zip(thump(0.35, body_hz * 2.2, body_hz, 0.9, 11.0),
                                       decay(nz.filtered(n_hi(0.35), 0.12 * brightness), 13.0) + [0.0] * 0)]
    shot = place(list(crack_part), body_part, 0.0, 0.8)
    dry = list(shot)
    for at, gain, dark in echoes:
        shot = place(shot, lowpass(dry, dark), at, gain)
    tail = decay(nz.filtered(n_hi(tail_seconds), 0.03 * brightness), 3.2 / tail_seconds * 2.2, attack=0.08)
    shot = place(shot, tail, 0.06, 0.22)
    return fade_out(normalise(shot, peak), 0.3)


def distant_shot(seed):
    """An enemy's rifle across the valley: no crack, a dull report and a quick echo."""
    nz = Noise(seed)
    body = [a + b for a, b in zip(thump(0.3, 160, 70, 0.5, 14.0), decay(nz.filtered(n_hi(0.3), 0.05), 12.0))]
    shot = place(list(body), lowpass(body, 0.05), 0.42, 0.35)
    shot = place(shot, decay(nz.filtered(n_hi(1.2), 0.02), 3.5, attack=0.05), 0.05, 0.15)
    return fade_out(normalise(shot, 0.35), 0.25)


def clicks(seed, events, peak=0.6):
    """Mechanical work: (time, kind) with kind one of "click", "slide", "clack"."""
    nz = Noise(seed)
    out = []
    for at, kind in events:
        if kind == "click":
            piece = [a + b for a, b in zip(decay(nz.filtered(n_hi(0.05), 0.8, 0.5), 120.0),
                                           ring(0.05, [(3100, 0.4), (5200, 0.25)], 0.5, 60.0))]
        elif kind == "slide":
            piece = decay(nz.filtered(n_hi(0.16), 0.35, 0.3), 14.0, attack=0.03)
        else:  # clack: a bolt closing or a magazine seated
            piece = [a + b for a, b in zip(decay(nz.filtered(n_hi(0.09), 0.6, 0.2), 60.0),
                                           ring(0.09, [(1400, 0.5), (2350, 0.35), (4100, 0.2)], 0.6, 35.0))]
        out = place(out, piece, at)
    return normalise(out, peak)


def impact(seed, surface):
    nz = Noise(seed)
    if surface == "dirt":
        piece = [a + b for a, b in zip(thump(0.25, 140, 60, 0.6, 18.0), decay(nz.filtered(n_hi(0.25), 0.15), 16.0))]
        piece = place(piece, decay(nz.filtered(n_hi(0.3), 0.4, 0.3), 10.0, attack=0.02), 0.03, 0.25)  # spray
    elif surface == "metal":
        piece = [a + b for a, b in zip(ring(0.6, [(1230, 0.5), (2710, 0.35), (4150, 0.2), (6020, 0.1)], 0.6, 7.0),
                                       decay(nz.filtered(n_hi(0.6), 0.7, 0.5), 80.0))]
    elif surface == "wood":
        piece = [a + b for a, b in zip(ring(0.25, [(420, 0.6), (780, 0.35), (1350, 0.2)], 0.6, 25.0),
                                       decay(nz.filtered(n_hi(0.25), 0.4), 45.0))]
    else:  # flesh: dull and wet
        piece = [a + b for a, b in zip(thump(0.2, 110, 55, 0.7, 22.0), decay(nz.filtered(n_hi(0.2), 0.08), 20.0))]
    return fade_out(normalise(piece, 0.6), 0.05)


def whizz(seed):
    """A round passing close: a narrow hiss whose pitch falls as it passes (Doppler)."""
    nz = Noise(seed)
    n = n_hi(0.35)
    hiss = nz.filtered(n, 0.6, 0.7)
    out = []
    phase = 0.0
    for i, h in enumerate(hiss):
        t = i / n
        phase += 2 * math.pi * (2600 - 1500 * t) / HI
        env = math.exp(-((t - 0.45) ** 2) / 0.02)
        out.append((0.6 * h + 0.4 * math.sin(phase) * h) * env)
    return normalise(out, 0.5)


def footstep(seed):
    nz = Noise(seed)
    piece = [a + b for a, b in zip(thump(0.12, 120, 70, 0.5, 30.0), decay(nz.filtered(n_hi(0.12), 0.25, 0.2), 35.0))]
    return normalise(piece, 0.35)


def wind(seed, seconds=8.0):
    """The Mountain's wind: dark noise breathing in slow gusts, looping without a seam."""
    nz = Noise(seed)
    n = n_hi(seconds)
    base = nz.filtered(n, 0.02)
    air = nz.filtered(n, 0.25, 0.5)
    out = []
    for i in range(n):
        t = i / n
        gust = 0.6 + 0.25 * math.sin(2 * math.pi * 2 * t) + 0.15 * math.sin(2 * math.pi * 5 * t + 1.1)
        out.append(base[i] * 3.0 * gust + air[i] * 0.08 * gust * gust)
    # A seamless loop: cross-fade the last half second into the start.
    k = n_hi(0.5)
    for i in range(k):
        w = i / k
        out[i] = out[i] * w + out[n - k + i] * (1 - w)
    return normalise(out[:n - k], 0.22)


def groan(seed, f0):
    """A zombie's groan: a low, rough voice with a slow wobble."""
    nz = Noise(seed)
    n = n_hi(1.4)
    rough = nz.filtered(n, 0.1)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / n
        f = f0 * (1 + 0.12 * math.sin(2 * math.pi * 3.3 * t)) * (1 - 0.25 * t)
        phase += 2 * math.pi * f / HI
        voice = math.sin(phase) + 0.5 * math.sin(2 * phase) + 0.3 * math.sin(3 * phase + 0.4)
        env = math.sin(math.pi * min(1.0, t * 1.1)) ** 0.7
        out.append((voice * (0.6 + 0.8 * rough[i]) + rough[i] * 0.6) * env)
    return normalise(lowpass(out, 0.25), 0.5)


def kill_confirm(seed):
    """A short bright knock and ring, clearly not a shot: a kill counted."""
    piece = ring(0.45, [(880, 0.5), (1320, 0.35), (1760, 0.2)], 0.5, 9.0)
    nz = Noise(seed)
    piece = place(piece, decay(nz.filtered(n_hi(0.04), 0.7, 0.4), 120.0), 0.0, 0.6)
    return normalise(piece, 0.5)


def effects():
    """Name -> samples at 48 kHz."""
    mountains = [(0.42, 0.5, 0.25), (0.95, 0.32, 0.12), (1.6, 0.18, 0.06)]
    return {
        "shot_sniper": rifle_shot(101, 1.0, 70, 2.6, mountains, 1.0, 0.72),
        "shot_carbine": rifle_shot(102, 1.4, 95, 1.7, [(0.38, 0.4, 0.3), (0.9, 0.22, 0.14)], 1.3, 0.65),
        "shot_marksman": rifle_shot(103, 1.2, 82, 2.2, mountains, 1.15, 0.7),
        "shot_pistol": rifle_shot(104, 1.8, 120, 1.5, [(0.4, 0.3, 0.3)], 1.5, 0.6),
        "enemy_shot": distant_shot(105),
        "final_kill_strike": [a + b for a, b in zip(impact(106, "flesh"), [0.0] * n_hi(0.2))] + impact(107, "dirt"),
        "reload": clicks(110, [(0.0, "click"), (0.12, "slide"), (0.55, "clack"), (1.0, "click"), (1.15, "slide"),
                               (1.32, "clack")]),
        "ready": clicks(111, [(0.0, "slide"), (0.18, "clack")]),
        "bolt": clicks(112, [(0.0, "click"), (0.08, "slide"), (0.3, "slide"), (0.48, "clack")]),
        "dry_click": clicks(113, [(0.0, "click")], 0.45),
        "bullet_whizz": whizz(120),
        "impact_dirt": impact(121, "dirt"),
        "impact_metal": impact(122, "metal"),
        "impact_wood": impact(123, "wood"),
        "impact_flesh": impact(124, "flesh"),
        "footstep": footstep(125),
        "ingame_loop": wind(130),
        "zombie_groan1": groan(140, 95),
        "zombie_groan2": groan(141, 80),
        "zombie_groan3": groan(142, 110),
        "kill_confirm": kill_confirm(150),
    }


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets")
    folder = os.path.join(assets, "audio")
    os.makedirs(folder, exist_ok=True)
    for name, data in sorted(build().items()):
        with open(os.path.join(folder, name + ".wav"), "wb") as f:
            f.write(wav_bytes(data))
    for name, data in sorted(effects().items()):
        with open(os.path.join(folder, name + ".wav"), "wb") as f:
            f.write(wav_bytes(data, HI))


if __name__ == "__main__":
    main()
