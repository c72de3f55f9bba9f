#pragma once
// A player for a loaded Mountain level, for benchmarks and tests that need a level actually played:
// it waits for the rifle, raises the scope, and every shot interval aims at a living soldier's head
// and fires, as the demo script does; after the last soldier's shot it lowers the scope and waits
// for the final-kill bullet and the result. Call BeforeFrame before each Engine::Frame; it does its
// work outside the frame, so it adds nothing to a frame's time or allocations.
#include <string>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace engine {
class GameObject;
}
namespace kit {
class PlayerCharacter;
}

namespace app {

/// Loads the Mountain level of that index (0 to 19) now, as the level screen opens it.
bool LoadMountainLevel(int index, std::string& err);

/// Turns the main camera (and the body it sits on) to look at goal, as the automation driver's
/// `aim` does, and tells the look control to keep it. False when there is no main camera.
bool AimCameraAt(engine::Vector3 goal);

class LevelBot {
public:
    double readySeconds = 2.5;    // the rifle's start-up, before the scope goes up
    double shotInterval = 1.2;    // seconds between shots, as a player takes them
    int fireFrames = 2;           // frames the trigger is held per shot
    double resultWait = 12;       // seconds allowed after the last shot for the bullet and the result
    double afterResult = 0;       // seconds watched once the result shows (its score counting up)

    /// What the player does before the coming frame; dt is the frame's delta.
    void BeforeFrame(double dt);
    /// The result dialogue has shown for afterResult seconds, the player died, or the time after the
    /// last shot ran out.
    bool finished() const { return finished_; }
    bool won() const { return won_; }
    /// The result dialogue (won or lost) is up.
    static bool ResultShown();
    int shots() const { return shots_; }

private:
    engine::GameObject* Target() const;

    engine::Ref<kit::PlayerCharacter> player_;
    double clock_ = 0;
    double nextShot_ = 0;
    double lastShotAt_ = -1;
    double resultAt_ = -1;
    int holdLeft_ = 0;
    int shots_ = 0;
    bool zoomed_ = false;
    bool lastShot_ = false;
    bool finished_ = false;
    bool won_ = false;
};

} // namespace app
