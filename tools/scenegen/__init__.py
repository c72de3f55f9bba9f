"""Scene, prefab and material generators of the gameplay scenes: builders, the shared prefabs
and gameplay HUD, and one module per scene. Fixed seeds and sorted keys: the output is the same
bytes every run."""
