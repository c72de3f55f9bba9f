#pragma once
// On the completion dialogue: while it is shown, counts the score up by calling its onStep binding
// (the mission manager's StartScoreCounter, one step a call) as many times a frame as it takes to
// reach the win's score in about `duration` seconds, and stops after the call that passes the
// total (which resets the count-up and cancels pending offers).
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"

namespace game {

class ScoreCountUp : public engine::Behaviour {
    ENGINE_COMPONENT(ScoreCountUp, engine::Behaviour)
public:
    float duration = 2;     // s of real time the count takes, whatever the score
    engine::Event onStep;   // one step of the count-up

    // Run-time state.
    int stepsTaken = 0;     // since the dialogue was shown
    bool counting = false;

    void OnEnable() override;
    void Update() override;
};

} // namespace game
