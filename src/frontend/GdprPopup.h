#pragma once
// The privacy consent. Until the player accepts, the consent panel covers the menu and game time
// stands still; the player can accept, leave the game, read the privacy policy, or open the panel
// that withdraws consent. Consent is one stored integer, checked at every start of the menu.
#include <string>
#include <string_view>

#include "core/PrefKeys.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace game {

class GdprPopup : public engine::Behaviour {
    ENGINE_COMPONENT(GdprPopup, engine::Behaviour)
public:
    static constexpr std::string_view GDPR_PREFS_KEY = PrefKeys::GDPR_PREF;

    engine::Ref<engine::GameObject> gdprPanel;
    engine::Ref<engine::GameObject> withdrawPanel;
    std::string privacyPolicyLink;  // empty: the setting "links.privacyPolicy"

    /// Whether a consent panel of the running scene holds the game (time scale 0 until accepted).
    /// Other start steps that set the time scale to 1 leave it at 0 while this is true, whatever
    /// order the scene's components start in.
    static bool HoldsTheGame();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void OnClick_AcceptAndContinue();
    void OnClick_LeaveGame();
    void OnClick_WithdrawConcent();
    void Onclick_PrivacyPolicy();

private:
    static inline engine::Ref<GdprPopup> holder_;
};

} // namespace game
