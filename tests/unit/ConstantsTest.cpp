/*
 * Checks access by name to the game's static fields: ConstantsGet turns a field into text,
 * ConstantsSet parses text into it, and ConstantsFieldNames lists the names. The fields are shared
 * by the whole process, so the fixture resets them before and after each test, and no test depends
 * on what another wrote. One table of initial values serves both the order check and the reset
 * check. Refused writes must name the field in the error and leave its value alone.
 */
#include "core/Constants.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

using game::Constants;
using game::ConstantsFieldNames;
using game::ConstantsGet;
using game::ConstantsSet;

namespace {

class ConstantsTest : public testing::Test {
protected:
    void SetUp() override { Constants::ResetToInitialValues(); }
    void TearDown() override { Constants::ResetToInitialValues(); }
};

// For fields that must exist: an unknown name fails the calling test and gives an empty string.
std::string Read(std::string_view field) {
    std::string out;
    EXPECT_TRUE(ConstantsGet(field, out)) << field;
    return out;
}

// The value is held as the text ConstantsGet gives, so a bool is "false" and a number "0".
struct Initial {
    std::string_view field;
    std::string_view text;
};

// Every field in declaration order with the value a fresh process holds.
const std::vector<Initial> kInitialValues = {
    {"fired", "false"},
    {"gamePause", "false"},
    {"lastLevelUnlock", "lastLevelUnlock"},
    {"DesertlastLevelUnlock", "DesertlastLevelUnlock"},
    {"ZombielastLevelUnlock", "ZombielastLevelUnlock"},
    {"mountainLevelSelected", "0"},
    {"desertLevelSelected", "0"},
    {"zombieLevelSelected", "0"},
    {"levelSelected", "0"},
    {"gunSelected", "0"},
    {"totalEnemies", "0"},
    {"killCounter", "0"},
    {"headShotCounter", "0"},
    {"totalPrisoners", "0"},
    {"prisonerRescuedCounter", "0"},
    {"nextClick", "0"},
    {"zombiesInCover", "0"},
    {"totalCovers", "0"},
    {"coverIndex", "0"},
    {"tempKillCounter", "0"},
    {"totalCoins", "totalCoins"},
    {"musicPref", "musicPref"},
    {"soundPref", "soundPref"},
    {"gun2", "gun2"},
    {"gun1", "gun1"},
    {"gun3", "gun3"},
    {"gun0", "gun0"},
    {"Rifles2", "Rifles2"},
    {"Rifles1", "Rifles1"},
    {"Rifles3", "Rifles3"},
    {"Rifles0", "Rifles0"},
    {"transparent", "false"},
    {"headShotDetect", "false"},
    {"haveChip", "false"},
    {"computerHack", "false"},
    {"modeSelected", "Mountain"},
};

TEST_F(ConstantsTest, EveryFieldIsListedInDeclarationOrder) {
    const auto& names = ConstantsFieldNames();
    // An ASSERT, because the loop indexes both lists and must not run past the shorter one.
    ASSERT_EQ(names.size(), kInitialValues.size());
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i], kInitialValues[i].field) << "at " << i;
}

TEST_F(ConstantsTest, ResetRestoresEveryInitialValue) {
    // "1" is a valid value for every writable field (bool, number, text) and differs from its initial one.
    for (std::string_view name : ConstantsFieldNames()) {
        std::string err;
        // The result is ignored on purpose: fields that never change refuse the write, and the
        // reset must leave them right as well.
        ConstantsSet(name, "1", err);
    }
    // Shows that the writes took effect, since otherwise the reset would have nothing to restore.
    // The bool reads back as "true" although "1" was written.
    EXPECT_EQ(Read("modeSelected"), "1");
    EXPECT_EQ(Read("haveChip"), "true");

    Constants::ResetToInitialValues();
    for (const Initial& c : kInitialValues) EXPECT_EQ(Read(c.field), c.text) << c.field;
}

TEST_F(ConstantsTest, FieldsReadAndWriteByName) {
    struct Case {
        std::string_view field;
        std::string_view text;
        bool ok;
        std::string_view readBack;  // when ok
        std::string_view errPart;   // when not
    };
    // The number rows stand on both sides of the 32-bit limits: 2147483647 is accepted and
    // 2147483648 refused. Numbers must match from the first character to the last, so " 3" and
    // "3x" are refused, while a text field accepts even an empty string.
    const std::vector<Case> cases = {
        {"killCounter", "12", true, "12", ""},
        {"totalEnemies", "-3", true, "-3", ""},
        {"levelSelected", "2147483647", true, "2147483647", ""},
        {"levelSelected", "-2147483648", true, "-2147483648", ""},
        {"totalEnemies", "1000000", true, "1000000", ""},  // not "1e+06"
        {"levelSelected", "2147483648", false, "", "32-bit"},
        {"levelSelected", "-2147483649", false, "", "32-bit"},
        {"levelSelected", "99999999999999999999", false, "", "32-bit"},
        {"killCounter", "1.5", false, "", "whole number"},
        {"killCounter", "", false, "", "whole number"},
        {"killCounter", " 3", false, "", "whole number"},
        {"killCounter", "3x", false, "", "whole number"},
        {"haveChip", "true", true, "true", ""},
        {"transparent", "1", true, "true", ""},
        {"fired", "0", true, "false", ""},
        {"fired", "yes", false, "", "true or false"},
        {"fired", "True", false, "", "true or false"},
        {"modeSelected", "Desert", true, "Desert", ""},
        {"modeSelected", "mountain", true, "mountain", ""},  // stored as given; it is simply no mode
        {"modeSelected", "", true, "", ""},
        {"totalCoins", "coins", false, "", "never changes"},
        {"Rifles0", "Rifles0", false, "", "never changes"},
        {"noSuchField", "1", false, "", "no field"},
        {"KillCounter", "1", false, "", "no field"},  // names are case-sensitive
    };
    for (const Case& c : cases) {
        // Each row starts from the initial values, so the order of the rows does not matter.
        Constants::ResetToInitialValues();
        std::string before;
        // False for the rows with an unknown name. The text then stays empty, and the comparison
        // after the refused write still holds.
        const bool known = ConstantsGet(c.field, before);
        std::string err;
        const bool ok = ConstantsSet(c.field, c.text, err);
        ASSERT_EQ(ok, c.ok) << c.field << " = '" << c.text << "': " << err;
        if (ok) {
            EXPECT_EQ(Read(c.field), c.readBack) << c.field;
        } else {
            EXPECT_NE(err.find(c.errPart), std::string::npos) << c.field << ": " << err;
            EXPECT_NE(err.find(c.field), std::string::npos) << "the error names the field: " << err;
            std::string after;
            EXPECT_EQ(ConstantsGet(c.field, after), known);
            EXPECT_EQ(after, before) << "a refused set leaves " << c.field << " as it was";
        }
    }
}

TEST_F(ConstantsTest, UnknownFieldReadsAsAbsent) {
    // A text no field holds, so any write to it by a failed read would show.
    std::string out = "untouched";
    EXPECT_FALSE(ConstantsGet("instance", out));
    EXPECT_FALSE(ConstantsGet("", out));
    EXPECT_EQ(out, "untouched");
}

// Goes both ways: values set by name are read from the fields directly, then a direct write is
// read by name. A separate copy behind the names would fail one of the two.
TEST_F(ConstantsTest, WritesByNameReachTheStaticFields) {
    std::string err;
    ASSERT_TRUE(ConstantsSet("killCounter", "7", err));
    ASSERT_TRUE(ConstantsSet("haveChip", "true", err));
    ASSERT_TRUE(ConstantsSet("modeSelected", "Zombie", err));
    EXPECT_EQ(Constants::killCounter, 7);
    EXPECT_TRUE(Constants::haveChip);
    EXPECT_EQ(Constants::modeSelected, "Zombie");

    Constants::totalEnemies = 35;
    EXPECT_EQ(Read("totalEnemies"), "35");
}

} // namespace
