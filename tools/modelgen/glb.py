"""A small glTF 2.0 binary writer.

Models are authored in the engine's axes (left-handed: +X right, +Y up, +Z forward) and written as
glTF's right-handed axes by mirroring x; the game's loader mirrors back. Everything is packed with
struct and the JSON chunk has sorted keys, so the bytes depend on the input alone."""
import json
import math
import struct

from . import zfight

FLOAT, UBYTE, USHORT, UINT = 5126, 5121, 5123, 5125
ARRAY_BUFFER, ELEMENT_ARRAY_BUFFER = 34962, 34963


def q_mirror(q):
    # A rotation mirrored in x: (x, y, z, w) -> (x, -y, -z, w).
    return (q[0], -q[1], -q[2], q[3])


def rnd(v, digits=5):
    return [round(float(x), digits) + 0.0 for x in v]


class Writer:
    def __init__(self, gap=0.01):
        """gap: how far apart (metres) two faces facing the same way must be where they overlap,
        for the depth buffer at the range the model is seen from (a centimetre at 200 m)."""
        self.gap = gap
        self.builders = []
        self.gltf = {"asset": {"version": "2.0", "generator": "longshot modelgen"},
                     "scene": 0, "scenes": [{"nodes": []}], "nodes": [], "meshes": [], "materials": [],
                     "accessors": [], "bufferViews": [], "buffers": [{"byteLength": 0}]}
        self.bin = bytearray()

    def _view(self, data, target=None):
        while len(self.bin) % 4:
            self.bin.append(0)
        view = {"buffer": 0, "byteOffset": len(self.bin), "byteLength": len(data)}
        if target:
            view["target"] = target
        self.bin += data
        self.gltf["bufferViews"].append(view)
        return len(self.gltf["bufferViews"]) - 1

    def accessor(self, values, kind, comp=FLOAT, normalized=False, target=None, minmax=False):
        count_of = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT4": 16}[kind]
        fmt = {FLOAT: "f", UBYTE: "B", USHORT: "H", UINT: "I"}[comp]
        flat = []
        for v in values:
            if count_of == 1 and not isinstance(v, (list, tuple)):
                flat.append(v)
            else:
                flat.extend(v)
        if comp == FLOAT:
            data = struct.pack("<%df" % len(flat), *flat)
        else:
            data = struct.pack("<%d%s" % (len(flat), fmt), *[int(x) for x in flat])
        # Every attribute element starts on 4 bytes: pad small elements (u8 x 4 is already 4).
        acc = {"bufferView": self._view(data, target), "componentType": comp, "count": len(values), "type": kind}
        if normalized:
            acc["normalized"] = True
        if minmax:
            cols = list(zip(*[v if isinstance(v, (list, tuple)) else (v,) for v in values]))
            acc["min"] = rnd([min(c) for c in cols])
            acc["max"] = rnd([max(c) for c in cols])
        self.gltf["accessors"].append(acc)
        return len(self.gltf["accessors"]) - 1

    def material(self, name, color=(1, 1, 1, 1), roughness=0.8, metallic=0.0, double_sided=False):
        """double_sided: an open surface or card, drawn from behind too (the others' backs are culled)."""
        m = {"name": name, "pbrMetallicRoughness": {
            "baseColorFactor": rnd(color, 4), "roughnessFactor": round(roughness, 3), "metallicFactor": round(metallic, 3)}}
        if double_sided:
            m["doubleSided"] = True
        self.gltf["materials"].append(m)
        return len(self.gltf["materials"]) - 1

    def mesh(self, name, parts):
        """parts: [(MeshBuilder, material index)], one primitive each; the builder holds engine-axes data."""
        prims = []
        self.builders += [b for b, _ in parts]  # every node sits at the model's origin
        for b, mat in parts:
            if not b.idx:
                continue
            pos = [(-p[0], p[1], p[2]) for p in b.pos]
            nrm = [(-n[0], n[1], n[2]) for n in b.nrm]
            attrs = {"POSITION": self.accessor([rnd(p) for p in pos], "VEC3", target=ARRAY_BUFFER, minmax=True),
                     "NORMAL": self.accessor([rnd(n, 4) for n in nrm], "VEC3", target=ARRAY_BUFFER),
                     "COLOR_0": self.accessor([[int(round(max(0, min(1, c)) * 255)) for c in col] for col in b.col],
                                              "VEC4", UBYTE, normalized=True, target=ARRAY_BUFFER)}
            if b.joints:
                attrs["JOINTS_0"] = self.accessor(b.joints, "VEC4", UBYTE, target=ARRAY_BUFFER)
                attrs["WEIGHTS_0"] = self.accessor([[int(round(w * 255)) for w in ws] for ws in b.weights],
                                                   "VEC4", UBYTE, normalized=True, target=ARRAY_BUFFER)
            # Mirroring flips the winding: swap two corners of every triangle.
            tris = []
            for i in range(0, len(b.idx), 3):
                tris += [b.idx[i], b.idx[i + 2], b.idx[i + 1]]
            big = len(b.pos) > 65535
            ind = self.accessor(tris, "SCALAR", UINT if big else USHORT, target=ELEMENT_ARRAY_BUFFER)
            prims.append({"attributes": attrs, "indices": ind, "material": mat})
        self.gltf["meshes"].append({"name": name, "primitives": prims})
        return len(self.gltf["meshes"]) - 1

    def node(self, name, parent=None, translation=None, rotation=None, mesh=None, skin=None):
        n = {"name": name}
        if translation and any(abs(t) > 1e-9 for t in translation):
            t = translation
            n["translation"] = rnd((-t[0], t[1], t[2]))
        if rotation and abs(rotation[3] - 1) > 1e-9:
            n["rotation"] = rnd(q_mirror(rotation), 6)
        if mesh is not None:
            n["mesh"] = mesh
        if skin is not None:
            n["skin"] = skin
        self.gltf["nodes"].append(n)
        index = len(self.gltf["nodes"]) - 1
        if parent is None:
            self.gltf["scenes"][0]["nodes"].append(index)
        else:
            self.gltf["nodes"][parent].setdefault("children", []).append(index)
        return index

    def skin(self, name, joints, inverse_binds):
        """inverse_binds: 4x4 row-major matrices in engine axes, one per joint."""
        mats = []
        for m in inverse_binds:
            # Mirror: S M S with S = diag(-1, 1, 1, 1), then column-major.
            s = [[m[r][c] * (-1 if (r == 0) != (c == 0) else 1) for c in range(4)] for r in range(4)]
            mats.append(rnd([s[r][c] for c in range(4) for r in range(4)], 6))
        acc = self.accessor(mats, "MAT4")
        self.gltf.setdefault("skins", []).append({"name": name, "joints": joints, "inverseBindMatrices": acc,
                                                  "skeleton": joints[0]})
        return len(self.gltf["skins"]) - 1

    def animation(self, name, tracks):
        """tracks: [(node, "rotation" | "translation", times, values)] in engine axes."""
        samplers, channels = [], []
        for node, path, times, values in tracks:
            t_acc = self.accessor([round(t, 5) for t in times], "SCALAR", minmax=True)
            if path == "rotation":
                vals = [rnd(q_mirror(q), 6) for q in values]
                v_acc = self.accessor(vals, "VEC4")
            else:
                vals = [rnd((-v[0], v[1], v[2])) for v in values]
                v_acc = self.accessor(vals, "VEC3")
            samplers.append({"input": t_acc, "output": v_acc, "interpolation": "LINEAR"})
            channels.append({"sampler": len(samplers) - 1, "target": {"node": node, "path": path}})
        self.gltf.setdefault("animations", []).append({"name": name, "samplers": samplers, "channels": channels})

    def bytes(self):
        name = self.gltf["nodes"][0]["name"] if self.gltf["nodes"] else "model"
        zfight.check(name, self.builders, self.gap)
        while len(self.bin) % 4:
            self.bin.append(0)
        self.gltf["buffers"][0]["byteLength"] = len(self.bin)
        js = json.dumps(self.gltf, sort_keys=True, separators=(",", ":")).encode("utf-8")
        while len(js) % 4:
            js += b" "
        total = 12 + 8 + len(js) + 8 + len(self.bin)
        out = struct.pack("<III", 0x46546C67, 2, total)
        out += struct.pack("<II", len(js), 0x4E4F534A) + js
        out += struct.pack("<II", len(self.bin), 0x004E4942) + bytes(self.bin)
        return out


def quat_axis(axis, degrees):
    a = math.radians(degrees) * 0.5
    x, y, z = axis
    n = math.sqrt(x * x + y * y + z * z)
    s = math.sin(a) / n
    return (x * s, y * s, z * s, math.cos(a))


def quat_mul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by,
            aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw,
            aw * bw - ax * bx - ay * by - az * bz)


def quat_euler(x, y, z):
    # The engine's order: z, then x, then y (yaw applied last).
    return quat_mul(quat_axis((0, 1, 0), y), quat_mul(quat_axis((1, 0, 0), x), quat_axis((0, 0, 1), z)))
