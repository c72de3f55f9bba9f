#pragma once
// Remote configuration: defaults set by the game, values fetched from a local source file on a
// worker thread, and activation of the fetched values. The source file is the setting
// `remoteConfig.source` (relative to the data folder, or absolute); the automation driver can
// override its values (`set remote.KEY V`) and decide how fetches end (`set remote.fail ...`).
// A fetch completes 0.2 s of real time after it was asked for, inside Pump(), so runs are
// deterministic. Every operation but Pump, FetchAsync and RegisterAutomation is safe from any thread.
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace sdk {

/// Where a value read with GetValue came from.
enum class ValueSource { Static, Default, Remote };

/// A configuration value; kept as text and converted when read, as a network source sends it.
class Value {
public:
    Value() = default;
    Value(double number);
    Value(int number) : Value(static_cast<double>(number)) {}
    Value(long long number);
    Value(std::string text) : text_(std::move(text)) {}
    Value(const char* text) : text_(text) {}

    /// The number the text reads as, or 0.
    double DoubleValue() const;
    /// The integer the text reads as (a fraction is cut off), or 0.
    long long LongValue() const;
    /// True for "true" (any case) and for a nonzero number.
    bool BooleanValue() const;
    const std::string& StringValue() const { return text_; }
    ValueSource Source() const { return source_; }

private:
    friend class RemoteConfig;
    std::string text_;
    ValueSource source_ = ValueSource::Static;
};

enum class FetchStatus { Success, Failure, Pending };
enum class FetchFailureReason { None, Error, Throttled };

struct ConfigInfo {
    FetchStatus LastFetchStatus = FetchStatus::Pending;
    FetchFailureReason LastFetchFailureReason = FetchFailureReason::None;
    double FetchTime = 0;         // UTC seconds of the last successful fetch, 0 before one
    double ThrottledEndTime = 0;  // UTC seconds; set by a throttled fetch
};

/// The handle of one fetch. Continuations run on the fetch's worker thread when it ends.
class FetchTask {
public:
    struct State;
    explicit FetchTask(std::shared_ptr<State> state) : state_(std::move(state)) {}

    /// Runs fn with this task when the fetch ends; at once, on the calling thread, if it already has.
    void ContinueWith(std::function<void(const FetchTask&)> fn) const;
    bool IsCompleted() const;
    /// Completed and the fetch failed (an error, a throttle or a broken source file).
    bool IsFaulted() const;
    /// Abandoned by Reset before it ended; its continuations never run.
    bool IsCanceled() const;

private:
    std::shared_ptr<State> state_;
};

class RemoteConfig {
public:
    /// Replaces the defaults GetValue falls back to.
    static void SetDefaults(std::map<std::string, Value> defaults);
    /// Starts a fetch. The cache expiration is accepted for interface parity; every fetch reads the source.
    static FetchTask FetchAsync(double cacheExpirationSeconds);
    static ConfigInfo Info();
    /// Makes the last fetched values current. False when nothing new was fetched since the last activation.
    static bool ActivateFetched();
    /// The current value for key, else its default, else an empty static value.
    static Value GetValue(const std::string& key);

    /// Once a frame, main thread: finishes every fetch whose completion time has come, waiting
    /// for its continuations to return.
    static void Pump();
    /// Registers the "remote." automation values; main thread, once at start-up.
    static void RegisterAutomation();
    /// Abandons pending fetches (joining their threads) and forgets values, overrides and hooks.
    static void Reset();

    /// Seconds of real time between a request and its completion.
    static constexpr double kFetchDelay = 0.2;
    /// How far past its completion a throttled fetch puts ThrottledEndTime.
    static constexpr double kThrottleSeconds = 60;
};

} // namespace sdk
