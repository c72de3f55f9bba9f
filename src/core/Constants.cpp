/*
 * Resets the process-wide state and gives access to it as text, by field name. The table kFields
 * pairs each name with a getter and a setter generated from the field's address, and the overloads
 * of ToText and FromText choose the conversion from the field's type. ConstantsGet and
 * ConstantsSet look names up in that table, and a static initialiser at the end publishes the same
 * names to the engine's table of static fields.
 */
#include "core/Constants.h"

#include <charconv>
#include <cstdint>
#include <limits>

#include "platform/engine/StaticFields.h"

namespace game {

// Kept by hand: a mutable field added to the class needs a line here with the same value as its
// initialiser. The key names are const and so cannot appear.
void Constants::ResetToInitialValues() {
    fired = false;
    gamePause = false;
    mountainLevelSelected = 0;
    desertLevelSelected = 0;
    zombieLevelSelected = 0;
    levelSelected = 0;
    gunSelected = 0;
    totalEnemies = 0;
    killCounter = 0;
    headShotCounter = 0;
    totalPrisoners = 0;
    prisonerRescuedCounter = 0;
    nextClick = 0;
    zombiesInCover = 0;
    totalCovers = 0;
    coverIndex = 0;
    tempKillCounter = 0;
    transparent = false;
    headShotDetect = false;
    haveChip = false;
    computerHack = false;
    modeSelected = "Mountain";
}

namespace {

// Integers print with to_string rather than FormatNumber: shortest float text would turn
// 1000000 into "1e+06". There are no float fields.
std::string ToText(bool v) { return v ? "true" : "false"; }
std::string ToText(int32_t v) { return std::to_string(v); }
std::string ToText(const std::string& v) { return v; }

// Accepts exactly these four spellings, in lower case, and leaves v untouched on failure.
bool FromText(bool& v, std::string_view s, std::string& err) {
    if (s == "true" || s == "1") { v = true; return true; }
    if (s == "false" || s == "0") { v = false; return true; }
    err = "expected true or false, got '" + std::string(s) + "'";
    return false;
}

bool FromText(int32_t& v, std::string_view s, std::string& err) {
    // Parsed as 64 bits so that 2147483648 is read in full and then refused for its range, not as
    // malformed text.
    long long x = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), x);
    // On overflow from_chars still moves ptr past the digits, so 99999999999999999999 gets through
    // this test and is reported below as not fitting. "12x" stops at the x and fails here, and so
    // does "+5", since from_chars takes no plus sign.
    if (s.empty() || r.ec == std::errc::invalid_argument || r.ptr != s.data() + s.size()) {
        err = "expected a whole number, got '" + std::string(s) + "'";
        return false;
    }
    // Truncating would store a different number than the one asked for.
    if (r.ec == std::errc::result_out_of_range || x < std::numeric_limits<int32_t>::min() ||
        x > std::numeric_limits<int32_t>::max()) {
        err = "'" + std::string(s) + "' does not fit a 32-bit integer";
        return false;
    }
    v = static_cast<int32_t>(x);
    return true;
}

bool FromText(std::string& v, std::string_view s, std::string&) {
    v = std::string(s);
    return true;
}

// Chosen for the key names, because a const string cannot bind to the reference above; this lets
// Set compile for each table entry. The text has no subject because ConstantsSet puts
// "Constants.FIELD: " in front.
bool FromText(const std::string&, std::string_view, std::string& err) {
    err = "is a preference key name and never changes";
    return false;
}

// Plain function pointers need no captured state, which lets the table be constexpr and ready
// before any static initialiser runs.
struct Accessor {
    std::string_view name;
    std::string (*get)();
    bool (*set)(std::string_view text, std::string& err);
};

// The field's address is a template argument, so each field gets its own function.
template <auto* Field>
std::string Get() {
    return ToText(*Field);
}

template <auto* Field>
bool Set(std::string_view text, std::string& err) {
    return FromText(*Field, text, err);
}

// The text of f becomes the public name, so renaming a field also changes the name a caller must
// ask for.
#define LONGSHOT_CONSTANT(f) Accessor{#f, &Get<&Constants::f>, &Set<&Constants::f>}

// A field missing from this list cannot be reached by name, and the order here is the order
// ConstantsFieldNames returns.
constexpr Accessor kFields[] = {
    LONGSHOT_CONSTANT(fired),
    LONGSHOT_CONSTANT(gamePause),
    LONGSHOT_CONSTANT(lastLevelUnlock),
    LONGSHOT_CONSTANT(DesertlastLevelUnlock),
    LONGSHOT_CONSTANT(ZombielastLevelUnlock),
    LONGSHOT_CONSTANT(mountainLevelSelected),
    LONGSHOT_CONSTANT(desertLevelSelected),
    LONGSHOT_CONSTANT(zombieLevelSelected),
    LONGSHOT_CONSTANT(levelSelected),
    LONGSHOT_CONSTANT(gunSelected),
    LONGSHOT_CONSTANT(totalEnemies),
    LONGSHOT_CONSTANT(killCounter),
    LONGSHOT_CONSTANT(headShotCounter),
    LONGSHOT_CONSTANT(totalPrisoners),
    LONGSHOT_CONSTANT(prisonerRescuedCounter),
    LONGSHOT_CONSTANT(nextClick),
    LONGSHOT_CONSTANT(zombiesInCover),
    LONGSHOT_CONSTANT(totalCovers),
    LONGSHOT_CONSTANT(coverIndex),
    LONGSHOT_CONSTANT(tempKillCounter),
    LONGSHOT_CONSTANT(totalCoins),
    LONGSHOT_CONSTANT(musicPref),
    LONGSHOT_CONSTANT(soundPref),
    LONGSHOT_CONSTANT(gun2),
    LONGSHOT_CONSTANT(gun1),
    LONGSHOT_CONSTANT(gun3),
    LONGSHOT_CONSTANT(gun0),
    LONGSHOT_CONSTANT(Rifles2),
    LONGSHOT_CONSTANT(Rifles1),
    LONGSHOT_CONSTANT(Rifles3),
    LONGSHOT_CONSTANT(Rifles0),
    LONGSHOT_CONSTANT(transparent),
    LONGSHOT_CONSTANT(headShotDetect),
    LONGSHOT_CONSTANT(haveChip),
    LONGSHOT_CONSTANT(computerHack),
    LONGSHOT_CONSTANT(modeSelected),
};

#undef LONGSHOT_CONSTANT

const Accessor* Find(std::string_view field) {
    for (const Accessor& a : kFields)
        if (a.name == field) return &a;
    return nullptr;
}

} // namespace

const std::vector<std::string_view>& ConstantsFieldNames() {
    // Built on the first call, which makes it usable from the static initialiser below.
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> v;
        for (const Accessor& a : kFields) v.push_back(a.name);
        return v;
    }();
    return names;
}

// out is left untouched when the name is unknown.
bool ConstantsGet(std::string_view field, std::string& out) {
    const Accessor* a = Find(field);
    if (!a) return false;
    out = a->get();
    return true;
}

bool ConstantsSet(std::string_view field, std::string_view text, std::string& err) {
    const Accessor* a = Find(field);
    if (!a) {
        err = "Constants has no field '" + std::string(field) + "'";
        return false;
    }
    // The parser's reason is collected apart so the field can be named first: setting killCounter
    // to abc gives "Constants.killCounter: expected a whole number, got 'abc'".
    std::string why;
    if (a->set(text, why)) return true;
    err = "Constants." + std::string(field) + ": " + why;
    return false;
}

namespace {
// The automation driver reaches the global state as "Constants.FIELD" through the engine's table
// of static fields; the range and read-only checks stay ours.
[[maybe_unused]] const bool registered = [] {
    for (std::string_view name : ConstantsFieldNames()) {
        engine::StaticFields::Accessor a;
        a.name = "Constants." + std::string(name);
        a.typeName = "Constants";
        // The closures outlive the loop, so each captures its own string, and without the prefix,
        // since ConstantsGet and ConstantsSet look up the bare name.
        std::string field(name);
        a.get = [field] {
            std::string out;
            // The result can be ignored: the name came from the table, so the lookup succeeds.
            ConstantsGet(field, out);
            return out;
        };
        a.set = [field](std::string_view text, std::string& err) { return ConstantsSet(field, text, err); };
        engine::StaticFields::Add(std::move(a));
    }
    return true;
}();
} // namespace

} // namespace game
