/*
 * Turns calls from the game into sdk::Analytics::LogEvent, copying the text views into strings on
 * the way. The level calls send their text unchanged as the event name, so the caller composes it
 * first.
 */
#include "analytics/CustomAnalytics.h"

#include "platform/sdk/Analytics.h"

namespace game {

namespace {
// Building a string_view from a null pointer is undefined behaviour, so null is turned into an
// empty view here.
std::string_view OrEmpty(const char* text) { return text ? std::string_view(text) : std::string_view(); }
} // namespace

std::string LevelEventName(std::string_view prefix, int level) { return std::string(prefix) + std::to_string(level); }

void CustomAnalytics::logDesignEvent(std::string_view eventName) { sdk::Analytics::LogEvent(std::string(eventName)); }

void CustomAnalytics::logLevelStarted(std::string_view levelNo) { sdk::Analytics::LogEvent(std::string(levelNo)); }
// A string literal picks this overload; OrEmpty's view then selects the other one, so the call
// does not recurse.
void CustomAnalytics::logLevelStarted(const char* levelNo) { logLevelStarted(OrEmpty(levelNo)); }

void CustomAnalytics::logLevelFailed(std::string_view levelNo) { sdk::Analytics::LogEvent(std::string(levelNo)); }
void CustomAnalytics::logLevelFailed(const char* levelNo) { logLevelFailed(OrEmpty(levelNo)); }

void CustomAnalytics::logLevelCompleted(std::string_view levelNo) { sdk::Analytics::LogEvent(std::string(levelNo)); }
void CustomAnalytics::logLevelCompleted(const char* levelNo) { logLevelCompleted(OrEmpty(levelNo)); }

void CustomAnalytics::earn_virtual_currency(std::string_view currency, long long amount) {
    sdk::Analytics::LogEvent("earn_virtual_currency", std::string(currency), amount);
}

void CustomAnalytics::upgrade_item(std::string_view name, std::string_view details) {
    sdk::Analytics::LogEvent("item_updrade", std::string(name), std::string(details));
}

void CustomAnalytics::spent_virtual_currency(std::string_view, long long) {}

} // namespace game
