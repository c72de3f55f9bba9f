/*
 * Turns the static colliders of a scene into a Recast navigation mesh and runs a Detour crowd on
 * it. Data flows one way through a bake: Gather fills a NavGeometry with world-space triangles,
 * BakeNavMesh turns that into Detour data, and Bake builds mesh, query and crowd from it. The
 * first call to Current or Start triggers the bake. From then on detour_ is the shared state:
 * while it is null, the path queries and crowd calls do nothing or report failure. A crowd index
 * doubles as the index into slots_, and LateUpdate steps the crowd, then passes each result to the
 * agent in that slot.
 */
#include "platform/kit/NavMeshSurface.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/engine/Codecs.h"
#include "platform/engine/Collider.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Rigidbody.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/kit/CharacterHealth.h"
#include "platform/kit/NavAgent.h"
#include "platform/kit/PlayerCharacter.h"

namespace kit {

using engine::Vector3;

ENGINE_REGISTER(NavMeshSurface) {
    // After the level handlers (-100), which switch the level's scenery on; before the agents.
    c.startOrder(-50);
    c.field("center", &NavMeshSurface::center, "0,0,0; m, of the bake box from this object")
        .field("size", &NavMeshSurface::size, "0,0,0; m, world-axis bake box; a side 0: around all geometry")
        .field("layerMask", &NavMeshSurface::layerMask, "all but 2 and 13; layers of the colliders baked")
        .field("cellSize", &NavMeshSurface::cellSize, "0.15; m")
        .field("cellHeight", &NavMeshSurface::cellHeight, "0.075; m")
        .field("agentRadius", &NavMeshSurface::agentRadius, "0.35; m kept from walls")
        .field("agentHeight", &NavMeshSurface::agentHeight, "1.8; m of headroom")
        .field("agentClimb", &NavMeshSurface::agentClimb, "0.4; m of step")
        .field("maxSlope", &NavMeshSurface::maxSlope, "45; degrees")
        .field("maxAgents", &NavMeshSurface::maxAgents, "64; crowd capacity")
        .field("baked", &NavMeshSurface::baked, "false; run-time state")
        .field("polygonCount", &NavMeshSurface::polygonCount, "0; run-time state")
        .field("triangleCount", &NavMeshSurface::triangleCount, "0; run-time state: triangles baked")
        .field("agentCount", &NavMeshSurface::agentCount, "0; run-time state: agents in the crowd")
        .op("Bake", &NavMeshSurface::Bake);
}

// ---- geometry ----------------------------------------------------------------------------------

namespace {
// Recast's normal of a triangle (right-handed cross product of its edges).
Vector3 RecastNormal(Vector3 a, Vector3 b, Vector3 c) {
    // The result is not normalised, because AddTriangle uses nothing but the sign of its dot
    // product with the outward direction.
    const Vector3 e0 = b - a, e1 = c - a;
    return {e0.y * e1.z - e0.z * e1.y, e0.z * e1.x - e0.x * e1.z, e0.x * e1.y - e0.y * e1.x};
}
} // namespace

// Vertices are stored as flat floats, three each, so the index is the float count over three, less
// one: after the third vertex 9 / 3 - 1 = 2.
int NavGeometry::AddVertex(Vector3 v) {
    vertices.insert(vertices.end(), {v.x, v.y, v.z});
    return static_cast<int>(vertices.size() / 3) - 1;
}

// Winds the triangle so that its normal points along outward. Recast judges slope by the normal's
// y, so a floor wound the other way would count as a ceiling and be unwalkable.
void NavGeometry::AddTriangle(int a, int b, int c, Vector3 outward) {
    auto at = [this](int i) {
        const size_t k = static_cast<size_t>(i) * 3;
        return Vector3{vertices[k], vertices[k + 1], vertices[k + 2]};
    };
    // For a (0,0,0), b (1,0,0), c (0,0,1) the normal is (0,-1,0). With outward up the dot product
    // is -1, so b and c change places and the normal turns up.
    if (Vector3::Dot(RecastNormal(at(a), at(b), at(c)), outward) < 0) std::swap(b, c);
    triangles.insert(triangles.end(), {a, b, c});
}

// Expects the corners in bit order: bit 0 of the index picks the side in x, bit 1 in y, bit 2 in
// z, as AddLocalBox produces them. The box may be rotated, since outward is worked out from the
// corners themselves.
void NavGeometry::AddBox(const Vector3 (&corners)[8]) {
    int v[8];
    Vector3 mid{};
    for (int i = 0; i < 8; ++i) {
        v[i] = AddVertex(corners[i]);
        mid += corners[i] / 8.0f;
    }
    // Each face: the four corners sharing one bit; outward is away from the box's middle.
    static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    // Each row of kFaces goes around the face's rim, so f[0] to f[2] is a diagonal and the two
    // triangles cover the quad without overlap. The winding of the rows does not matter, because
    // AddTriangle corrects it.
    for (const auto& f : kFaces) {
        const Vector3 faceMid = (corners[f[0]] + corners[f[1]] + corners[f[2]] + corners[f[3]]) / 4.0f;
        const Vector3 out = faceMid - mid;
        AddTriangle(v[f[0]], v[f[1]], v[f[2]], out);
        AddTriangle(v[f[0]], v[f[2]], v[f[3]], out);
    }
}

namespace {

// Takes centre and half extents in the object's own space and transforms each corner, so rotation
// and scale reach the baked box. Corner 5 (binary 101) is +x, -y, +z.
void AddLocalBox(NavGeometry& g, const engine::Transform& t, Vector3 center, Vector3 half) {
    Vector3 corners[8];
    for (int i = 0; i < 8; ++i) {
        const Vector3 s{(i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f};
        corners[i] = t.TransformPoint(center + Vector3::Scale(half, s));
    }
    g.AddBox(corners);
}

// Turns the height samples into a grid of two triangles per cell. Samples run along x within a row
// and rows run along z, which both the height lookup and the triangle indices rely on.
void AddTerrain(NavGeometry& g, const engine::Transform& t, const engine::TerrainCollider& terrain) {
    const int n = terrain.resolution;
    if (n < 2 || terrain.heights.size() != static_cast<size_t>(n) * static_cast<size_t>(n)) return;  // reported by physics
    // There is one cell fewer than samples a side: with resolution 3 and size.x 100 the columns
    // lie at x 0, 50 and 100. The check above keeps this divisor from being 0.
    const float cells = static_cast<float>(n - 1);
    const int first = static_cast<int>(g.vertices.size() / 3);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const float h = terrain.heights[static_cast<size_t>(j * n + i)];
            // Heights are fractions of size.y. A NaN or infinite sample becomes 0, because
            // std::clamp would let a NaN through into the bounds and the rasteriser.
            const float y = std::isfinite(h) ? std::clamp(h, 0.0f, 1.0f) * terrain.size.y : 0.0f;
            g.AddVertex(t.TransformPoint({terrain.size.x * static_cast<float>(i) / cells, y,
                                          terrain.size.z * static_cast<float>(j) / cells}));
        }
    const Vector3 up = t.TransformDirection(Vector3::up());
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i) {
            // Vertices already in g shift the indices by first. With first 0 and n 3, cell i 1, j
            // 1 has corners a 4, b 5, c 7 and d 8.
            const int a = first + j * n + i, b = a + 1, c = a + n, d = c + 1;
            g.AddTriangle(a, c, b, up);
            g.AddTriangle(b, c, d, up);
        }
}

void AddMesh(NavGeometry& g, const engine::Transform& t, const engine::MeshCollider& mesh) {
    if (mesh.vertices.empty()) return;
    // The indices are used only if they form whole triangles and each one points at an existing
    // vertex. Otherwise the mesh is treated as a bare set of points, which also keeps bad indices
    // out of Recast.
    const bool indexed = !mesh.triangles.empty() && mesh.triangles.size() % 3 == 0 &&
                         std::all_of(mesh.triangles.begin(), mesh.triangles.end(),
                                     [&](int i) { return i >= 0 && static_cast<size_t>(i) < mesh.vertices.size(); });
    if (!indexed) {
        // A convex hull given by its points: its box is near enough to walk around.
        Vector3 lo = mesh.vertices[0], hi = lo;
        for (const Vector3& v : mesh.vertices) {
            lo = Vector3::Min(lo, v);
            hi = Vector3::Max(hi, v);
        }
        // The bounds are taken in local space and transformed afterwards, so the box turns with
        // the object instead of growing around it.
        AddLocalBox(g, t, (lo + hi) * 0.5f, (hi - lo) * 0.5f);
        return;
    }
    // Vertices are appended one for one, unmerged, so adding first to a mesh index gives its index
    // in g. AddTriangle is not used here, as an arbitrary mesh has no single outward direction to
    // give it.
    const int first = static_cast<int>(g.vertices.size() / 3);
    for (const Vector3& v : mesh.vertices) g.AddVertex(t.TransformPoint(v));
    // The physics' fronts are Recast's: corners clockwise seen from the front.
    for (size_t i = 0; i < mesh.triangles.size(); ++i) g.triangles.push_back(first + mesh.triangles[i]);
}

// Searches up the hierarchy, so a collider on a character's child object counts as the character
// too. Baked in, such colliders would leave holes in the mesh where characters happened to stand
// during the bake.
bool IsCharacter(const engine::GameObject& obj) {
    return obj.GetComponentInParent<NavAgent>() || obj.GetComponentInParent<CharacterHealth>() ||
           obj.GetComponentInParent<PlayerCharacter>();
}

} // namespace

// Collects what stands still: colliders that are enabled, solid and not attached to a rigidbody,
// on active objects in layerMask. Anything that moves has to stay out, since the mesh keeps its
// shape until the next Bake.
void NavMeshSurface::Gather(NavGeometry& g) const {
    engine::World::Get().ForEachObject(
        [&](engine::GameObject& obj) {
            if (!obj.activeInHierarchy() || !(layerMask & (1 << obj.layer))) return;
            bool characterChecked = false, character = false;
            for (const auto& comp : obj.components()) {
                const auto* col = dynamic_cast<const engine::Collider*>(comp.get());
                if (!col || !col->enabled() || col->isTrigger || col->isBeingDestroyed() || col->attachedRigidbody())
                    continue;
                // The parent search runs at most once per object, and not at all for objects
                // without a usable collider. A character's object is left at its first usable
                // collider.
                if (!characterChecked) {
                    characterChecked = true;
                    character = IsCharacter(obj);
                }
                if (character) return;
                const engine::Transform& t = obj.transform();
                if (auto* box = dynamic_cast<const engine::BoxCollider*>(col)) {
                    AddLocalBox(g, t, box->center, box->size * 0.5f);
                } else if (auto* sphere = dynamic_cast<const engine::SphereCollider*>(col)) {
                    // Round shapes are baked as their enclosing boxes, so the mesh keeps a little
                    // further from them than their surface requires.
                    AddLocalBox(g, t, sphere->center, Vector3::one() * sphere->radius);
                } else if (auto* capsule = dynamic_cast<const engine::CapsuleCollider*>(col)) {
                    Vector3 half = Vector3::one() * capsule->radius;
                    // Half the height counts along the capsule's axis, but never less than the
                    // radius: radius 0.5, height 2, direction 1 gives half extents (0.5, 1, 0.5).
                    // A direction outside 0 to 2 leaves a cube of the radius.
                    if (capsule->direction >= 0 && capsule->direction <= 2)
                        half[capsule->direction] = std::max(capsule->radius, capsule->height * 0.5f);
                    AddLocalBox(g, t, capsule->center, half);
                } else if (auto* terrain = dynamic_cast<const engine::TerrainCollider*>(col)) {
                    AddTerrain(g, t, *terrain);
                } else if (auto* mesh = dynamic_cast<const engine::MeshCollider*>(col)) {
                    AddMesh(g, t, *mesh);
                }
            }
        },
        false);
}

// ---- the bake ----------------------------------------------------------------------------------

namespace {

// Recast's messages, kept for the one console error of a failed bake.
class BakeContext : public rcContext {
public:
    BakeContext() : rcContext(true) {}
    std::string lastError;

protected:
    // Each error replaces the one before, so a failed step reports the latest message. The length
    // is clamped at 0 because a negative one would become a huge size_t.
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_ERROR) lastError.assign(msg, static_cast<size_t>(std::max(0, len)));
    }
};

// BakeNavMesh puts this flag on walkable polygons and Bake sets the query filter to include it.
// The two must agree, or no query would find a polygon.
constexpr unsigned short kWalkableFlag = 1;
// One untiled mesh: past this many cells a side the cell size grows instead.
constexpr int kMaxCellsPerSide = 4096;

// Frees a Recast object when it goes out of scope, so each early return in BakeNavMesh releases
// what was allocated so far. It must not be copied, as both copies would free the same pointer.
template <class T, void (*Free)(T*)>
struct Owned {
    T* p = nullptr;
    ~Owned() { Free(p); }
};

void FreeHeightfield(rcHeightfield* h) { rcFreeHeightField(h); }

} // namespace

// Detour's allocator made the block, so dtFree has to release it. This is for data no mesh has
// taken over; after a successful init the dtNavMesh owns it.
void NavMeshData::Free() {
    dtFree(data);
    data = nullptr;
    size = 0;
}

// Runs Recast's steps in their fixed order, each consuming the result of the one before, and packs
// the outcome for Detour. On failure error says why, and Bake recognises the case by data being
// null. On success the caller owns data.
NavMeshData BakeNavMesh(const NavGeometry& geometry, const NavBakeSettings& s) {
    NavMeshData out;
    const int nv = static_cast<int>(geometry.vertices.size() / 3);
    const int nt = geometry.triangleCount();
    if (nt == 0) {
        out.error = "no static colliders to walk on";
        return out;
    }
    // The comparisons are negated so that NaN, which fails every comparison, is refused as well.
    if (!(s.detailSampleCells >= 1) || !(s.cellSize > 0) || !(s.cellHeight > 0) || !(s.agentHeight > 0) ||
        !(s.agentRadius >= 0) || !(s.agentClimb >= 0)) {
        out.error = "cell sizes, agent height and detail sampling must be above 0";
        return out;
    }

    rcConfig cfg;
    std::memset(&cfg, 0, sizeof(cfg));
    if (s.hasBounds) {
        rcVcopy(cfg.bmin, &s.boundsMin.x);
        rcVcopy(cfg.bmax, &s.boundsMax.x);
    } else {
        rcCalcBounds(geometry.vertices.data(), nv, cfg.bmin, cfg.bmax);
    }
    cfg.cs = s.cellSize;
    const float longest = std::max(cfg.bmax[0] - cfg.bmin[0], cfg.bmax[2] - cfg.bmin[2]);
    // A 1000 m area at 0.15 m would need about 6667 cells a side, so the cell size becomes 1000 /
    // 4096, about 0.244 m. Everything below must therefore use cfg.cs and not s.cellSize.
    if (longest / cfg.cs > kMaxCellsPerSide) {
        cfg.cs = longest / kMaxCellsPerSide;
        out.warning = "the area is too large for cell size " + engine::FormatNumber(s.cellSize) + "; baked at " +
                      engine::FormatNumber(cfg.cs);
    }
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlope;
    // Metres become whole cells, rounded to the cautious side: headroom and radius up, climb down.
    // With the registered defaults 1.8 / 0.075 gives 24 cells, 0.4 / 0.075 gives 5 and 0.35 / 0.15
    // gives 3, so walls are kept 0.45 m away.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = s.maxEdgeCells;
    cfg.maxSimplificationError = 1.3f;
    // Recast wants areas in cells here while the settings give a side length, hence the squares.
    cfg.minRegionArea = s.minRegionCells * s.minRegionCells;
    cfg.mergeRegionArea = s.mergeRegionCells * s.mergeRegionCells;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.detailSampleDist = s.detailSampleCells * cfg.cs;
    cfg.detailSampleMaxError = s.detailErrorCells * cfg.ch;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    out.cellSize = cfg.cs;
    if (cfg.width <= 0 || cfg.height <= 0) {
        out.error = "the bake box is empty";
        return out;
    }

    BakeContext ctx;
    auto fail = [&](const char* step) {
        out.error = std::string(step) + " failed" + (ctx.lastError.empty() ? "" : ": " + ctx.lastError);
        return out;
    };

    Owned<rcHeightfield, FreeHeightfield> solid{rcAllocHeightfield()};
    if (!solid.p || !rcCreateHeightfield(&ctx, *solid.p, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return fail("the height field");
    // Starts at 0, Recast's unwalkable area. Marking changes only the triangles whose normal is
    // within the slope limit, which is why the winding made by NavGeometry matters.
    std::vector<unsigned char> areas(static_cast<size_t>(nt), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, geometry.vertices.data(), nv, geometry.triangles.data(), nt,
                            areas.data());
    if (!rcRasterizeTriangles(&ctx, geometry.vertices.data(), nv, geometry.triangles.data(), areas.data(), nt, *solid.p,
                              cfg.walkableClimb))
        return fail("rasterising");
    // The order counts: the first filter makes low obstacles such as kerbs walkable again, and the
    // next two then remove ledges and places without headroom, including any the first one has
    // just let in.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid.p);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid.p);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid.p);

    Owned<rcCompactHeightfield, rcFreeCompactHeightfield> chf{rcAllocCompactHeightfield()};
    if (!chf.p || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid.p, *chf.p))
        return fail("the compact height field");
    // Shrinks the walkable area by the agent's radius, so an agent's centre may go right up to the
    // mesh's edge. It must come before the regions, which are built from what is left.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf.p)) return fail("eroding");
    if (!rcBuildDistanceField(&ctx, *chf.p)) return fail("the distance field");
    if (!rcBuildRegions(&ctx, *chf.p, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return fail("the regions");

    Owned<rcContourSet, rcFreeContourSet> cset{rcAllocContourSet()};
    if (!cset.p || !rcBuildContours(&ctx, *chf.p, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset.p))
        return fail("the contours");
    Owned<rcPolyMesh, rcFreePolyMesh> pmesh{rcAllocPolyMesh()};
    if (!pmesh.p || !rcBuildPolyMesh(&ctx, *cset.p, cfg.maxVertsPerPoly, *pmesh.p)) return fail("the polygons");
    Owned<rcPolyMeshDetail, rcFreePolyMeshDetail> dmesh{rcAllocPolyMeshDetail()};
    if (!dmesh.p || !rcBuildPolyMeshDetail(&ctx, *pmesh.p, *chf.p, cfg.detailSampleDist, cfg.detailSampleMaxError,
                                           *dmesh.p))
        return fail("the detail mesh");
    if (pmesh.p->npolys == 0) {
        out.error = "nothing walkable (no surface wide and flat enough)";
        return out;
    }
    // Polygons store 16-bit vertex indices, with 0xffff reserved for an unused corner.
    if (pmesh.p->nverts >= 0xffff) {
        out.error = "too many vertices for one mesh; give the surface a smaller size or a larger cell size";
        return out;
    }
    for (int i = 0; i < pmesh.p->npolys; ++i)
        pmesh.p->flags[i] = pmesh.p->areas[i] == RC_WALKABLE_AREA ? kWalkableFlag : 0;

    dtNavMeshCreateParams params;
    std::memset(&params, 0, sizeof(params));
    params.verts = pmesh.p->verts;
    params.vertCount = pmesh.p->nverts;
    params.polys = pmesh.p->polys;
    params.polyAreas = pmesh.p->areas;
    params.polyFlags = pmesh.p->flags;
    params.polyCount = pmesh.p->npolys;
    params.nvp = pmesh.p->nvp;
    params.detailMeshes = dmesh.p->meshes;
    params.detailVerts = dmesh.p->verts;
    params.detailVertsCount = dmesh.p->nverts;
    params.detailTris = dmesh.p->tris;
    params.detailTriCount = dmesh.p->ntris;
    // Detour takes these three in metres, unlike the cell counts in cfg.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentClimb;
    rcVcopy(params.bmin, pmesh.p->bmin);
    rcVcopy(params.bmax, pmesh.p->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    if (!dtCreateNavMeshData(&params, &out.data, &out.size)) {
        out.error = "the Detour mesh data failed";
        return out;
    }
    out.polygons = pmesh.p->npolys;
    return out;
}

// ---- the surface -------------------------------------------------------------------------------

struct NavMeshSurface::Detour {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtCrowd* crowd = nullptr;
    dtQueryFilter filter;

    // Crowd and query both refer to the mesh, so the mesh goes last. Members may still be null
    // when Bake gives up halfway; Detour's free functions accept that.
    ~Detour() {
        dtFreeCrowd(crowd);
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }
    // Finds the polygon nearest to p in a box reaching the given distance sideways and twice that
    // up and down: 1.5 gives 1.5 m and 3 m. Detour reports success even when the box holds no
    // polygon, so ref has to be checked as well.
    bool Nearest(Vector3 p, float reach, dtPolyRef& ref, Vector3& on) const {
        const float ext[3] = {reach, reach * 2, reach};
        ref = 0;
        if (dtStatusFailed(query->findNearestPoly(&p.x, ext, &filter, &ref, &on.x)) || !ref) return false;
        return true;
    }
};

namespace {
constexpr int kMaxPathPolys = 256;
constexpr int kMaxCorners = 64;
constexpr float kPathEndReach = 1.5f;  // m a path's ends may be off the mesh
} // namespace

NavMeshSurface::NavMeshSurface() = default;
NavMeshSurface::~NavMeshSurface() = default;

// Bakes on demand, so a caller that comes before this object's Start still gets a mesh. The
// surface is returned even if its bake failed; its methods then report failure themselves.
NavMeshSurface* NavMeshSurface::Current() {
    NavMeshSurface* s = active_.get();
    if (!s || !s->isActiveAndEnabled()) return nullptr;
    s->EnsureBaked();
    return s;
}

// The first enabled surface keeps the role. A later one takes over only if the current one is gone
// or disabled.
void NavMeshSurface::Awake() {
    if (active_ && active_.get() != this && active_->isActiveAndEnabled())
        engine::Debug::LogError("NavMeshSurface '" + gameObject().path() + "': the scene has one already ('" +
                                active_->gameObject().path() + "'); this one is not used");
    else active_ = this;
}

void NavMeshSurface::Start() { EnsureBaked(); }

bool NavMeshSurface::EnsureBaked() {
    // bakeTried_ is set even by a failed bake, so the work and the error message are not repeated
    // at each call of Current. Calling Bake directly does try again.
    if (!bakeTried_) Bake();
    return baked;
}

// Agents have to leave while detour_ still exists, because RemoveAgent does nothing without it.
void NavMeshSurface::Free() {
    for (size_t i = 0; i < slots_.size(); ++i)
        if (NavAgent* a = slots_[i].get()) a->LeaveCrowd();
    slots_.clear();
    detour_.reset();
    baked = false;
    polygonCount = 0;
    agentCount = 0;
}

// Replaces the mesh and crowd with newly built ones; the old ones are gone before the new bake
// starts. If it fails, detour_ stays null, baked stays false and the former walkers are in no
// crowd.
void NavMeshSurface::Bake() {
    bakeTried_ = true;
    // Agents already walking go back on the new mesh in their order of slots.
    std::vector<engine::Ref<NavAgent>> walkers = slots_;
    Free();
    auto report = [this](const std::string& what) {
        engine::Debug::LogError("NavMeshSurface '" + gameObject().path() + "': " + what +
                                "; its agents stand where they are");
    };

    NavGeometry geometry;
    Gather(geometry);
    triangleCount = geometry.triangleCount();
    NavBakeSettings settings;
    settings.cellSize = cellSize;
    settings.cellHeight = cellHeight;
    settings.agentRadius = agentRadius;
    settings.agentHeight = agentHeight;
    settings.agentClimb = agentClimb;
    settings.maxSlope = maxSlope;
    // The box follows the object's position but not its rotation or scale. Position (10,0,0),
    // center (0,2,0) and size (20,6,20) give (0,-1,-10) to (20,5,10). With a side of 0 or less
    // BakeNavMesh takes the bounds of the geometry.
    if (size.x > 0 && size.y > 0 && size.z > 0) {
        const Vector3 mid = transform().position() + center;
        settings.hasBounds = true;
        settings.boundsMin = mid - size * 0.5f;
        settings.boundsMax = mid + size * 0.5f;
    }
    NavMeshData data = BakeNavMesh(geometry, settings);
    if (!data.data) return report(data.error);
    if (!data.warning.empty())
        engine::Debug::LogWarning("NavMeshSurface '" + gameObject().path() + "': " + data.warning);

    // Built in a local pointer and moved to detour_ once complete, so an early return frees the
    // parts and no other method meets a half-made crowd.
    auto d = std::make_unique<Detour>();
    d->mesh = dtAllocNavMesh();
    // A mesh that refuses the data does not take it.
    if (!d->mesh || dtStatusFailed(d->mesh->init(data.data, data.size, DT_TILE_FREE_DATA))) {
        data.Free();
        return report("the Detour mesh could not be set up");
    }
    d->query = dtAllocNavMeshQuery();
    const int capacity = std::max(1, maxAgents);
    d->crowd = dtAllocCrowd();
    if (!d->query || dtStatusFailed(d->query->init(d->mesh, 2048)) || !d->crowd ||
        !d->crowd->init(capacity, std::max(agentRadius, 1.0f), d->mesh))
        return report("the Detour query or crowd could not be set up");
    // Avoidance qualities 0..2 for Low, Medium and High (the library's own sample settings).
    dtObstacleAvoidanceParams avoid;
    // Starts from the crowd's own defaults, so fields not set in the loop keep sensible values.
    std::memcpy(&avoid, d->crowd->getObstacleAvoidanceParams(0), sizeof(avoid));
    const unsigned char divs[3] = {5, 5, 7}, rings[3] = {2, 2, 3}, depth[3] = {1, 2, 3};
    for (int i = 0; i < 3; ++i) {
        avoid.velBias = 0.5f;
        avoid.adaptiveDivs = divs[i];
        avoid.adaptiveRings = rings[i];
        avoid.adaptiveDepth = depth[i];
        d->crowd->setObstacleAvoidanceParams(i, &avoid);
    }
    d->filter.setIncludeFlags(kWalkableFlag);
    d->filter.setExcludeFlags(0);
    detour_ = std::move(d);
    // One entry per crowd index, so any slot addAgent returns fits. This has to happen before the
    // walkers rejoin below, as AddAgent writes into it.
    slots_.assign(static_cast<size_t>(capacity), nullptr);
    baked = true;
    polygonCount = data.polygons;
    for (auto& w : walkers)
        if (NavAgent* a = w.get(); a && a->isActiveAndEnabled()) a->JoinCrowd();
}

bool NavMeshSurface::ProjectPoint(Vector3 p, Vector3& onMesh, float reach) const {
    if (!detour_) return false;
    dtPolyRef ref;
    return detour_->Nearest(p, reach, ref, onMesh);
}

// Writes the turning points of the path, start and end included, and returns their number, or 0 if
// either end is off the mesh or no path is found. At least two entries are needed for start and
// end.
int NavMeshSurface::PathCorners(Vector3 from, Vector3 to, Vector3* corners, int max, bool& reaches) const {
    reaches = false;
    if (!detour_ || max < 2) return 0;
    dtPolyRef a, b;
    Vector3 start, end;
    if (!detour_->Nearest(from, kPathEndReach, a, start) || !detour_->Nearest(to, kPathEndReach, b, end)) return 0;
    dtPolyRef polys[kMaxPathPolys];
    int n = 0;
    const dtStatus st = detour_->query->findPath(a, b, &start.x, &end.x, &detour_->filter, polys, &n, kMaxPathPolys);
    if (dtStatusFailed(st) || n == 0) return 0;
    // Detour returns a path to the closest polygon it could get to when the goal is cut off, and
    // cuts a path that exceeds the polygon buffer. In both cases the last polygon is not the
    // goal's.
    reaches = polys[n - 1] == b && !dtStatusDetail(st, DT_PARTIAL_RESULT);
    // A path that stops short ends at the point of its last polygon nearest the goal.
    Vector3 goal = end;
    if (!reaches) detour_->query->closestPointOnPoly(polys[n - 1], &end.x, &goal.x, nullptr);
    float straight[kMaxCorners * 3];
    int count = 0;
    detour_->query->findStraightPath(&start.x, &goal.x, polys, n, straight, nullptr, nullptr, &count,
                                     std::min(max, kMaxCorners));
    for (int i = 0; i < count; ++i) corners[i] = {straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]};
    return count;
}

// A failed search also yields 0, so check reaches before taking 0 to mean that the two points
// coincide.
float NavMeshSurface::PathLength(Vector3 from, Vector3 to, bool& reaches) const {
    Vector3 corners[kMaxCorners];
    const int n = PathCorners(from, to, corners, kMaxCorners, reaches);
    float length = 0;
    for (int i = 1; i < n; ++i) length += Vector3::Distance(corners[i - 1], corners[i]);
    return length;
}

// Tells whether a straight walk along the mesh meets no edge. Only the start is projected onto the
// mesh; a hit gives t between 0 and 1.
bool NavMeshSurface::Walkable(Vector3 from, Vector3 to) const {
    if (!detour_) return false;
    dtPolyRef a;
    Vector3 start;
    if (!detour_->Nearest(from, kPathEndReach, a, start)) return false;
    float t = 0, normal[3];
    dtPolyRef visited[kMaxPathPolys];
    int n = 0;
    const dtStatus st = detour_->query->raycast(a, &start.x, &to.x, &detour_->filter, &t, normal, visited, &n,
                                                kMaxPathPolys);
    return dtStatusSucceed(st) && t > 1.0f;  // FLT_MAX: no wall on the way
}

// ---- the crowd ---------------------------------------------------------------------------------

namespace {
dtCrowdAgentParams ParamsOf(const NavAgent& a) {
    dtCrowdAgentParams p;
    std::memset(&p, 0, sizeof(p));
    p.radius = std::max(0.05f, a.radius);
    p.height = std::max(0.1f, a.height);
    p.maxAcceleration = std::max(0.0f, a.acceleration);
    p.maxSpeed = std::max(0.0f, a.speed);
    // Ranges grow with the agent: a radius of 0.35 m looks 4.2 m around for neighbours and walls,
    // and shortens its path over up to 10.5 m.
    p.collisionQueryRange = p.radius * 12;
    p.pathOptimizationRange = p.radius * 30;
    p.separationWeight = 2;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    // Near its goal an agent is neither pushed off by its neighbours (one parked at the next cover
    // point holds it short) nor by the mesh's edges; standing agents need no avoidance at all.
    if (!a.arriving) p.updateFlags |= DT_CROWD_SEPARATION;
    if (a.avoidance != NavAvoidance::None && !a.isStopped && !a.arriving) {
        p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
        // None is 0 and has been excluded, so Low, Medium and High become 0, 1 and 2, the
        // avoidance settings stored by Bake.
        p.obstacleAvoidanceType = static_cast<unsigned char>(static_cast<int>(a.avoidance) - 1);
    }
    return p;
}
} // namespace

// Returns the crowd index the agent must pass to the other slot methods, or -1 without a mesh or
// with a full crowd.
int NavMeshSurface::AddAgent(NavAgent& agent, Vector3 at) {
    if (!detour_) return -1;
    const dtCrowdAgentParams p = ParamsOf(agent);
    const int slot = detour_->crowd->addAgent(&at.x, &p);
    if (slot < 0) {
        engine::Debug::LogError("NavMeshSurface '" + gameObject().path() + "': the crowd is full (" +
                                std::to_string(maxAgents) + " agents); '" + agent.gameObject().path() +
                                "' stands where it is");
        return -1;
    }
    slots_[static_cast<size_t>(slot)] = &agent;
    ++agentCount;
    return slot;
}

// Call it once for each slot AddAgent gave out, since agentCount drops with each valid index. The
// entry is emptied and not erased, so the other agents' indices stay right.
void NavMeshSurface::RemoveAgent(int slot) {
    if (!detour_ || slot < 0 || static_cast<size_t>(slot) >= slots_.size()) return;
    detour_->crowd->removeAgent(slot);
    slots_[static_cast<size_t>(slot)] = nullptr;
    --agentCount;
}

// True means the crowd accepted the request, not that a path exists. The search happens during
// later crowd updates, and LateUpdate then writes the outcome to pathStatus.
bool NavMeshSurface::RequestMove(int slot, Vector3 target) {
    if (!detour_ || slot < 0) return false;
    dtPolyRef ref;
    Vector3 on;
    if (!detour_->Nearest(target, kPathEndReach, ref, on)) return false;
    return detour_->crowd->requestMoveTarget(slot, ref, &on.x);
}

void NavMeshSurface::ResetMove(int slot) {
    if (detour_ && slot >= 0) detour_->crowd->resetMoveTarget(slot);
}

void NavMeshSurface::UpdateAgent(int slot, const NavAgent& agent) {
    if (!detour_ || slot < 0) return;
    const dtCrowdAgentParams p = ParamsOf(agent);
    detour_->crowd->updateAgentParameters(slot, &p);
}

// Measures on the ground plane, ignoring height. Without a finished path or corners it falls back
// to the straight distance.
float NavMeshSurface::Remaining(int slot, Vector3 target, bool& partial) const {
    partial = false;
    if (!detour_ || slot < 0) return 0;
    const dtCrowdAgent* ag = detour_->crowd->getAgent(slot);
    auto flat = [](const float* a, Vector3 b) { return std::hypot(a[0] - b.x, a[2] - b.z); };
    if (ag->targetState != DT_CROWDAGENT_TARGET_VALID || ag->ncorners == 0) return flat(ag->npos, target);
    partial = ag->partial;
    Vector3 from{ag->npos[0], ag->npos[1], ag->npos[2]};
    float left = 0;
    for (int i = 0; i < ag->ncorners; ++i) {
        const Vector3 c{ag->cornerVerts[i * 3], ag->cornerVerts[i * 3 + 1], ag->cornerVerts[i * 3 + 2]};
        left += flat(&from.x, c);
        from = c;
    }
    // The crowd keeps just the next few corners. If the last one is not the path's end, the rest
    // is estimated as a straight line: corners 3 m and 4 m on, then 5 m to the target, make 12 m.
    if (!(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) left += flat(&from.x, target);
    return left;
}

void NavMeshSurface::LateUpdate() {
    if (!detour_ || agentCount == 0) return;
    const float dt = engine::Time::deltaTime;
    // Skips frames in which no time passes, such as during a pause.
    if (!(dt > 0)) return;
    detour_->crowd->update(dt, nullptr);
    for (size_t i = 0; i < slots_.size(); ++i) {
        NavAgent* a = slots_[i].get();
        if (!a) continue;
        const int slot = static_cast<int>(i);
        const dtCrowdAgent* ag = detour_->crowd->getAgent(slot);
        // While a request is pending, or after it was reset at the goal, pathStatus keeps its last
        // value.
        if (ag->targetState == DT_CROWDAGENT_TARGET_VALID)
            a->pathStatus = ag->partial ? NavPathStatus::Partial : NavPathStatus::Complete;
        else if (ag->targetState == DT_CROWDAGENT_TARGET_FAILED)
            a->pathStatus = NavPathStatus::Invalid;
        a->Place({ag->npos[0], ag->npos[1], ag->npos[2]}, {ag->vel[0], ag->vel[1], ag->vel[2]});
        if (!a->hasDestination || ag->targetState != DT_CROWDAGENT_TARGET_VALID) continue;
        bool partial;
        // At a radius of 0.35 m arriving begins within 1.4 m. It can also switch back if the agent
        // gets further away, and the crowd is told only when it changes, because ParamsOf derives
        // its flags from it.
        const float left = Remaining(slot, a->destination, partial);
        // Avoidance keeps an agent a radius off the mesh's edges, and goals (cover) lie on them.
        const bool arriving = left < a->radius * 4;
        if (arriving != a->arriving) {
            a->arriving = arriving;
            UpdateAgent(slot, *a);
        }
        // At the goal the request ends, so the crowd stops pushing it on; so it does when the agent
        // stalls just short of it (pressed against an edge or a neighbour) for a quarter second.
        const bool stalled = arriving && a->velocity.sqrMagnitude() < 0.0025f;
        a->stallFrames_ = stalled ? a->stallFrames_ + 1 : 0;
        if (left <= a->stoppingDistance || a->stallFrames_ > 15) {
            a->reachedEnd_ = true;
            // This clears the crowd's target, so the state check above skips the agent in the
            // following frames until a new move is requested.
            ResetMove(slot);
        }
    }
}

void NavMeshSurface::OnDestroy() {
    Free();
    // A surface that lost out in Awake must not clear the reference to the one in use.
    if (active_.get() == this) active_ = nullptr;
}

} // namespace kit
