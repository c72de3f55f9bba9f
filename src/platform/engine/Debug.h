#pragma once
// The console log. Lines go to every subscribed sink (the automation driver prints them as "log: ...",
// the windowed game to stderr). Safe to call from any thread; sinks run under the log's lock.
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

/// Shortest text that reads back as the same number: 15, 0.5, -3.25, 1e+20.
std::string FormatNumber(double value);
std::string FormatNumber(float value);

namespace detail {
template <class T>
void AppendLogPart(std::string& out, const T& v) {
    if constexpr (std::is_same_v<T, bool>) {
        out += v ? "True" : "False";
    } else if constexpr (std::is_floating_point_v<T>) {
        out += FormatNumber(v);
    } else if constexpr (std::is_integral_v<T>) {
        out += std::to_string(v);
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        out += std::string_view(v);
    } else {
        std::ostringstream s;
        s << v;
        out += s.str();
    }
}
} // namespace detail

/// Concatenates its parts as the game's logging does ("Pro :" + 0.9 gives "Pro :0.9").
template <class... Ts>
std::string Concat(const Ts&... parts) {
    std::string out;
    (detail::AppendLogPart(out, parts), ...);
    return out;
}

enum class LogLevel { Info, Warning, Error };

class Debug {
public:
    using Sink = std::function<void(LogLevel, const std::string&)>;

    static void Log(std::string_view line) { Write(LogLevel::Info, line); }
    static void LogWarning(std::string_view line) { Write(LogLevel::Warning, line); }
    static void LogError(std::string_view line) { Write(LogLevel::Error, line); }

    template <class A, class B, class... Rest>
    static void Log(const A& a, const B& b, const Rest&... rest) { Log(Concat(a, b, rest...)); }

    static void Write(LogLevel level, std::string_view line);

    /// Returns an id for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
};

} // namespace engine
