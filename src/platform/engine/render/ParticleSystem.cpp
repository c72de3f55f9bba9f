/*
 * Simulates particles in one list kept oldest first: Emit appends new ones at the back and makes
 * room by erasing from the front. Update ages, moves and removes the living before it adds new
 * ones, so a particle born there first moves on the next update. Play and Stop only switch the
 * continuous emission; particles already alive run on to the end of their lifetime.
 */
#include "platform/engine/render/ParticleSystem.h"

#include <algorithm>

#include "platform/engine/Codecs.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

namespace engine {

ENGINE_REGISTER(ParticleSystem) {
    c.field("emissionRate", &ParticleSystem::emissionRate, "10; per second while playing, and the count of one puff")
        .field("startLifetime", &ParticleSystem::startLifetime, "1; s")
        .field("startSpeed", &ParticleSystem::startSpeed, "1; m/s along the emitter's forward")
        .field("coneAngle", &ParticleSystem::coneAngle, "25; degrees, full cone")
        .field("startSize", &ParticleSystem::startSize, "0.1; m")
        .field("startColor", &ParticleSystem::startColor, "1,1,1,1")
        .field("gravityModifier", &ParticleSystem::gravityModifier, "0; times the world's gravity")
        .field("maxParticles", &ParticleSystem::maxParticles, "256; alive at once, older ones make way")
        .field("playOnAwake", &ParticleSystem::playOnAwake, "false")
        .field("worldSpace", &ParticleSystem::worldSpace, "true; false: particles follow the emitter")
        .op("Emit", &ParticleSystem::Emit)
        .op("Play", &ParticleSystem::Play)
        .op("Stop", &ParticleSystem::Stop)
        .op("Clear", &ParticleSystem::Clear);
}

void ParticleSystem::Awake() {
    if (maxParticles < 0) {
        Debug::LogError("ParticleSystem on " + gameObject().path() + ": maxParticles " + std::to_string(maxParticles) +
                        " is below 0; set to 0");
        maxParticles = 0;
    }
    // Reserved once, so steady emission never allocates.
    particles_.reserve(static_cast<size_t>(maxParticles));
    if (playOnAwake) Play();
}

void ParticleSystem::Emit(int count) {
    if (count <= 0 || maxParticles <= 0) return;
    // Counts what was asked for, before the cap: Emit(1000) with maxParticles 256 adds 1000 here
    // but creates 256.
    emittedTotal_ += count;
    // Only the newest maxParticles of a burst could survive it.
    count = std::min(count, maxParticles);
    // With 250 alive, a cap of 256 and 10 to add, overflow is 4 and the four oldest go. Since
    // count is at most maxParticles, overflow can't exceed the number alive, which keeps the erase
    // in range.
    const int overflow = particleCount() + count - maxParticles;
    if (overflow > 0) particles_.erase(particles_.begin(), particles_.begin() + overflow);

    // In local space, particles start at zero along plain forward; whoever reads their positions
    // must apply the emitter's transform.
    const Vector3 origin = worldSpace ? transform().position() : Vector3::zero();
    const Quaternion facing = worldSpace ? transform().rotation() : Quaternion::identity();
    const float halfCone = Mathf::Clamp(coneAngle, 0.0f, 180.0f) * 0.5f;
    for (int i = 0; i < count; ++i) {
        // A direction inside the cone about forward: tilt off the axis, then turn about it.
        const float tilt = random_.Range(0.0f, halfCone);
        const float turn = random_.Range(0.0f, 360.0f);
        const Vector3 dir = facing * (Quaternion::AngleAxis(turn, Vector3::forward()) *
                                      (Quaternion::AngleAxis(tilt, Vector3::right()) * Vector3::forward()));
        Particle p;
        p.position = origin;
        p.velocity = dir * startSpeed;
        p.lifetime = startLifetime;
        p.size = startSize;
        p.color = startColor;
        particles_.push_back(p);
    }
}

void ParticleSystem::Play() {
    // Reset only on a real start, so calling Play again while playing keeps the fraction already
    // built up.
    if (!playing_) emitCarry_ = 0;
    playing_ = true;
}

void ParticleSystem::Stop() { playing_ = false; }

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::Update() {
    const float dt = Time::deltaTime;
    if (dt <= 0) return;
    const Vector3 fall = Physics::gravity * (gravityModifier * dt);
    for (Particle& p : particles_) {
        p.age += dt;
        // Velocity changes before position, so gravity already bends the path within this step.
        p.velocity += fall;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    // Written as a negated test so that a NaN rate stops here too, before it can spoil emitCarry_.
    if (!playing_ || !(emissionRate > 0)) return;
    // The fraction carries over, so a low rate still emits on average at that rate.
    emitCarry_ += emissionRate * dt;
    // At rate 10 and dt 0.25 the carry reaches 2.5: 2 are emitted and 0.5 stays, so the next such
    // step reaches 3 and emits 3.
    const int n = static_cast<int>(emitCarry_);
    emitCarry_ -= static_cast<float>(n);
    Emit(n);
}

} // namespace engine
