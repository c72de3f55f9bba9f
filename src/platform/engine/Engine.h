#pragma once
// The frame loop: one call of Frame() is one frame, in the order ARCHITECTURE.md fixes.
#include <functional>

namespace engine {

/// What a backend plugs into the loop. Every hook is optional (the null backend sets none).
struct FrameHooks {
    std::function<void()> pollInput;          // step 1, before Input::BeginFrame
    std::function<void()> render;             // step 7
    std::function<void(double)> advanceAudio;  // step 7: real seconds of this frame
    std::function<void()> endOfFrame;         // after the scene change of step 8
};

class Engine {
public:
    static void SetHooks(FrameHooks hooks);
    /// Runs one frame whose real duration is realDelta seconds.
    static void Frame(double realDelta);
    /// Clears clocks and accumulators (tests, a fresh run).
    static void ResetClocks();
    /// The player closes the game: OnApplicationQuit everywhere.
    static void Quit();
    static bool quitRequested();
    static void RequestQuit();
    /// The most a single frame may advance game time, whatever the time scale (a stalled window or
    /// a huge time scale must not burst physics).
    static inline double maximumDeltaTime = 1.0 / 3.0;
};

} // namespace engine
