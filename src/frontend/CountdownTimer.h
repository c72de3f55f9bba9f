#pragma once
// A running hours : minutes : seconds countdown on the main menu. Every new one starts from
// 2 : 2 : 40, shortened by the wall-clock time of day that passed since the game was last left;
// the quit time of day is saved for that. It only displays: nothing reads it and it never ends.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/ui/Text.h"

namespace game {

struct Countdown {
    float hours = 2, minutes = 2, seconds = 40;
};

/// A stored quit time of day the catch-up can use: finite, hour 0 to 23, minute and second 0 to 59.
bool IsUsableExitTime(float hour, float minute, float second);
/// The catch-up: each component shortened by (now - stored, truncated), with no carry between them
/// and the date ignored, so a quit before midnight lengthens it.
Countdown CountdownAfterAbsence(Countdown from, int hourNow, int minuteNow, int secondNow, float exitHour,
                                float exitMinute, float exitSecond);
/// One frame: seconds run down by dt; a second at or below 0 (or at 60 and above) wraps to 59 and
/// takes a minute, and a minute at or below 0 wraps to 59 and takes an hour. Hours go below zero.
void StepCountdown(Countdown& c, float dt);
/// Rounded to a whole number with no decimals, halves away from zero ("F0"); never "-0".
std::string FormatWhole(float value);

class CountdownTimer : public engine::Behaviour {
    ENGINE_COMPONENT(CountdownTimer, engine::Behaviour)
public:
    engine::Ref<engine::Text> hourText, minuteText, secondText;
    // Run-time state.
    float hours = 2, minutes = 2, seconds = 40;

    /// The catch-up, before any start step of the scene.
    void Awake() override;
    void Update() override;
    /// Saves the time of day the game is left at.
    void OnApplicationQuit() override;
};

} // namespace game
