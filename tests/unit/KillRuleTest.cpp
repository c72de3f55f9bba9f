// What the death of a kit character means to the mission: the kill count and completion by mode
// and configuration, the wave spawner on a completed Mountain level, and the cover step.
#include <string>

#include "KitTestSupport.h"
#include "core/Constants.h"
#include "core/LevelCatalogue.h"
#include "enemies/ZombiesHandler.h"
#include "mission/KillRule.h"
#include "mission/LevelHandler.h"
#include "platform/kit/CharacterHealth.h"
#include "platform/kit/WaveSpawner.h"

using namespace engine;
using game::Constants;
using game::Mode;
using kittest::KitTest;

namespace {

// KitDeathCompletes gets everything it needs as arguments, so this table runs without a scene or
// globals. Completion needs the counter to equal the total. In Desert, configuration 10 needs the
// card as well and 11 the hack; the other Desert configurations listed go by the count alone.
TEST(KitDeathRule, CompletionByModeAndConfiguration) {
    struct Case {
        Mode mode;
        int configuration;
        int counter;  // after the increment
        int total;
        bool haveChip;
        bool computerHack;
        bool completes;
    };
    const Case cases[] = {
        {Mode::Mountain, 3, 5, 5, false, false, true},
        {Mode::Mountain, 3, 4, 5, false, false, false},
        {Mode::Mountain, 3, 6, 5, false, false, false},  // past the total: equality only
        {Mode::Mountain, 11, 5, 5, false, false, true},  // configurations matter in Desert only
        {Mode::Zombie, 2, 8, 8, false, false, true},
        {Mode::Zombie, 12, 9, 8, false, false, false},
        {Mode::Desert, 9, 4, 4, false, false, true},
        {Mode::Desert, 9, 3, 4, true, true, false},
        {Mode::Desert, 10, 4, 4, false, false, false},  // the card is missing
        {Mode::Desert, 10, 4, 4, true, false, true},
        {Mode::Desert, 10, 3, 4, true, true, false},
        {Mode::Desert, 10, 4, 4, false, true, false},   // the hack is no card
        {Mode::Desert, 11, 4, 4, true, false, false},   // the card is not the hack
        {Mode::Desert, 11, 4, 4, false, true, true},
        {Mode::Desert, 11, 5, 4, false, true, false},
        {Mode::Desert, 12, 4, 4, false, false, true},
        {Mode::Desert, 12, 4, 4, true, false, true},
        {Mode::Desert, 12, 3, 4, true, true, false},
        {Mode::Desert, 19, 6, 6, false, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(game::KitDeathCompletes(c.mode, c.configuration, c.counter, c.total, c.haveChip, c.computerHack),
                  c.completes)
            << game::ModeName(c.mode) << " " << c.configuration << ": " << c.counter << "/" << c.total
            << " chip=" << c.haveChip << " hack=" << c.computerHack;
    }
}

// A level with both handlers started and a wave spawner attached, for the rules that read the
// mission globals in Constants and act on the scene.
class KitDeathRuleScene : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        GameObject* level = World::Get().CreateGameObject("Level");
        handler = level->AddComponent<game::LevelHandler>();
        level->AddComponent<game::ZombiesHandler>();
        Frames(1);  // both publish themselves when they start
        // The kill rule and the cover step reach the handlers through these static instances. A
        // fatal failure here keeps the test body from running without them.
        ASSERT_EQ(game::LevelHandler::instance.get(), handler);
        ASSERT_TRUE(game::ZombiesHandler::instance);

        // Added after the frame, so it never starts and spawns nothing here.
        GameObject* waves = World::Get().CreateGameObject("Waves");
        spawner = waves->AddComponent<kit::WaveSpawner>();
        handler->waveSpawner = waves;
    }
    game::LevelHandler* handler = nullptr;
    kit::WaveSpawner* spawner = nullptr;
};

// Runs the whole rule on one kill per row: the counter goes up, the level is decided when the
// mode's condition is met, and a completed Mountain level also switches the spawner off. Zombie
// and Desert complete with the spawner still enabled.
TEST_F(KitDeathRuleScene, DeathCountsAndCompletesAndMountainStopsTheWaves) {
    struct Case {
        const char* mode;
        int configuration;
        // The count before the kill, unlike the counter in the table above. From 1 of 2 the kill
        // makes 2 and completes; from 3 of 2 it makes 4, which is past the total and does not.
        int killsBefore;
        int total;
        bool haveChip;
        bool completes;
        bool spawnerEnabled;
    };
    const Case cases[] = {
        {"Mountain", 2, 0, 2, false, false, true},
        {"Mountain", 2, 1, 2, false, true, false},
        {"Mountain", 2, 3, 2, false, false, true},  // already past the total
        {"Zombie", 1, 4, 5, false, true, true},
        {"Desert", 10, 4, 5, true, true, true},
        {"Desert", 10, 4, 5, false, false, true},
        {"Desert", 13, 4, 5, false, true, true},
    };
    for (const Case& c : cases) {
        Constants::modeSelected = c.mode;
        Constants::levelSelected = c.configuration;
        Constants::killCounter = c.killsBefore;
        Constants::totalEnemies = c.total;
        Constants::haveChip = c.haveChip;
        // A completed Mountain row leaves the spawner disabled, and the next row must start with
        // it on.
        spawner->SetEnabled(true);
        const std::string where = std::string(c.mode) + " " + std::to_string(c.configuration) + " from " +
                                  std::to_string(c.killsBefore) + "/" + std::to_string(c.total);

        // This call does the work; the checks after it read what it left behind.
        EXPECT_EQ(game::CountKill(game::KillSource::KitCharacter), c.completes) << where;
        EXPECT_EQ(Constants::killCounter, c.killsBefore + 1) << where;
        // A row that expects false follows one that expects true with no reset between them, so
        // asking must also clear the decision. Ask once per row.
        EXPECT_EQ(LevelDecided(), c.completes) << where;
        EXPECT_EQ(spawner->enabled(), c.spawnerEnabled) << where;
    }
}

// Mode names are case-sensitive. One counted kill would meet the total of 1 here, so a counter
// still at 0 shows that the unknown mode stops the rule before it counts.
TEST_F(KitDeathRuleScene, ModeNamesAreExactAndAnUnknownOneCountsNothing) {
    Constants::modeSelected = "mountain";
    Constants::totalEnemies = 1;
    EXPECT_FALSE(game::CountKill(game::KillSource::KitCharacter));
    EXPECT_EQ(Constants::killCounter, 0);
    EXPECT_FALSE(LevelDecided());
    EXPECT_EQ(LogLines({"unknown mode 'mountain'"}), 1);
}

// The object is set but carries no WaveSpawner component. The message names the object, and the
// mission still ends. The mode is not set here, so the test depends on the fixture leaving
// Mountain selected.
TEST_F(KitDeathRuleScene, MountainCompletionWithoutASpawnerOnTheObjectSaysSoAndStillCompletes) {
    GameObject* empty = World::Get().CreateGameObject("NoWaves");
    handler->waveSpawner = empty;
    Constants::totalEnemies = 1;
    EXPECT_TRUE(game::CountKill(game::KillSource::KitCharacter));
    EXPECT_TRUE(LevelDecided());
    EXPECT_EQ(LogLines({"'NoWaves' has no WaveSpawner"}), 1);
}

// ApplyCoverStep adds one to tempKillCounter and then compares for equality with zombiesInCover.
// In the first row 2 + 1 = 3 clears the group, and cover 1 of 3 has a next one, so it advances.
// With 3 + 1 = 4 the group size has been passed and nothing is called.
TEST_F(KitDeathRuleScene, CoverStepCallsTheNextCoverWhenTheGroupIsCleared) {
    struct Case {
        const char* mode;
        int tempBefore;
        int zombiesInCover;
        int coverIndex;
        int totalCovers;
        bool advances;
    };
    const Case cases[] = {
        {"Desert", 2, 3, 1, 3, true},
        {"Mountain", 2, 3, 1, 3, true},
        {"Zombie", 2, 3, 1, 3, false},
        {"zombie", 2, 3, 1, 3, true},   // no mode name: not "Zombie"
        {"Desert", 1, 3, 1, 3, false},  // group not cleared yet
        {"Desert", 3, 3, 1, 3, false},  // past it
        {"Desert", 2, 3, 3, 3, false},  // the last cover
    };
    for (const Case& c : cases) {
        Constants::modeSelected = c.mode;
        Constants::tempKillCounter = c.tempBefore;
        Constants::zombiesInCover = c.zombiesInCover;
        Constants::coverIndex = c.coverIndex;
        Constants::totalCovers = c.totalCovers;
        EXPECT_EQ(game::ApplyCoverStep(), c.advances) << c.mode << " " << c.tempBefore << "+1 of " << c.zombiesInCover
                                                      << ", cover " << c.coverIndex << "/" << c.totalCovers;
        // The counter goes up in each row, also where the step does not advance, as in "Zombie"
        // mode or at the last cover.
        EXPECT_EQ(Constants::tempKillCounter, c.tempBefore + 1);
    }
    // Without a handler there is nothing to call.
    World::Get().DestroyImmediate(&game::ZombiesHandler::instance->gameObject());
    // With zombiesInCover and totalCovers still 3 from the table, these are the values of its
    // first row, which advanced. The missing handler is thus the one reason for the false result.
    Constants::modeSelected = "Desert";
    Constants::tempKillCounter = 2;
    Constants::coverIndex = 1;
    EXPECT_FALSE(game::ApplyCoverStep());
}

// Pins the order of a death: the kill is counted, onDeath fires, the body is swapped or
// deactivated, and the cover step comes last. Listeners therefore see the new kill count, the old
// cover count and a character that is still active.
TEST_F(KitDeathRuleScene, CharacterDeathCountsBeforeTheBodySwapAndStepsTheCoverAfter) {
    Constants::modeSelected = "Desert";
    Constants::levelSelected = 4;
    Constants::totalEnemies = 1;
    Constants::zombiesInCover = 1;
    Constants::coverIndex = 1;
    Constants::totalCovers = 2;
    GameObject* npc = World::Get().CreateGameObject("Npc");
    auto* health = npc->AddComponent<kit::CharacterHealth>();
    // These start at values the checks below reject, so a listener that never ran fails the test.
    int killsSeen = -1, coverSeen = -1;
    bool activeSeen = false;
    health->onDeath.AddListener([&](const Value&) {
        killsSeen = Constants::killCounter;
        coverSeen = Constants::tempKillCounter;
        activeSeen = npc->activeSelf();
    });

    health->ApplyDamage(150);
    EXPECT_EQ(killsSeen, 1) << "the kill rule runs first";
    EXPECT_EQ(coverSeen, 0) << "the cover step runs last";
    EXPECT_TRUE(activeSeen) << "the body swap comes after onDeath";
    EXPECT_FALSE(npc->activeSelf());
    EXPECT_EQ(Constants::tempKillCounter, 1);
    EXPECT_TRUE(LevelDecided());

    // A second hit on a dead character must move neither counter.
    health->ApplyDamage(150);
    EXPECT_EQ(Constants::killCounter, 1);
    EXPECT_EQ(Constants::tempKillCounter, 1);
}

// Here the spawner's whole object goes inactive. The message is sent by name, so renaming the
// method would break such callers without a compile error.
TEST_F(KitDeathRuleScene, DeactivateWaveSpawnerDeactivatesItsObject) {
    handler->gameObject().SendMessage("DeactivateWaveSpawner");
    EXPECT_FALSE(spawner->gameObject().activeSelf());
    // With no spawner assigned the call logs one line that names the handler and otherwise does
    // nothing.
    handler->waveSpawner = nullptr;
    handler->DeactivateWaveSpawner();
    EXPECT_EQ(LogLines({"LevelHandler 'Level'", "no waveSpawner"}), 1);
}

} // namespace
