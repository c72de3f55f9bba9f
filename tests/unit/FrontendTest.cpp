// The front end: the rules of the level screen, the shop and the countdown as plain functions, and
// the components on the real "Splash" and "MainMenu" scenes (or a few objects made in code where
// the order of their starts is the point).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "MissionTestSupport.h"
#include "core/LevelCatalogue.h"
#include "core/PrefKeys.h"
#include "frontend/CoinsDisplay.h"
#include "frontend/CountdownTimer.h"
#include "frontend/GdprPopup.h"
#include "frontend/LevelSelectionController.h"
#include "frontend/MainMenuScene.h"
#include "frontend/RifleSelectionMode.h"
#include "i18n/LocalizationGeneric.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/ui/Image.h"
#include "platform/packages/ScalePulse.h"

namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using engine::PlayerPrefs;
using game::Constants;
using game::Mode;
namespace PrefKeys = game::PrefKeys;

// ---- rules --------------------------------------------------------------------------------------

TEST(LevelListScroll, FollowsTheBandsOfEachMode) {
    struct Case {
        int count;
        float mountainAndZombie, desert;
    };
    // Mountain and Zombie move every three levels, at 4, 7, 10, 13, 16 and 19; Desert moves every
    // four, at 5, 9, 13 and 17. Most rows sit at the edge of a band: with 9 levels open Mountain
    // is still at 0.35 while Desert has gone on to 0.53.
    const Case cases[] = {{0, 0, 0},        {1, 0, 0},        {3, 0, 0},        {4, 0.17f, 0},   {5, 0.17f, 0.25f},
                          {6, 0.17f, 0.25f}, {7, 0.35f, 0.25f}, {8, 0.35f, 0.25f}, {9, 0.35f, 0.53f}, {10, 0.53f, 0.53f},
                          {12, 0.53f, 0.53f}, {13, 0.71f, 0.81f}, {15, 0.71f, 0.81f}, {16, 0.9f, 0.81f}, {17, 0.9f, 1},
                          {18, 0.9f, 1},     {19, 1, 1},        {21, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_FLOAT_EQ(game::LevelListScroll(Mode::Mountain, c.count), c.mountainAndZombie);
        EXPECT_FLOAT_EQ(game::LevelListScroll(Mode::Zombie, c.count), c.mountainAndZombie);
        EXPECT_FLOAT_EQ(game::LevelListScroll(Mode::Desert, c.count), c.desert);
    }
}

TEST(ShownOpenCount, KeepsTheFirstLevelOpenAndStaysWithinTheButtons) {
    // With five buttons, anything below 1 shows one open level and anything above 5 shows five.
    const std::pair<int, int> cases[] = {{-7, 1}, {0, 1}, {1, 1}, {3, 3}, {5, 5}, {6, 5}, {1000, 5}};
    for (auto [stored, shown] : cases) EXPECT_EQ(game::ShownOpenCount(stored, 5), shown) << stored;
    // With no buttons the upper limit wins over the minimum of one, so no caller is sent to a
    // first button that does not exist.
    EXPECT_EQ(game::ShownOpenCount(3, 0), 0);
}

TEST(OwnershipKey, TheRiflePanelUsesTheRiflesKeysInBothItsModes) {
    // The key is a family name plus the weapon's index. These strings name what players have
    // already bought in the store, so changing one would lose the purchase.
    EXPECT_EQ(game::OwnershipKey("Mountain", 2), "gun2");
    EXPECT_EQ(game::OwnershipKey("Desert", 3), "Rifles3");
    EXPECT_EQ(game::OwnershipKey("Zombie", 0), "Rifles0");
    EXPECT_EQ(game::OwnershipKey("mountain", 1), "gun1");  // no mode: the gun panel's family
}

TEST(Countdown, CatchUpSubtractsEachPartOnItsOwn) {
    struct Case {
        int h, m, s;
        float exitH, exitM, exitS;
        float hours, minutes, seconds;
    };
    // Every case starts from 2:02:40, and nothing is borrowed between the parts. In the first, 5
    // minutes and 10 seconds have passed: minutes 2 - 5 = -3, seconds 40 - 10 = 30. Across
    // midnight hours give 2 - (0 - 23) = 25 and minutes 2 - (10 - 50) = 42. In the last, 8.9,
    // 29.99 and 4.5 count as 8, 29 and 4, so each part loses one.
    const Case cases[] = {
        {10, 20, 40, 10, 15, 30, 2, -3, 30},   // left at 10:15:30, back at 10:20:40
        {0, 10, 0, 23, 50, 0, 25, 42, 40},     // across midnight: the hours grow
        {12, 0, 0, 12, 0, 0, 2, 2, 40},        // back at once
        {9, 30, 5, 8.9f, 29.99f, 4.5f, 1, 1, 39},  // stored parts are truncated
    };
    for (const Case& c : cases) {
        const game::Countdown got = game::CountdownAfterAbsence({}, c.h, c.m, c.s, c.exitH, c.exitM, c.exitS);
        EXPECT_FLOAT_EQ(got.hours, c.hours);
        EXPECT_FLOAT_EQ(got.minutes, c.minutes);
        EXPECT_FLOAT_EQ(got.seconds, c.seconds);
    }
}

TEST(Countdown, WrapsSecondsThenMinutesAndGoesBelowZeroHours) {
    // Minutes that are already negative wrap like zero: the second that runs out takes them to 59
    // and costs an hour, 2 to 1.
    game::Countdown c{2, -3, 0.5f};
    game::StepCountdown(c, 0.5f);  // seconds reach 0
    EXPECT_EQ(c.seconds, 59);
    EXPECT_EQ(c.minutes, 59);
    EXPECT_EQ(c.hours, 1);
    // 0.25 s minus 0.5 s goes below zero, so the minute goes from 1 to 0 and wraps at once to 59.
    // That takes the hours to -1; they have no lower limit.
    game::Countdown minuteLeft{0, 1, 0.25f};
    game::StepCountdown(minuteLeft, 0.5f);  // the minutes go from 1 straight to 59
    EXPECT_EQ(minuteLeft.minutes, 59);
    EXPECT_EQ(minuteLeft.hours, -1);
    // Seconds above the range are also treated as run out, even when no time passes: 75 becomes 59
    // and a minute is taken.
    game::Countdown outOfRange{2, 2, 75};
    game::StepCountdown(outOfRange, 0);
    EXPECT_EQ(outOfRange.seconds, 59);
    EXPECT_EQ(outOfRange.minutes, 1);
}

TEST(Countdown, StoredTimesOfDayOutsideAClockAreNotUsed) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(game::IsUsableExitTime(0, 0, 0));
    EXPECT_TRUE(game::IsUsableExitTime(23, 59, 59.5f));
    // NaN compares false with everything, so a check that only looks for values too low or too
    // high would let it through. 24 and 60 are the first values past their ranges, and 1e30 would
    // not fit an int. The first entry spells out std::tuple because the element type is deduced
    // from it.
    for (auto [h, m, s] : {std::tuple{nan, 0.f, 0.f}, {0.f, inf, 0.f}, {0.f, 0.f, -inf}, {24.f, 0.f, 0.f},
                           {-1.f, 0.f, 0.f}, {0.f, 60.f, 0.f}, {1e30f, 0.f, 0.f}})
        EXPECT_FALSE(game::IsUsableExitTime(h, m, s)) << h << " " << m << " " << s;
}

TEST(FormatWhole, RoundsHalvesAwayFromZeroAndNeverShowsMinusZero) {
    // Rounding -0.4 gives a negative zero, which would print as "-0" if it were formatted
    // directly.
    const std::pair<float, const char*> cases[] = {{40, "40"}, {39.5f, "40"}, {39.49f, "39"}, {-3, "-3"},
                                                   {-0.4f, "0"}, {-0.5f, "-1"}, {0, "0"}};
    for (auto [v, text] : cases) EXPECT_EQ(game::FormatWhole(v), text) << v;
}

TEST(FormatCoins, SeparatesThousands) {
    // 999 and 1,000 lie on either side of the first comma, and -1,500 shows that the sign is not
    // counted as a digit.
    const std::pair<long long, const char*> cases[] = {{0, "0"}, {999, "999"}, {1000, "1,000"}, {12500, "12,500"},
                                                       {2147483647, "2,147,483,647"}, {-1500, "-1,500"}};
    for (auto [v, text] : cases) EXPECT_EQ(game::FormatCoins(v), text);
}

// ---- components on the real scenes ---------------------------------------------------------------

const fs::path kSourceDir = LONGSHOT_SOURCE_DIR;
// A tile's number, starting at 1, is appended to this. Numbers in the paths are one above the
// Mountain index: "Level3" selects 2.
const std::string kLevels = "Canvas/MountainLevels/List/Viewport/Content/Level";

class Frontend : public missiontest::MissionTest {
protected:
    void SetUp() override {
        MissionTest::SetUp();
        // Drops scene folders added by an earlier test, such as the one with the broken Desert
        // scene, which would otherwise be found before the real file.
        engine::Assets::ClearSceneFolders();
        engine::Assets::SetRoot(kSourceDir / "assets");
        // The language is static and outlives a test, so one that changes it would affect the
        // texts of the next.
        game::LocalizationGeneric::selectedLanguage = "English";
    }

    /// The scene with its first frame run; consent given unless the test says otherwise.
    void Open(const std::string& scene, bool consent = true) {
        // Written before the scene loads, because without consent the popup sets the time scale to
        // 0 and waits in scaled time would never end.
        if (consent) PlayerPrefs::SetInt(PrefKeys::GDPR_PREF, 1);
        std::string err;
        // A failed ASSERT leaves only this helper; the calling test carries on and will usually
        // report further failures.
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow(scene, err)) << err;
        Frames(1);
    }
    static game::MainMenuScene* Menu() {
        GameObject* g = Obj("Menu");
        return g ? g->GetComponent<game::MainMenuScene>() : nullptr;
    }
    template <class T>
    static T* On(const std::string& path) {
        GameObject* g = Obj(path);
        return g ? g->GetComponent<T>() : nullptr;
    }
    /// Through the mode panel to a level panel, as a player taps it.
    void ToLevels(const char* mode) {
        Click("Canvas/MainPanel/Play");
        Click(std::string("Canvas/ModeSelection/") + mode);
        // The shop panel has only just been shown; this frame lets it start before its Select
        // button is clicked.
        Frames(1);
        // Desert and Zombie share the rifle panel, while Mountain has the gun panel.
        Click(std::string(mode) == "Mountain" ? "Canvas/GunSelection/Select" : "Canvas/RifleSelection/Select");
        Frames(1);
    }
    int ErrorsContaining(const std::string& text) const {
        int n = 0;
        // Counts the messages instead of only finding one, so tests can insist that a fault is
        // reported exactly once.
        for (const auto& e : errors_) n += e.find(text) != std::string::npos;
        return n;
    }
    int LogsContaining(const std::string& text) const {
        int n = 0;
        for (const auto& e : logs_) n += e.find(text) != std::string::npos;
        return n;
    }
};

TEST_F(Frontend, TheSplashHandsOverToTheMenuAfterItsAnimationOrATap) {
    Open("Splash");
    Run(2.5);
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "Splash");
    // Scaled time: a paused splash waits.
    engine::Time::timeScale = 0;
    Run(2);
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "Splash");
    engine::Time::timeScale = 1;
    // This makes 3.1 s of scaled time, while the 2 s spent paused do not count. The change of
    // scene therefore comes somewhere between 2.5 and 3.1 s.
    Run(0.6);
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "MainMenu");

    Open("Splash");
    Run(0.5);
    Click("Canvas/TapToSkip");
    Click("Canvas/TapToSkip");  // a second tap loads nothing more
    Frames(2);
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "MainMenu");
    EXPECT_TRUE(errors_.empty());
}

TEST_F(Frontend, TheLevelPanelSelectsTheFirstLevelOverAStaleSelection) {
    // A visit to Desert level 6 earlier in the process: configuration 5, value 7.
    Constants::desertLevelSelected = 7;
    Constants::levelSelected = 5;
    Constants::totalEnemies = 20;
    PlayerPrefs::SetInt(PrefKeys::lastLevelUnlock, 1);
    PlayerPrefs::SetInt(PrefKeys::DesertlastLevelUnlock, 7);
    PlayerPrefs::SetInt(PrefKeys::ZombielastLevelUnlock, 1);
    Open("MainMenu");
    ToLevels("Desert");
    // Desert's first level carries the value 2 and configuration 2, with 13 enemies. None of these
    // match the stale 7, 5 and 20, so each check proves that the panel wrote its own values.
    EXPECT_EQ(Constants::desertLevelSelected, 2);
    EXPECT_EQ(Constants::levelSelected, 2);
    EXPECT_EQ(Constants::totalEnemies, 13);
    EXPECT_EQ(TextOf(On<game::LevelSelectionController>("Canvas/DesertLevels")->objectiveText), "13");
}

// The Zombie level screen lists the levels its scene sets up, as many as the unlock count reaches
// and "Next" goes: no tile, count or index past them.
TEST_F(Frontend, TheZombieLevelListHoldsTheLevelsItsSceneSetsUp) {
    Open("MainMenu");
    auto* zombie = On<game::LevelSelectionController>("Canvas/ZombieLevels");
    ASSERT_NE(zombie, nullptr);
    // The scene's list, the constant and the level table have to agree, so adding a Zombie level
    // means changing all three.
    EXPECT_EQ(static_cast<int>(zombie->levels.size()), game::kZombieConfiguredLevels);
    EXPECT_EQ(game::ZombieLevels().size(), zombie->levels.size());
}

TEST_F(Frontend, ComingBackToALevelPanelPutsItsOwnSelectionBack) {
    // Four unlocked levels in both modes make the third tile, tapped below, an open one.
    PlayerPrefs::SetInt(PrefKeys::lastLevelUnlock, 4);
    PlayerPrefs::SetInt(PrefKeys::DesertlastLevelUnlock, 4);
    PlayerPrefs::SetInt(PrefKeys::ZombielastLevelUnlock, 1);
    Open("MainMenu");
    ToLevels("Mountain");
    Click(kLevels + "3");
    EXPECT_EQ(Constants::levelSelected, 2);
    // Mountain -> back -> Desert -> back -> Mountain: the Desert panel wrote levelSelected meanwhile.
    Click("Canvas/MountainLevels/Back");
    Click("Canvas/GunSelection/Back");
    Click("Canvas/ModeSelection/Desert");
    Frames(1);
    Click("Canvas/RifleSelection/Select");
    Frames(1);
    EXPECT_EQ(Constants::levelSelected, 2);  // Desert value 2, configuration 2
    Click("Canvas/DesertLevels/List/Viewport/Content/Level3");  // value 4, configuration 10
    EXPECT_EQ(Constants::levelSelected, 10);
    Click("Canvas/DesertLevels/Back");
    Click("Canvas/RifleSelection/Back");
    Click("Canvas/ModeSelection/Mountain");
    Frames(1);
    Click("Canvas/GunSelection/Select");
    EXPECT_EQ(Constants::modeSelected, "Mountain");
    // The Mountain panel keeps its choice in a variable of its own. On return it copies that 2
    // over the shared levelSelected, which Desert had left at 10.
    EXPECT_EQ(Constants::mountainLevelSelected, 2);
    EXPECT_EQ(Constants::levelSelected, 2);
}

TEST_F(Frontend, UnlockCountsOutsideTheListAreClampedAndReportedOnce) {
    struct Case {
        int stored;
        int open;
        bool reported;
    };
    // The list has twenty levels. 21 is what a finished campaign stores, so it is cut to 20
    // without a message, while 40 is cut and reported.
    const Case cases[] = {{-3, 1, true}, {0, 1, true}, {1, 1, false}, {3, 3, false}, {20, 20, false}, {21, 20, false},
                          {40, 20, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ResetAll();
        // The message count below is per case, so earlier cases' lines have to go.
        logs_.clear();
        PlayerPrefs::SetInt(PrefKeys::lastLevelUnlock, c.stored);
        Open("MainMenu");
        ToLevels("Mountain");
        int open = 0;
        // A level counts as open when its lock is not showing.
        for (int k = 1; k <= 20; ++k) open += !Active(kLevels + std::to_string(k) + "/Lock");
        EXPECT_EQ(open, c.open);
        EXPECT_EQ(LogsContaining("unlock count"), c.reported ? 1 : 0);
        // Whatever the count, the first level is the one selected.
        EXPECT_EQ(Constants::levelSelected, 0);
        EXPECT_TRUE(Active(kLevels + "1/h"));
        // A finished campaign (21: all twenty won) points at no newest level.
        auto* pulse = On<packages::ScalePulse>(kLevels + std::to_string(c.open));
        ASSERT_NE(pulse, nullptr);
        // The newest open level pulses, also after clamping: a stored 40 pulses on tile 20. Only
        // 21 leaves that tile still.
        EXPECT_EQ(pulse->enabled(), c.stored != 21);
    }
}

TEST_F(Frontend, TheBackFromALevelPanelRefreshesThePanelItReturnsTo) {
    // All weapons start as owned, so each panel's Select leads on and neither panel shows a price
    // at first.
    PlayerPrefs::SetInt(PrefKeys::gun0, 1);
    for (std::string_view key : {PrefKeys::gun1, PrefKeys::gun2, PrefKeys::gun3, PrefKeys::Rifles0, PrefKeys::Rifles1,
                                 PrefKeys::Rifles2, PrefKeys::Rifles3})
        PlayerPrefs::SetInt(key, 1);
    Open("MainMenu");
    // Mountain, then Desert (the rifle panel starts last), then Mountain again.
    Click("Canvas/MainPanel/Play");
    Click("Canvas/ModeSelection/Mountain");
    Frames(1);
    Click("Canvas/GunSelection/Back");
    Click("Canvas/ModeSelection/Desert");
    Frames(1);
    // The shared instance now points to the rifle panel, since it started last. A Back button that
    // refreshed whatever instance points to would therefore refresh the wrong panel for Mountain.
    EXPECT_EQ(game::RifleSelectionMode::instance.get(), On<game::RifleSelectionMode>("Canvas/RifleSelection"));
    Click("Canvas/RifleSelection/Back");
    Click("Canvas/ModeSelection/Mountain");
    Frames(1);
    Click("Canvas/GunSelection/Select");  // hides the gun panel's buy button
    // The gun shown is no longer owned (a store written elsewhere); back, its price must show.
    PlayerPrefs::SetInt(PrefKeys::gun2, 0);
    Click("Canvas/MountainLevels/Back");
    EXPECT_TRUE(Active("Canvas/GunSelection/Buy"));
    EXPECT_EQ(TextOf(On<game::RifleSelectionMode>("Canvas/GunSelection")->amountText), "3000");
    // The rifle panel, started last, is left alone.
    EXPECT_FALSE(Obj("Canvas/RifleSelection/Buy")->activeSelf());
}

TEST_F(Frontend, AWeaponIndexFromTheOtherPanelIsNotReadPastTheList) {
    PlayerPrefs::SetInt(PrefKeys::gun0, 1);
    PlayerPrefs::SetInt(PrefKeys::gun2, 0);  // the gun the panel opens on is for sale
    // More than enough coins, so the purchase below can fail only for want of a price.
    PlayerPrefs::SetInt(PrefKeys::totalCoins, 100000);
    Open("MainMenu");
    Click("Canvas/MainPanel/Play");
    Click("Canvas/ModeSelection/Mountain");
    Frames(1);
    auto* shop = On<game::RifleSelectionMode>("Canvas/GunSelection");
    ASSERT_NE(shop, nullptr);
    // An index written by a panel with a longer list.
    Constants::gunSelected = 7;
    // Several frames with the same bad index, for which only one error is allowed.
    Frames(3);
    EXPECT_EQ(TextOf(shop->gunsNameText), shop->gunsNames[2]);  // its own weapon
    EXPECT_EQ(ErrorsContaining("no name for weapon 7"), 1);
    Click("Canvas/GunSelection/Buy");
    // A refused purchase must leave no trace: no coins taken and no ownership key written for the
    // index.
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::totalCoins), 100000);
    EXPECT_FALSE(PlayerPrefs::HasKey("gun7"));
    EXPECT_EQ(ErrorsContaining("no price for weapon 7"), 1);
}

TEST_F(Frontend, TheShopsOwnPlayLoadsTheSceneOfTheConfiguration) {
    // 9 and 10 are neighbours on either side of the change from one Desert scene to the other.
    const std::pair<int, const char*> cases[] = {{9, "GamePlayDesert"}, {10, "GamePlayMilitary"}};
    for (auto [configuration, scene] : cases) {
        // The previous pass ended in a gameplay scene, so the menu and its shop have to be loaded
        // again.
        Open("MainMenu");
        auto* shop = On<game::RifleSelectionMode>("Canvas/RifleSelection");
        ASSERT_NE(shop, nullptr);
        errors_.clear();
        Constants::modeSelected = "Desert";
        Constants::levelSelected = configuration;
        shop->Play();
        // Long enough to cover the delay of the loading screen before the scene changes.
        Run(2.5);
        EXPECT_EQ(engine::SceneManager::activeSceneName(), scene) << configuration;
        EXPECT_TRUE(errors_.empty()) << configuration << ": " << (errors_.empty() ? "" : errors_.front());
    }
    Open("MainMenu");
    auto* shop = On<game::RifleSelectionMode>("Canvas/RifleSelection");
    ASSERT_NE(shop, nullptr);
    errors_.clear();
    Constants::modeSelected = "Zombie";
    shop->Play();
    Frames(3);
    EXPECT_TRUE(errors_.empty());  // only the click
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "MainMenu");
}

TEST_F(Frontend, ALoadThatFailsIsOneErrorAndTheMenuComesBack) {
    // A Desert scene file that does not read, found before the real one.
    engine::Assets::AddSceneFolder(kSourceDir / "tests/fixtures/frontend/broken");
    PlayerPrefs::SetInt(PrefKeys::lastLevelUnlock, 1);
    PlayerPrefs::SetInt(PrefKeys::DesertlastLevelUnlock, 1);
    PlayerPrefs::SetInt(PrefKeys::ZombielastLevelUnlock, 1);
    Open("MainMenu");
    ToLevels("Desert");
    Click("Canvas/DesertLevels/Play");
    EXPECT_TRUE(Active("Canvas/Loading"));
    Run(2.5);
    // Checked together with the next line: there is one error in all, and it names the scene that
    // failed.
    EXPECT_EQ(errors_.size(), 1u);
    EXPECT_EQ(ErrorsContaining("'GamePlayDesert'"), 1);
    EXPECT_FALSE(Active("Canvas/Loading"));
    // Hiding the panel is not enough; the loading coroutine must have ended too, so that nothing
    // of the failed load keeps running in the menu.
    EXPECT_FALSE(Menu()->IsCoroutineRunning("LoadLevel"));
    // Nothing is left queued: a later load goes through.
    engine::SceneManager::LoadScene("Splash");
    Frames(1);
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "Splash");
}

TEST_F(Frontend, LevelNineUsesTheSecondLoadingPanelAndTheBarFollowsTheLoad) {
    PlayerPrefs::SetInt(PrefKeys::lastLevelUnlock, 12);
    Open("MainMenu");
    ToLevels("Mountain");
    // The selection is written directly instead of tapping a tile. Both the Mountain panel's own
    // value and the shared one are set so that they agree.
    Constants::mountainLevelSelected = 9;
    Constants::levelSelected = 9;
    Click("Canvas/MountainLevels/Play");
    EXPECT_TRUE(Active("Canvas/Loading2"));
    EXPECT_FALSE(Active("Canvas/Loading"));
    auto* bar = On<engine::Image>("Canvas/Loading2/Bar");
    ASSERT_NE(bar, nullptr);
    // The bar stays empty for the first two seconds and moves only when the load begins. Two
    // frames later it must be partly filled, which shows that it follows progress and does not
    // jump to full.
    Run(2);
    EXPECT_EQ(bar->fillAmount(), 0);
    Frames(2);
    EXPECT_GT(bar->fillAmount(), 0.2f);
    EXPECT_LT(bar->fillAmount(), 0.9f);
}

// ---- consent and the order of starts ------------------------------------------------------------

class Consent : public Frontend, public ::testing::WithParamInterface<bool> {};

// The menu's start sets the time scale to 1; whichever starts first, consent keeps the game held.
TEST_P(Consent, HoldsTheGameWhateverOrderTheMenuStartsIn) {
    // The objects are created in this order, and the order of creation decides which component
    // starts first.
    const bool consentFirst = GetParam();
    auto make = [](bool consent) {
        GameObject* g = engine::CreateGameObject(consent ? "Consent" : "Menu");
        if (consent) {
            auto* popup = g->AddComponent<game::GdprPopup>();
            GameObject* panel = engine::CreateGameObject("Panel");
            // Starts hidden, so it can be visible later only because the popup showed it.
            panel->SetActive(false);
            popup->gdprPanel = panel;
        } else {
            g->AddComponent<game::MainMenuScene>();
        }
    };
    make(consentFirst);
    make(!consentFirst);
    Frames(2);
    EXPECT_EQ(engine::Time::timeScale, 0);
    EXPECT_TRUE(game::GdprPopup::HoldsTheGame());
    EXPECT_TRUE(Active("Panel"));
    // The popup's pointer stays inside the lambda above, so it is found again by searching the
    // world.
    engine::World::Get().ForEachObject([](GameObject& g) {
        if (auto* p = g.GetComponent<game::GdprPopup>()) p->OnClick_AcceptAndContinue();
    });
    EXPECT_EQ(engine::Time::timeScale, 1);
    EXPECT_FALSE(game::GdprPopup::HoldsTheGame());
}

// Bool() runs the test with false and true; the lambda gives each run a readable name instead of
// an index.
INSTANTIATE_TEST_SUITE_P(EitherOrder, Consent, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "ConsentFirst" : "MenuFirst"; });

TEST_F(Frontend, AStoredConsentOfAnyValueButZeroCounts) {
    for (int stored : {1, 7, -2}) {
        ResetAll();
        PlayerPrefs::SetInt(PrefKeys::GDPR_PREF, stored);
        // Passing false keeps Open from overwriting the stored value under test with 1.
        Open("MainMenu", false);
        EXPECT_FALSE(Active("ConsentCanvas/GdprPanel")) << stored;
        EXPECT_EQ(engine::Time::timeScale, 1);
    }
}

TEST_F(Frontend, LeavingClearsConsentAndQuitsSoTheNextStartAsksAgain) {
    Open("MainMenu", false);
    Click("ConsentCanvas/GdprPanel/Panel/Accept");
    // Consent is not written by the helper here, so the menu is usable only because the Accept
    // click stored it.
    Open("MainMenu", false);
    Click("Canvas/MainPanel/Settings");
    Click("Canvas/Options/Panel/Consent");
    EXPECT_TRUE(Active("ConsentCanvas/WithdrawPanel"));
    Click("ConsentCanvas/WithdrawPanel/Panel/Withdraw");
    // The default of -1 tells a stored 0 apart from a key that was removed.
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::GDPR_PREF, -1), 0);
    EXPECT_TRUE(engine::Engine::quitRequested());
    engine::Engine::ResetClocks();
    // Plays the part of the next start: the stored 0 is all that tells the popup to ask again.
    Open("MainMenu", false);
    EXPECT_TRUE(Active("ConsentCanvas/GdprPanel"));
    EXPECT_EQ(engine::Time::timeScale, 0);
}

// ---- the countdown and the texts ----------------------------------------------------------------

TEST_F(Frontend, ANotANumberInTheStoreStartsTheCountdownInFull) {
    // "1" marks that a time was saved, so the three parts are read. One bad part rejects them all,
    // and the valid 10 minutes are not used either.
    PlayerPrefs::SetString(PrefKeys::ExitTime, "1");
    PlayerPrefs::SetFloat(PrefKeys::ExitHour, std::numeric_limits<float>::quiet_NaN());
    PlayerPrefs::SetFloat(PrefKeys::ExitMinute, 10);
    PlayerPrefs::SetFloat(PrefKeys::ExitSecond, std::numeric_limits<float>::infinity());
    GameObject* g = engine::CreateGameObject("Timer");
    auto* timer = g->AddComponent<game::CountdownTimer>();
    // No frame has run since the component was added, so the countdown must be ready as soon as
    // AddComponent returns.
    EXPECT_EQ(timer->hours, 2);
    EXPECT_EQ(timer->minutes, 2);
    EXPECT_EQ(timer->seconds, 40);
    EXPECT_EQ(LogsContaining("the countdown starts in full"), 1);
}

TEST_F(Frontend, AQuitSavesTheTimeOfDayForTheNextStart) {
    // The clock is set by hand, so the saved time and the result do not depend on when the test
    // runs.
    engine::Clock::SetLocalTime(10, 15, 30);
    GameObject* g = engine::CreateGameObject("Timer");
    g->AddComponent<game::CountdownTimer>();
    // The time is saved within this call; no further frame is run for it.
    engine::Engine::Quit();
    EXPECT_EQ(PlayerPrefs::GetString(PrefKeys::ExitTime), "1");
    EXPECT_EQ(PlayerPrefs::GetFloat(PrefKeys::ExitHour), 10);
    EXPECT_EQ(PlayerPrefs::GetFloat(PrefKeys::ExitMinute), 15);
    EXPECT_EQ(PlayerPrefs::GetFloat(PrefKeys::ExitSecond), 30);
    engine::Clock::SetLocalTime(10, 20, 40);
    auto* next = engine::CreateGameObject("Next")->AddComponent<game::CountdownTimer>();
    // 5 minutes and 10 seconds have passed since the quit: from 2:02:40, minutes 2 - 5 = -3 and
    // seconds 40 - 10 = 30.
    EXPECT_EQ(next->hours, 2);
    EXPECT_EQ(next->minutes, -3);
    EXPECT_EQ(next->seconds, 30);
}

TEST_F(Frontend, ALocalisedTextShowsItsSelectedLanguageAndAnUnknownNameFreezesIt) {
    GameObject* g = engine::CreateGameObject("Label");
    auto* text = g->AddComponent<engine::Text>();
    auto* loc = g->AddComponent<game::LocalizationGeneric>();
    loc->englishText = "PLAY";
    loc->FrenchText = "JOUER";
    Frames(1);
    EXPECT_EQ(text->text, "PLAY");
    // The language is read again as frames run, so a change reaches labels already on screen
    // without reloading the scene.
    game::LocalizationGeneric::selectedLanguage = "French";
    Frames(1);
    EXPECT_EQ(text->text, "JOUER");
    game::LocalizationGeneric::selectedLanguage = "german";  // no language: left as it was
    Frames(1);
    EXPECT_EQ(text->text, "JOUER");
    game::LocalizationGeneric::selectedLanguage = "German";  // never set: the default
    Frames(1);
    EXPECT_EQ(text->text, "eng");
}

TEST_F(Frontend, ALocalisedComponentWithoutATextIsOneError) {
    engine::CreateGameObject("Bare")->AddComponent<game::LocalizationGeneric>();
    // Five frames with the text missing, to show that the error is not repeated in each one.
    Frames(5);
    EXPECT_EQ(ErrorsContaining("LocalizationGeneric on Bare"), 1);
}

TEST_F(Frontend, TheMenuShowsEnglishWhateverLanguageIsStored) {
    PlayerPrefs::SetString(PrefKeys::Language, "French");
    Open("MainMenu");
    Frames(1);
    EXPECT_EQ(LogsContaining("Else"), 1);
    EXPECT_EQ(TextOf(On<engine::Text>("Canvas/MainPanel/Play/Label")), "PLAY");
    // The menu shows English without writing it back, so the player's stored choice survives the
    // visit.
    EXPECT_EQ(PlayerPrefs::GetString(PrefKeys::Language), "French");
}

} // namespace
