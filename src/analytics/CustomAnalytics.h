#pragma once
// The game's analytics events, named as the reports expect them. Nothing here fails: an event that
// cannot be written is the service's to report.
#include <string>
#include <string_view>

namespace game {

/// "level_" + 3 gives "level_3": the level number is attached without a separator.
std::string LevelEventName(std::string_view prefix, int level);

class CustomAnalytics {
public:
    CustomAnalytics() = delete;

    static constexpr std::string_view kLevelStarted = "level_";
    static constexpr std::string_view kLevelFailed = "level_failed";
    static constexpr std::string_view kLevelCompleted = "level_complete";

    static void logDesignEvent(std::string_view eventName);
    // One event named by the text (see LevelEventName); a null text sends an empty name.
    static void logLevelStarted(std::string_view levelNo);
    static void logLevelStarted(const char* levelNo);
    static void logLevelFailed(std::string_view levelNo);
    static void logLevelFailed(const char* levelNo);
    static void logLevelCompleted(std::string_view levelNo);
    static void logLevelCompleted(const char* levelNo);
    static void earn_virtual_currency(std::string_view currency, long long amount);
    /// Sent as "item_updrade", the name the reports were set up with.
    static void upgrade_item(std::string_view name, std::string_view details);
    /// Not reported.
    static void spent_virtual_currency(std::string_view currency, long long amount);
};

} // namespace game
