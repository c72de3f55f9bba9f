#!/usr/bin/env python3
"""Writes every model under assets/models/ (glTF 2.0 binary) from the modelgen package.

Seeded and packed by hand, so running it again writes the same bytes; prints each file with its
triangle count. Usage: gen_models.py [ASSETS_DIR] (default: the repository's assets/).
"""
import os
import sys

sys.dont_write_bytecode = True  # nothing of the generator's own lands in the tree

from modelgen import characters, props, weapons  # noqa: E402

MODELS = {
    "soldier": characters.soldier,
    "zombie": characters.zombie,
    "prisoner": characters.prisoner,
    "arms": weapons.arms,
    "rifle_sniper": lambda: weapons.rifle("sniper"),
    "rifle_carbine": lambda: weapons.rifle("carbine"),
    "rifle_marksman": lambda: weapons.rifle("marksman"),
    "rifle_heavy": lambda: weapons.rifle("heavy"),
    "bullet": weapons.bullet,
    "house": lambda: props.house(8, 6, 1),
    "house_large": lambda: props.house(11, 7, 2, wall=props.hex_color("#B8AE9C"), roof=props.hex_color("#5A4A42")),
    "watchtower": props.watchtower,
    "sandbags": props.sandbags,
    "crate": props.crate,
    "barrel": props.barrel,
    "fence": props.fence,
    "rock_a": lambda: props.rock(1),
    "rock_b": lambda: props.rock(2),
    "pine": props.pine,
    "bush": props.bush,
    "grass": props.grass,
    "truck": props.truck,
    "cargo_truck": lambda: props.truck(cargo=True),
    "car": props.car,
    "gas_pump": props.gas_pump,
    "helicopter": props.helicopter,
    "helicopter_wreck": lambda: props.helicopter(wreck=True),
    "gate": props.gate,
    "door": props.door_prefab,
    "mine": props.mine,
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets")
    out = os.path.join(assets, "models")
    os.makedirs(out, exist_ok=True)
    for name in sorted(MODELS):
        data, tris = MODELS[name]()
        with open(os.path.join(out, name + ".glb"), "wb") as f:
            f.write(data)
        print("%-18s %6d triangles %7d bytes" % (name, tris, len(data)))


if __name__ == "__main__":
    main()
