// The mission manager: scene start, the HUD counter, the two ends of a level and the result
// routine (timing, payout, unlocks, banners, events), head shots, tasks, the score count-up and
// the zoom slider.
#include <algorithm>
#include <string>
#include <vector>

#include "MissionTestSupport.h"
#include "audio/SoundManagerTerrorist.h"
#include "platform/engine/Transform.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/render/Material.h"
#include "platform/packages/ScalePulse.h"

using namespace engine;
using game::Constants;
using game::SceneUIManager;

namespace {

// Every scene of the fixture folder except MainMenu holds the same mission screen.
constexpr const char* kLevel = "GamePlayDesert";

// Starts a mission the way the menu does and reads the coin balance. The selections are static and
// outlast a scene, so each test sets its own.
class SceneUIManagerTest : public missiontest::MissionTest {
protected:
    /// Sets the selections as the menu does, then loads the level.
    void Start(const std::string& mode, int levelSelected) {
        // Both selections go in before the load, because the manager reads them when the scene
        // starts.
        Constants::modeSelected = mode;
        Constants::levelSelected = levelSelected;
        Load(kLevel);
    }
    static int Coins() { return PlayerPrefs::GetInt("totalCoins"); }
};

// ---- scene start ---------------------------------------------------------------------------------

TEST_F(SceneUIManagerTest, SceneStartShowsTheHudLogsTheLevelAndClosesTheDialogues) {
    Constants::gamePause = true;  // left over from a paused level
    Start("Desert", 7);
    SceneUIManager* m = Manager();
    EXPECT_TRUE(Event("level_7"));
    EXPECT_TRUE(AdsLine("banner create unit=banner-high size=Banner position=TopLeft"));
    EXPECT_TRUE(game::AdsHandler::isGameStarted);
    EXPECT_FALSE(Active(m->pauseDialogue));
    EXPECT_FALSE(Active(m->gameOverDialogue));
    EXPECT_FALSE(Active(m->gameCompleteDialogue));
    EXPECT_FALSE(Active(m->rewardedVidepDialogue));
    EXPECT_FALSE(Active(m->loading));
    EXPECT_FALSE(Constants::gamePause);

    // One of the scene's tips, and the line that goes with it.
    const std::string tip = TextOf(m->tipsText);
    const std::vector<std::pair<std::string, std::string>> tipLogs = {
        {"Take head shots to earn maximum coins...", "1    +++++ "},
        {"Buy high specs weapons to save yourself...", "2    +++++ "},
        {"Use special glasses to see hidden enemies...", "3    +++++ "}};
    // The tip can be any of the three, so the loop finds the one shown and checks that its own log
    // line was written. The flag catches a text that is not in the list, which the loop would
    // otherwise pass over silently.
    bool known = false;
    for (auto& [text, line] : tipLogs) {
        if (tip != text) continue;
        known = true;
        EXPECT_TRUE(LoggedLine(line)) << tip;
    }
    EXPECT_TRUE(known) << tip;

    // First run writes the language; a later start finds it.
    EXPECT_EQ(PlayerPrefs::GetString("Language"), "English");
    // The two words mark the two branches of the language check: "if" when nothing was stored,
    // "Else" when the language is found. The second load must therefore write "Else", which was
    // absent until then.
    EXPECT_TRUE(LoggedLine("if"));
    EXPECT_FALSE(LoggedLine("Else"));
    Load(kLevel);
    EXPECT_TRUE(LoggedLine("Else"));
}

TEST_F(SceneUIManagerTest, SceneStartAppliesTheModesJoystickCaptionAndSkyRules) {
    struct Case {
        const char* mode;
        int level;
        bool joystick;        // after start
        bool captionAtStart;  // objective caption shown on the first frame
        bool captionLater;    // still shown 3.5 s later
        bool nightSky;
    };
    // The Mountain rows sit on both sides of the limit: levels up to 2 hide the joystick and show
    // the caption for a while, and level 3 does the reverse. Only Zombie puts up the night sky.
    const Case cases[] = {
        {"Mountain", 0, false, true, false, false},
        {"Mountain", 2, false, true, false, false},
        {"Mountain", 3, true, false, false, false},
        {"Desert", 0, true, true, true, false},  // the scene's own states stand
        {"Zombie", 0, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.level));
        // Render settings belong to the whole program, so they are reset to keep one case's sky
        // out of the next.
        RenderSettings::Reset();
        Constants::modeSelected = c.mode;
        Constants::levelSelected = c.level;
        std::string err;
        // Loaded directly instead of through Start, so that the night sky can be handed over
        // between the load and the first frame.
        ASSERT_TRUE(SceneManager::LoadSceneNow(kLevel, err)) << err;
        auto night = Material::Create("night", "Skybox");
        // Scene wiring the fixture cannot name (materials are files); given before Start.
        Obj("UIManager")->GetComponent<SceneUIManager>()->nightSkybox = night;
        Frames(1);
        SceneUIManager* m = Manager();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(Active(m->joystickObj), c.joystick);
        GameObject& caption = m->objectiveText->gameObject();
        EXPECT_EQ(caption.activeInHierarchy(), c.captionAtStart);
        Run(3.5);
        EXPECT_EQ(caption.activeInHierarchy(), c.captionLater);
        // Wrapping one side in std::string makes this compare the text. Two plain const char
        // pointers would be compared by address.
        if (c.mode == std::string("Mountain") && c.level <= 2) {
            // Put away for good: the pulse is off and the caption has no size.
            EXPECT_FALSE(caption.GetComponent<packages::ScalePulse>()->enabled());
            EXPECT_EQ(caption.transform().localScale(), Vector3(0, 0, 0));
        }
        // Checks both directions: Zombie must have put up this very material, and the other modes
        // must not have.
        EXPECT_EQ(RenderSettings::skybox == night, c.nightSky);
    }
}

TEST_F(SceneUIManagerTest, TheHudCounterShowsKillsAgainstTheTotal) {
    Start("Mountain", 3);
    Constants::killCounter = 4;
    Constants::totalEnemies = 5;
    // One frame is enough for the text to follow the counters, which are set directly here.
    Frames(1);
    EXPECT_EQ(TextOf(Manager()->killCounterText), "4/5");
}

// ---- the result routine --------------------------------------------------------------------------

TEST_F(SceneUIManagerTest, AWinPaysHeadShotsAndKillsAndShowsTheResultTwoSecondsLater) {
    Start("Mountain", 0);
    // Starts from 100 coins so that adding the score can be told from overwriting the balance: 100
    // + 2700 is 2800.
    PlayerPrefs::SetInt("totalCoins", 100);
    Constants::killCounter = 8;
    Constants::headShotCounter = 3;
    Constants::totalEnemies = 8;
    // The scene start creates a top-left banner of its own. Without clearing, the banner check at
    // the end could be met by that one.
    ClearSeen();
    SceneUIManager* m = Manager();
    m->GameComplete();
    EXPECT_FALSE(game::AdsHandler::isGameStarted);
    // The in-game loop goes quiet at once.
    EXPECT_TRUE(game::SoundManagerTerrorist::Instance->GetComponent<AudioSource>()->mute);

    // Just short of the two seconds nothing may have happened yet: no dialogue, no coins and no
    // event. They all come together after the delay.
    Run(1.9);
    EXPECT_FALSE(Active(m->gameCompleteDialogue));
    EXPECT_EQ(Coins(), 100);
    EXPECT_FALSE(Event("level_complete0"));

    Run(0.2);
    EXPECT_TRUE(Active(m->gameCompleteDialogue));
    // Three head shots at 100 each make 300, and eight kills at 300 each make 2400. The total
    // shown is 2700.
    EXPECT_EQ(TextOf(m->totalHeadShotsText), ":  300");
    EXPECT_EQ(TextOf(m->totalKillText), ":  2400");
    EXPECT_EQ(TextOf(m->totalScoreText), "2700");
    EXPECT_EQ(m->totalscore, 2700);
    EXPECT_EQ(Coins(), 2800);
    EXPECT_TRUE(Event("level_complete0"));
    EXPECT_TRUE(AdsLine("banner hide"));
    EXPECT_TRUE(AdsLine("size=Banner position=TopLeft"));
    EXPECT_FALSE(Active(m->gameOverDialogue));
}

TEST_F(SceneUIManagerTest, AWinOpensTheNextLevelOnlyWhenTheLastOpenOneWasWon) {
    struct Case {
        const char* mode;
        int selection;  // the mode's own selection (Desert: the level value)
        const char* key;
        int before, after;
    };
    // A level opens when the selection matches the last open one. Mountain and Zombie count from
    // 0, so selection 3 matches 4 open levels. Desert's value runs one ahead of the count, so 2
    // matches 1 and 3 doesn't. 19 would match 18, but there is no further level to open.
    const Case cases[] = {
        {"Mountain", 3, "lastLevelUnlock", 4, 5},
        {"Mountain", 3, "lastLevelUnlock", 5, 5},   // a replay opens nothing
        {"Desert", 2, "DesertlastLevelUnlock", 1, 2},
        {"Desert", 3, "DesertlastLevelUnlock", 1, 1},
        {"Desert", 19, "DesertlastLevelUnlock", 18, 18},  // every Desert level is open
        {"Zombie", 0, "ZombielastLevelUnlock", 1, 2},
        {"Zombie", 0, "ZombielastLevelUnlock", 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.selection) + " with " + std::to_string(c.before));
        // Stored values outlast a scene, so they are wiped for each case. All three keys then
        // start at 1, which lets the last loop show that a win leaves the other modes alone.
        PlayerPrefs::DeleteAll();
        for (const char* key : {"lastLevelUnlock", "DesertlastLevelUnlock", "ZombielastLevelUnlock"})
            PlayerPrefs::SetInt(key, 1);
        PlayerPrefs::SetInt(c.key, c.before);
        Constants::mountainLevelSelected = Constants::desertLevelSelected = Constants::zombieLevelSelected = 0;
        if (c.mode == std::string("Mountain")) Constants::mountainLevelSelected = c.selection;
        if (c.mode == std::string("Desert")) Constants::desertLevelSelected = c.selection;
        if (c.mode == std::string("Zombie")) Constants::zombieLevelSelected = c.selection;
        // The level number is 0 in every case, so the unlock must come from the mode's own
        // selection set above.
        Start(c.mode, 0);
        Manager()->GameComplete();
        Run(2.1);
        EXPECT_EQ(PlayerPrefs::GetInt(c.key), c.after);
        for (const char* key : {"lastLevelUnlock", "DesertlastLevelUnlock", "ZombielastLevelUnlock"}) {
            if (std::string(key) == c.key) continue;
            EXPECT_EQ(PlayerPrefs::GetInt(key), 1) << key;
        }
    }
}

TEST_F(SceneUIManagerTest, ALossShowsTheFailureAndAMediumRectangleOnlyPastTheSecondDesertLevel) {
    // The size depends on progress in Desert, although the level lost here is a Mountain one: with
    // 2 open there is no medium rectangle, with 3 there is.
    for (int desertOpen : {2, 3}) {
        SCOPED_TRACE(desertOpen);
        PlayerPrefs::SetInt("DesertlastLevelUnlock", desertOpen);
        PlayerPrefs::SetInt("totalCoins", 50);
        Start("Mountain", 0);
        Constants::killCounter = 3;
        ClearSeen();
        Manager()->GameOver();
        Run(2.1);
        EXPECT_TRUE(Active(Manager()->gameOverDialogue));
        EXPECT_FALSE(Active(Manager()->gameCompleteDialogue));
        EXPECT_TRUE(Event("level_failed0"));
        EXPECT_TRUE(AdsLine("banner hide"));
        EXPECT_EQ(AdsLine("size=MediumRectangle position=TopLeft"), desertOpen > 2);
        // Three kills would be worth 900 on a win. A loss pays nothing, so the 50 stay as they
        // were.
        EXPECT_EQ(Coins(), 50);
    }
}

TEST_F(SceneUIManagerTest, PausingBeforeTheResultHoldsItUntilPlayResumes) {
    Start("Mountain", 0);
    SceneUIManager* m = Manager();
    m->GameComplete();
    // The delay counts game time: 1 second before the pause, none during it, then 0.9 makes 1.9
    // and the last 0.2 makes 2.1, past the two seconds.
    Run(1);
    Time::timeScale = 0;
    Run(5);
    EXPECT_FALSE(Active(m->gameCompleteDialogue));
    Time::timeScale = 1;
    Run(0.9);
    EXPECT_FALSE(Active(m->gameCompleteDialogue));
    Run(0.2);
    EXPECT_TRUE(Active(m->gameCompleteDialogue));
}

TEST_F(SceneUIManagerTest, ALevelIsDecidedOnceByItsFirstDecidingCall) {
    struct Case {
        const char* calls;  // C: GameComplete, O: GameOver, |: half a second later
        bool won;
    };
    // The order of the calls decides, not their kind: "OC" stays lost and "CO" stays won. In
    // "C|CO" the later calls arrive while the first result is still waiting to be shown.
    for (const Case c : {Case{"C|CO", true}, Case{"OC", false}, Case{"CO", true}, Case{"O|O", false}}) {
        PlayerPrefs::DeleteAll();
        PlayerPrefs::SetInt("lastLevelUnlock", 4);
        Constants::mountainLevelSelected = 3;
        Start("Mountain", 3);
        Constants::killCounter = 2;
        SceneUIManager* m = Manager();
        ClearSeen();
        for (const char* k = c.calls; *k; ++k) {
            if (*k == 'C') m->GameComplete();
            else if (*k == 'O') m->GameOver();
            else Run(0.5);
        }
        // Counted from the last call, so a second result routine, had one been started, would have
        // finished too and would show in the checks.
        Run(2.1);
        // Two kills at 300 give 600. A win paid twice would leave 1200.
        EXPECT_EQ(PlayerPrefs::GetInt("totalCoins"), c.won ? 600 : 0) << c.calls << ": paid once or not at all";
        EXPECT_EQ(PlayerPrefs::GetInt("lastLevelUnlock"), c.won ? 5 : 4) << c.calls;
        EXPECT_EQ(Active(m->gameCompleteDialogue), c.won) << c.calls;
        EXPECT_EQ(Active(m->gameOverDialogue), !c.won) << c.calls;
        // An exact count, because a check for mere presence would also accept a result that was
        // reported twice.
        EXPECT_EQ(std::count(events_.begin(), events_.end(), c.won ? "level_complete3" : "level_failed3"), 1)
            << c.calls << ": one result reported";
    }
}

TEST_F(SceneUIManagerTest, TheRateUsOfferFollowsAWinUnlessTheCountUpEndsFirst) {
    for (bool countUpEnds : {false, true}) {
        SCOPED_TRACE(countUpEnds);
        Start("Mountain", 0);
        SceneUIManager* m = Manager();
        m->ShouldShowRateUs = true;
        m->GameComplete();
        // At 2.1 seconds the result is up but the offer is not. It comes after a further wait,
        // which the 1.3 seconds below cover.
        Run(2.1);
        EXPECT_FALSE(Active(m->rateUsDialogue));
        // A score of 0 is counted up at once: the next step resets the count and drops the offer.
        if (countUpEnds) m->StartScoreCounter();
        Run(1.3);
        EXPECT_EQ(Active(m->rateUsDialogue), !countUpEnds);
    }
}

TEST_F(SceneUIManagerTest, TheScoreCountUpStepsToTheScoreThenStartsOver) {
    Start("Mountain", 0);
    SceneUIManager* m = Manager();
    // The score is set by hand to keep the count short: the calls show 1, then 2, the third only
    // resets, and the fourth shows 1 again.
    m->totalscore = 2;
    m->StartScoreCounter();
    EXPECT_EQ(TextOf(m->totalScoreText), ":  1");
    m->StartScoreCounter();
    EXPECT_EQ(TextOf(m->totalScoreText), ":  2");
    m->StartScoreCounter();  // past the score: back to 1, text kept
    EXPECT_EQ(m->counter, 1);
    EXPECT_EQ(TextOf(m->totalScoreText), ":  2");
    m->StartScoreCounter();
    EXPECT_EQ(TextOf(m->totalScoreText), ":  1");
}

// ---- head shots, tasks, the zoom slider ----------------------------------------------------------

TEST_F(SceneUIManagerTest, TheHeadShotBadgeGoesThreeSecondsAfterTheFirstOfSeveral) {
    Start("Mountain", 0);
    SceneUIManager* m = Manager();
    m->HeadShot();
    EXPECT_TRUE(Active(m->headshotImage));
    // The second head shot comes at 2 seconds and the checks fall at 2.9 and 3.1, on both sides of
    // the first one's three seconds. The second doesn't push the end back.
    Run(2);
    m->HeadShot();
    Run(0.9);
    EXPECT_TRUE(Active(m->headshotImage));
    Run(0.2);
    EXPECT_FALSE(Active(m->headshotImage));  // the second one was only 1.1 s ago
    // This reaches 5.1 seconds, past the second head shot's own three, so its hiding must also
    // cope with a badge that is already gone.
    Run(2);
    EXPECT_FALSE(Active(m->headshotImage));
}

TEST_F(SceneUIManagerTest, ATaskWithEnemiesLeftShowsItsMessageForTwoRealSecondsEvenWhilePaused) {
    Start("Mountain", 3);
    SceneUIManager* m = Manager();
    Constants::killCounter = 4;
    Constants::totalEnemies = 5;
    // Time stands still throughout the message, so only a wait on real time can take the panel
    // away.
    Time::timeScale = 0;
    m->TaskCompleted();
    EXPECT_TRUE(Active(m->taskMessagePanel));
    EXPECT_EQ(TextOf(m->taskMessage), "Kill Remaining Enemies!");
    Run(1.9);
    EXPECT_TRUE(Active(m->taskMessagePanel));
    Run(0.2);
    EXPECT_FALSE(Active(m->taskMessagePanel));
    Time::timeScale = 1;
    // Game time now runs for longer than the delay before a result, to show that a task with one
    // enemy left hasn't quietly started a win.
    Run(2.1);
    EXPECT_FALSE(Active(m->gameCompleteDialogue));
}

TEST_F(SceneUIManagerTest, ATaskWithEveryEnemyDownWinsTheLevel) {
    Start("Desert", 4);
    SceneUIManager* m = Manager();
    // Kills equal the total, so the same call that showed a message in the test above goes
    // straight to the win and leaves the panel closed.
    Constants::killCounter = 5;
    Constants::totalEnemies = 5;
    m->TaskCompleted();
    EXPECT_FALSE(Active(m->taskMessagePanel));
    Run(2.1);
    EXPECT_TRUE(Active(m->gameCompleteDialogue));
    EXPECT_TRUE(Event("level_complete4"));
}

TEST_F(SceneUIManagerTest, TheZoomSliderFollowsTheScopeOnlyInMountain) {
    for (const char* mode : {"Mountain", "Desert", "Zombie"}) {
        SCOPED_TRACE(mode);
        Start(mode, 3);
        SceneUIManager* m = Manager();
        const bool mountain = mode == std::string("Mountain");
        m->ZoomSliderActive(true);
        EXPECT_EQ(Active(m->zoomSlider), mountain);
        EXPECT_EQ(Active(m->zoomImage), mountain);
        // Switched on by hand so that the next call has something to switch off. In Mountain it
        // does so, while in the other modes the call must leave the slider as it found it.
        m->zoomSlider->SetActive(true);
        m->ZoomSliderActive(false);
        EXPECT_EQ(Active(m->zoomSlider), !mountain);
    }
}

} // namespace
