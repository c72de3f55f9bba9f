#pragma once
// Where services plug into the automation driver without the engine knowing them: named values
// for `get`/`set` (the remote-configuration source answers "remote.", the advert service
// "ads.fail.", the audio clock "audio.stalled"), commands (`ads reward 5 coins`, `ads close`), and
// listeners told when `aim` turns the view (so a look control can keep the new aim).
// Main thread only.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AutomationHooks {
public:
    struct ValueHandler {
        /// name is the whole value name ("remote.coinMultiplier"). False with err when it cannot be read.
        std::function<bool(std::string_view name, std::string& out, std::string& err)> get;
        /// Null for read-only values. False with err when the value is refused.
        std::function<bool(std::string_view name, std::string_view value, std::string& err)> set;
    };
    /// words are the command's arguments after its first word ("reward", "5", "coins").
    using CommandHandler = std::function<bool(const std::vector<std::string>& words, std::string& err)>;
    /// Degrees: the camera's new yaw (about y) and pitch (about x, positive looks down).
    using AimListener = std::function<void(float yaw, float pitch)>;

    /// A prefix ending in '.' matches every name under it; otherwise the name must match exactly.
    /// Returns an id for Remove.
    static int AddValue(std::string prefix, ValueHandler handler);
    static int AddCommand(std::string word, CommandHandler handler);
    static int AddAimListener(AimListener listener);
    static void Remove(int id);

    /// The handler for a value name (longest matching prefix), or null.
    static const ValueHandler* FindValue(std::string_view name);
    static const CommandHandler* FindCommand(std::string_view word);
    static bool HasAimListener();
    static void NotifyAim(float yaw, float pitch);
};

} // namespace engine
