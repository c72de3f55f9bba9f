#pragma once
// Random numbers. Our own generator (xoshiro128**, seeded through splitmix64) and no std
// distributions or libm calls, so a seed gives the same sequence on every platform and library.
#include <cstdint>

#include "platform/engine/Math.h"

namespace engine {

/// One random stream. Tests and subsystems that need their own reproducible sequence own one.
class RandomSource {
public:
    /// The full generator state, for saving and restoring a sequence.
    struct State {
        uint32_t s[4];
    };

    constexpr RandomSource() { InitState(1); }
    constexpr explicit RandomSource(uint32_t seed) { InitState(seed); }

    /// Restarts the sequence of seed.
    constexpr void InitState(uint32_t seed) {
        uint64_t x = seed;
        uint64_t a = SplitMix64(x), b = SplitMix64(x);
        s_[0] = static_cast<uint32_t>(a);
        s_[1] = static_cast<uint32_t>(a >> 32);
        s_[2] = static_cast<uint32_t>(b);
        s_[3] = static_cast<uint32_t>(b >> 32);
        if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1; // the all-zero state is a fixed point
    }
    constexpr State state() const { return {{s_[0], s_[1], s_[2], s_[3]}}; }
    constexpr void setState(const State& st) {
        for (int i = 0; i < 4; ++i) s_[i] = st.s[i];
    }

    /// Next 32 raw bits.
    constexpr uint32_t NextUInt() {
        const uint32_t result = Rotl(s_[1] * 5u, 7) * 9u;
        const uint32_t t = s_[1] << 9;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = Rotl(s_[3], 11);
        return result;
    }

    /// Uniform in [0, 1], both ends included.
    constexpr float value() { return static_cast<float>(NextUInt() >> 8) / 16777215.0f; }
    /// Uniform between a and b, both included; a > b is allowed.
    float Range(float a, float b);
    /// Uniform in [a, b); if b < a, in (b, a]; a when they are equal.
    int Range(int a, int b);
    /// Uniform in [0, n); 0 when n is 0.
    uint32_t Below(uint32_t n);

    /// Uniform point in the ball of radius 1 (surface included).
    Vector3 insideUnitSphere();
    /// Uniform point on the sphere of radius 1.
    Vector3 onUnitSphere();
    /// Uniform point in the disc of radius 1 (edge included).
    Vector2 insideUnitCircle();
    /// Uniformly distributed rotation.
    Quaternion rotation();
    Quaternion rotationUniform() { return rotation(); }

private:
    static constexpr uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
    static constexpr uint64_t SplitMix64(uint64_t& x) {
        uint64_t z = (x += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    uint32_t s_[4] = {};
};

/// The engine's shared stream, seeded 1 at start, as the game's code calls it (Random::Range(0, 3)).
class Random {
public:
    static void InitState(uint32_t seed) {
        seed_ = seed;
        source_.InitState(seed);
    }
    /// The seed of the last InitState: the run's seed, from which subsystems seed their own streams.
    static uint32_t seed() { return seed_; }
    static RandomSource::State GetState() { return source_.state(); }
    static void SetState(const RandomSource::State& st) { source_.setState(st); }
    static RandomSource& source() { return source_; }

    static float value() { return source_.value(); }
    static float Range(float a, float b) { return source_.Range(a, b); }
    static int Range(int a, int b) { return source_.Range(a, b); }
    static Vector3 insideUnitSphere() { return source_.insideUnitSphere(); }
    static Vector3 onUnitSphere() { return source_.onUnitSphere(); }
    static Vector2 insideUnitCircle() { return source_.insideUnitCircle(); }
    static Quaternion rotation() { return source_.rotation(); }
    static Quaternion rotationUniform() { return source_.rotation(); }

private:
    // Constant-initialised, so static initialisers of other files may already draw from it.
    static inline RandomSource source_{1};
    static inline uint32_t seed_ = 1;
};

} // namespace engine
