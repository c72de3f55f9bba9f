/*
 * Carries a gameplay scene from its start to the load of the next one. Start prepares the HUD and
 * publishes `instance`; later a win or a loss claims the `decided` flag and hands over to
 * ResultRoutine, which opens the matching dialogue and, for a win, pays the score and unlocks the
 * next level. Moving on takes two steps: the selection in Constants is advanced at once and the
 * scene is loaded after a delay, so both steps must agree on what levelSelected holds. Pausing
 * works through the global timeScale, which outlives a dialogue and has to be set back on the way
 * out.
 */
#include "mission/SceneUIManager.h"

#include <cstdint>
#include <iterator>
#include <limits>

#include "ads/AdsHandler.h"
#include "ads/RemoteValues.h"
#include "analytics/CustomAnalytics.h"
#include "audio/SoundManager.h"
#include "audio/SoundManagerTerrorist.h"
#include "core/Constants.h"
#include "core/LevelCatalogue.h"
#include "core/PrefKeys.h"
#include "frontend/LevelSelectionController.h"
#include "input/SmoothMouseLook.h"
#include "platform/engine/Application.h"
#include "platform/engine/Codecs.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Input.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/StaticFields.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/RenderSettings.h"
#include "platform/packages/ScalePulse.h"

namespace game {

// The delayed calls further down name Disabletext, showRateUs and waitToLoadNextLevel by the same
// strings as the operations here, so a rename has to be made in both places.
ENGINE_REGISTER(SceneUIManager) {
    c.field("ShouldShowRateUs", &SceneUIManager::ShouldShowRateUs, "false; offer rate-us after a win")
        .field("killCounterText", &SceneUIManager::killCounterText, "null; HUD progress counter")
        .field("pauseDialogue", &SceneUIManager::pauseDialogue)
        .field("gameOverDialogue", &SceneUIManager::gameOverDialogue)
        .field("gameCompleteDialogue", &SceneUIManager::gameCompleteDialogue)
        .field("rewardedVidepDialogue", &SceneUIManager::rewardedVidepDialogue, "null; optional")
        .field("rateUsDialogue", &SceneUIManager::rateUsDialogue)
        .field("taskMessagePanel", &SceneUIManager::taskMessagePanel)
        .field("taskMessage", &SceneUIManager::taskMessage)
        .field("objectiveText", &SceneUIManager::objectiveText, "null; Mountain objective caption")
        .field("headshotImage", &SceneUIManager::headshotImage)
        .field("totalKillText", &SceneUIManager::totalKillText)
        .field("totalHeadShotsText", &SceneUIManager::totalHeadShotsText)
        .field("totalScoreText", &SceneUIManager::totalScoreText)
        .field("loading", &SceneUIManager::loading)
        .field("tips", &SceneUIManager::tips, "[]; loading tips, one shown at random")
        .field("tipsText", &SceneUIManager::tipsText)
        .field("joystickObj", &SceneUIManager::joystickObj)
        .field("zoomSlider", &SceneUIManager::zoomSlider)
        .field("zoomImage", &SceneUIManager::zoomImage)
        .field("nightSkybox", &SceneUIManager::nightSkybox, "null; the Zombie mode's sky")
        .field("objectiveDialogue", &SceneUIManager::objectiveDialogue)
        .field("minimapCanvas", &SceneUIManager::minimapCanvas)
        .field("playerUi", &SceneUIManager::playerUi)
        .field("sniperMat", &SceneUIManager::sniperMat, "[]; rifle skins by rifle number")
        .field("sniperParts", &SceneUIManager::sniperParts, "[]; rifle parts that take the skin")
        .field("totalscore", &SceneUIManager::totalscore, "0; run-time state")
        .field("counter", &SceneUIManager::counter, "1; run-time state")
        .field("decided", &SceneUIManager::decided, "false; run-time state: a result is under way")
        .field("boolScopeOn", &SceneUIManager::boolScopeOn, "false; run-time state")
        .op("GameComplete", &SceneUIManager::GameComplete)
        .op("GameOver", &SceneUIManager::GameOver)
        .op("HeadShot", &SceneUIManager::HeadShot)
        .op("TaskCompleted", &SceneUIManager::TaskCompleted)
        .op("StartScoreCounter", &SceneUIManager::StartScoreCounter)
        .op("ZoomSliderActive", &SceneUIManager::ZoomSliderActive)
        .op("Disabletext", &SceneUIManager::Disabletext)
        .op("showRateUs", &SceneUIManager::showRateUs)
        .op("Change_Language", &SceneUIManager::Change_Language)
        // Data passes the button as {"object": path}, which arrives as its game object.
        .op("ButtonPressed", &SceneUIManager::ButtonPressedObject)
        .op("waitToLoadNextLevel", &SceneUIManager::waitToLoadNextLevel)
        .op("OnScopeSensitivityCall", &SceneUIManager::OnScopeSensitivityCall)
        .op("ApplySniperMaterial", &SceneUIManager::ApplySniperMaterial)
        .op("TransParent", &SceneUIManager::TransParent)
        .op("ShowRewardVideo", &SceneUIManager::ShowRewardVideo)
        .op("ShowRewardedVideoDialogue", &SceneUIManager::ShowRewardedVideoDialogue)
        .op("RateUsClicked", &SceneUIManager::RateUsClicked)
        .op("onNoClicked", &SceneUIManager::onNoClicked);
}

namespace {
// null until a gameplay scene starts; the running scene's manager after. Registered outside the
// class table: describing a reference to the class needs the finished table.
[[maybe_unused]] const bool kInstanceRegistered = [] {
    engine::StaticFields::Add("SceneUIManager.instance", &SceneUIManager::instance);
    return true;
}();
} // namespace

namespace {

using engine::Debug;
using engine::PlayerPrefs;

// Accepts an unset reference, which lets a scene leave out panels it does not use; callers need no
// test of their own.
void SetActive(const engine::Ref<engine::GameObject>& obj, bool on) {
    if (obj) obj->SetActive(on);
}

bool ModeIs(std::string_view mode) { return Constants::modeSelected == mode; }

AdsHandler* Ads() { return AdsHandler::Instance.get(); }

void HideBanners() {
    if (AdsHandler* ads = Ads()) ads->HideBannerAds();
}

void ShowBanner(sdk::AdSize size) {
    if (AdsHandler* ads = Ads()) ads->ShowBanner1(size, sdk::AdPosition::TopLeft);
}

void ShowInterstitialIfGateOpen() {
    if (RemoteValues::isDealayCompleteForAds())
        if (AdsHandler* ads = Ads()) ads->ShowInterstitialAds();
}

void InGameLoop(bool play) {
    if (SoundManagerTerrorist* s = SoundManagerTerrorist::Instance.get()) s->PlaySFXSound(play);
}

SoundManager* Sounds() { return SoundManager::instance.get(); }

// The balance is a 32-bit preference; a huge balance must stop at the top, not wrap.
int32_t AddCoins(int32_t balance, int32_t amount) {
    // The sum is formed in 64 bits, so it cannot overflow before it is compared. A balance of
    // 2147483600 plus 100 gives 2147483700, which is above the limit and is stored as 2147483647.
    int64_t sum = int64_t{balance} + amount;
    if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(sum);
}

// Works from the mode's own selection rather than levelSelected, because levelSelected can hold a
// scene configuration instead of the level the player picked. A mode name that ModeFromName does
// not know unlocks nothing.
void OpenNextLevelOfMode() {
    auto mode = ModeFromName(Constants::modeSelected);
    if (!mode) return;
    int selection = 0;
    switch (*mode) {
    case Mode::Mountain: selection = Constants::mountainLevelSelected; break;
    case Mode::Desert: selection = Constants::desertLevelSelected; break;
    case Mode::Zombie: selection = Constants::zombieLevelSelected; break;
    }
    std::string_view key = UnlockKeyOf(*mode);
    int open = PlayerPrefs::GetInt(key, 0);
    int after = UnlockCountAfterWin(*mode, open, selection);
    // The preference is written only when the count changes, so a win that opens nothing new
    // leaves it untouched.
    if (after != open) PlayerPrefs::SetInt(key, after);
}

// Paired by index with kTipLogs, and the loop in Start runs to the length of this array, so an
// entry added here needs its log line there. The match is on the exact text: a tip worded
// differently in the scene is shown but not logged.
constexpr const char* kTips[] = {
    "Take head shots to earn maximum coins...",
    "Buy high specs weapons to save yourself...",
    "Use special glasses to see hidden enemies...",
};
constexpr const char* kTipLogs[] = {"1    +++++ ", "2    +++++ ", "3    +++++ "};

} // namespace

// ---- scene start and frame ----------------------------------------------------------------------

void SceneUIManager::Start() {
    CustomAnalytics::logDesignEvent(LevelEventName(CustomAnalytics::kLevelStarted, Constants::levelSelected));
    // A banner of another size can still be up from before the load, since "Next" shows the medium
    // rectangle and leaves it there. It is hidden before the small one is requested.
    HideBanners();
    ShowBanner(sdk::AdSize::Banner);
    AdsHandler::isGameStarted = true;

    if (ModeIs(ModeNames::Mountain)) {
        // Levels 0 to 2 show the objective caption without the joystick and remove the caption
        // after a delay of 3. From level 3 on the joystick is there at once and the caption is
        // hidden immediately.
        if (Constants::levelSelected > 2) {
            SetActive(joystickObj, true);
            if (objectiveText) objectiveText->gameObject().SetActive(false);
        } else {
            SetActive(joystickObj, false);
            Invoke("Disabletext", 3);
        }
    }
    if (ModeIs(ModeNames::Zombie)) engine::RenderSettings::skybox = nightSkybox;

    instance = this;

    SetActive(pauseDialogue, false);
    SetActive(gameCompleteDialogue, false);
    SetActive(gameOverDialogue, false);
    Constants::gamePause = false;

    // An empty list must skip the draw, as there would be no valid index to pick.
    if (!tips.empty() && tipsText) {
        tipsText->text = tips[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(tips.size())))];
        for (size_t i = 0; i < std::size(kTips); ++i)
            if (tipsText->text == kTips[i]) Debug::Log(kTipLogs[i]);
    }

    SetActive(loading, false);
    if (SoundManager* s = Sounds()) s->PlayBgSound();
    SetActive(rewardedVidepDialogue, false);

    if (PlayerPrefs::HasKey(PrefKeys::Language)) {
        Debug::Log("Else");
        Change_Language(PlayerPrefs::GetString(PrefKeys::Language));
    } else {
        // The first run stores a default, so anything that reads the preference later finds a
        // language there.
        PlayerPrefs::SetString(PrefKeys::Language, "English");
        Debug::Log("if");
    }
}

void SceneUIManager::Update() {
    // Rebuilt from the shared counters every frame, so the code that counts a kill does not have
    // to notify the HUD. With 3 of 8 killed it reads "3/8".
    if (killCounterText)
        killCounterText->text = std::to_string(Constants::killCounter) + "/" + std::to_string(Constants::totalEnemies);

    if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) {
        if (SoundManager* s = Sounds()) s->PlayButtonSound();
        // Pressing the key again while a return is running only repeats the click, because
        // StartReturn refuses a second routine.
        StartReturn("MainMenu");
    }
}

void SceneUIManager::Disabletext() {
    if (!objectiveText) return;
    engine::GameObject& caption = objectiveText->gameObject();
    // The pulse is switched off before the scale is set to zero, so that it does not go on
    // animating the scale set here.
    if (auto* pulse = caption.GetComponent<packages::ScalePulse>()) pulse->SetEnabled(false);
    caption.transform().SetLocalScale(engine::Vector3(0, 0, 0));
    caption.SetActive(false);
}

void SceneUIManager::showRateUs() { SetActive(rateUsDialogue, true); }

void SceneUIManager::Change_Language(std::string name) { (void)name; }

// ---- the ends of a level ------------------------------------------------------------------------

// A level is decided once: the first deciding source ends it, and a second one (the player's death
// and the health bar in the same frame, a win and a loss together) must not report, sound or pay
// a second result.
void SceneUIManager::GameComplete() {
    if (decided) return;
    decided = true;
    AdsHandler::isGameStarted = false;
    InGameLoop(false);
    // 1 selects the win. ResultRoutine compares only with 0, so any other value would also be paid
    // as a win.
    StartCoroutine("ResultRoutine", ResultRoutine(1));
}

void SceneUIManager::GameOver() {
    if (decided) return;
    decided = true;
    AdsHandler::isGameStarted = false;
    InGameLoop(false);
    StartCoroutine("ResultRoutine", ResultRoutine(0));
}

engine::Routine SceneUIManager::ResultRoutine(int outcome) {
    // The dialogue and the payment come after both waits. Meanwhile `decided` is already set,
    // which keeps out a second result and also stops OnApplicationPause from opening the pause
    // dialogue over the coming one.
    co_await engine::Wait{1};
    co_await engine::Wait{1};

    if (outcome == 0) {
        if (SoundManager* s = Sounds()) {
            s->StopBgMusic();
            s->PlayOneShotSound(s->LevelFailSound);
        }
        SetActive(gameOverDialogue, true);
        CustomAnalytics::logDesignEvent(LevelEventName(CustomAnalytics::kLevelFailed, Constants::levelSelected));
        HideBanners();
        // The same preference is read whatever mode was lost. A stored 2 shows no banner here, a
        // stored 3 does.
        if (PlayerPrefs::GetInt(PrefKeys::DesertlastLevelUnlock, 0) > 2) ShowBanner(sdk::AdSize::MediumRectangle);
        co_return;
    }

    if (SoundManager* s = Sounds()) {
        s->StopBgMusic();
        s->PlayOneShotSound(s->levelCompleteSound);
    }
    // Each line of the dialogue gets its share by passing zero for the other count; the total
    // below is computed from both counts together.
    const int headShotScore = LevelScore(Constants::headShotCounter, 0);
    const int killScore = LevelScore(0, Constants::killCounter);
    if (totalHeadShotsText) totalHeadShotsText->text = ":  " + std::to_string(headShotScore);
    if (totalKillText) totalKillText->text = ":  " + std::to_string(killScore);
    // Kept in the member because StartScoreCounter counts up to it after this routine has ended.
    totalscore = LevelScore(Constants::headShotCounter, Constants::killCounter);
    if (totalScoreText) totalScoreText->text = std::to_string(totalscore);
    // The win's coins and the next level are saved together: a kill between them must not pay
    // the coins and leave the level locked.
    PlayerPrefs::Batch win;
    // `win` stays in scope to the end of the routine, so the unlock written by OpenNextLevelOfMode
    // belongs to the same batch as these coins. Keep that call inside the scope, and put no
    // co_await in between, which would leave the batch open across frames.
    PlayerPrefs::SetInt(PrefKeys::totalCoins, AddCoins(PlayerPrefs::GetInt(PrefKeys::totalCoins, 0), totalscore));
    // StartScoreCounter cancels this call if its count-up finishes first.
    if (ShouldShowRateUs) Invoke("showRateUs", 1.25f);
    HideBanners();
    ShowBanner(sdk::AdSize::Banner);
    SetActive(gameCompleteDialogue, true);
    CustomAnalytics::logDesignEvent(LevelEventName(CustomAnalytics::kLevelCompleted, Constants::levelSelected));
    OpenNextLevelOfMode();
}

void SceneUIManager::HeadShot() {
    // The routine begins with its wait, so starting it before the badge is shown cannot hide the
    // badge early.
    StartCoroutine("HideHeadShot", HideHeadShot());
    SetActive(headshotImage, true);
}

engine::Routine SceneUIManager::HideHeadShot() {
    co_await engine::Wait{3};
    SetActive(headshotImage, false);
}

void SceneUIManager::TaskCompleted() {
    // Finishing the task wins only if the kill count is exactly at the total. At 8 of 8 the level
    // completes; at 5 of 8 the player gets the reminder and the level goes on until another rule
    // ends it.
    if (Constants::killCounter == Constants::totalEnemies) {
        GameComplete();
        return;
    }
    SetActive(taskMessagePanel, true);
    if (taskMessage) taskMessage->text = "Kill Remaining Enemies!";
    StartCoroutine("HideTaskMessage", HideTaskMessage());
}

engine::Routine SceneUIManager::HideTaskMessage() {
    // Measured in real time, so the message also goes away while timeScale is 0.
    co_await engine::WaitRealtime{2};
    SetActive(taskMessagePanel, false);
}

void SceneUIManager::StartScoreCounter() {
    // Each call makes one step, so the caller has to repeat it. With a totalscore of 2, the first
    // two calls show 1 and 2, and the third finds 2 < 3, resets the counter to 1 and ends the
    // count. A score of 0 ends on the first call without touching the text.
    if (totalscore < counter) {
        counter = 1;
        // Every pending delayed call but a level load already asked for by "Next": cancelling
        // that one would leave the player behind the loading overlay for good.
        CancelInvoke("showRateUs");
        CancelInvoke("Disabletext");
        return;
    }
    if (totalScoreText) totalScoreText->text = ":  " + std::to_string(counter);
    ++counter;
}

void SceneUIManager::ZoomSliderActive(bool t) {
    // Outside Mountain the call is dropped for both values, so it neither shows nor hides the zoom
    // controls there.
    if (!ModeIs(ModeNames::Mountain)) return;
    SetActive(zoomSlider, t);
    SetActive(zoomImage, t);
}

// ---- dialogue buttons ---------------------------------------------------------------------------

void SceneUIManager::ButtonPressed(engine::Ref<engine::Button> b) {
    engine::Button* button = b.get();
    // A null button is passed on as a null object, which still plays the click and then does
    // nothing.
    ButtonPressedObject(button ? engine::Ref<engine::GameObject>(&button->gameObject()) : nullptr);
}

void SceneUIManager::ButtonPressedObject(engine::Ref<engine::GameObject> buttonObject) {
    if (SoundManager* s = Sounds()) s->PlayButtonSound();
    if (!buttonObject) return;
    // The branches below compare the object's exact name, so renaming a button in the scene
    // disconnects it. A name that matches no branch only clicks.
    const std::string name = buttonObject->name;

    if (name == "Pause") {
        PauseMission();
    } else if (name == "Resume") {
        HideBanners();
        InGameLoop(true);
        if (SoundManager* s = Sounds()) s->ResumeBgMusic();
        SetActive(pauseDialogue, false);
        engine::Time::timeScale = 1;
    } else if (name == "Restart") {
        // timeScale is global and Start does not reset it, so a restart from the pause dialogue
        // would otherwise begin with time standing still.
        engine::Time::timeScale = 1;
        HideBanners();
        ShowInterstitialIfGateOpen();
        SetActive(loading, true);
        engine::Scene* scene = engine::SceneManager::GetActiveScene();
        // Reloads by build index; -1 is passed when there is no active scene.
        engine::SceneManager::LoadSceneAsync(scene ? scene->buildIndex : -1);
    } else if (name == "Next") {
        engine::Time::timeScale = 1;
        HideBanners();
        ShowBanner(sdk::AdSize::MediumRectangle);
        ShowInterstitialIfGateOpen();
        AdsHandler::isGameStarted = false;
        InGameLoop(false);
        // The selection has to move before the delayed load is queued, because waitToLoadNextLevel
        // picks the scene and its level from the values set here.
        AdvanceLevel();
        SetActive(loading, true);
        engine::Time::timeScale = 1;
        SetActive(minimapCanvas, false);
        Invoke("waitToLoadNextLevel", 3);
    } else if (name == "Home") {
        engine::Time::timeScale = 1;
        // Raised here because StartReturn does not show the overlay. ReturnRoutine takes it down
        // again only when the load fails.
        SetActive(loading, true);
        if (PlayerPrefs::GetInt(PrefKeys::DesertlastLevelUnlock, 0) > 2) ShowBanner(sdk::AdSize::MediumRectangle);
        ShowInterstitialIfGateOpen();
        HideBanners();
        AdsHandler::isGameStarted = false;
        InGameLoop(false);
        StartReturn("MainMenu");
    } else if (name == "Ok") {
        SetActive(objectiveDialogue, false);
        engine::Time::timeScale = 1;
    }
}

void SceneUIManager::PauseMission() {
    HideBanners();
    ShowBanner(sdk::AdSize::MediumRectangle);
    if (SoundManager* s = Sounds()) s->StopBgMusic();
    SetActive(pauseDialogue, true);
    Constants::gamePause = true;
    InGameLoop(false);
    // Besides freezing the game, the zero tells OnApplicationPause that time already stands still,
    // so going to the background during a pause does not run all this again.
    engine::Time::timeScale = 0;
}

void SceneUIManager::OnApplicationPause(bool pauseStatus) {
    // Coming back to the foreground leaves the pause dialogue up, and the player resumes with its
    // button.
    if (!pauseStatus) return;
    // In play only: not once the level is decided, not on the way out behind the loading panel,
    // and not while time already stands still (paused, or a dialogue holding the game).
    const bool leaving = loading && loading->activeInHierarchy();
    if (decided || leaving || engine::Time::timeScale == 0) return;
    PauseMission();
}

void SceneUIManager::AdvanceLevel() {
    if (ModeIs(ModeNames::Desert)) {
        Constants::nextClick = 1;
        // Level 16 moves on to 17, and 17 stays where it is, so "Next" on 17 plays it again.
        if (Constants::desertLevelSelected <= 16) ++Constants::desertLevelSelected;
        // levelSelected gets the plain level number before the call below. waitToLoadNextLevel
        // later reads whatever configuration it holds after that call.
        Constants::levelSelected = Constants::desertLevelSelected;
        LevelSelectionController::NumberOfEnemiesDesertLevel();
    } else if (ModeIs(ModeNames::Mountain)) {
        // Level 18 still advances to 19 in the branch below; only from 19 on does the campaign
        // change scene.
        if (Constants::mountainLevelSelected > 18) {
            // After the last Mountain level the campaign goes on in the Zombie scene's first
            // configuration, still under the Mountain rules.
            Constants::zombieLevelSelected = 0;
            Constants::levelSelected = 0;
            engine::SceneManager::LoadScene(SceneNames::GamePlayZombie);
        } else {
            ++Constants::mountainLevelSelected;
            Constants::levelSelected = Constants::mountainLevelSelected;
        }
    } else if (ModeIs(ModeNames::Zombie)) {
        // Up to the last level the scene sets up, which "Next" then replays: a later index would
        // be a level with no enemies, objective or total.
        if (Constants::zombieLevelSelected < kZombieConfiguredLevels - 1) ++Constants::zombieLevelSelected;
        Constants::levelSelected = Constants::zombieLevelSelected;
    }
}

void SceneUIManager::waitToLoadNextLevel() {
    AdsHandler::isGameStarted = false;
    InGameLoop(false);
    if (ModeIs(ModeNames::Mountain)) {
        engine::SceneManager::LoadScene(SceneNames::GamePlay);
    } else if (ModeIs(ModeNames::Desert)) {
        // The scene maps the level value again itself (nextClick is 1).
        const int configuration = Constants::levelSelected;
        Constants::levelSelected = Constants::desertLevelSelected;
        engine::SceneManager::LoadScene(configuration > 9 ? SceneNames::GamePlayMilitary : SceneNames::GamePlayDesert);
    } else if (ModeIs(ModeNames::Zombie)) {
        engine::SceneManager::LoadScene(SceneNames::GamePlayZombie);
    }
}

void SceneUIManager::StartReturn(const std::string& sceneName) {
    // One return at a time: a second one would queue a second held-back load that nothing allows
    // once this scene is gone, and that load would block every later asynchronous one.
    if (IsCoroutineRunning("ReturnRoutine")) return;
    StartCoroutine("ReturnRoutine", ReturnRoutine(sceneName));
}

// The name is taken by value because the routine goes on after StartReturn has returned. A
// reference to the caller's temporary string would dangle after the first wait.
engine::Routine SceneUIManager::ReturnRoutine(std::string sceneName) {
    co_await engine::Wait{3};
    HideBanners();
    std::shared_ptr<engine::AsyncOperation> load = engine::SceneManager::LoadSceneAsync(sceneName);
    // Activation is held back until the progress reaches 0.9, and the loop below has to release
    // it: waiting for isDone alone would never end while the load is held.
    load->allowSceneActivation = false;
    while (!load->isDone) {
        // A scene that cannot be loaded has already said so on the console; stay where we are,
        // without the loading overlay.
        if (load->failed) {
            SetActive(loading, false);
            co_return;
        }
        if (load->progress >= 0.9f) load->allowSceneActivation = true;
        co_await engine::NextFrame{};
    }
}

// ---- HUD services -------------------------------------------------------------------------------

void SceneUIManager::OnScopeSensitivityCall() {
    float sensitivity = 0;
    // Takes no argument and flips on each call, so callers must call it once per change of scope.
    // From the initial false, the first call sets 0.02 and the second 0.04. The flag flips even
    // when there is no SmoothMouseLook to receive the value.
    if (boolScopeOn) {
        boolScopeOn = false;
        sensitivity = 0.04f;
    } else {
        boolScopeOn = true;
        sensitivity = 0.02f;
    }
    if (SmoothMouseLook* look = SmoothMouseLook::instance.get()) {
        look->XSensitivity = sensitivity;
        look->YSensitivity = sensitivity;
    }
}

void SceneUIManager::ApplySniperMaterial(int index) {
    // The sign is checked before the cast to an unsigned index. Returning here, before any part is
    // touched, keeps the rifle from ending up with mixed skins.
    if (index < 0 || static_cast<size_t>(index) >= sniperMat.size()) {
        Debug::LogError(engine::Concat("SceneUIManager.ApplySniperMaterial: no rifle skin at index ", index, " (",
                                       static_cast<int>(sniperMat.size()), " in sniperMat); the rifle keeps its skin"));
        return;
    }
    // All parts receive the same shared material; unset entries and parts without a MeshRenderer
    // are passed over.
    for (const auto& part : sniperParts) {
        if (!part) continue;
        if (auto* mesh = part->GetComponent<engine::MeshRenderer>()) mesh->SetMaterial(sniperMat[static_cast<size_t>(index)]);
    }
}

void SceneUIManager::TransParent(bool t) { Constants::transparent = t; }

void SceneUIManager::ShowRewardVideo() {
    if (AdsHandler* ads = Ads()) ads->ShowRewardedAds();
}

void SceneUIManager::ShowRewardedVideoDialogue(bool t) {
    // Only opening changes time; passing false hides the panel and leaves timeScale as it is.
    if (t) engine::Time::timeScale = 0;
    SetActive(rewardedVidepDialogue, t);
}

void SceneUIManager::RateUsClicked() {
    // The market scheme is handled by the store app on Android and takes the application's own
    // identifier, so no address has to be kept per build.
    engine::Application::OpenURL("market://details?id=" + engine::Application::identifier());
    SetActive(rateUsDialogue, false);
}

void SceneUIManager::onNoClicked() { SetActive(rateUsDialogue, false); }

} // namespace game
