#!/usr/bin/env python3
"""Writes the game's sounds as small mono 16-bit WAV files (22.05 kHz) under assets/audio/.

Every clip is synthesised from tones, chirps and noise of a fixed-seed generator, so running this
again writes the same bytes. Usage: gen_sounds.py [ASSETS_DIR] (default: the repository's assets/).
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


def wav_bytes(data):
    frames = b"".join(struct.pack("<h", int(round(max(-1.0, min(1.0, s)) * 32767))) for s in data)
    header = b"RIFF" + struct.pack("<I", 36 + len(frames)) + b"WAVE"
    fmt = b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE * 2, 2, 16)
    return header + fmt + b"data" + struct.pack("<I", len(frames)) + frames


def build():
    rng = random.Random(20240501)
    a3, c4, d4, e4, g4, a4, c5, e5 = 220.0, 261.63, 293.66, 329.63, 392.0, 440.0, 523.25, 659.25
    clips = {
        "shot_sniper": mix(noise_burst(rng, 0.3, 0.9, 14.0, 0.35), tone(0.3, 70, 0.4, 0.001, 0.25)),
        "shot_pistol": noise_burst(rng, 0.2, 0.7, 22.0, 0.5),
        "shot_carbine": noise_burst(rng, 0.25, 0.8, 18.0, 0.45),
        "reload": concat(noise_burst(rng, 0.08, 0.5, 40.0, 0.8), silence(0.25), noise_burst(rng, 0.1, 0.6, 35.0, 0.7)),
        "dry_click": noise_burst(rng, 0.05, 0.5, 60.0, 0.9),
        "ready": concat(noise_burst(rng, 0.06, 0.4, 50.0, 0.8), silence(0.08), noise_burst(rng, 0.06, 0.5, 50.0, 0.8)),
        "button_click": tone(0.06, 1200, 0.3, 0.002, 0.03),
        "music_loop": melody([a3, c4, e4, a4, g4, e4, d4, e4, a3, c4, e4, g4, a4, g4, e4, c4], 0.25, 0.25),
        "level_complete": melody([c4, e4, g4, c5, e5, 0], 0.25, 0.4),
        "level_fail": concat(chirp(0.6, 440, 220, 0.4, 0.01, 0.1), chirp(0.8, 220, 110, 0.4, 0.01, 0.3)),
        "ingame_loop": mix(tone(3.0, 55, 0.15, 0.2, 0.2, (1.0, 0.5)), noise_burst(rng, 3.0, 0.08, 0.0, 0.05)),
        "final_kill_strike": mix(noise_burst(rng, 0.5, 0.9, 8.0, 0.25), chirp(0.5, 300, 60, 0.4, 0.002, 0.3)),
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


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets")
    folder = os.path.join(assets, "audio")
    os.makedirs(folder, exist_ok=True)
    for name, data in sorted(build().items()):
        with open(os.path.join(folder, name + ".wav"), "wb") as f:
            f.write(wav_bytes(data))


if __name__ == "__main__":
    main()
