/*
 * Hands each line to the registered sinks, in the order they were added, while one mutex guards
 * the list and the id counter.
 */
#include "platform/engine/Trace.h"

#include <mutex>
#include <utility>
#include <vector>

namespace engine {

namespace {
std::mutex& TraceMutex() {
    static std::mutex m;
    return m;
}
std::vector<std::pair<int, Trace::Sink>>& Sinks() {
    static std::vector<std::pair<int, Trace::Sink>> sinks;
    return sinks;
}
int nextSinkId = 1;
} // namespace

void Trace::Write(TraceChannel channel, std::string_view line) {
    std::lock_guard lock(TraceMutex());
    std::string text(line);
    // The mutex is not recursive and is held here, so a sink must not write a trace line or add or
    // remove sinks itself.
    for (auto& [id, sink] : Sinks()) sink(channel, text);
}

int Trace::AddSink(Sink sink) {
    std::lock_guard lock(TraceMutex());
    int id = nextSinkId++;
    Sinks().emplace_back(id, std::move(sink));
    return id;
}

void Trace::RemoveSink(int id) {
    std::lock_guard lock(TraceMutex());
    std::erase_if(Sinks(), [id](auto& p) { return p.first == id; });
}

} // namespace engine
