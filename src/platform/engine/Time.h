#pragma once
// The engine's clocks. All values are written by the frame loop only (Frame.cpp); everything else
// reads them. In headless runs every clock is simulated from the frame deltas.
#include <cstdint>

namespace engine {

struct Time {
    static inline float time = 0.0f;               // scaled game time since start
    static inline float deltaTime = 0.0f;          // scaled delta of this frame (fixedDeltaTime inside FixedUpdate)
    static inline float unscaledDeltaTime = 0.0f;  // real delta of this frame
    static inline float smoothDeltaTime = 0.0f;    // smoothed deltaTime
    static inline float fixedDeltaTime = 0.02f;    // physics step, seconds of game time
    static inline float timeScale = 1.0f;
    static inline float timeSinceLevelLoad = 0.0f; // scaled, reset on every scene load
    static inline float realtimeSinceStartup = 0.0f;
    static inline float unscaledTime = 0.0f;
    static inline float fixedTime = 0.0f;
    static inline int frameCount = 0;
    static inline bool inFixedTimeStep = false;
    // Double-precision clocks for deadlines (routines, delayed calls) so they do not drift.
    static inline double timeAsDouble = 0.0;
    static inline double realtimeAsDouble = 0.0;

    static void Reset();
};

} // namespace engine
