#!/usr/bin/env python3
"""Writes the gameplay scenes and the prefabs and materials they use (the scenegen package).

Output: scenes/GamePlay.json, prefabs/*.json, materials/*.json and the HUD's pictures
(sprites/hud/*.png) under the assets folder (the mission scenes' prefabs included; their scenes
come from gen_missions.py). Fixed
seeds and sorted keys, so running this again writes the same bytes.
Usage: gen_gameplay.py [ASSETS_DIR] (default: the repository's assets/).
"""
import os
import sys

sys.dont_write_bytecode = True  # nothing of the generator's own lands in the tree

from scenegen import hud_art  # noqa: E402
from scenegen.builders import dump  # noqa: E402
from scenegen.desert_env import desert_materials, desert_prefabs  # noqa: E402
from scenegen.materials import materials  # noqa: E402
from scenegen.mission_prefabs import mission_materials, mission_prefabs  # noqa: E402
from scenegen.model_prefabs import visual_prefabs  # noqa: E402
from scenegen.mountain import build_scene  # noqa: E402
from scenegen.prefabs import effect_prefabs, kill_bullet_prefab, player_prefab, ragdoll_prefab, soldier_prefab  # noqa: E402


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets")
    prefabs = {
        "FPS Player": player_prefab(),
        "Soldier": soldier_prefab(),
        "SoldierRagdoll": ragdoll_prefab(),
        "KillBullet": kill_bullet_prefab(),
    }
    prefabs.update(effect_prefabs())
    prefabs.update(mission_prefabs())
    prefabs.update(desert_prefabs())
    for name, data in sorted(prefabs.items()):
        dump(os.path.join(assets, "prefabs", name + ".json"), data)
    for name, data in sorted(visual_prefabs().items()):
        dump(os.path.join(assets, "prefabs", "visuals", name + ".json"), data)
    all_materials = materials()
    all_materials.update(mission_materials())
    all_materials.update(desert_materials())
    for name, data in sorted(all_materials.items()):
        dump(os.path.join(assets, "materials", name + ".json"), data)
    dump(os.path.join(assets, "scenes", "GamePlay.json"), build_scene())
    for path, picture in sorted(hud_art.all_pictures().items()):
        out = os.path.join(assets, path)
        os.makedirs(os.path.dirname(out), exist_ok=True)
        with open(out, "wb") as f:
            f.write(picture.png())


if __name__ == "__main__":
    main()
