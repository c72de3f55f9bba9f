#pragma once
// A character's navigation agent. In a scene with a NavMeshSurface it is one agent of the surface's
// Detour crowd: its destination is reached along the mesh, around buildings and props, steering
// round the other agents; the crowd owns the position and the feet are put on the ground with one
// downward physics ray. Without a surface it walks a straight line on the ground. Stop holds it.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace kit {

class NavMeshSurface;

enum class NavAvoidance { None, Low, Medium, High };

enum class NavPathStatus { None, Complete, Partial, Invalid };

class NavAgent : public engine::Behaviour {
    ENGINE_COMPONENT(NavAgent, engine::Behaviour)
public:
    float speed = 3.5f;
    float acceleration = 8;    // m/s²
    float radius = 0.35f;      // m
    float height = 1.8f;       // m
    NavAvoidance avoidance = NavAvoidance::Low;
    bool updateRotation = true;  // faces where it walks
    engine::Vector3 destination{};
    bool hasDestination = false;
    bool isStopped = false;
    float stoppingDistance = 0.1f;  // m from destination at which it stands
    float groundProbe = 2;          // m above and below searched for the ground

    // Run-time state.
    bool onMesh = false;           // one of the crowd's agents
    NavPathStatus pathStatus = NavPathStatus::None;
    float distanceTravelled = 0;   // m walked on the ground plane since the scene started
    engine::Vector3 velocity{};    // m/s, on the ground plane
    bool arriving = false;         // near its goal: it steers round nobody, or it would stall short of it

    /// Distance left to the destination: along the path on the mesh, else straight (0 without one).
    float remainingDistance() const;
    /// Has a destination and stands within stoppingDistance of it (or as near as its path gets).
    bool Arrived() const;

    /// False when the destination is off the mesh (pathStatus Invalid): the agent then stands.
    bool SetDestination(engine::Vector3 d);
    /// Forgets the destination and stands.
    void ResetPath();
    void Stop();
    void Resume();
    /// Moves it at once (out of the crowd and back in, as the crowd wants).
    void Warp(engine::Vector3 position);
    /// Re-sends speed, radius and avoidance to the crowd after they were changed.
    void ApplySettings();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    friend class NavMeshSurface;
    void JoinCrowd();
    void LeaveCrowd();
    /// The crowd moved it: feet on the ground, facing its way.
    void Place(engine::Vector3 meshPosition, engine::Vector3 meshVelocity);
    float GroundHeight(engine::Vector3 at, float fallback, float above) const;
    void WalkStraight();

    int slot_ = -1;
    engine::Ref<NavMeshSurface> surface_;
    engine::Vector3 placed_{};  // where it was put last: a move by anyone else is a warp
    bool started_ = false;
    bool reachedEnd_ = false;  // the crowd ended its walk at (or stalled just short of) the destination
    int stallFrames_ = 0;
};

} // namespace kit
