#pragma once
// The game's remote values (how long between interstitials, ...) over the remote-configuration
// service: defaults, one fetch at start-up, and the gate that spaces adverts out on the UTC clock.
// Not a component: one object for the process, made on first use.
//
// Main thread, except FetchComplete and log, which the fetch's worker thread calls.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/sdk/RemoteConfig.h"

namespace game {

class RemoteValues : public std::enable_shared_from_this<RemoteValues> {
public:
    static constexpr const char* kShowAd = "ShowAd";
    static constexpr const char* kAdDelay = "AdDelay";  // seconds between adverts the gate lets through
    static constexpr double kCacheExpirationSeconds = 5 * 3600.0;

    /// UTC seconds when the gate last opened (or start-up).
    static inline double Time1ForAds = 0;

    bool is_initialized = false;
    std::map<std::string, sdk::Value> defaults;

    static RemoteValues& Instance();
    /// Forgets the object and the gate's time (tests, a fresh run). A fetch still running keeps
    /// the old object alive until its report is written.
    static void Reset();

    /// Once: defaults, the gate's start time, the fetch.
    void iniliaze();
    void FetchDataAsync();
    /// The fetch's report on the console; activates what a successful fetch brought. Worker thread.
    void FetchComplete(const sdk::FetchTask& task);

    static sdk::Value getRemoteValue(const std::string& key);
    /// "RemoteConfig::" + message on the console. Any thread.
    static void log(std::string_view message);

    static void setTime1ForAds();
    /// True when more than AdDelay seconds have passed since the gate last opened; it then opens
    /// again from now.
    static bool isDealayCompleteForAds();

private:
    RemoteValues() = default;
    static inline std::shared_ptr<RemoteValues> _instance;
};

} // namespace game
