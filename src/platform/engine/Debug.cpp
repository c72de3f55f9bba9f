/*
 * Formats numbers as short text and hands each log line to the subscribed sinks in the order they
 * were added. One non-recursive mutex guards the sink list and the id counter, and it stays held
 * while sinks run, so a sink must not log, add or remove sinks itself.
 */
#include "platform/engine/Debug.h"

#include <charconv>
#include <cmath>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {

namespace {
std::mutex& LogMutex() {
    static std::mutex m;
    return m;
}
std::vector<std::pair<int, Debug::Sink>>& Sinks() {
    static std::vector<std::pair<int, Debug::Sink>> sinks;
    return sinks;
}
int nextSinkId = 1;

// Keeps the argument's own type: 0.1f gives "0.1", whereas widening it to double first would give
// "0.10000000149011612".
template <class T>
std::string Shortest(T value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0) return "0";  // no "-0"
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}
} // namespace

std::string FormatNumber(double value) { return Shortest(value); }
std::string FormatNumber(float value) { return Shortest(value); }

void Debug::Write(LogLevel level, std::string_view line) {
    std::lock_guard lock(LogMutex());
    std::string text(line);
    for (auto& [id, sink] : Sinks()) sink(level, text);
}

int Debug::AddSink(Sink sink) {
    std::lock_guard lock(LogMutex());
    int id = nextSinkId++;
    Sinks().emplace_back(id, std::move(sink));
    return id;
}

void Debug::RemoveSink(int id) {
    std::lock_guard lock(LogMutex());
    auto& s = Sinks();
    std::erase_if(s, [id](auto& p) { return p.first == id; });
}

} // namespace engine
