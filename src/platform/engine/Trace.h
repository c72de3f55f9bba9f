#pragma once
// Service lines the automation driver prints and checks: analytics events ("event: NAME K=V") and
// advert service calls and callbacks ("ads: banner load unit=ID"). Services write them here whether
// or not a driver listens. Safe to call from any thread; sinks run under the channel's lock.
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class TraceChannel { Event, Ads };

class Trace {
public:
    using Sink = std::function<void(TraceChannel, const std::string&)>;

    /// An analytics event: "NAME" or "NAME PARAM=VALUE ...".
    static void Event(std::string_view line) { Write(TraceChannel::Event, line); }
    /// An advert service line: "KIND VERB [unit=ID] ...".
    static void Ads(std::string_view line) { Write(TraceChannel::Ads, line); }
    static void Write(TraceChannel channel, std::string_view line);

    /// Returns an id for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
};

} // namespace engine
