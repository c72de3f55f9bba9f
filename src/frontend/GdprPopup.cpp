/*
 * Holds the game at time scale 0 until consent is stored. Awake claims the static holder_ and
 * Start shows the panel and stops time, while HoldsTheGame lets other components ask about the
 * hold. Accepting stores the consent, restarts time and gives up the claim.
 */
#include "frontend/GdprPopup.h"

#include "platform/engine/Application.h"
#include "platform/engine/Codecs.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Settings.h"
#include "platform/engine/Time.h"

namespace game {

ENGINE_REGISTER(GdprPopup) {
    c.field("gdprPanel", &GdprPopup::gdprPanel, "null; the consent panel")
        .field("withdrawPanel", &GdprPopup::withdrawPanel, "null; the panel that withdraws consent")
        .field("privacyPolicyLink", &GdprPopup::privacyPolicyLink, "\"\"; empty: the setting links.privacyPolicy")
        .op("OnClick_AcceptAndContinue", &GdprPopup::OnClick_AcceptAndContinue)
        .op("OnClick_LeaveGame", &GdprPopup::OnClick_LeaveGame)
        .op("OnClick_WithdrawConcent", &GdprPopup::OnClick_WithdrawConcent)
        .op("Onclick_PrivacyPolicy", &GdprPopup::Onclick_PrivacyPolicy);
}

namespace {
bool Consented() { return engine::PlayerPrefs::GetInt(GdprPopup::GDPR_PREFS_KEY, 0) != 0; }

void SetActive(const engine::Ref<engine::GameObject>& obj, bool on) {
    if (obj) obj->SetActive(on);
}
} // namespace

// Both parts are needed: a popup must have claimed the hold, and the stored value must still say
// no. Storing consent therefore ends the hold at once.
bool GdprPopup::HoldsTheGame() { return holder_ && !Consented(); }

// Before any start step: a menu component that starts before this one must already see the hold.
void GdprPopup::Awake() {
    if (!Consented()) holder_ = this;
}

void GdprPopup::Start() {
    // The time scale is global, so it is put back to 1 even when consent exists and no panel is
    // needed.
    engine::Time::timeScale = 1;
    if (Consented()) {
        SetActive(gdprPanel, false);
        SetActive(withdrawPanel, false);
        return;
    }
    holder_ = this;
    engine::Time::timeScale = 0;
    SetActive(gdprPanel, true);
}

void GdprPopup::OnDestroy() {
    // Only this popup's own claim is dropped; one taken meanwhile by another popup stays.
    if (holder_.get() == this) holder_ = nullptr;
}

void GdprPopup::OnClick_AcceptAndContinue() {
    engine::Time::timeScale = 1;
    engine::PlayerPrefs::SetInt(GDPR_PREFS_KEY, 1);
    SetActive(gdprPanel, false);
    SetActive(withdrawPanel, false);
    if (holder_.get() == this) holder_ = nullptr;
}

void GdprPopup::OnClick_LeaveGame() {
    // Storing 0 makes the next start of the menu ask again.
    engine::PlayerPrefs::SetInt(GDPR_PREFS_KEY, 0);
    engine::Application::Quit();
}

// Opening the panel leaves the stored consent as it is.
void GdprPopup::OnClick_WithdrawConcent() { SetActive(withdrawPanel, true); }

void GdprPopup::Onclick_PrivacyPolicy() {
    engine::Application::OpenURL(privacyPolicyLink.empty() ? engine::Settings::GetString("links.privacyPolicy")
                                                            : privacyPolicyLink);
}

} // namespace game
