/*
 * Appends events to analytics.jsonl in the data folder and mirrors each one to the trace. The
 * public calls build a parameter object and a trace text and pass both to Send, which adds the
 * time and calls Append under the lock of one shared Log. The stream stays open between events;
 * Append closes it after a failure or a change of data folder, so the next event opens it afresh.
 */
#include "platform/sdk/Analytics.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/engine/Clock.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Trace.h"
#include "platform/engine/UserData.h"

namespace sdk {

namespace {

struct Log {
    std::mutex m;
    std::ofstream out;
    std::filesystem::path path;
    bool failureReported = false;  // one console line per run of failures, not one per event
};

Log& TheLog() {
    static Log log;
    return log;
}

// Stays silent until a successful write or Reset clears the flag, so a full disk gives one console
// line.
void ReportFailure(Log& log, const std::string& what) {
    if (log.failureReported) return;
    log.failureReported = true;
    engine::Debug::LogError("Analytics: " + what);
}

// Caller holds log.m.
void Append(Log& log, const std::string& line) {
    // Worked out anew for each event, so a changed data folder closes the old file and this line
    // goes to the new one.
    std::filesystem::path path = engine::UserData::DataDir() / "analytics.jsonl";
    if (log.out.is_open() && path != log.path) log.out.close();
    if (!log.out.is_open()) {
        // The error code is not read: if the folder is missing, the open below fails and is
        // reported there.
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        log.out.clear();
        log.out.open(path, std::ios::app | std::ios::binary);
        log.path = path;
        if (!log.out) {
            log.out.close();
            ReportFailure(log, path.string() + ": cannot be opened for writing");
            return;
        }
    }
    log.out << line << '\n';
    // Flushing per event makes a write error show in the check below, for the event that caused
    // it.
    log.out.flush();
    if (!log.out) {
        // Reopen on the next event rather than keep writing to a failed stream.
        log.out.close();
        ReportFailure(log, path.string() + ": write failed");
        return;
    }
    log.failureReported = false;
}

// LogEvent("level", "n", 3) stores {"event":"level","params":{"n":3},"time":...} and traces "level
// n=3". The trace line is written even when the file write failed, and after the lock is released.
void Send(const std::string& name, nlohmann::ordered_json params, const std::string& trace) {
    nlohmann::ordered_json line;
    line["event"] = name;
    line["params"] = std::move(params);
    {
        Log& log = TheLog();
        std::lock_guard lock(log.m);
        line["time"] = engine::Clock::utcNow().secondsSinceEpoch;
        // Replace keeps a stray invalid UTF-8 byte in a name from throwing out of dump().
        Append(log, line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    }
    engine::Trace::Event(trace);
}

} // namespace

void Analytics::LogEvent(const std::string& name) { Send(name, nlohmann::ordered_json::object(), name); }

void Analytics::LogEvent(const std::string& name, const std::string& paramName, const std::string& value) {
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    params[paramName] = value;
    Send(name, std::move(params), name + " " + paramName + "=" + value);
}

void Analytics::LogEvent(const std::string& name, const std::string& paramName, long long value) {
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    params[paramName] = value;
    Send(name, std::move(params), name + " " + paramName + "=" + std::to_string(value));
}

void Analytics::Reset() {
    Log& log = TheLog();
    std::lock_guard lock(log.m);
    log.out.close();
    log.out.clear();
    log.path.clear();
    log.failureReported = false;
}

} // namespace sdk
