/*
 * Fetches the remote settings and decides whether enough time has passed for another advert.
 * iniliaze sets the defaults, stamps the time and starts the fetch, whose continuation activates
 * the new values when the service reports success. Readers go to the service for every value, so
 * isDealayCompleteForAds picks up a changed delay at its next call.
 */
#include "ads/RemoteValues.h"

#include "platform/engine/Clock.h"
#include "platform/engine/Debug.h"

namespace game {

namespace {
std::string UtcText(double secondsSinceEpoch) {
    return engine::Clock::FormatUtc(engine::Clock::FromSeconds(secondsSinceEpoch));
}
} // namespace

RemoteValues& RemoteValues::Instance() {
    if (!_instance) _instance.reset(new RemoteValues());
    return *_instance;
}

void RemoteValues::Reset() {
    _instance.reset();
    Time1ForAds = 0;
}

void RemoteValues::iniliaze() {
    // Later calls stop here, so they neither restart the advert delay nor fetch again.
    if (is_initialized) return;
    defaults = {{kShowAd, 0}, {kAdDelay, 15}};
    sdk::RemoteConfig::SetDefaults(defaults);
    setTime1ForAds();
    FetchDataAsync();
    is_initialized = true;
}

void RemoteValues::FetchDataAsync() {
    log("Fetching data...");
    sdk::FetchTask task = sdk::RemoteConfig::FetchAsync(kCacheExpirationSeconds);
    // Holds the object: Reset may drop it while the fetch is still running.
    task.ContinueWith([self = shared_from_this()](const sdk::FetchTask& done) { self->FetchComplete(done); });
}

void RemoteValues::FetchComplete(const sdk::FetchTask& task) {
    if (task.IsCanceled())
        log("Fetch canceled.");
    else if (task.IsFaulted())
        log("Fetch encountered an error.");
    else if (task.IsCompleted())
        log("Fetch completed successfully!");

    // The task's state above only picks a log line; whether the values are activated depends on
    // the status the service reports here.
    const sdk::ConfigInfo info = sdk::RemoteConfig::Info();
    switch (info.LastFetchStatus) {
        case sdk::FetchStatus::Success:
            sdk::RemoteConfig::ActivateFetched();
            log(engine::Concat("Remote data loaded and ready (last fetch time ", UtcText(info.FetchTime), ")."));
            break;
        case sdk::FetchStatus::Failure:
            if (info.LastFetchFailureReason == sdk::FetchFailureReason::Throttled)
                log("Fetch throttled until " + UtcText(info.ThrottledEndTime));
            else if (info.LastFetchFailureReason == sdk::FetchFailureReason::Error)
                log("Fetch failed for unknown reason");
            break;
        case sdk::FetchStatus::Pending: log("Latest Fetch call still pending."); break;
    }
}

sdk::Value RemoteValues::getRemoteValue(const std::string& key) {
    sdk::Value value = sdk::RemoteConfig::GetValue(key);
    log("Getting Remote Value for Key: " + key + " Value:" + value.StringValue());
    return value;
}

void RemoteValues::log(std::string_view message) { engine::Debug::Log("RemoteConfig::", message); }

void RemoteValues::setTime1ForAds() { Time1ForAds = engine::Clock::utcNow().secondsSinceEpoch; }

bool RemoteValues::isDealayCompleteForAds() {
    const double now = engine::Clock::utcNow().secondsSinceEpoch;
    const double secondsPassed = now - Time1ForAds;
    log(engine::Concat("Value for Ad Delay is:", getRemoteValue(kAdDelay).DoubleValue()));
    log(engine::Concat("Value for SecondsPassed is: ", secondsPassed));
    // The comparison is strict: with a delay of 15, exactly 15 seconds still gives false. A true
    // answer also restarts the wait, so asking twice in a row gives true and then false; call this
    // only when ready to act on it.
    if (secondsPassed > getRemoteValue(kAdDelay).DoubleValue()) {
        Time1ForAds = now;
        return true;
    }
    return false;
}

} // namespace game
