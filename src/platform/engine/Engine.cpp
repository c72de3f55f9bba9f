#include "platform/engine/Engine.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Input.h"
#include "platform/engine/Physics.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"

namespace engine {

namespace {
FrameHooks hooks;
double fixedAccumulator = 0;
bool quitFlag = false;
} // namespace

void Engine::SetHooks(FrameHooks h) { hooks = std::move(h); }
bool Engine::quitRequested() { return quitFlag; }
void Engine::RequestQuit() { quitFlag = true; }

void Engine::ResetClocks() {
    Time::Reset();
    fixedAccumulator = 0;
    quitFlag = false;
}

void Time::Reset() {
    time = deltaTime = unscaledDeltaTime = smoothDeltaTime = 0;
    fixedDeltaTime = 0.02f;
    timeScale = 1;
    timeSinceLevelLoad = realtimeSinceStartup = unscaledTime = fixedTime = 0;
    frameCount = 0;
    inFixedTimeStep = false;
    timeAsDouble = realtimeAsDouble = 0;
}

void Engine::Frame(double realDelta) {
    World& world = World::Get();
    ++Time::frameCount;

    // 1. Input.
    if (hooks.pollInput) hooks.pollInput();
    Input::BeginFrame();

    // 2. Time.
    realDelta = std::max(0.0, realDelta);
    const double scale = std::max(0.0f, Time::timeScale);
    // The cap holds after scaling too: a huge time scale must not ask for thousands of physics
    // steps in one frame.
    const double gameDelta = std::min(std::min(realDelta, maximumDeltaTime) * scale, maximumDeltaTime);
    Time::unscaledDeltaTime = static_cast<float>(realDelta);
    Time::realtimeAsDouble += realDelta;
    Time::realtimeSinceStartup = static_cast<float>(Time::realtimeAsDouble);
    Time::unscaledTime = Time::realtimeSinceStartup;
    Time::timeAsDouble += gameDelta;
    Time::time = static_cast<float>(Time::timeAsDouble);
    Time::timeSinceLevelLoad += static_cast<float>(gameDelta);
    const float frameDelta = static_cast<float>(gameDelta);
    Time::smoothDeltaTime = Time::frameCount <= 1 ? frameDelta : Time::smoothDeltaTime + (frameDelta - Time::smoothDeltaTime) * 0.2f;

    // 3. Fixed steps; none while time is stopped.
    const double step = Time::fixedDeltaTime;
    if (scale > 0 && step > 0) {
        fixedAccumulator += gameDelta;
        // Whatever a frame owes beyond its maximum delta is dropped, never carried into the next.
        int stepsLeft = static_cast<int>(std::ceil(maximumDeltaTime / step)) + 1;
        while (fixedAccumulator >= step - 1e-9) {
            if (stepsLeft-- == 0) {
                fixedAccumulator = 0;
                break;
            }
            fixedAccumulator -= step;
            Time::inFixedTimeStep = true;
            Time::deltaTime = Time::fixedDeltaTime;
            Time::fixedTime += Time::fixedDeltaTime;
            world.RunFixedUpdate();
            Physics::Simulate(Time::fixedDeltaTime);  // dispatches the step's trigger callbacks
            Time::inFixedTimeStep = false;
        }
    }
    Time::deltaTime = frameDelta;

    // 4. Start, then Update.
    world.RunStart();
    world.RunUpdate();

    // 5. Routines, then delayed calls.
    world.RunRoutines();
    world.RunInvokes();

    // 6. LateUpdate.
    world.RunLateUpdate();

    // 7. Render and audio.
    if (hooks.render) hooks.render();
    if (hooks.advanceAudio) hooks.advanceAudio(realDelta);

    // 8. End of frame: destroys, then a requested scene change.
    world.RunDelayedDestroys();
    world.FlushDestroyQueue();
    SceneManager::ProcessPending();
    if (hooks.endOfFrame) hooks.endOfFrame();
}

void Engine::Quit() {
    World::Get().RunApplicationQuit();
    quitFlag = true;
}

} // namespace engine
