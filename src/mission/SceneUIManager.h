#pragma once
// The referee of a gameplay scene: sets up the HUD, banner, music and start event when the scene
// starts, shows progress and the head-shot badge, and owns both ends of a level (GameComplete,
// GameOver and the result routine). It also carries the in-game dialogue buttons, the back key,
// the moves to the next level and back to the menu, and the HUD services the weapon code calls.
// Every other component reaches it through `instance`.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"

namespace engine {
class Material;
}

namespace game {

class SceneUIManager : public engine::Behaviour {
    ENGINE_COMPONENT(SceneUIManager, engine::Behaviour)
public:
    static inline engine::Ref<SceneUIManager> instance;

    // Scene wiring and designer settings.
    bool ShouldShowRateUs = false;
    engine::Ref<engine::Text> killCounterText;
    engine::Ref<engine::GameObject> pauseDialogue, gameOverDialogue, gameCompleteDialogue;
    engine::Ref<engine::GameObject> rewardedVidepDialogue;  // optional
    engine::Ref<engine::GameObject> rateUsDialogue;
    engine::Ref<engine::GameObject> taskMessagePanel;
    engine::Ref<engine::Text> taskMessage;
    engine::Ref<engine::Text> objectiveText;  // carries the caption's scale pulse
    engine::Ref<engine::GameObject> headshotImage;
    engine::Ref<engine::Text> totalKillText, totalHeadShotsText, totalScoreText;
    engine::Ref<engine::GameObject> loading;
    std::vector<std::string> tips;
    engine::Ref<engine::Text> tipsText;
    engine::Ref<engine::GameObject> joystickObj;
    engine::Ref<engine::GameObject> zoomSlider, zoomImage;
    std::shared_ptr<engine::Material> nightSkybox;
    engine::Ref<engine::GameObject> objectiveDialogue;
    engine::Ref<engine::GameObject> minimapCanvas;
    engine::Ref<engine::GameObject> playerUi;
    std::vector<std::shared_ptr<engine::Material>> sniperMat;  // rifle skins by rifle number
    std::vector<engine::Ref<engine::GameObject>> sniperParts;  // rifle parts that take the skin

    // Run-time state.
    int totalscore = 0;  // score of the last win
    int counter = 1;     // next value of the score count-up
    bool decided = false;  // GameComplete or GameOver has run: the level is decided, once
    bool boolScopeOn = false;

    void Start() override;
    void Update() override;
    /// Going to the background pauses a mission in play as the "Pause" button does (without its
    /// click), so the pause dialogue is up when the player comes back; coming back changes nothing.
    void OnApplicationPause(bool pauseStatus) override;

    // Ends of a level; any deciding rule may call them, each call starts its own result routine.
    void GameComplete();
    void GameOver();
    void HeadShot();
    void TaskCompleted();
    void StartScoreCounter();
    void ZoomSliderActive(bool t);
    void Disabletext();
    void showRateUs();
    /// Receives the stored language name at scene start; it has no effect (the texts translate
    /// themselves from the preference).
    void Change_Language(std::string name);

    // Dialogue buttons and HUD services.
    /// Acts by the name of the button's object: "Pause", "Resume", "Restart", "Next", "Home", "Ok".
    void ButtonPressed(engine::Ref<engine::Button> b);
    /// The same for the button's object; data bindings name it this way ({"object": path}) and it is
    /// registered as "ButtonPressed".
    void ButtonPressedObject(engine::Ref<engine::GameObject> buttonObject);
    void waitToLoadNextLevel();
    void OnScopeSensitivityCall();
    void ApplySniperMaterial(int index);
    void TransParent(bool t);
    void ShowRewardVideo();
    void ShowRewardedVideoDialogue(bool t);
    void RateUsClicked();
    void onNoClicked();

private:
    engine::Routine ResultRoutine(int outcome);
    engine::Routine HideHeadShot();
    engine::Routine HideTaskMessage();
    engine::Routine ReturnRoutine(std::string sceneName);
    void StartReturn(const std::string& sceneName);
    void AdvanceLevel();
    void PauseMission();
};

} // namespace game
