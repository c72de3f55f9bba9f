#include "platform/engine/Random.h"

namespace engine {

float RandomSource::Range(float a, float b) {
    float t = value();
    // a * (1 - t) + b * t gives exactly a at t = 0 and exactly b at t = 1.
    float r = a * (1.0f - t) + b * t;
    float lo = a < b ? a : b, hi = a < b ? b : a;
    return r < lo ? lo : (r > hi ? hi : r);
}

uint32_t RandomSource::Below(uint32_t n) {
    if (n == 0) return 0;
    // Lemire's multiply-shift with rejection: unbiased.
    uint64_t m = static_cast<uint64_t>(NextUInt()) * n;
    uint32_t low = static_cast<uint32_t>(m);
    if (low < n) {
        uint32_t threshold = (0u - n) % n;
        while (low < threshold) {
            m = static_cast<uint64_t>(NextUInt()) * n;
            low = static_cast<uint32_t>(m);
        }
    }
    return static_cast<uint32_t>(m >> 32);
}

int RandomSource::Range(int a, int b) {
    if (a == b) return a;
    int64_t lo = a, hi = b;
    if (a < b) return static_cast<int>(lo + Below(static_cast<uint32_t>(hi - lo)));
    return static_cast<int>(lo - Below(static_cast<uint32_t>(lo - hi)));
}

// Rejection sampling keeps to +, * and sqrt, which IEEE rounds the same everywhere (sin/cos do not).
Vector3 RandomSource::insideUnitSphere() {
    for (;;) {
        Vector3 p{value() * 2.0f - 1.0f, value() * 2.0f - 1.0f, value() * 2.0f - 1.0f};
        if (p.sqrMagnitude() <= 1.0f) return p;
    }
}

Vector3 RandomSource::onUnitSphere() {
    for (;;) {
        Vector3 p{value() * 2.0f - 1.0f, value() * 2.0f - 1.0f, value() * 2.0f - 1.0f};
        float sq = p.sqrMagnitude();
        if (sq > 1e-4f && sq <= 1.0f) return p / std::sqrt(sq);
    }
}

Vector2 RandomSource::insideUnitCircle() {
    for (;;) {
        Vector2 p{value() * 2.0f - 1.0f, value() * 2.0f - 1.0f};
        if (p.sqrMagnitude() <= 1.0f) return p;
    }
}

Quaternion RandomSource::rotation() {
    // A uniform point of the 4-ball, projected to its surface, is a uniform rotation.
    for (;;) {
        float x = value() * 2.0f - 1.0f, y = value() * 2.0f - 1.0f;
        float z = value() * 2.0f - 1.0f, w = value() * 2.0f - 1.0f;
        float sq = x * x + y * y + z * z + w * w;
        if (sq > 1e-4f && sq <= 1.0f) {
            float inv = 1.0f / std::sqrt(sq);
            return {x * inv, y * inv, z * inv, w * inv};
        }
    }
}

} // namespace engine
