#pragma once
// The local services as one unit for the backends: their main-thread callbacks are delivered once
// a frame, at input time, the way a network SDK posts its results to the main thread.
namespace sdk {

struct Services {
    /// Once at start-up: the automation names of every service (ads.fail., remote., ...).
    static void RegisterAutomation();
    /// Once a frame, main thread.
    static void Pump();
    /// Forget all service state (a fresh run, tests); the automation names are registered again.
    static void Reset();
};

} // namespace sdk
