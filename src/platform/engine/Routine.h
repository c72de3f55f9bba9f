#pragma once
// Resumable routines as C++20 coroutines. A routine awaits Wait{seconds} (scaled game time),
// WaitRealtime{seconds}, NextFrame{}, WaitUntil{predicate}, or another Routine (runs it to its end).
// A wait never ends in the frame it began.
#include <coroutine>
#include <cstddef>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

struct RoutinePromise;

enum class WaitKind { None, Scaled, Realtime, NextFrame, Until, Child };

class Routine {
public:
    using promise_type = RoutinePromise;
    using Handle = std::coroutine_handle<RoutinePromise>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Routine() { Reset(); }

    /// Hands ownership of the coroutine to the caller (the scheduler).
    Handle Release() { return std::exchange(h_, {}); }
    bool valid() const { return static_cast<bool>(h_); }

    // Awaiting a routine inside another runs it as a step of the outer one.
    bool await_ready() const noexcept { return !h_; }
    void await_suspend(std::coroutine_handle<RoutinePromise> outer) noexcept;
    void await_resume() const noexcept {}

private:
    void Reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

struct RoutinePromise {
    WaitKind waitKind = WaitKind::None;
    double waitSeconds = 0;
    std::function<bool()> until;
    Routine::Handle child;  // owned while the outer routine waits on it
    bool childStarted = false;

    Routine get_return_object() { return Routine(Routine::Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() { std::terminate(); }
    // Routine frames come from a pool of sizes and go back to it when they end, so starting a
    // routine in steady play allocates nothing.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;
    ~RoutinePromise() {
        if (child) child.destroy();
    }
};

inline void Routine::await_suspend(std::coroutine_handle<RoutinePromise> outer) noexcept {
    outer.promise().waitKind = WaitKind::Child;
    outer.promise().child = Release();
    outer.promise().childStarted = false;
}

struct Wait {
    double seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<RoutinePromise> h) const noexcept {
        h.promise().waitKind = WaitKind::Scaled;
        h.promise().waitSeconds = seconds;
    }
    void await_resume() const noexcept {}
};

struct WaitRealtime {
    double seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<RoutinePromise> h) const noexcept {
        h.promise().waitKind = WaitKind::Realtime;
        h.promise().waitSeconds = seconds;
    }
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<RoutinePromise> h) const noexcept {
        h.promise().waitKind = WaitKind::NextFrame;
    }
    void await_resume() const noexcept {}
};

/// Resumes on the first frame (after the current one) on which the predicate holds.
struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<RoutinePromise> h) noexcept {
        h.promise().waitKind = WaitKind::Until;
        h.promise().until = std::move(predicate);
    }
    void await_resume() const noexcept {}
};

} // namespace engine
