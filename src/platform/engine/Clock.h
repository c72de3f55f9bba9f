#pragma once
// The UTC and local wall clocks as the game reads them. They start at the machine's clock (or at
// a fixed reading, or a value set by the automation driver) and advance with the frames' real deltas
// (Time::realtimeAsDouble), headless and windowed alike, so a headless run never reads the system
// clock after start-up and a set clock stays set.
#include <string>
#include <string_view>

namespace engine {

struct WallTime {
    int year = 1970, month = 1, day = 1;  // month 1..12, day 1..31
    int hour = 0, minute = 0, second = 0;
    double secondsSinceEpoch = 0;  // of this clock's own reading (local time counts as if it were UTC)
};

class Clock {
public:
    static WallTime utcNow();
    static WallTime localNow();

    /// Sets the UTC clock; the local clock follows at the machine's time-zone offset.
    static void SetUtc(int year, int month, int day, int hour, int minute, int second);
    static void SetUtcSeconds(double secondsSinceEpoch);
    /// Sets the local time of day, keeping today's local date (the UTC clock moves with it).
    static void SetLocalTime(int hour, int minute, int second);
    /// Back to the machine's clock, anchored at the current Time::realtimeAsDouble.
    static void Reset();
    /// Starts the clocks at a fixed UTC reading (anchored at the current Time::realtimeAsDouble),
    /// with the local clock that many seconds ahead of UTC: runs that must repeat byte for byte.
    static void StartAt(double utcSecondsSinceEpoch, double zoneOffsetSeconds);

    /// "YYYY-MM-DDTHH:MM:SS"
    static std::string FormatUtc(const WallTime& t);
    /// "HH:MM:SS"
    static std::string FormatTimeOfDay(const WallTime& t);
    /// Parses "YYYY-MM-DDTHH:MM:SS" (a space instead of the T is accepted) into SetUtc.
    static bool ParseAndSetUtc(std::string_view text, std::string& err);
    /// Parses "HH:MM:SS" (or "HH:MM") into SetLocalTime.
    static bool ParseAndSetLocal(std::string_view text, std::string& err);

    /// Calendar conversion, proleptic Gregorian, UTC.
    static WallTime FromSeconds(double secondsSinceEpoch);
    static double ToSeconds(int year, int month, int day, int hour, int minute, int second);
};

} // namespace engine
