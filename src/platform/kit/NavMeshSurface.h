#pragma once
// The navigation mesh of a scene and the crowd that walks on it. One NavMeshSurface per scene: when
// the scene starts it bakes a mesh with Recast from the scene's static colliders and terrain (active
// ones, off the characters' layer, no triggers, no rigid bodies, nothing of a character), and from
// then on steers every NavAgent of the scene through one Detour crowd. No Recast or Detour type
// appears here.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"

namespace kit {

class NavAgent;

/// What a bake is made of: world-space triangles (three vertex indices each), walkable where they
/// face up. Each triangle's corners run clockwise seen from its front, as the physics' meshes do.
struct NavGeometry {
    std::vector<float> vertices;  // x, y, z per vertex
    std::vector<int> triangles;

    int AddVertex(engine::Vector3 v);
    /// One triangle, turned if need be so that its front faces `outward`.
    void AddTriangle(int a, int b, int c, engine::Vector3 outward);
    /// A box from its eight corners (index order: x, then y, then z bit), faces outward.
    void AddBox(const engine::Vector3 (&corners)[8]);
    int triangleCount() const { return static_cast<int>(triangles.size() / 3); }
};

/// Recast's settings of a bake, for a 0.35 m-radius, 1.8 m-tall human.
struct NavBakeSettings {
    float cellSize = 0.15f;       // m
    float cellHeight = 0.075f;    // m
    float agentRadius = 0.35f;    // m
    float agentHeight = 1.8f;     // m
    float agentClimb = 0.4f;      // m
    float maxSlope = 45;          // degrees
    int maxEdgeCells = 24;        // cells
    int minRegionCells = 8;       // cells a side
    int mergeRegionCells = 20;    // cells a side
    float detailSampleCells = 6;  // × cellSize; never 0 (the library reads out of bounds at 0)
    float detailErrorCells = 1;   // × cellHeight
    /// Bake only inside this box when hasBounds; else around all the geometry.
    bool hasBounds = false;
    engine::Vector3 boundsMin{}, boundsMax{};
};

/// A baked mesh: Detour's data, ready for a dtNavMesh, or null with the reason.
struct NavMeshData {
    unsigned char* data = nullptr;  // Free() it, unless a dtNavMesh took it
    int size = 0;
    int polygons = 0;
    float cellSize = 0;  // what was used (raised for very large areas)
    std::string error;
    std::string warning;

    /// Gives the data back to Detour's allocator.
    void Free();
};

/// Runs Recast over the geometry. Plain function, so the bake can be measured and tested alone.
NavMeshData BakeNavMesh(const NavGeometry& geometry, const NavBakeSettings& settings);

class NavMeshSurface : public engine::Behaviour {
    ENGINE_COMPONENT(NavMeshSurface, engine::Behaviour)
public:
    engine::Vector3 center{};  // of the bake box, from this object's position
    engine::Vector3 size{};    // of the bake box (world axes); any side 0: around all the geometry
    int layerMask = ~((1 << 2) | (1 << 13));  // layers whose colliders are walked on and around
    float cellSize = 0.15f;
    float cellHeight = 0.075f;
    float agentRadius = 0.35f;
    float agentHeight = 1.8f;
    float agentClimb = 0.4f;
    float maxSlope = 45;
    int maxAgents = 64;

    // Run-time state.
    bool baked = false;
    int polygonCount = 0;
    int triangleCount = 0;  // of the geometry baked
    int agentCount = 0;     // agents in the crowd

    NavMeshSurface();
    ~NavMeshSurface() override;

    /// The surface of the running scene, baked (or its bake tried); null when the scene has none.
    static NavMeshSurface* Current();
    /// The same, only when its bake worked.
    static NavMeshSurface* Active() {
        NavMeshSurface* s = Current();
        return s && s->baked ? s : nullptr;
    }

    /// Bakes now (again), and puts the crowd's agents back on the new mesh. A bad bake is one
    /// console error naming this object; agents then stand where they are.
    void Bake();
    bool EnsureBaked();

    /// Nearest point of the mesh within `reach` m sideways and twice that up or down.
    bool ProjectPoint(engine::Vector3 p, engine::Vector3& onMesh, float reach = 1) const;
    /// Length of the walk from `from` to `to` along the mesh, and whether it gets there (false:
    /// the path ends short of it, or either end is off the mesh; the length is then of the part).
    float PathLength(engine::Vector3 from, engine::Vector3 to, bool& reaches) const;
    /// The corners of that walk, both ends included; at most `max` of them.
    int PathCorners(engine::Vector3 from, engine::Vector3 to, engine::Vector3* corners, int max, bool& reaches) const;
    /// Whether the straight walk from `from` to `to` stays on the mesh (a navigation mesh ray).
    bool Walkable(engine::Vector3 from, engine::Vector3 to) const;

    void Awake() override;
    void Start() override;
    /// Steps the crowd once all brains have asked for their moves, then places the agents.
    void LateUpdate() override;
    void OnDestroy() override;

private:
    friend class NavAgent;
    struct Detour;

    // The crowd, for NavAgent.
    int AddAgent(NavAgent& agent, engine::Vector3 at);
    void RemoveAgent(int slot);
    bool RequestMove(int slot, engine::Vector3 target);
    void ResetMove(int slot);
    void UpdateAgent(int slot, const NavAgent& agent);
    /// Distance left along the agent's path to its target, and whether the path falls short of it.
    float Remaining(int slot, engine::Vector3 target, bool& partial) const;
    void Gather(NavGeometry& geometry) const;
    void Free();

    std::unique_ptr<Detour> detour_;
    std::vector<engine::Ref<NavAgent>> slots_;  // crowd slot → agent
    bool bakeTried_ = false;
    static inline engine::Ref<NavMeshSurface> active_;
};

} // namespace kit
