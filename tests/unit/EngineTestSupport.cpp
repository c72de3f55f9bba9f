/*
 * Registers Probe and Plain with the engine, giving chosen fields and methods string names through
 * which tests can reach them without using the C++ members.
 */
#include "EngineTestSupport.h"

#include "platform/engine/Codecs.h"

namespace enginetest {

ENGINE_REGISTER(Probe) {
    c.field("label", &Probe::label, "journal prefix")
        .field("counter", &Probe::counter, "default 0")
        .field("other", &Probe::other)
        .field("list", &Probe::list)
        .op("Increment", &Probe::Increment)
        .op("Add", &Probe::Add);
}

ENGINE_REGISTER(Plain) {
    c.field("speed", &Plain::speed, "default 3").field("count", &Plain::count).op("Bump", &Plain::Bump);
}

} // namespace enginetest
