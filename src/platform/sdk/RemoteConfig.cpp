/*
 * Serves settings as text from two layers, activated remote values over defaults, and simulates
 * fetching the remote ones. FetchAsync starts a worker thread that sleeps until Pump finds its
 * delay over, hands it the failure mode and overrides, and joins it. The worker reads the source
 * file, stores the result as fetched and runs the task's continuations. GetValue sees those values
 * only after ActivateFetched. The store, the pending list and each task have their own mutex, and
 * no thread here holds two of them at once.
 */
#include "platform/sdk/RemoteConfig.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>
#include <utility>
#include <vector>

#include "platform/engine/AutomationHooks.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Debug.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/Settings.h"
#include "platform/engine/Time.h"
#include "platform/engine/UserData.h"

namespace sdk {

namespace {

enum class FailMode { None, Error, Throttled };

using TextMap = std::map<std::string, std::string>;

// Whole-text number parsing: "15", "0.5", " 2" is not a number.
bool ParseDouble(const std::string& text, double& out) {
    if (text.empty()) return false;
    auto res = std::from_chars(text.data(), text.data() + text.size(), out);
    // For "5x" parsing stops at the x, so this is false although out already holds 5. Callers must
    // test the result before using out.
    return res.ec == std::errc() && res.ptr == text.data() + text.size();
}

} // namespace

// ---- values ----------------------------------------------------------------------------------

Value::Value(double number) : text_(engine::FormatNumber(number)) {}
Value::Value(long long number) : text_(std::to_string(number)) {}

double Value::DoubleValue() const {
    double v = 0;
    return ParseDouble(text_, v) ? v : 0;
}

// Whole integers are parsed directly because a double is exact only up to 2^53: "9007199254740993"
// would lose its last digit. Other numbers go through a double and are cut toward zero, so "2.7"
// gives 2 and "1e3" gives 1000. Text that is no finite number gives 0.
long long Value::LongValue() const {
    long long n = 0;
    auto res = std::from_chars(text_.data(), text_.data() + text_.size(), n);
    if (!text_.empty() && res.ec == std::errc() && res.ptr == text_.data() + text_.size()) return n;
    double v = 0;
    if (!ParseDouble(text_, v) || !std::isfinite(v)) return 0;
    // Out-of-range doubles would be undefined to convert; clamp them.
    constexpr double kMax = 9.2233720368547748e18;
    // kMax is 2^63, one more than the largest long long, so equality must clamp too. "1e30" gives
    // the maximum.
    if (v >= kMax) return std::numeric_limits<long long>::max();
    if (v <= -kMax) return std::numeric_limits<long long>::min();
    return static_cast<long long>(v);
}

// True for "true" in any letter case and for non-zero numbers such as "1" or "0.5". "yes", "0" and
// empty text are false.
bool Value::BooleanValue() const {
    std::string lower = text_;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower == "true") return true;
    double v = 0;
    return ParseDouble(text_, v) && v != 0;
}

// ---- fetch tasks -----------------------------------------------------------------------------

struct FetchTask::State {
    // Guards the flags and the continuations. The job fields further down are written under it
    // before released is set; after that the worker reads them without the lock.
    std::mutex m;
    std::condition_variable cv;
    bool released = false;
    bool cancelled = false;
    bool completed = false;
    bool faulted = false;
    std::vector<std::function<void(const FetchTask&)>> continuations;
    // Fixed on the main thread: the source when asked for, the rest when Pump releases the fetch.
    std::filesystem::path source;
    FailMode mode = FailMode::None;
    TextMap overrides;
    double utcNow = 0;
};

// Before completion fn is queued and later runs on the worker thread; after completion it runs at
// once on the calling thread; on a cancelled task it is dropped. It is called outside the lock, so
// it can query the same task without deadlock.
void FetchTask::ContinueWith(std::function<void(const FetchTask&)> fn) const {
    {
        std::lock_guard lock(state_->m);
        if (state_->cancelled) return;
        if (!state_->completed) {
            state_->continuations.push_back(std::move(fn));
            return;
        }
    }
    fn(*this);
}

// Stays false for a cancelled task, because its worker leaves before completing.
bool FetchTask::IsCompleted() const {
    std::lock_guard lock(state_->m);
    return state_->completed;
}

bool FetchTask::IsFaulted() const {
    std::lock_guard lock(state_->m);
    return state_->completed && state_->faulted;
}

bool FetchTask::IsCanceled() const {
    std::lock_guard lock(state_->m);
    return state_->cancelled;
}

// ---- service state ---------------------------------------------------------------------------

namespace {

// Values and the fetch report: read by continuations on the worker thread, so always under the lock.
struct Store {
    std::mutex m;
    TextMap defaults;
    TextMap active;
    TextMap fetched;
    // Set by a successful fetch and cleared by ActivateFetched, so one fetch is activated once.
    bool fetchedWaiting = false;
    ConfigInfo info;
    // Values set by the automation. They are laid over the source when a fetch is released and do
    // not touch the active values directly.
    TextMap overrides;
    FailMode failMode = FailMode::None;
};

Store& TheStore() {
    static Store s;
    return s;
}

// Owns its thread, which must be joined before the entry is destroyed: destroying a joinable
// std::thread ends the process.
struct PendingFetch {
    std::shared_ptr<FetchTask::State> task;
    double due = 0;
    std::thread worker;
};

// Cancels all fetches before joining the first, so the workers wind down together. The flag is set
// under the task's lock; otherwise a worker between its check and its sleep could miss the
// wake-up. Continuations of these fetches never run.
void CancelAndJoin(std::vector<PendingFetch>& fetches) {
    for (auto& f : fetches) {
        {
            std::lock_guard lock(f.task->m);
            f.task->cancelled = true;
        }
        f.task->cv.notify_all();
    }
    for (auto& f : fetches)
        if (f.worker.joinable()) f.worker.join();
    fetches.clear();
}

// Workers still waiting at exit are cancelled, so no joinable thread is destroyed.
struct Pending {
    std::mutex m;
    std::vector<PendingFetch> fetches;
    ~Pending() { CancelAndJoin(fetches); }
};

Pending& ThePending() {
    static Pending p;
    return p;
}

// Zero means the "remote." handler is not registered.
int automationId = 0;

const char* FailModeName(FailMode mode) {
    switch (mode) {
        case FailMode::Error: return "error";
        case FailMode::Throttled: return "throttled";
        case FailMode::None: break;
    }
    return "none";
}

// A relative setting is taken from the data folder: "remote.json" means DataDir()/remote.json. An
// empty path means no source is set, which ReadSource treats as an empty source.
std::filesystem::path SourcePath() {
    std::string setting = engine::Settings::GetString("remoteConfig.source");
    if (setting.empty()) return {};
    std::filesystem::path p(setting);
    return p.is_absolute() ? p : engine::UserData::DataDir() / p;
}

// The source file's values as text. A missing file is an empty source, not an error.
bool ReadSource(const std::filesystem::path& file, TextMap& out, std::string& err) {
    out.clear();
    std::error_code ec;
    if (file.empty() || !std::filesystem::exists(file, ec)) return true;
    nlohmann::json doc;
    if (!engine::SceneLoader::ReadJson(file.string(), doc, err)) return false;
    if (!doc.is_object()) {
        err = file.string() + ":1:1: expected a JSON object of remote values";
        return false;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const auto& v = it.value();
        // Each value is reduced to text, so true becomes "true" and 15 becomes "15". Unsigned
        // integers have their own branch because those above the long long range, such as
        // 18446744073709551615, would not survive the signed one.
        if (v.is_string())
            out[it.key()] = v.get<std::string>();
        else if (v.is_boolean())
            out[it.key()] = v.get<bool>() ? "true" : "false";
        else if (v.is_number_integer())
            out[it.key()] = v.is_number_unsigned() ? std::to_string(v.get<unsigned long long>())
                                                   : std::to_string(v.get<long long>());
        else if (v.is_number())
            out[it.key()] = engine::FormatNumber(v.get<double>());
        else {
            // A null, array or object fails the whole read. Keys met earlier are already in out,
            // so callers must discard it on false.
            err = file.string() + ": value of '" + it.key() + "' must be a number, a string or a boolean";
            return false;
        }
    }
    return true;
}

// Worker side of a fetch, after Pump released it. False when the fetch failed.
bool CompleteFetch(const FetchTask::State& job) {
    Store& s = TheStore();
    // A forced failure returns before the source is read. The previously fetched values,
    // fetchedWaiting and FetchTime keep what the last success left.
    if (job.mode != FailMode::None) {
        std::lock_guard lock(s.m);
        s.info.LastFetchStatus = FetchStatus::Failure;
        s.info.LastFetchFailureReason =
            job.mode == FailMode::Throttled ? FetchFailureReason::Throttled : FetchFailureReason::Error;
        if (job.mode == FailMode::Throttled) s.info.ThrottledEndTime = job.utcNow + RemoteConfig::kThrottleSeconds;
        return false;
    }
    TextMap values;
    std::string err;
    if (!ReadSource(job.source, values, err)) {
        engine::Debug::LogError("RemoteConfig: " + err);
        std::lock_guard lock(s.m);
        s.info.LastFetchStatus = FetchStatus::Failure;
        s.info.LastFetchFailureReason = FetchFailureReason::Error;
        return false;
    }
    // Applied last, so an override wins over the source's value for the same key and can add a key
    // the source lacks.
    for (auto& [key, text] : job.overrides) values[key] = text;
    // Taken only after the file is read, so readers of the store do not wait for the disk. Values
    // and report then change in one step.
    std::lock_guard lock(s.m);
    // Replaces the whole earlier result: a second fetch before activation is not merged with the
    // first.
    s.fetched = std::move(values);
    s.fetchedWaiting = true;
    s.info.LastFetchStatus = FetchStatus::Success;
    s.info.LastFetchFailureReason = FetchFailureReason::None;
    s.info.FetchTime = job.utcNow;
    return true;
}

void RunWorker(std::shared_ptr<FetchTask::State> task) {
    {
        std::unique_lock lock(task->m);
        // The condition is tested before sleeping too, so a release or cancel that came before the
        // worker got here is not lost.
        task->cv.wait(lock, [&] { return task->released || task->cancelled; });
        if (task->cancelled) return;
    }
    // Only Pump writes the job's fields, before releasing; the main thread is now waiting on us.
    bool ok = CompleteFetch(*task);
    std::vector<std::function<void(const FetchTask&)>> continuations;
    {
        // Completing and taking the list under one lock leaves no gap: a concurrent ContinueWith
        // either gets into this list or sees completed and runs its handler itself.
        std::lock_guard lock(task->m);
        task->completed = true;
        task->faulted = !ok;
        continuations = std::move(task->continuations);
    }
    FetchTask handle(task);
    // Runs in the order added and without the task's lock. An exception must not escape a
    // continuation, as leaving a thread's function that way ends the process.
    for (auto& fn : continuations) fn(handle);
}

} // namespace

// ---- service ---------------------------------------------------------------------------------

void RemoteConfig::SetDefaults(std::map<std::string, Value> defaults) {
    // Replaces the whole set: a default missing from the new map is gone. Active remote values are
    // not touched.
    Store& s = TheStore();
    std::lock_guard lock(s.m);
    s.defaults.clear();
    for (auto& [key, value] : defaults) s.defaults[key] = std::move(value.text_);
}

// The argument is ignored, so each call queues a new fetch, even right after a successful one.
FetchTask RemoteConfig::FetchAsync(double /*cacheExpirationSeconds*/) {
    auto task = std::make_shared<FetchTask::State>();
    // Fixed at the request, so a change of the setting during the delay affects later fetches
    // only.
    task->source = SourcePath();
    {
        Store& s = TheStore();
        std::lock_guard lock(s.m);
        s.info.LastFetchStatus = FetchStatus::Pending;
        s.info.LastFetchFailureReason = FetchFailureReason::None;
    }
    Pending& p = ThePending();
    std::lock_guard lock(p.m);
    // The thread starts now but sleeps until Pump releases it. The worker, the list entry and the
    // returned handle share the task, which lives as long as the last of them.
    p.fetches.push_back({task, engine::Time::realtimeAsDouble + kFetchDelay, std::thread(RunWorker, task)});
    return FetchTask(task);
}

ConfigInfo RemoteConfig::Info() {
    Store& s = TheStore();
    std::lock_guard lock(s.m);
    return s.info;
}

// True only when a fetch has succeeded since the last activation; a repeated call returns false
// and changes nothing.
bool RemoteConfig::ActivateFetched() {
    Store& s = TheStore();
    std::lock_guard lock(s.m);
    if (!s.fetchedWaiting) return false;
    // The active set is replaced, not merged, so a key the new source no longer has falls back to
    // its default.
    s.active = s.fetched;
    s.fetchedWaiting = false;
    return true;
}

// With default "5" and active "7" the result is "7" marked Remote; without the active entry it is
// "5" marked Default. An unknown key returns a default-constructed Value.
Value RemoteConfig::GetValue(const std::string& key) {
    Store& s = TheStore();
    std::lock_guard lock(s.m);
    Value v;
    if (auto it = s.active.find(key); it != s.active.end()) {
        v.text_ = it->second;
        v.source_ = ValueSource::Remote;
    } else if (auto d = s.defaults.find(key); d != s.defaults.end()) {
        v.text_ = d->second;
        v.source_ = ValueSource::Default;
    }
    return v;
}

void RemoteConfig::Pump() {
    // Summed frame deltas (12 x 1/60) fall just short of 0.2; that frame still counts as due.
    const double now = engine::Time::realtimeAsDouble + 1e-9;
    std::vector<PendingFetch> due;
    {
        Pending& p = ThePending();
        std::lock_guard lock(p.m);
        // Moves the fetches still waiting to the front and the due ones to the back, each group in
        // request order. The back part is then taken out of the list. The lock ends with this
        // block, so a continuation run below can call FetchAsync; that new fetch waits for a later
        // Pump.
        auto split = std::stable_partition(p.fetches.begin(), p.fetches.end(),
                                           [&](const PendingFetch& f) { return f.due > now; });
        due.assign(std::make_move_iterator(split), std::make_move_iterator(p.fetches.end()));
        p.fetches.erase(split, p.fetches.end());
    }
    if (due.empty()) return;
    FailMode mode;
    TextMap overrides;
    {
        // Read at release, not at request, so a failure mode set during the delay still applies.
        // One copy serves all fetches due in this call, even if a continuation changes the
        // settings meanwhile.
        Store& s = TheStore();
        std::lock_guard lock(s.m);
        mode = s.failMode;
        overrides = s.overrides;
    }
    const double utc = engine::Clock::utcNow().secondsSinceEpoch;
    // One at a time and in request order, so their output never interleaves.
    for (auto& f : due) {
        {
            std::lock_guard lock(f.task->m);
            f.task->mode = mode;
            f.task->overrides = overrides;
            f.task->utcNow = utc;
            // Set last and under the lock, as it allows the worker to read the fields above.
            f.task->released = true;
        }
        f.task->cv.notify_all();
        // Blocks the main thread until the worker has run its continuations, so these must not
        // wait for something the main thread has yet to do.
        f.worker.join();
    }
}

void RemoteConfig::RegisterAutomation() {
    if (automationId != 0) return;
    engine::AutomationHooks::ValueHandler handler;
    handler.get = [](std::string_view name, std::string& out, std::string& err) {
        // Names are expected to start with the prefix: "remote.speed" gives the key "speed". The
        // key "fail" is reserved for the failure mode, so a source value of that name cannot be
        // read here.
        std::string key(name.substr(std::string_view("remote.").size()));
        Store& s = TheStore();
        if (key == "fail") {
            std::lock_guard lock(s.m);
            out = FailModeName(s.failMode);
            return true;
        }
        {
            // This block releases the lock before the source file is read.
            std::lock_guard lock(s.m);
            if (auto it = s.overrides.find(key); it != s.overrides.end()) {
                out = it->second;
                return true;
            }
        }
        // Without an override the answer comes from the file as it is now, not from the fetched or
        // active values.
        TextMap values;
        std::filesystem::path file = SourcePath();
        if (!ReadSource(file, values, err)) return false;
        if (auto it = values.find(key); it == values.end()) {
            err = "the remote-configuration source has no value '" + key + "'";
            return false;
        } else {
            out = it->second;
        }
        return true;
    };
    handler.set = [](std::string_view name, std::string_view value, std::string& err) {
        std::string key(name.substr(std::string_view("remote.").size()));
        Store& s = TheStore();
        std::lock_guard lock(s.m);
        if (key == "fail") {
            if (value == "none")
                s.failMode = FailMode::None;
            else if (value == "error")
                s.failMode = FailMode::Error;
            else if (value == "throttled")
                s.failMode = FailMode::Throttled;
            else {
                err = "remote.fail takes none, error or throttled";
                return false;
            }
            return true;
        }
        // Not visible to GetValue at once: it takes a fetch released after this and an
        // ActivateFetched.
        s.overrides[key] = std::string(value);
        return true;
    };
    automationId = engine::AutomationHooks::AddValue("remote.", std::move(handler));
}

void RemoteConfig::Reset() {
    std::vector<PendingFetch> fetches;
    {
        Pending& p = ThePending();
        std::lock_guard lock(p.m);
        // Taken out under the lock and joined after it is released, so the list is not locked
        // while waiting for threads.
        fetches = std::move(p.fetches);
        p.fetches.clear();
    }
    // Must come before the store is cleared, so that the workers taken from the list have ended by
    // then.
    CancelAndJoin(fetches);
    {
        Store& s = TheStore();
        std::lock_guard lock(s.m);
        s.defaults.clear();
        s.active.clear();
        s.fetched.clear();
        s.fetchedWaiting = false;
        s.info = ConfigInfo{};
        s.overrides.clear();
        s.failMode = FailMode::None;
    }
    // Removing the handler and zeroing the id lets RegisterAutomation register again.
    if (automationId != 0) engine::AutomationHooks::Remove(automationId);
    automationId = 0;
}

} // namespace sdk
