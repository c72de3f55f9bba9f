/*
 * Keeps a display-only countdown going across visits to the game. Awake loads the time of day
 * saved by OnApplicationQuit and subtracts the difference from the starting values, component by
 * component. Update then steps the clock by the frame time and writes the three texts. The
 * catch-up may leave components negative or too large, and StepCountdown brings seconds and
 * minutes back into range on the following frames.
 */
#include "frontend/CountdownTimer.h"

#include <cmath>

#include "core/PrefKeys.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Codecs.h"
#include "platform/engine/Debug.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Time.h"

namespace game {

ENGINE_REGISTER(CountdownTimer) {
    c.field("hourText", &CountdownTimer::hourText)
        .field("minuteText", &CountdownTimer::minuteText)
        .field("secondText", &CountdownTimer::secondText)
        .field("hours", &CountdownTimer::hours, "2; run-time state")
        .field("minutes", &CountdownTimer::minutes, "2; run-time state")
        .field("seconds", &CountdownTimer::seconds, "40; run-time state");
}

using engine::PlayerPrefs;

bool IsUsableExitTime(float hour, float minute, float second) {
    // The upper end is exclusive, so an hour of 23 passes and 24 fails. NaN and infinities are
    // refused too, which keeps the integer casts in CountdownAfterAbsence defined.
    auto within = [](float v, float end) { return std::isfinite(v) && v >= 0 && v < end; };
    return within(hour, 24) && within(minute, 60) && within(second, 60);
}

Countdown CountdownAfterAbsence(Countdown from, int hourNow, int minuteNow, int secondNow, float exitHour,
                                float exitMinute, float exitSecond) {
    // From 2:2:40, with a quit at 10:15:30 and a return at 11:20:05, this gives 1 hour, -3 minutes
    // and 65 seconds. The first small step then turns that into 0:59:59.
    from.hours -= static_cast<float>(hourNow - static_cast<int>(exitHour));
    from.minutes -= static_cast<float>(minuteNow - static_cast<int>(exitMinute));
    from.seconds -= static_cast<float>(secondNow - static_cast<int>(exitSecond));
    return from;
}

void StepCountdown(Countdown& c, float dt) {
    c.seconds -= dt;
    // The upper test catches seconds that the catch-up has pushed to 60 or more; running down
    // alone never gets there.
    if (c.seconds <= 0 || c.seconds >= 60) {
        c.seconds = 59;
        c.minutes -= 1;
        // Minute 1 wraps straight to 59 when it is used up, so a step never leaves 0 in the
        // minutes after taking one.
        if (c.minutes <= 0) {
            c.minutes = 59;
            c.hours -= 1;
        }
    }
}

std::string FormatWhole(float value) {
    // Going through an integer drops the sign of a rounded zero: -0.4 prints as "0", and 2.5 as
    // "3".
    const long long whole = std::llround(static_cast<double>(value));
    return std::to_string(whole);
}

void CountdownTimer::Awake() {
    // Only the key's presence counts. Without it no quit has been saved, and the fields keep their
    // starting values.
    if (!PlayerPrefs::HasKey(PrefKeys::ExitTime)) return;
    const engine::WallTime now = engine::Clock::localNow();
    const float exitHour = PlayerPrefs::GetFloat(PrefKeys::ExitHour, 0);
    const float exitMinute = PlayerPrefs::GetFloat(PrefKeys::ExitMinute, 0);
    const float exitSecond = PlayerPrefs::GetFloat(PrefKeys::ExitSecond, 0);
    engine::Debug::Log("Current Second: ", now.second);
    engine::Debug::Log("Old Second: ", exitSecond);
    // A damaged store must not turn into a countdown of NaN (or an undefined conversion).
    if (!IsUsableExitTime(exitHour, exitMinute, exitSecond)) {
        engine::Debug::LogWarning(engine::Concat("CountdownTimer: the stored quit time ", exitHour, ":", exitMinute, ":",
                                                 exitSecond, " is no time of day; the countdown starts in full"));
        return;
    }
    const Countdown c = CountdownAfterAbsence({hours, minutes, seconds}, now.hour, now.minute, now.second, exitHour,
                                              exitMinute, exitSecond);
    hours = c.hours;
    minutes = c.minutes;
    seconds = c.seconds;
}

void CountdownTimer::Update() {
    Countdown c{hours, minutes, seconds};
    StepCountdown(c, engine::Time::deltaTime);
    hours = c.hours;
    minutes = c.minutes;
    seconds = c.seconds;
    if (secondText) secondText->text = FormatWhole(seconds);
    if (minuteText) minuteText->text = FormatWhole(minutes);
    if (hourText) hourText->text = FormatWhole(hours);
}

void CountdownTimer::OnApplicationQuit() {
    const engine::WallTime now = engine::Clock::localNow();
    // One reading of the clock: written together or not at all.
    PlayerPrefs::Batch quitTime;
    // The value is just a marker for Awake's HasKey test; the time itself is in the three floats.
    PlayerPrefs::SetString(PrefKeys::ExitTime, "1");
    PlayerPrefs::SetFloat(PrefKeys::ExitHour, static_cast<float>(now.hour));
    PlayerPrefs::SetFloat(PrefKeys::ExitMinute, static_cast<float>(now.minute));
    PlayerPrefs::SetFloat(PrefKeys::ExitSecond, static_cast<float>(now.second));
}

} // namespace game
