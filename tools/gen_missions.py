#!/usr/bin/env python3
"""Writes the mission scenes from their level files (the scenegen package's levels, lint and missions).

Each folder LEVELS/<scene>/ (a scene.json and one <configuration>.json per level) becomes
SCENES/<scene>.json. Every level of every scene is linted first; on any problem nothing is written,
each problem is printed as "FILE: ITEM: what is wrong" and the exit status is 1. Fixed order and
sorted keys, so running this again writes the same bytes.
Usage: gen_missions.py [LEVELS_DIR [SCENES_DIR]] (default: tools/levels and the repository's assets/scenes).
"""
import os
import sys

sys.dont_write_bytecode = True  # nothing of the generator's own lands in the tree

from scenegen.builders import dump  # noqa: E402
from scenegen.levels import load_scene  # noqa: E402
from scenegen.lint import lint_scene, load_catalogue  # noqa: E402
from scenegen.missions import build_mission_scene  # noqa: E402


def scene_folders(levels_dir):
    return [os.path.join(levels_dir, d) for d in sorted(os.listdir(levels_dir))
            if os.path.isdir(os.path.join(levels_dir, d))]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    levels_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "levels")
    scenes_dir = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "..", "assets", "scenes")
    catalogue = load_catalogue()
    scenes, problems = [], []
    for folder in scene_folders(levels_dir):
        scene, read = load_scene(folder)
        problems.extend(read)
        if not scene.levels and not read:
            problems.append((folder, "no level files"))
        if not read:
            problems.extend(lint_scene(scene, catalogue))
        scenes.append(scene)
    if problems:
        for path, message in problems:
            print("%s: %s" % (os.path.relpath(path), message), file=sys.stderr)
        print("%d problem%s; no scene written" % (len(problems), "" if len(problems) == 1 else "s"), file=sys.stderr)
        return 1
    for scene in scenes:
        dump(os.path.join(scenes_dir, scene.name + ".json"), build_mission_scene(scene, catalogue))
    return 0


if __name__ == "__main__":
    sys.exit(main())
