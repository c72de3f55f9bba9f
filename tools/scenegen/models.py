"""Model pieces for the scenes and prefabs: renderers of the generated .glb files (tools/gen_models.py)
and the children that carry them under objects whose scale belongs to their colliders."""
from .builders import *  # noqa: F401,F403


def model(path, materials=None):
    c = comp("MeshRenderer", mesh="models/%s" % path)
    if materials:
        c["materials"] = ["materials/%s.json" % m for m in materials]
    return c


def skinned(path, **fields):
    return comp("SkinnedMeshRenderer", model="models/%s.glb" % path, **fields)


def model_child(path, parent_scale, size=(1, 1, 1), offset=(0, 0, 0), rotation=None, name="Model"):
    """A child drawing a model at `size` (world scale factors) and `offset` (metres from the
    parent's origin), undoing the parent's own scale, which sizes its collider."""
    sx, sy, sz = parent_scale
    return obj(name, [model(path)], position=(offset[0] / sx, offset[1] / sy, offset[2] / sz),
               rotation=rotation, scale=(size[0] / sx, size[1] / sy, size[2] / sz))


def follower(bone, offset=(0, 0, 0), rotate=True):
    c = comp("BoneFollower", bone=bone, offset=r3(offset))
    if not rotate:
        c["followRotation"] = False
    return c


def foliage(name, mesh, count, seed, area, **fields):
    """Ground cover on the terrain; lives on the terrain object because it reads its heights."""
    return comp("FoliageScatter", mesh="models/%s.glb" % mesh, count=count, seed=seed,
                areaMin=r3(area[0]), areaMax=r3(area[1]), **fields)
