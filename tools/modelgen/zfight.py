"""Finds faces that would z-fight: two triangles of a model facing the same way, on planes closer
than the depth buffer can tell apart at the range the model is seen from, overlapping by more than
a sliver. Boxes layered on boxes are the usual cause (a pane against its frame, a receiver against
its fore-end); the writer refuses to write a model that has any."""
import math

MIN_AREA = 2e-7       # m²: what two faces share along an edge is far less
JOINT_AREA = 1e-4     # m²: segments on two bones meet in a sliver that the joint's bend opens
PARALLEL = 0.9995     # cosine: within about 1.8 degrees


def _tris(builder):
    p, idx = builder.pos, builder.idx
    for i in range(0, len(idx), 3):
        yield p[idx[i]], p[idx[i + 1]], p[idx[i + 2]]


def _normal(a, b, c):
    u = (b[0] - a[0], b[1] - a[1], b[2] - a[2])
    v = (c[0] - a[0], c[1] - a[1], c[2] - a[2])
    n = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
    length = math.sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2])
    if length < 1e-12:
        return None, 0.0
    return (n[0] / length, n[1] / length, n[2] / length), length / 2


def _basis(n):
    helper = (1.0, 0.0, 0.0) if abs(n[0]) < 0.9 else (0.0, 1.0, 0.0)
    u = (n[1] * helper[2] - n[2] * helper[1], n[2] * helper[0] - n[0] * helper[2], n[0] * helper[1] - n[1] * helper[0])
    k = math.sqrt(sum(x * x for x in u))
    u = (u[0] / k, u[1] / k, u[2] / k)
    v = (n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2], n[0] * u[1] - n[1] * u[0])
    return u, v


def _flat(tri, u, v):
    pts = [(p[0] * u[0] + p[1] * u[1] + p[2] * u[2], p[0] * v[0] + p[1] * v[1] + p[2] * v[2]) for p in tri]
    area = (pts[1][0] - pts[0][0]) * (pts[2][1] - pts[0][1]) - (pts[1][1] - pts[0][1]) * (pts[2][0] - pts[0][0])
    return pts if area > 0 else [pts[0], pts[2], pts[1]]


def _clip(poly, a, b):
    out = []
    side = lambda p: (b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0])
    for i, p in enumerate(poly):
        q = poly[(i + 1) % len(poly)]
        sp, sq = side(p), side(q)
        if sp >= 0:
            out.append(p)
        if (sp >= 0) != (sq >= 0):
            t = sp / (sp - sq)
            out.append((p[0] + (q[0] - p[0]) * t, p[1] + (q[1] - p[1]) * t))
    return out


def _shared_area(t1, t2):
    poly = list(t1)
    for i in range(3):
        if not poly:
            return 0.0
        poly = _clip(poly, t2[i], t2[(i + 1) % 3])
    area = 0.0
    for i in range(len(poly)):
        p, q = poly[i], poly[(i + 1) % len(poly)]
        area += p[0] * q[1] - q[0] * p[1]
    return abs(area) / 2


def check(name, builders, gap):
    found = find(builders, gap)
    if found:
        lines = ["  faces at %s and %s, %.1f mm apart" % (a, b, off * 1000) for a, b, off, _ in found[:10]]
        raise ValueError("%s: %d pairs of faces would z-fight (closer than %.0f mm):\n%s"
                         % (name, len(found), gap * 1000, "\n".join(lines)))


def find(builders, gap):
    """Pairs of triangles (as centres) facing the same way less than `gap` metres apart and
    overlapping; builders are the model's primitives, all in one space."""
    faces = []
    for b in builders:
        for t, tri in enumerate(_tris(b)):
            bone = b.joints[b.idx[3 * t]][0] if b.joints else 0
            n, area = _normal(*tri)
            if n is None or area < MIN_AREA:
                continue
            if n[1] < -0.99 and max(p[1] for p in tri) < 1e-4:
                continue  # an underside on the ground: never seen
            lo = [min(p[k] for p in tri) for k in range(3)]
            hi = [max(p[k] for p in tri) for k in range(3)]
            faces.append((n, n[0] * tri[0][0] + n[1] * tri[0][1] + n[2] * tri[0][2], tri, lo, hi, bone))
    # Near neighbours along each axis first: only faces whose boxes meet can overlap.
    faces.sort(key=lambda f: f[3][0])
    found = []
    for i, (n1, d1, t1, lo1, hi1, k1) in enumerate(faces):
        for j in range(i + 1, len(faces)):
            n2, d2, t2, lo2, hi2, k2 = faces[j]
            if lo2[0] > hi1[0] + gap:
                break
            if lo2[1] > hi1[1] + gap or hi2[1] < lo1[1] - gap or lo2[2] > hi1[2] + gap or hi2[2] < lo1[2] - gap:
                continue
            if n1[0] * n2[0] + n1[1] * n2[1] + n1[2] * n2[2] < PARALLEL:
                continue
            # How far t2 sits off t1's plane (the worst corner).
            off = max(abs(n1[0] * p[0] + n1[1] * p[1] + n1[2] * p[2] - d1) for p in t2)
            if off >= gap:
                continue
            u, v = _basis(n1)
            shared = _shared_area(_flat(t1, u, v), _flat(t2, u, v))
            if shared > (MIN_AREA if k1 == k2 else JOINT_AREA):
                c1 = tuple(round(sum(p[k] for p in t1) / 3, 3) for k in range(3))
                c2 = tuple(round(sum(p[k] for p in t2) / 3, 3) for k in range(3))
                found.append((c1, c2, round(off, 4), shared))
    return found
