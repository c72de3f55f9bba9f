// The in-game dialogues and HUD services of the mission manager: the buttons by name, the move to
// the next level in each mode, the back key and the return to the menu, scene loads that cannot
// happen, the scope sensitivity, rifle skins, the rewarded and rate-us dialogues and the
// developer's screenshot key.
#include <optional>
#include <string>
#include <vector>

#include "MissionTestSupport.h"
#include "audio/SoundManagerTerrorist.h"
#include "input/SmoothMouseLook.h"
#include "mission/HudFeedback.h"
#include "mission/TakeScreenshot.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/ui/Toggle.h"

using namespace engine;
using game::Constants;
using game::SceneUIManager;
namespace fs = std::filesystem;

namespace {

// Loaded by nearly all the tests below, and compared with the active scene's name whenever a test
// must show that no change of scene has happened yet.
constexpr const char* kLevel = "GamePlayDesert";

// Drives the manager through its buttons and keys, then reads the result from static state, the
// active scene's name and the collected log and advert lines. Loads are delayed or asynchronous,
// so a test runs frames before it looks, and fetches Manager() again after a scene change.
class MenusTest : public missiontest::MissionTest {
protected:
    // False also when there is no sound manager, so a bare EXPECT_FALSE proves little; the pause
    // tests first see it true and then false. The manager's object must carry an AudioSource, as
    // the pointer is used unchecked.
    static bool LoopMuted() {
        auto* loop = game::SoundManagerTerrorist::Instance.get();
        return loop && loop->GetComponent<AudioSource>()->mute;
    }
};

// ---- dialogue buttons ----------------------------------------------------------------------------

TEST_F(MenusTest, PauseStopsTheGameAndResumeLetsItGoOn) {
    Load(kLevel);
    SceneUIManager* m = Manager();
    // Drops what the scene's start wrote, so the advert lines checked below come from the Pause
    // press.
    ClearSeen();
    Click("Canvas/HUD/Pause");
    EXPECT_TRUE(Active(m->pauseDialogue));
    EXPECT_TRUE(Constants::gamePause);
    EXPECT_EQ(Time::timeScale, 0);
    EXPECT_TRUE(LoopMuted());
    EXPECT_TRUE(AdsLine("banner hide"));
    EXPECT_TRUE(AdsLine("size=MediumRectangle position=TopLeft"));

    Click("Canvas/PauseDialogue/Resume");
    EXPECT_FALSE(Active(m->pauseDialogue));
    EXPECT_EQ(Time::timeScale, 1);
    EXPECT_FALSE(LoopMuted());
    EXPECT_TRUE(Constants::gamePause);  // only the next scene start clears it
}

TEST_F(MenusTest, ThePauseKeyPausesAndResumesAsTheButtonsDo) {
    Load(kLevel);
    SceneUIManager* m = Manager();
    engine::GameObject* pause = engine::GameObject::Find("Canvas/HUD/Pause");
    ASSERT_NE(pause, nullptr);
    ASSERT_TRUE(m->pauseDialogue);
    engine::Transform* resume = m->pauseDialogue->transform().Find("Resume");
    ASSERT_NE(resume, nullptr);
    // Added and wired by hand: the component gets the same two buttons a player taps, so the key
    // must give the same result as the taps in the test above.
    auto* key = m->gameObject().AddComponent<game::PauseKey>();
    key->pauseButton = pause->GetComponent<engine::Button>();
    key->resumeButton = resume->GetComponent<engine::Button>();
    // PressKey works on key codes, so the name "Pause" needs a key behind it before P can mean
    // anything to the component.
    Input::BindKey("Pause", KeyCode::P);
    PressKey(KeyCode::P);
    EXPECT_TRUE(Active(m->pauseDialogue));
    EXPECT_EQ(Time::timeScale, 0);
    EXPECT_TRUE(LoopMuted());
    Frames(1);  // the key up again between the presses
    PressKey(KeyCode::P);
    EXPECT_FALSE(Active(m->pauseDialogue));
    EXPECT_EQ(Time::timeScale, 1);
    EXPECT_FALSE(LoopMuted());
}

TEST_F(MenusTest, OkClosesTheObjectiveAndRestoresTime) {
    Load(kLevel);
    // Stopped by hand, so that the 1 expected after the tap can only be the button's doing.
    Time::timeScale = 0;
    Click("Canvas/ObjectiveDialogue/Ok");
    EXPECT_FALSE(Active(Manager()->objectiveDialogue));
    EXPECT_EQ(Time::timeScale, 1);
}

TEST_F(MenusTest, RestartReloadsTheCurrentSceneByItsBuildIndexUnpaused) {
    Load(kLevel);
    // The fixture folder's build list stands in for the game's.
    ASSERT_EQ(SceneManager::BuildIndexOf(kLevel), 2);
    EXPECT_EQ(SceneManager::GetActiveScene()->buildIndex, 2);
    // A Ref turns false when its object is destroyed, which a raw pointer cannot show. That is how
    // the test tells a real reload from a scene that merely stayed.
    Ref<SceneUIManager> before = Manager();
    Click("Canvas/HUD/Pause");
    Click("Canvas/PauseDialogue/Restart");
    EXPECT_EQ(Time::timeScale, 1);
    EXPECT_TRUE(Active(before->loading));
    // Twelve frames are enough: Restart has no three-second wait, unlike Next and Home.
    Run(0.2);
    EXPECT_FALSE(before);
    ASSERT_NE(Manager(), nullptr);
    EXPECT_EQ(SceneManager::activeSceneName(), kLevel);
    EXPECT_FALSE(Active(Manager()->pauseDialogue));
}

// Each row starts from a fresh load of the same level, completes it and taps Next. The checks come
// in two stages: the selections right after the tap, then the scene that follows and the level
// number it runs with.
TEST_F(MenusTest, NextMovesEachModeOnAndLoadsItsSceneThreeSecondsLater) {
    struct Case {
        const char* mode;
        int mountain, desert, zombie, level;  // selections before
        int mountainAfter, desertAfter, zombieAfter, levelAfter;  // right after the press
        const char* sceneAtOnce;  // loaded on the press's frame, or null
        const char* sceneLater;   // loaded 3 s later, or null
        // Differs from levelAfter in the Desert rows where the tap maps the value. With desert 5,
        // the tap stores 6 as the selection and 4 as the level; once the next scene runs, the
        // level is 6 again.
        int levelInNextScene;
    };
    const Case cases[] = {
        // After the last Mountain level the Zombie scene takes over at once, still in Mountain mode.
        {"Mountain", 19, 0, 4, 19, 19, 0, 0, 0, "GamePlayZombie", nullptr, 0},
        {"Mountain", 14, 0, 0, 14, 15, 0, 0, 15, nullptr, "GamePlay", 15},
        // Desert: the press maps the value to its configuration, the next scene gets the value.
        {"Desert", 0, 5, 0, 11, 0, 6, 0, 4, nullptr, "GamePlayDesert", 6},
        {"Desert", 0, 4, 0, 10, 0, 5, 0, 11, nullptr, "GamePlayMilitary", 5},
        {"Desert", 0, 17, 0, 17, 0, 17, 0, 17, nullptr, "GamePlayMilitary", 17},  // replays
        {"Zombie", 0, 0, 2, 2, 0, 0, 3, 3, nullptr, "GamePlayZombie", 3},
        {"Zombie", 0, 0, 4, 4, 0, 0, 4, 4, nullptr, "GamePlayZombie", 4},  // the last level replays
        {"Zombie", 0, 0, 19, 19, 0, 0, 19, 19, nullptr, "GamePlayZombie", 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.mountain) + "/" + std::to_string(c.desert) + "/" +
                     std::to_string(c.zombie));
        Constants::modeSelected = c.mode;
        Constants::mountainLevelSelected = c.mountain;
        Constants::desertLevelSelected = c.desert;
        Constants::zombieLevelSelected = c.zombie;
        Constants::levelSelected = c.level;
        // A Desert row leaves this at 1, so it is cleared to keep the rows independent; the
        // Mountain and Zombie rows expect to find 0 after the tap.
        Constants::nextClick = 0;
        // A marker value: the Mountain and Zombie rows must find the same 20 after the tap.
        Constants::totalEnemies = 20;
        Load(kLevel);
        SceneUIManager* m = Manager();
        Manager()->GameComplete();
        // 126 frames, so that the dialogue is up before Click, which demands a tappable button.
        Run(2.1);
        // Time must be running again after the tap: the check below reads 1, and the wait before
        // the next scene would not pass at a scale of 0.
        Time::timeScale = 0;
        Click("Canvas/GameCompleteDialogue/Next");
        EXPECT_EQ(Time::timeScale, 1);
        EXPECT_FALSE(game::AdsHandler::isGameStarted);
        EXPECT_TRUE(LoopMuted());
        EXPECT_EQ(Constants::mountainLevelSelected, c.mountainAfter);
        EXPECT_EQ(Constants::desertLevelSelected, c.desertAfter);
        EXPECT_EQ(Constants::zombieLevelSelected, c.zombieAfter);
        EXPECT_EQ(Constants::levelSelected, c.levelAfter);
        EXPECT_EQ(Constants::modeSelected, c.mode);
        EXPECT_EQ(Constants::nextClick, c.mode == std::string("Desert") ? 1 : 0);
        // Only the Desert step writes a total (the level screen's, for the new configuration).
        if (c.mode != std::string("Desert")) {
            EXPECT_EQ(Constants::totalEnemies, 20);
        }
        EXPECT_TRUE(Active(m->loading));
        EXPECT_FALSE(Active(m->minimapCanvas));

        Frames(1);
        if (c.sceneAtOnce) {
            EXPECT_EQ(SceneManager::activeSceneName(), c.sceneAtOnce);
            EXPECT_EQ(Constants::levelSelected, c.levelInNextScene);
            // sceneLater is null in such a row, so the checks of the three-second wait must not
            // run.
            continue;
        }
        EXPECT_EQ(SceneManager::activeSceneName(), kLevel);
        // 2.9 s is 174 frames, 175 with the one above, still short of the 180 that make three
        // seconds. The 12 frames after that bring the sum to 187, so the load has to fall between
        // the two checks.
        Run(2.9);
        EXPECT_EQ(SceneManager::activeSceneName(), kLevel);
        Run(0.2);
        EXPECT_EQ(SceneManager::activeSceneName(), c.sceneLater);
        // In the Desert row that leads back to GamePlayDesert the scene's name is the same before
        // and after, so it is the level going from 4 to 6 that shows the reload.
        EXPECT_EQ(Constants::levelSelected, c.levelInNextScene);
        EXPECT_TRUE(Event("level_" + std::to_string(c.levelInNextScene)));
    }
}

// Starts like the first row of the table above, then looks inside the scene it leads to. The scene
// is the Zombie one but the mode is still Mountain, and the rules checked here must follow the
// mode.
TEST_F(MenusTest, TheZombieSceneAfterMountainKeepsTheMountainRules) {
    Constants::modeSelected = "Mountain";
    Constants::mountainLevelSelected = 19;
    Constants::levelSelected = 19;
    Load(kLevel);
    Manager()->GameComplete();
    Run(2.1);
    Click("Canvas/GameCompleteDialogue/Next");
    // Six frames: after the last Mountain level the load comes at once, not after three seconds.
    Run(0.1);
    ASSERT_EQ(SceneManager::activeSceneName(), "GamePlayZombie");
    EXPECT_EQ(RenderSettings::skybox, nullptr);  // no night sky
    EXPECT_FALSE(Active(Manager()->joystickObj));  // the Mountain joystick rule for level 0
    Manager()->ZoomSliderActive(true);
    EXPECT_TRUE(Active(Manager()->zoomSlider));
}

TEST_F(MenusTest, HomeReturnsToTheMenuThreeSecondsLater) {
    Load(kLevel);
    Manager()->GameOver();
    Run(2.1);
    // The tap has to set time going again, or its own three-second wait would not end.
    Time::timeScale = 0;
    Click("Canvas/GameOverDialogue/Home");
    EXPECT_EQ(Time::timeScale, 1);
    EXPECT_TRUE(Active(Manager()->loading));
    EXPECT_FALSE(game::AdsHandler::isGameStarted);
    Run(2.9);
    EXPECT_EQ(SceneManager::activeSceneName(), kLevel);
    Run(0.3);
    EXPECT_EQ(SceneManager::activeSceneName(), "MainMenu");
}

// The wait before the menu runs on scaled time. At a scale of 0, ten seconds (600 frames) do not
// shorten it, and after Resume nearly the full three seconds are still to come: 2.9 s is too
// early, 3.2 s is enough.
TEST_F(MenusTest, TheBackKeyWhilePausedWaitsForResumeThenLoadsTheMenu) {
    Load(kLevel);
    Click("Canvas/HUD/Pause");
    PressKey(KeyCode::Escape);
    EXPECT_FALSE(Active(Manager()->loading));  // no overlay, no change of time
    EXPECT_EQ(Time::timeScale, 0);
    Run(10);
    EXPECT_EQ(SceneManager::activeSceneName(), kLevel);
    Click("Canvas/PauseDialogue/Resume");
    Run(2.9);
    EXPECT_EQ(SceneManager::activeSceneName(), kLevel);
    Run(0.3);
    EXPECT_EQ(SceneManager::activeSceneName(), "MainMenu");
}

TEST_F(MenusTest, ASecondReturnWhileOneIsUnderWayChangesNothing) {
    // Back twice in quick succession, or back right after "Home": one trip to the menu, and the
    // menu's own asynchronous loads still go through afterwards.
    for (bool homeFirst : {false, true}) {
        SCOPED_TRACE(homeFirst);
        Load(kLevel);
        if (homeFirst) {
            // Switched on directly, as it is needed here just to make its Home button tappable.
            Manager()->pauseDialogue->SetActive(true);
            Click("Canvas/PauseDialogue/Home");
        } else {
            PressKey(KeyCode::Escape);
        }
        // The second request, made while the first is still waiting out its three seconds.
        PressKey(KeyCode::Escape);
        Run(3.5);
        ASSERT_EQ(SceneManager::activeSceneName(), "MainMenu");
        auto play = SceneManager::LoadSceneAsync(kLevel);
        // Thirty frames for the new load to finish. If something of the second request were still
        // pending, this is where it would show.
        Run(0.5);
        EXPECT_TRUE(play->isDone);
        EXPECT_EQ(SceneManager::activeSceneName(), kLevel);
    }
}

// The count-up and the delayed load both belong to the manager. Ending the first must not cancel
// the second; if it did, the level would still be active after 3.2 s.
TEST_F(MenusTest, TheEndOfTheScoreCountUpKeepsTheLoadThatNextAskedFor) {
    Constants::modeSelected = "Zombie";
    Load(kLevel);
    SceneUIManager* m = Manager();
    m->GameComplete();
    Run(2.1);
    Click("Canvas/GameCompleteDialogue/Next");
    m->StartScoreCounter();  // a score of 0: the count-up is over at once
    Run(3.2);
    EXPECT_EQ(SceneManager::activeSceneName(), "GamePlayZombie");
}

TEST_F(MenusTest, ScenesThatCannotBeLoadedAreConsoleErrorsAndTheLevelStays) {
    // A root with this level only: no build list, no menu scene.
    Assets::SetRoot(missiontest::kMissionFixtures / "lonely");
    // SetUp registered the folder with the other scenes; without this step they could still be
    // found by name.
    Assets::ClearSceneFolders();
    // Comes after the change of root, so that no earlier build list carries over. Restart then
    // gets -1 for the level's build index.
    SceneManager::Reset();
    Load("LonelyLevel");
    Manager()->gameCompleteDialogue->SetActive(true);
    Click("Canvas/GameCompleteDialogue/Restart");
    Run(0.2);
    // errors_ is not cleared during the test, so the sizes 1, 2 and 3 show that each failed load
    // adds exactly one error.
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(errors_[0].find("build index -1"), std::string::npos) << errors_[0];

    Click("Canvas/GameCompleteDialogue/Home");
    Run(3.5);
    ASSERT_EQ(errors_.size(), 2u);
    EXPECT_NE(errors_[1].find("'MainMenu'"), std::string::npos) << errors_[1];
    EXPECT_EQ(SceneManager::activeSceneName(), "LonelyLevel");
    // The failed trip has to end its routine as well, since a return that still counts as under
    // way makes a further one do nothing.
    EXPECT_FALSE(Manager()->IsCoroutineRunning("ReturnRoutine"));
    EXPECT_FALSE(Active(Manager()->loading));  // the overlay does not stay up over the level

    // From Mountain level 0 Next asks for GamePlay, as in the table above, and that scene is
    // absent here too.
    Constants::modeSelected = "Mountain";
    Click("Canvas/GameCompleteDialogue/Next");
    Run(3.2);
    ASSERT_EQ(errors_.size(), 3u);
    EXPECT_NE(errors_[2].find("'GamePlay'"), std::string::npos) << errors_[2];
    EXPECT_EQ(SceneManager::activeSceneName(), "LonelyLevel");
}

// ---- HUD services --------------------------------------------------------------------------------

TEST_F(MenusTest, TheScopeSensitivityAlternatesBetweenFineAndNormal) {
    Load(kLevel);
    auto* look = CreateGameObject("View")->AddComponent<game::SmoothMouseLook>();
    ASSERT_EQ(game::SmoothMouseLook::instance.get(), look);
    // Three calls show both directions of the switch: the first gives the fine value, the second
    // the normal one, the third the fine one again. Both axes move together.
    for (float expected : {0.02f, 0.04f, 0.02f}) {
        Manager()->OnScopeSensitivityCall();
        EXPECT_FLOAT_EQ(look->XSensitivity, expected);
        EXPECT_FLOAT_EQ(look->YSensitivity, expected);
    }
}

TEST_F(MenusTest, TheRifleSkinGoesOnEveryPartAndABadIndexChangesNothing) {
    Load(kLevel);
    SceneUIManager* m = Manager();
    auto skin0 = Material::Create("skin0"), skin1 = Material::Create("skin1"), old = Material::Create("old");
    // Two skins make 0 and 1 the valid indices, so the 2 used below is the first one past the end.
    m->sniperMat = {skin0, skin1};
    std::vector<MeshRenderer*> parts;
    for (const char* name : {"Barrel", "Stock"}) {
        GameObject* part = CreateGameObject(name);
        parts.push_back(part->AddComponent<MeshRenderer>());
        // Gives the parts a known material first, so the new skin is seen to replace something.
        parts.back()->SetMaterial(old);
        m->sniperParts.push_back(part);
    }
    m->sniperParts.push_back(nullptr);  // a part gone from the scene
    m->ApplySniperMaterial(1);
    for (MeshRenderer* r : parts) EXPECT_EQ(r->sharedMaterial(), skin1);
    m->ApplySniperMaterial(2);
    for (MeshRenderer* r : parts) EXPECT_EQ(r->sharedMaterial(), skin1);
    // A single error covers both calls: the bad index is reported once, and the empty entry among
    // the parts is passed over without a message.
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(errors_[0].find("index 2"), std::string::npos) << errors_[0];
}

TEST_F(MenusTest, TheSeeThroughToggleWritesTheGlobalFlag) {
    Load(kLevel);
    auto* toggle = Obj("Canvas/HUD/SeeThrough")->GetComponent<Toggle>();
    toggle->Click();
    EXPECT_TRUE(Constants::transparent);
    toggle->Click();
    EXPECT_FALSE(Constants::transparent);
}

// The two directions differ on purpose: opening sets the time scale to 0, closing just hides the
// dialogue. Run still steps frames while time stands still, so the advert can finish loading
// behind the open dialogue.
TEST_F(MenusTest, TheRewardedDialogueStopsTimeWhenOpenedAndLeavesItWhenClosed) {
    Load(kLevel);
    SceneUIManager* m = Manager();
    m->ShowRewardedVideoDialogue(true);
    EXPECT_TRUE(Active(m->rewardedVidepDialogue));
    EXPECT_EQ(Time::timeScale, 0);
    Run(0.5);  // the video the advert manager asked for at start-up has loaded by now
    Click("Canvas/RewardedDialogue/Watch");
    EXPECT_TRUE(AdsLine("rewarded show"));
    m->ShowRewardedVideoDialogue(false);
    EXPECT_FALSE(Active(m->rewardedVidepDialogue));
    EXPECT_EQ(Time::timeScale, 0);  // the caller restores it
}

TEST_F(MenusTest, RateUsOpensTheGamesStorePageAndNoJustCloses) {
    Load(kLevel);
    SceneUIManager* m = Manager();
    m->showRateUs();
    Click("Canvas/RateUsDialogue/No");
    EXPECT_FALSE(Active(m->rateUsDialogue));
    EXPECT_EQ(Application::lastOpenedURL(), "");

    std::vector<std::string> opened;
    // Catches the address in the test in place of the default way of opening it.
    Application::SetOpener([&](const std::string& url) { opened.push_back(url); });
    m->showRateUs();
    Click("Canvas/RateUsDialogue/RateUs");
    EXPECT_FALSE(Active(m->rateUsDialogue));
    // Comparing the whole list also shows that one tap opens the page once.
    EXPECT_EQ(opened, std::vector<std::string>{"market://details?id=com.longshot.sniper"});
}

// ---- the developer's screenshot key --------------------------------------------------------------

TEST_F(MenusTest, EachSpacePressSavesTheNextNumberedScreenshotAtFiveTimesTheResolution) {
    struct Case {
        const char* setting;
        std::optional<fs::path> folder;  // none: the user data folder
    };
    const Case cases[] = {{"", std::nullopt}, {"/tmp/longshot-shots", fs::path("/tmp/longshot-shots")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        Settings::Set("screenshotFolder", c.setting);
        Settings::Set("developerScreenshots", true);
        // Clears the request count and handler left by the previous row; that handler refers to a
        // list which no longer exists.
        ScreenCapture::Reset();
        std::vector<std::pair<fs::path, int>> taken;
        // Only records the request, so no image is written and the folder need not exist.
        ScreenCapture::SetHandler([&](const fs::path& file, int superSize) { taken.emplace_back(file, superSize); });
        Load(kLevel);
        // A new component for each row, so the numbering begins at 1 again.
        CreateGameObject("Shots")->AddComponent<game::TakeScreenshot>();
        ClearSeen();
        PressKey(KeyCode::Space);
        Input::SetKey(KeyCode::Space, true);  // held: one more, not one a frame
        Frames(5);
        Input::SetKey(KeyCode::Space, false);
        Frames(1);
        const fs::path folder = c.folder ? *c.folder : dataDir_;
        // One shot for the short press and one for the key held over five frames. A check of the
        // key's state instead of its going down would give six.
        ASSERT_EQ(taken.size(), 2u);
        EXPECT_EQ(taken[0], std::make_pair(folder / "1.png", 5));
        EXPECT_EQ(taken[1], std::make_pair(folder / "2.png", 5));
        EXPECT_TRUE(LoggedLine("Screenshot captured 1"));
        EXPECT_TRUE(LoggedLine("Screenshot captured 2"));
    }
}

TEST_F(MenusTest, TheScreenshotKeyIsOffUnlessTheDeveloperSettingAsks) {
    Settings::Set("developerScreenshots", false);
    Load(kLevel);
    auto* shots = CreateGameObject("Shots")->AddComponent<game::TakeScreenshot>();
    PressKey(KeyCode::Space);
    EXPECT_FALSE(LoggedLine("Screenshot captured 1"));
    // Zero requests, not just zero files: the next test shows that a request is counted even when
    // nothing can carry it out.
    EXPECT_EQ(ScreenCapture::requestCount(), 0);
    EXPECT_EQ(shots->count, 0);
}

// No handler is set after SetUp's reset. The key still logs its line and counts a request, so
// neither of these proves that an image exists.
TEST_F(MenusTest, WithoutACaptureBackendAScreenshotWritesNothing) {
    Settings::Set("developerScreenshots", true);
    Load(kLevel);
    CreateGameObject("Shots")->AddComponent<game::TakeScreenshot>();
    PressKey(KeyCode::Space);
    EXPECT_TRUE(LoggedLine("Screenshot captured 1"));
    EXPECT_EQ(ScreenCapture::requestCount(), 1);
    EXPECT_FALSE(fs::exists(dataDir_ / "1.png"));
}

} // namespace
