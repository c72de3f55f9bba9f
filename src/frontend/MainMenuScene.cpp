/*
 * Runs the front end by switching panels on and off, from the main panel through mode, weapon and
 * level choice to a loading panel, and then loads the gameplay scene in a coroutine. Each step
 * shows the panel that comes next, hides the one it leaves, and plays the button sound and places
 * adverts around the switch. The mode travels in Constants::modeSelected, written when a mode is
 * picked and read later to choose the level panel and the scene. The level comes from
 * Constants::levelSelected, which this code only reads. Scene references left null are skipped by
 * the small helpers.
 */
#include "frontend/MainMenuScene.h"

#include <iterator>

#include "ads/AdsHandler.h"
#include "ads/RemoteValues.h"
#include "analytics/CustomAnalytics.h"
#include "audio/SoundManager.h"
#include "core/Constants.h"
#include "core/LevelCatalogue.h"
#include "core/PrefKeys.h"
#include "frontend/GdprPopup.h"
#include "frontend/RifleSelectionMode.h"
#include "platform/engine/Application.h"
#include "platform/engine/Codecs.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Input.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Settings.h"
#include "platform/engine/Time.h"
#include "platform/engine/ui/Button.h"

namespace game {

// Start schedules HideBannerAds by this same text, so renaming the operation has to touch both
// places.
ENGINE_REGISTER(MainMenuScene) {
    c.field("ExitPanel", &MainMenuScene::ExitPanel, "null; exit confirmation dialogue")
        .field("mainMenu", &MainMenuScene::mainMenu, "null; the main panel")
        .field("MoreAppsLink", &MainMenuScene::MoreAppsLink, "\"\"; empty: the setting links.moreApps")
        .field("gunSelection", &MainMenuScene::gunSelection, "null; gun panel of the Mountain mode")
        .field("gunsmodel", &MainMenuScene::gunsmodel, "null; its 3D models")
        .field("RiflesgunSelection", &MainMenuScene::RiflesgunSelection, "null; rifle panel of Desert and Zombie")
        .field("Riflesgunsmodel", &MainMenuScene::Riflesgunsmodel, "null; its 3D models")
        .field("LevelSelection", &MainMenuScene::LevelSelection, "null; Mountain level panel")
        .field("DesertLevelSelection", &MainMenuScene::DesertLevelSelection, "null; Desert level panel")
        .field("ZombieLevelSelection", &MainMenuScene::ZombieLevelSelection, "null; Zombie level panel")
        .field("modeSelectionPannel", &MainMenuScene::modeSelectionPannel, "null; mode selection panel")
        .field("optionPannel", &MainMenuScene::optionPannel, "null; options panel")
        .field("loadingImage", &MainMenuScene::loadingImage, "null; loading panel of every level but one")
        .field("loading2", &MainMenuScene::loading2, "null; loading panel when levelSelected is 9")
        .field("buyButton", &MainMenuScene::buyButton, "null; a buy button of the weapon panels")
        .field("tips", &MainMenuScene::tips, "[]; loading tips, one shown at random")
        .field("tipsText", &MainMenuScene::tipsText, "null; shows the chosen tip")
        .field("RewardDialogue", &MainMenuScene::RewardDialogue, "null; closed by crossRewardDialogue")
        .field("buttonZombie", &MainMenuScene::buttonZombie, "null; opens at a Desert count of 10")
        .field("buttonSniper", &MainMenuScene::buttonSniper, "null; opens at a Zombie count of 4")
        .field("buttonZombielock", &MainMenuScene::buttonZombielock, "null; lock over buttonZombie")
        .field("buttonSniperLock", &MainMenuScene::buttonSniperLock, "null; lock over buttonSniper")
        .field("loadingBars", &MainMenuScene::loadingBars, "[]; filled images showing the load's progress")
        .field("loadingTexts", &MainMenuScene::loadingTexts, "[]; texts showing the load's progress")
        .op("PlayButton", &MainMenuScene::PlayButton)
        .op("ModeSelectionBack", &MainMenuScene::ModeSelectionBack)
        .op("MountainModeSelectionPlay", &MainMenuScene::MountainModeSelectionPlay)
        .op("DesertModeSelectionPlay", &MainMenuScene::DesertModeSelectionPlay)
        .op("ZombieModeSelectionPlay", &MainMenuScene::ZombieModeSelectionPlay)
        .op("GunSelectionBack", &MainMenuScene::GunSelectionBack)
        .op("RifleGunSelectionBack", &MainMenuScene::RifleGunSelectionBack)
        .op("GunSelectionPlay", &MainMenuScene::GunSelectionPlay)
        .op("RiflesGunSelectionPlay", &MainMenuScene::RiflesGunSelectionPlay)
        .op("LevelSelectionBack", &MainMenuScene::LevelSelectionBack)
        .op("DesertLevelSelectionBack", &MainMenuScene::DesertLevelSelectionBack)
        .op("ZombieLevelSelectionBack", &MainMenuScene::ZombieLevelSelectionBack)
        .op("LevelSelectionPlay", &MainMenuScene::LevelSelectionPlay)
        .op("OptionPress", &MainMenuScene::OptionPress)
        .op("OptionClose", &MainMenuScene::OptionClose)
        .op("ShowRewardedvideo", &MainMenuScene::ShowRewardedvideo)
        .op("MoreApps", &MainMenuScene::MoreApps)
        .op("RateUs", &MainMenuScene::RateUs)
        .op("PrivacyPolicyClicked", &MainMenuScene::PrivacyPolicyClicked)
        .op("YesExit", &MainMenuScene::YesExit)
        .op("NoExit", &MainMenuScene::NoExit)
        .op("crossRewardDialogue", &MainMenuScene::crossRewardDialogue)
        .op("HideBannerAds", &MainMenuScene::HideBannerAds);
}

namespace {

using engine::Debug;
using engine::GameObject;
using engine::PlayerPrefs;
using engine::Ref;

// Does nothing for an unset reference, which lets the handlers below switch optional objects
// without testing each one.
void SetActive(const Ref<GameObject>& obj, bool on) {
    if (obj) obj->SetActive(on);
}

// An object without a Button component is left alone, just like a null reference.
void SetInteractable(const Ref<GameObject>& obj, bool on) {
    if (!obj) return;
    if (auto* b = obj->GetComponent<engine::Button>()) b->interactable = on;
}

void ButtonSound() {
    if (SoundManager* s = SoundManager::instance.get()) s->PlayButtonSound();
}

AdsHandler* Ads() { return AdsHandler::Instance.get(); }

void HideBanners() {
    if (AdsHandler* ads = Ads()) ads->HideBannerAds();
}

void Banner1(sdk::AdSize size) {
    if (AdsHandler* ads = Ads()) ads->ShowBanner1(size, sdk::AdPosition::TopLeft);
}

void Interstitial() {
    if (AdsHandler* ads = Ads()) ads->ShowInterstitialAds();
}

// Asks for an advert only when the remote delay check agrees. The back key in Update calls
// Interstitial directly and so does not wait for this gate.
void InterstitialIfGateOpens() {
    if (RemoteValues::isDealayCompleteForAds()) Interstitial();
}

constexpr const char* kKnownTips[] = {
    "Take head shots to earn maximum coins...",
    "Buy high specs weapons to save yourself...",
    "Use special glasses to see hidden enemies...",
};
// Paired with kKnownTips by index: the loop in LevelSelectionPlay takes its bound from kKnownTips,
// so this array must have at least as many entries.
constexpr const char* kTipLogs[] = {"1    +++++ ", "2    +++++ ", "3    +++++ "};

// The scene configuration the second loading panel belongs to.
constexpr int kLoading2Configuration = 9;

} // namespace

// ---- scene start and frame ----------------------------------------------------------------------

void MainMenuScene::Start() {
    Invoke("HideBannerAds", 1);
    // The consent panel may already hold the game; the menu must not let time run under it.
    if (!GdprPopup::HoldsTheGame()) engine::Time::timeScale = 1;
    // Written only when the key is missing, so an existing balance survives each return to the
    // menu.
    if (!PlayerPrefs::HasKey(PrefKeys::totalCoins)) PlayerPrefs::SetInt(PrefKeys::totalCoins, 0);
    const int mountain = PlayerPrefs::GetInt(PrefKeys::lastLevelUnlock, 0);
    const int desert = PlayerPrefs::GetInt(PrefKeys::DesertlastLevelUnlock, 0);
    const int zombie = PlayerPrefs::GetInt(PrefKeys::ZombielastLevelUnlock, 0);

    // A closed Zombie mode puts up both locks. This has to come before the sniper check, which may
    // take the second lock down again: with a Desert count too low but a Zombie count high enough,
    // buttonSniperLock is switched on here and off a few lines later.
    if (ButtonZombieOpen(desert)) {
        SetActive(buttonZombielock, false);
        SetInteractable(buttonZombie, true);
    } else {
        SetActive(buttonZombielock, true);
        SetActive(buttonSniperLock, true);
    }
    // Depends on the Zombie count alone and has the last word on the sniper button. The closed
    // branch disables the button but does not touch its lock object, which keeps the state it had
    // before.
    if (ButtonSniperOpen(zombie)) {
        SetActive(buttonSniperLock, false);
        SetInteractable(buttonSniper, true);
    } else {
        SetInteractable(buttonSniper, false);
    }
    Debug::Log(mountain, "  ", desert, "  ", zombie);
}

void MainMenuScene::Update() {
    // GetKeyDown holds only for the frame in which the key goes down, so keeping it pressed opens
    // the dialogue and logs the event once.
    if (!engine::Input::GetKeyDown(engine::KeyCode::Escape)) return;
    ButtonSound();
    SetActive(ExitPanel, true);
    Interstitial();
    CustomAnalytics::logDesignEvent("Leaving");
}

void MainMenuScene::HideBannerAds() { HideBanners(); }

// The order matters if both arguments are ever the same panel: the second call wins and the panel
// ends up hidden.
void MainMenuScene::PlayAnimation(const Ref<GameObject>& forward, const Ref<GameObject>& reverse) {
    SetActive(forward, true);
    SetActive(reverse, false);
}

// ---- the panel chain ----------------------------------------------------------------------------

void MainMenuScene::PlayButton() {
    ButtonSound();
    PlayAnimation(modeSelectionPannel, mainMenu);
}

void MainMenuScene::ModeSelectionBack() {
    // The current banner is taken down first, then the smart banner is requested afresh for the
    // main panel.
    HideBanners();
    Banner1(sdk::AdSize::SmartBanner);
    ButtonSound();
    PlayAnimation(mainMenu, modeSelectionPannel);
}

void MainMenuScene::MountainModeSelectionPlay() {
    Banner1(sdk::AdSize::SmartBanner);
    CustomAnalytics::logDesignEvent("GunSelection");
    SetActive(gunSelection, true);
    Constants::modeSelected = ModeNames::Mountain;
    ButtonSound();
    SetActive(gunsmodel, true);
    // The gun panel is already active by now, so what this call adds is hiding the mode panel.
    PlayAnimation(gunSelection, modeSelectionPannel);
}

// Desert asks for a gated interstitial on the way in, Zombie does not; otherwise the two modes
// take the same path.
void MainMenuScene::DesertModeSelectionPlay() { RifleModeSelectionPlay("Desert", true); }

void MainMenuScene::ZombieModeSelectionPlay() { RifleModeSelectionPlay("Zombie", false); }

// Shared entry to the rifle panel. The mode text must equal ModeNames::Desert or
// ModeNames::Zombie, because RiflesGunSelectionPlay compares against those names to find the level
// panel.
void MainMenuScene::RifleModeSelectionPlay(const char* mode, bool interstitial) {
    Banner1(sdk::AdSize::SmartBanner);
    CustomAnalytics::logDesignEvent("GunSelection");
    if (interstitial) InterstitialIfGateOpens();
    SetActive(RiflesgunSelection, true);
    Constants::modeSelected = mode;
    ButtonSound();
    SetActive(Riflesgunsmodel, true);
    PlayAnimation(RiflesgunSelection, modeSelectionPannel);
}

void MainMenuScene::GunSelectionBack() {
    InterstitialIfGateOpens();
    SetActive(gunSelection, false);
    // The buy button and the models have references of their own and are switched off explicitly,
    // here and on the other ways out of a weapon panel.
    SetActive(buyButton, false);
    ButtonSound();
    SetActive(gunsmodel, false);
    PlayAnimation(modeSelectionPannel, gunSelection);
}

void MainMenuScene::RifleGunSelectionBack() {
    SetActive(RiflesgunSelection, false);
    SetActive(buyButton, false);
    ButtonSound();
    SetActive(Riflesgunsmodel, false);
    PlayAnimation(modeSelectionPannel, RiflesgunSelection);
}

void MainMenuScene::GunSelectionPlay() {
    SetActive(buyButton, false);
    ButtonSound();
    SetActive(gunsmodel, false);
    SetActive(LevelSelection, true);
    PlayAnimation(LevelSelection, gunSelection);
}

void MainMenuScene::RiflesGunSelectionPlay() {
    SetActive(buyButton, false);
    ButtonSound();
    SetActive(Riflesgunsmodel, false);
    // Both modes share the rifle panel, so the mode stored when it was opened decides which level
    // panel follows. With any other mode neither branch runs and no level panel opens.
    if (Constants::modeSelected == ModeNames::Desert) {
        SetActive(DesertLevelSelection, true);
        PlayAnimation(DesertLevelSelection, RiflesgunSelection);
    } else if (Constants::modeSelected == ModeNames::Zombie) {
        SetActive(ZombieLevelSelection, true);
        PlayAnimation(ZombieLevelSelection, RiflesgunSelection);
    }
    // Requested last, once the panels have been switched.
    InterstitialIfGateOpens();
}

// Each weapon panel has its own shop: the one coming back into view is the one to refresh, not the
// one that started last.
void MainMenuScene::RefreshWeaponPanel(const Ref<GameObject>& panel) {
    // Looks for the shop on the panel itself and falls back to the static instance, which is
    // whichever shop ran its Start last. CheckGun then redraws price and buy button, which were
    // hidden when the player went on to the level panel.
    RifleSelectionMode* shop = panel ? panel->GetComponent<RifleSelectionMode>() : nullptr;
    if (!shop) shop = RifleSelectionMode::instance.get();
    if (shop) shop->CheckGun();
}

// Undoes GunSelectionPlay: the models come back, the shop is redrawn, and only then are the panels
// swapped.
void MainMenuScene::LevelSelectionBack() {
    ButtonSound();
    SetActive(gunsmodel, true);
    RefreshWeaponPanel(gunSelection);
    PlayAnimation(gunSelection, LevelSelection);
}

void MainMenuScene::DesertLevelSelectionBack() {
    HideBanners();
    ButtonSound();
    SetActive(Riflesgunsmodel, true);
    RefreshWeaponPanel(RiflesgunSelection);
    PlayAnimation(RiflesgunSelection, DesertLevelSelection);
}

// Returns to the same rifle panel as the Desert version; only the level panel being hidden
// differs.
void MainMenuScene::ZombieLevelSelectionBack() {
    HideBanners();
    ButtonSound();
    SetActive(Riflesgunsmodel, true);
    RefreshWeaponPanel(RiflesgunSelection);
    PlayAnimation(RiflesgunSelection, ZombieLevelSelection);
}

// ---- play and load ------------------------------------------------------------------------------

void MainMenuScene::LevelSelectionPlay() {
    // The loading panel covers the button; a second press must not queue a second held-back load.
    if (IsCoroutineRunning("LoadLevel")) return;
    CustomAnalytics::logDesignEvent("Loading");
    HideBanners();
    Banner1(sdk::AdSize::MediumRectangle);
    InterstitialIfGateOpens();
    // The choice looks at the level value alone, so 9 brings up loading2 in any mode. CloseLoading
    // hides both panels and need not know which one was chosen.
    SetActive(Constants::levelSelected == kLoading2Configuration ? loading2 : loadingImage, true);
    ButtonSound();
    if (!tips.empty() && tipsText) {
        // The result is used directly as an index, so this relies on Range leaving out its upper
        // bound: three tips give Range(0, 3) and the indices 0 to 2.
        tipsText->text = tips[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(tips.size())))];
        for (size_t k = 0; k < std::size(kKnownTips); ++k)
            if (tipsText->text == kKnownTips[k]) Debug::Log(kTipLogs[k]);
    }
    // Clears whatever the bars and texts still show from an earlier load that failed.
    ShowLoadProgress(0);
    const std::string_view scene = GameplaySceneOf(Constants::modeSelected, Constants::levelSelected);
    // An empty name means the catalogue has no scene for this mode and level. The loading panel is
    // already up at this point, so it has to be closed again or it would cover the menu.
    if (scene.empty()) {
        Debug::LogError(engine::Concat("MainMenuScene: '", Constants::modeSelected, "' is no mode; nothing to load"));
        CloseLoading();
        return;
    }
    // The coroutine name must match the one tested at the top of this method, or the guard against
    // a second press stops working. The view is copied into a string because the coroutine
    // outlives this call.
    StartCoroutine("LoadLevel", LoadLevel(std::string(scene)));
}

// Takes the name by value: the body resumes on later frames, when a reference to the caller's
// temporary would dangle.
engine::Routine MainMenuScene::LoadLevel(std::string sceneName) {
    co_await engine::Wait{2};
    std::shared_ptr<engine::AsyncOperation> load = engine::SceneManager::LoadSceneAsync(sceneName);
    // Holds the new scene back until the loop below releases it, so the progress display can keep
    // running in the menu.
    load->allowSceneActivation = false;
    Debug::Log("Pro :", load->progress);
    for (;;) {
        // A finished load is shown as 100% whatever progress reads, and the display is updated
        // before the test for the end, so the final value is still written.
        ShowLoadProgress(load->isDone ? 1.0f : load->progress);
        if (load->isDone) co_return;
        // The scene manager has said why on the console; back to the level panel under the overlay.
        if (load->failed) {
            CloseLoading();
            co_return;
        }
        // From 0.9 on the scene may activate. The loop does not stop here but keeps polling each
        // frame until the load is done or has failed; setting the flag again is harmless.
        if (load->progress >= 0.9f) load->allowSceneActivation = true;
        co_await engine::NextFrame{};
    }
}

void MainMenuScene::ShowLoadProgress(float progress) {
    for (const auto& bar : loadingBars)
        if (bar) bar->SetFillAmount(progress);
    // Adding a half rounds to the nearest whole percent, since the cast cuts off the fraction:
    // 0.456 becomes 46.1 and shows 46%. It also keeps a float just under 90 from showing as 89%.
    const std::string text = engine::Concat("LOADING ", static_cast<int>(progress * 100 + 0.5f), "%");
    for (const auto& t : loadingTexts)
        if (t) t->text = text;
}

// Shared by both failure paths. LevelSelectionPlay leaves the level panel active, so hiding the
// overlay is enough to return to it.
void MainMenuScene::CloseLoading() {
    SetActive(loadingImage, false);
    SetActive(loading2, false);
    HideBanners();
}

// ---- options, links and dialogues ---------------------------------------------------------------

void MainMenuScene::OptionPress() { SetActive(optionPannel, true); }

void MainMenuScene::OptionClose() { SetActive(optionPannel, false); }

void MainMenuScene::ShowRewardedvideo() {
    if (AdsHandler* ads = Ads()) ads->ShowRewardedAds();
}

void MainMenuScene::MoreApps() {
    // A link set on the component takes precedence over the setting.
    engine::Application::OpenURL(MoreAppsLink.empty() ? engine::Settings::GetString("links.moreApps") : MoreAppsLink);
}

void MainMenuScene::RateUs() {
    // The market scheme is handled by the store app on Android, which looks the game up by its
    // package identifier.
    engine::Application::OpenURL("market://details?id=" + engine::Application::identifier());
}

void MainMenuScene::PrivacyPolicyClicked() { engine::Application::OpenURL(engine::Settings::GetString("links.privacyPolicy")); }

void MainMenuScene::YesExit() { engine::Application::Quit(); }

// Only closes the dialogue; Update changes nothing else in the menu when it opens it, so there is
// nothing more to restore.
void MainMenuScene::NoExit() {
    ButtonSound();
    SetActive(ExitPanel, false);
}

void MainMenuScene::crossRewardDialogue() {
    PlayerPrefs::SetInt(PrefKeys::totalCoins, 500);
    SetActive(RewardDialogue, false);
}

} // namespace game
