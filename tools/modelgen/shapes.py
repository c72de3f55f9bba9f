"""Meshes from simple solids: boxes (optionally tapered), cylinders, cones, spheres and extruded
outlines, each coloured per vertex with a little ambient occlusion toward its underside and bound
whole to one bone (the low-poly way: rigid segments that meet at the joints).

Every triangle winds so that (b - a) x (c - a) points out of its solid, the way its normals point:
the writer keeps that through its mirror, so the files' front faces are the outsides and a
renderer may cull the backs."""
import math


def rot_matrix(q):
    x, y, z, w = q
    return ((1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)),
            (2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)),
            (2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)))


def apply(m, v):
    return (m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2],
            m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2])


def norm(v):
    n = math.sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) or 1.0
    return (v[0] / n, v[1] / n, v[2] / n)


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def hex_color(h, a=1.0):
    h = h.lstrip("#")
    return (int(h[0:2], 16) / 255.0, int(h[2:4], 16) / 255.0, int(h[4:6], 16) / 255.0, a)


def shade(c, k):
    return (c[0] * k, c[1] * k, c[2] * k, c[3])


IDENTITY = (0.0, 0.0, 0.0, 1.0)


class MeshBuilder:
    def __init__(self, skinned=False):
        self.pos, self.nrm, self.col, self.idx = [], [], [], []
        self.joints, self.weights = [], []
        self.skinned = skinned

    def triangles(self):
        return len(self.idx) // 3

    def _vertex(self, p, n, c, bone):
        self.pos.append(p)
        self.nrm.append(n)
        self.col.append(c)
        if self.skinned:
            self.joints.append((bone, 0, 0, 0))
            self.weights.append((1.0, 0.0, 0.0, 0.0))
        return len(self.pos) - 1

    def _place(self, pts, at, rot):
        m = rot_matrix(rot)
        return [tuple(a + b for a, b in zip(apply(m, p), at)) for p in pts], m

    def _ao(self, c, y, y0, y1, ao):
        t = 0.0 if y1 - y0 < 1e-6 else (y - y0) / (y1 - y0)
        return shade(c, 1.0 - ao * (1.0 - t))

    def quad(self, a, b, c, d, color, bone=0):
        """Four corners in order round the face, pointing out of it by the right-hand rule; flat
        shaded with the normal of both triangles, so a quad folded to a triangle still faces out."""
        n = norm(cross(sub(c, a), sub(d, b)))
        i = [self._vertex(p, n, color, bone) for p in (a, b, c, d)]
        self.idx += [i[0], i[1], i[2], i[0], i[2], i[3]]

    def box(self, at, size, color, rot=IDENTITY, bone=0, taper=(1.0, 1.0), ao=0.25, shades=None):
        """A box centred at `at`; taper scales the top face in x and z (a wedge or a trunk)."""
        hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
        tx, tz = hx * taper[0], hz * taper[1]
        corners = [(-hx, -hy, -hz), (hx, -hy, -hz), (hx, -hy, hz), (-hx, -hy, hz),
                   (-tx, hy, -tz), (tx, hy, -tz), (tx, hy, tz), (-tx, hy, tz)]
        p, _ = self._place(corners, at, rot)
        ys = [q[1] for q in p]
        y0, y1 = min(ys), max(ys)
        faces = [(0, 1, 2, 3), (7, 6, 5, 4), (4, 5, 1, 0), (6, 7, 3, 2), (5, 6, 2, 1), (7, 4, 0, 3)]
        for k, f in enumerate(faces):
            base = color if not shades else shade(color, shades[k])
            n = norm(cross(sub(p[f[1]], p[f[0]]), sub(p[f[2]], p[f[0]])))
            ids = [self._vertex(p[v], n, self._ao(base, p[v][1], y0, y1, ao), bone) for v in f]
            self.idx += [ids[0], ids[1], ids[2], ids[0], ids[2], ids[3]]

    def cylinder(self, a, b, r0, r1, color, bone=0, seg=8, caps=True, ao=0.2, smooth=True):
        """From point a to point b, radius r0 at a and r1 at b."""
        axis = sub(b, a)
        length = math.sqrt(sum(x * x for x in axis)) or 1e-6
        w = tuple(x / length for x in axis)
        helper = (0, 1, 0) if abs(w[1]) < 0.9 else (1, 0, 0)
        u = norm(cross(helper, w))
        v = cross(w, u)
        ring0, ring1, dirs = [], [], []
        for i in range(seg):
            t = 2 * math.pi * i / seg
            d = tuple(math.cos(t) * u[k] + math.sin(t) * v[k] for k in range(3))
            dirs.append(d)
            ring0.append(tuple(a[k] + d[k] * r0 for k in range(3)))
            ring1.append(tuple(b[k] + d[k] * r1 for k in range(3)))
        ys = [p[1] for p in ring0 + ring1]
        y0, y1 = min(ys), max(ys)
        slope = (r0 - r1) / length
        if smooth:
            # Shared ring vertices: half the vertices of separate quads, the same picture.
            ids0, ids1 = [], []
            for i in range(seg):
                n = norm(tuple(dirs[i][k] + w[k] * slope for k in range(3)))
                ids0.append(self._vertex(ring0[i], n, self._ao(color, ring0[i][1], y0, y1, ao), bone))
                ids1.append(self._vertex(ring1[i], n, self._ao(color, ring1[i][1], y0, y1, ao), bone))
            for i in range(seg):
                j = (i + 1) % seg
                self.idx += [ids0[i], ids0[j], ids1[j], ids0[i], ids1[j], ids1[i]]
        else:
            for i in range(seg):
                j = (i + 1) % seg
                self.quad(ring0[i], ring0[j], ring1[j], ring1[i], color, bone)
        if caps:
            for ring, centre, sign, r in ((ring0, a, -1, r0), (ring1, b, 1, r1)):
                if r <= 0:
                    continue  # a cone's point needs no lid
                n = tuple(w[k] * sign for k in range(3))
                c = self._vertex(centre, n, color, bone)
                ids = [self._vertex(p, n, color, bone) for p in ring]
                for i in range(seg):
                    j = (i + 1) % seg
                    if sign > 0:
                        self.idx += [c, ids[i], ids[j]]
                    else:
                        self.idx += [c, ids[j], ids[i]]

    def sphere(self, at, radii, color, bone=0, rings=6, seg=8, rot=IDENTITY, ao=0.25, cut=None):
        """An ellipsoid; cut (-1..1) keeps only the part above that height (a dome)."""
        m = rot_matrix(rot)
        lo = -1.0 if cut is None else cut
        grid = []
        for r in range(rings + 1):
            y = lo + (1.0 - lo) * r / rings
            phi = math.asin(max(-1.0, min(1.0, y)))
            row = []
            for s in range(seg + 1):
                t = 2 * math.pi * s / seg
                d = (math.cos(phi) * math.cos(t), math.sin(phi), math.cos(phi) * math.sin(t))
                p = tuple(at[k] + apply(m, (d[0] * radii[0], d[1] * radii[1], d[2] * radii[2]))[k] for k in range(3))
                nn = norm(apply(m, (d[0] / radii[0], d[1] / radii[1], d[2] / radii[2])))
                shade_k = 1.0 - ao * (1.0 - (y + 1) / 2)
                row.append(self._vertex(p, nn, shade(color, shade_k), bone))
            grid.append(row)
        for r in range(rings):
            for s in range(seg):
                a, b = grid[r][s], grid[r][s + 1]
                c, d = grid[r + 1][s + 1], grid[r + 1][s]
                self.idx += [a, c, b, a, d, c]
        if cut is not None:
            n = apply(m, (0, -1, 0))
            centre = tuple(at[k] + apply(m, (0, lo * radii[1], 0))[k] for k in range(3))
            cv = self._vertex(centre, n, shade(color, 0.7), bone)
            ring = [self._vertex(self.pos[grid[0][s]], n, shade(color, 0.7), bone) for s in range(seg)]
            for s in range(seg):
                self.idx += [cv, ring[s], ring[(s + 1) % seg]]

    def prism(self, outline, depth, color, at=(0, 0, 0), rot=IDENTITY, bone=0, ao=0.15):
        """A convex outline in the x-y plane (counter-clockwise), extruded along z by depth."""
        h = depth / 2
        front = [(x, y, -h) for x, y in outline]
        back = [(x, y, h) for x, y in outline]
        pf, _ = self._place(front, at, rot)
        pb, _ = self._place(back, at, rot)
        n = len(outline)
        nf = norm(cross(sub(pf[1], pf[0]), sub(pf[2], pf[0])))
        idf = [self._vertex(p, tuple(-x for x in nf), color, bone) for p in pf]
        idb = [self._vertex(p, nf, color, bone) for p in pb]
        for i in range(1, n - 1):
            self.idx += [idf[0], idf[i + 1], idf[i]]
            self.idx += [idb[0], idb[i], idb[i + 1]]
        for i in range(n):
            j = (i + 1) % n
            self.quad(pf[i], pf[j], pb[j], pb[i], shade(color, 0.9), bone)

    def merge(self, other):
        base = len(self.pos)
        self.pos += other.pos
        self.nrm += other.nrm
        self.col += other.col
        if self.skinned:
            self.joints += other.joints or [(0, 0, 0, 0)] * len(other.pos)
            self.weights += other.weights or [(1, 0, 0, 0)] * len(other.pos)
        self.idx += [i + base for i in other.idx]
