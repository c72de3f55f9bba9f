#include "platform/engine/Routine.h"

#include <new>

namespace engine {

namespace {

// Size classes of 64 bytes up to 4 KB; a routine with a bigger frame takes it from the heap.
constexpr std::size_t kGrain = 64;
constexpr std::size_t kClasses = 64;

struct FreeFrame {
    FreeFrame* next;
};

// Per thread: routines run on the main thread, but tests may make some elsewhere.
thread_local FreeFrame* freeFrames[kClasses] = {};

std::size_t ClassOf(std::size_t size) { return (size + kGrain - 1) / kGrain - 1; }

} // namespace

void* RoutinePromise::operator new(std::size_t size) {
    const std::size_t c = ClassOf(size);
    if (c >= kClasses) return ::operator new(size);
    if (FreeFrame* f = freeFrames[c]) {
        freeFrames[c] = f->next;
        return f;
    }
    return ::operator new((c + 1) * kGrain);
}

void RoutinePromise::operator delete(void* frame, std::size_t size) noexcept {
    const std::size_t c = ClassOf(size);
    if (c >= kClasses) {
        ::operator delete(frame);
        return;
    }
    auto* f = static_cast<FreeFrame*>(frame);
    f->next = freeFrames[c];
    freeFrames[c] = f;
}

} // namespace engine
