/*
 * Keeps callbacks for named values, command words and aim changes, and finds or calls them on
 * request. Additions are appended, so list order is registration order, and both lookups lean on
 * it to let a later registration win a tie. One counter numbers all three lists, which lets a
 * single Remove serve them without knowing the kind. The lists are plain globals with no locking.
 */
#include "platform/engine/AutomationHooks.h"

#include <utility>

namespace engine {

namespace {
struct ValueEntry {
    int id;
    std::string prefix;
    AutomationHooks::ValueHandler handler;
};
struct CommandEntry {
    int id;
    std::string word;
    AutomationHooks::CommandHandler handler;
};
std::vector<ValueEntry> values;
std::vector<CommandEntry> commands;
std::vector<std::pair<int, AutomationHooks::AimListener>> aimListeners;
int nextId = 1;

bool Matches(const std::string& prefix, std::string_view name) {
    // With the prefix "ads.fail." the name "ads.fail.x" matches but the bare "ads.fail." does not,
    // since something must follow the dot.
    if (!prefix.empty() && prefix.back() == '.') return name.size() > prefix.size() && name.starts_with(prefix);
    return name == prefix;
}
} // namespace

int AutomationHooks::AddValue(std::string prefix, ValueHandler handler) {
    values.push_back({nextId, std::move(prefix), std::move(handler)});
    return nextId++;
}

int AutomationHooks::AddCommand(std::string word, CommandHandler handler) {
    commands.push_back({nextId, std::move(word), std::move(handler)});
    return nextId++;
}

int AutomationHooks::AddAimListener(AimListener listener) {
    aimListeners.emplace_back(nextId, std::move(listener));
    return nextId++;
}

void AutomationHooks::Remove(int id) {
    std::erase_if(values, [id](auto& e) { return e.id == id; });
    std::erase_if(commands, [id](auto& e) { return e.id == id; });
    std::erase_if(aimListeners, [id](auto& e) { return e.first == id; });
}

const AutomationHooks::ValueHandler* AutomationHooks::FindValue(std::string_view name) {
    // Longest prefix; among equals the latest registration.
    const ValueEntry* best = nullptr;
    for (auto& e : values)
        if (Matches(e.prefix, name) && (!best || e.prefix.size() >= best->prefix.size())) best = &e;
    // Points into the vector, so use it before the next AddValue or Remove, which may move or
    // erase the entry.
    return best ? &best->handler : nullptr;
}

const AutomationHooks::CommandHandler* AutomationHooks::FindCommand(std::string_view word) {
    // The latest registration wins, so a service restarted in a new scene replaces the old one.
    for (auto it = commands.rbegin(); it != commands.rend(); ++it)
        if (it->word == word) return &it->handler;
    return nullptr;
}

bool AutomationHooks::HasAimListener() { return !aimListeners.empty(); }

void AutomationHooks::NotifyAim(float yaw, float pitch) {
    auto listeners = aimListeners;  // a listener may remove itself
    // A listener removed by an earlier one in this round still runs, because the copy holds it.
    for (auto& [id, fn] : listeners) fn(yaw, pitch);
}

} // namespace engine
