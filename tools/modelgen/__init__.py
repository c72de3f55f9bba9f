"""Our own low-poly model generator: meshes built from simple solids, coloured per vertex, with
skeletons and clips, written as glTF 2.0 binary files (.glb) byte for byte the same on every run."""
