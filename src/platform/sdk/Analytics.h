#pragma once
// Analytics: every event becomes one JSON line in <data folder>/analytics.jsonl and one trace line
// ("NAME" or "NAME PARAM=VALUE") for the automation driver. Main thread: it reads the wall clock.
#include <string>

namespace sdk {

class Analytics {
public:
    /// An event without parameters.
    static void LogEvent(const std::string& name);
    /// An event with one text parameter.
    static void LogEvent(const std::string& name, const std::string& paramName, const std::string& value);
    /// An event with one integer parameter.
    static void LogEvent(const std::string& name, const std::string& paramName, long long value);
    /// Closes the log file; the next event opens it again (tests, data folder changes).
    static void Reset();
};

} // namespace sdk
