/*
 * Computes wall time from an anchor: a UTC reading paired with the realtime value at which it was
 * taken. The current time is that reading plus the realtime passed since, and local time adds a
 * fixed zone offset. The first read or set takes the anchor from the system clock unless StartAt
 * has supplied one, and Reset makes the next use take it again. The setters all end in moving the
 * anchor, with the text parsers checking their input before they call them.
 */
#include "platform/engine/Clock.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/engine/Time.h"

namespace engine {

namespace {
bool started = false;
double utcAtAnchor = 0;     // UTC seconds when realtime read anchorRealtime
double anchorRealtime = 0;
double zoneOffset = 0;      // local minus UTC, seconds

// Days from 1970-01-01 to y-m-d (H. Hinnant's civil-date algorithm).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    // January and February count as the end of the previous year, which puts the leap day last and
    // keeps it out of the month arithmetic.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted first to round down: year -1
    // gives era -1, not 0.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // The sum is unsigned and the -3 wraps, yet the result is right: March gives 0, January 10,
    // February 11.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01 the year is 1969, the era 4 and doe 135080, so the result is 584388 + 135080
    // - 719468 = 0.
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp counts from March = 0, so 0..9 are March to December and 10..11 are January and February,
    // which the next line moves into the following year.
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (m <= 2));
}

void StartIfNeeded() {
    if (started) return;
    started = true;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    utcAtAnchor = static_cast<double>(now);
    anchorRealtime = Time::realtimeAsDouble;
    // Reading the local fields as if they were UTC and subtracting the real UTC leaves the offset:
    // two hours ahead gives 7200. It is measured once per start, so a daylight-saving change
    // during the run does not shift it.
    zoneOffset = Clock::ToSeconds(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                                  local.tm_sec) -
                 static_cast<double>(now);
}

double UtcSeconds() {
    StartIfNeeded();
    return utcAtAnchor + (Time::realtimeAsDouble - anchorRealtime);
}

// Reads "N" of exactly `digits` digits at text[pos], moving pos past it.
bool ReadNumber(std::string_view text, size_t& pos, size_t digits, int& out) {
    if (pos + digits > text.size()) return false;
    auto res = std::from_chars(text.data() + pos, text.data() + pos + digits, out);
    // The whole field must be consumed: "7:" read as two digits stops at the colon and is refused.
    if (res.ec != std::errc() || res.ptr != text.data() + pos + digits) return false;
    pos += digits;
    return true;
}

bool Expect(std::string_view text, size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

// The lower bounds matter because from_chars reads "-5" as a valid two-character number.
bool ValidTimeOfDay(int h, int mi, int s) { return h >= 0 && h < 24 && mi >= 0 && mi < 60 && s >= 0 && s < 60; }
} // namespace

double Clock::ToSeconds(int year, int month, int day, int hour, int minute, int second) {
    return static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day))) * 86400.0 +
           hour * 3600.0 + minute * 60.0 + second;
}

WallTime Clock::FromSeconds(double secondsSinceEpoch) {
    WallTime t;
    t.secondsSinceEpoch = secondsSinceEpoch;
    // Frame deltas of 1/60 s add up to a hair under whole seconds; do not show the second before.
    const double whole = std::floor(secondsSinceEpoch + 1e-6);
    // Floor, not truncation, keeps times before 1970 right: -1 gives day -1 and 86399 seconds
    // left, which is 1969-12-31 23:59:59.
    const long long days = static_cast<long long>(std::floor(whole / 86400.0));
    long long rest = static_cast<long long>(whole) - days * 86400;
    CivilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

WallTime Clock::utcNow() { return FromSeconds(UtcSeconds()); }
WallTime Clock::localNow() { return FromSeconds(UtcSeconds() + zoneOffset); }

void Clock::SetUtcSeconds(double secondsSinceEpoch) {
    // Has to come first: it measures the zone offset, and it sets the started flag so that a later
    // first read cannot replace the value set here.
    StartIfNeeded();
    utcAtAnchor = secondsSinceEpoch;
    anchorRealtime = Time::realtimeAsDouble;
}

void Clock::SetUtc(int year, int month, int day, int hour, int minute, int second) {
    SetUtcSeconds(ToSeconds(year, month, day, hour, minute, second));
}

void Clock::SetLocalTime(int hour, int minute, int second) {
    WallTime today = localNow();
    double local = ToSeconds(today.year, today.month, today.day, hour, minute, second);
    // The UTC date may differ from the local one: with an offset of 7200, 01:00 local is 23:00 UTC
    // the day before.
    SetUtcSeconds(local - zoneOffset);
}

// Clears just the flag; the anchor and offset are taken afresh at the next use.
void Clock::Reset() { started = false; }

void Clock::StartAt(double utcSecondsSinceEpoch, double zoneOffsetSeconds) {
    // Marks the clock as started so that StartIfNeeded does not overwrite these values from the
    // system clock.
    started = true;
    utcAtAnchor = utcSecondsSinceEpoch;
    anchorRealtime = Time::realtimeAsDouble;
    zoneOffset = zoneOffsetSeconds;
}

std::string Clock::FormatUtc(const WallTime& t) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return buf;
}

std::string Clock::FormatTimeOfDay(const WallTime& t) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return buf;
}

bool Clock::ParseAndSetUtc(std::string_view text, std::string& err) {
    size_t p = 0;
    int y, mo, d, h, mi, s;
    bool ok = ReadNumber(text, p, 4, y) && Expect(text, p, '-') && ReadNumber(text, p, 2, mo) && Expect(text, p, '-') &&
              ReadNumber(text, p, 2, d) && (Expect(text, p, 'T') || Expect(text, p, ' ')) && ReadNumber(text, p, 2, h) &&
              Expect(text, p, ':') && ReadNumber(text, p, 2, mi) && Expect(text, p, ':') && ReadNumber(text, p, 2, s) &&
              p == text.size();
    if (ok) {
        static const int daysIn[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
        // The table allows 29 days in February, and the leap test then refuses the 29th in other
        // years: 2000 passes, 1900 does not. The month is checked before it indexes the table.
        ok = mo >= 1 && mo <= 12 && d >= 1 && d <= daysIn[mo - 1] && !(mo == 2 && d == 29 && !leap) &&
             ValidTimeOfDay(h, mi, s);
    }
    if (!ok) {
        err = "expected a UTC time YYYY-MM-DDTHH:MM:SS, got '" + std::string(text) + "'";
        return false;
    }
    SetUtc(y, mo, d, h, mi, s);
    return true;
}

bool Clock::ParseAndSetLocal(std::string_view text, std::string& err) {
    size_t p = 0;
    int h, mi, s = 0;
    // Seconds may be left out, and s then keeps its 0: "07:30" sets 07:30:00. A trailing colon
    // without digits is refused.
    bool ok = ReadNumber(text, p, 2, h) && Expect(text, p, ':') && ReadNumber(text, p, 2, mi) &&
              (p == text.size() || (Expect(text, p, ':') && ReadNumber(text, p, 2, s) && p == text.size())) &&
              ValidTimeOfDay(h, mi, s);
    if (!ok) {
        err = "expected a local time HH:MM:SS, got '" + std::string(text) + "'";
        return false;
    }
    SetLocalTime(h, mi, s);
    return true;
}

} // namespace engine
