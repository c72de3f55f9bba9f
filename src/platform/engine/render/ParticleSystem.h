#pragma once
// A particle emitter of the render model: particles live, move and fade on the simulation clock
// whether or not anything draws them, so their count is the same headless and windowed. Emit(n)
// releases n at once; Play/Stop start and stop the continuous emission at emissionRate.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Random.h"

namespace engine {

struct Particle {
    Vector3 position;
    Vector3 velocity;
    float age = 0;
    float lifetime = 1;
    float size = 0.1f;
    Color color{1, 1, 1, 1};
};

class ParticleSystem : public Component {
    ENGINE_COMPONENT(ParticleSystem, Component)
public:
    float emissionRate = 10;     // per second while playing; also the count of one puff
    float startLifetime = 1;     // s
    float startSpeed = 1;        // m/s along the emitter's forward, spread by coneAngle
    float coneAngle = 25;        // degrees
    float startSize = 0.1f;      // m
    Color startColor{1, 1, 1, 1};
    float gravityModifier = 0;
    int maxParticles = 256;      // kept; older ones make way
    bool playOnAwake = false;
    bool worldSpace = true;

    void Emit(int count);
    void Play();
    void Stop();
    void Clear();
    bool isPlaying() const { return playing_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    int emittedTotal() const { return emittedTotal_; }

    void Awake() override;
    void Update() override;

private:
    std::vector<Particle> particles_;
    bool playing_ = false;
    float emitCarry_ = 0;
    int emittedTotal_ = 0;
    RandomSource random_{7};  // its own stream: effects never shift the game's random sequence
};

} // namespace engine
