#pragma once
// The hub of the front end: the chain of panels from the main panel through mode, weapon and level
// choice to the loading panel and the asynchronous load of the gameplay scene. It writes the chosen
// mode into Constants, owns the exit dialogue, the back key, the outbound links, the loading tips
// and the mode locks, and places banners, interstitials and analytics events along the way.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace game {

class MainMenuScene : public engine::Behaviour {
    ENGINE_COMPONENT(MainMenuScene, engine::Behaviour)
public:
    engine::Ref<engine::GameObject> ExitPanel;
    engine::Ref<engine::GameObject> mainMenu;
    std::string MoreAppsLink;  // empty: the setting "links.moreApps"
    engine::Ref<engine::GameObject> gunSelection, gunsmodel;  // the Mountain gun panel and its models
    engine::Ref<engine::GameObject> RiflesgunSelection, Riflesgunsmodel;  // the Desert and Zombie rifle panel
    engine::Ref<engine::GameObject> LevelSelection, DesertLevelSelection, ZombieLevelSelection;
    engine::Ref<engine::GameObject> modeSelectionPannel;
    engine::Ref<engine::GameObject> optionPannel;
    engine::Ref<engine::GameObject> loadingImage;  // loading panel of every level but one
    engine::Ref<engine::GameObject> loading2;      // loading panel when levelSelected is 9
    engine::Ref<engine::GameObject> buyButton;
    std::vector<std::string> tips;
    engine::Ref<engine::Text> tipsText;
    engine::Ref<engine::GameObject> RewardDialogue;
    engine::Ref<engine::GameObject> buttonZombie, buttonSniper;  // mode buttons guarded by progress
    engine::Ref<engine::GameObject> buttonZombielock, buttonSniperLock;
    // The loading panels' bars and read-outs, fed by the asynchronous load (optional).
    std::vector<engine::Ref<engine::Image>> loadingBars;
    std::vector<engine::Ref<engine::Text>> loadingTexts;

    void Start() override;
    void Update() override;

    /// Activates forward, then deactivates reverse: the one way panels change.
    void PlayAnimation(const engine::Ref<engine::GameObject>& forward, const engine::Ref<engine::GameObject>& reverse);

    // Bound to the scene's buttons.
    void PlayButton();
    void ModeSelectionBack();
    void MountainModeSelectionPlay();
    void DesertModeSelectionPlay();
    void ZombieModeSelectionPlay();
    void GunSelectionBack();
    void RifleGunSelectionBack();
    void GunSelectionPlay();
    void RiflesGunSelectionPlay();
    void LevelSelectionBack();
    void DesertLevelSelectionBack();
    void ZombieLevelSelectionBack();
    void LevelSelectionPlay();
    void OptionPress();
    void OptionClose();
    void ShowRewardedvideo();
    void MoreApps();
    void RateUs();
    void PrivacyPolicyClicked();
    void YesExit();
    void NoExit();
    void crossRewardDialogue();
    /// Scheduled by the scene start.
    void HideBannerAds();

private:
    void RifleModeSelectionPlay(const char* mode, bool interstitial);
    void RefreshWeaponPanel(const engine::Ref<engine::GameObject>& panel);
    void ShowLoadProgress(float progress);
    void CloseLoading();
    engine::Routine LoadLevel(std::string sceneName);
};

} // namespace game
