/*
 * Browses weapons in a ring, shows the name, price and ownership of the current one and sells it
 * for stored coins. Browse moves i, copies it to Constants::gunSelected and lets checkWeaponLock
 * redraw the buttons; Update, CheckGun and BuyGun then work from gunSelected, which other panels
 * can write too. Models, cards, names and prices are parallel lists sharing one index, so their
 * order must agree. Ownership is a stored integer for each weapon, under a key built from mode and
 * index.
 */
#include "frontend/RifleSelectionMode.h"

#include <memory>

#include "audio/SoundManager.h"
#include "core/Constants.h"
#include "core/LevelCatalogue.h"
#include "core/PrefKeys.h"
#include "platform/engine/Codecs.h"
#include "platform/engine/Debug.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/StaticFields.h"

namespace game {

ENGINE_REGISTER(RifleSelectionMode) {
    c.field("guns", &RifleSelectionMode::guns, "[]; weapon models in browsing order")
        .field("gunSpecs", &RifleSelectionMode::gunSpecs, "[]; the rifles' data cards, same order")
        .field("gunsNames", &RifleSelectionMode::gunsNames, "[]; display names, same order")
        .field("gunsPrice", &RifleSelectionMode::gunsPrice, "[]; prices in coins, same order")
        .field("gunsNameText", &RifleSelectionMode::gunsNameText, "null; the name on show")
        .field("amountText", &RifleSelectionMode::amountText, "null; the price of a weapon not owned")
        .field("buyButton", &RifleSelectionMode::buyButton)
        .field("playButton", &RifleSelectionMode::playButton)
        .field("i", &RifleSelectionMode::i, "0; run-time state: the weapon on show")
        .op("RightPress", &RifleSelectionMode::RightPress)
        .op("LeftPress", &RifleSelectionMode::LeftPress)
        .op("checkWeaponLock", &RifleSelectionMode::checkWeaponLock)
        .op("CheckGun", &RifleSelectionMode::CheckGun)
        .op("BuyGun", &RifleSelectionMode::BuyGun)
        .op("Play", &RifleSelectionMode::Play);
}

namespace {

// The constant exists so that its initialiser runs during static initialisation and registers the
// instance field; its value is not used.
[[maybe_unused]] const bool kInstanceRegistered = [] {
    engine::StaticFields::Add("RifleSelectionMode.instance", &RifleSelectionMode::instance);
    return true;
}();

using engine::Debug;
using engine::PlayerPrefs;

void ButtonSound() {
    if (SoundManager* s = SoundManager::instance.get()) s->PlayButtonSound();
}

void SetActive(const engine::Ref<engine::GameObject>& obj, bool on) {
    if (obj) obj->SetActive(on);
}

// Returns null for a negative or too large index as well as for an unset entry, so callers need a
// single test. The sign is checked before the cast, which would turn -1 into a huge number.
template <class T>
T* At(const std::vector<engine::Ref<T>>& list, int index) {
    return index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)].get() : nullptr;
}

// One decision: the rifle and its price are written together or not at all.
void RecordPurchase(const std::string& ownershipKey, int32_t price) {
    // Must stay a named object: it lives to the end of the function and so spans both writes,
    // whereas an unnamed temporary would be gone before the first.
    PlayerPrefs::Batch purchase;
    PlayerPrefs::SetInt(ownershipKey, 1);
    // Subtracts without checking the balance; BuyGun has to make sure beforehand that the coins
    // suffice.
    PlayerPrefs::SetInt(PrefKeys::totalCoins, PlayerPrefs::GetInt(PrefKeys::totalCoins, 0) - price);
}

} // namespace

// Index 2 gives "Rifles2" in Desert or Zombie and "gun2" in any other mode. The two rifle modes
// therefore share their purchases, while the gun panel keeps separate ones. Changing the format
// would orphan the stored keys.
std::string OwnershipKey(std::string_view modeSelected, int index) {
    const bool riflePanel = modeSelected == ModeNames::Desert || modeSelected == ModeNames::Zombie;
    return std::string(riflePanel ? "Rifles" : "gun") + std::to_string(index);
}

void RifleSelectionMode::Start() {
    instance = this;
    if (engine::GameObject* first = At(guns, i)) first->SetActive(true);
    // The presence of gun0 marks that this setup has already happened, so the keys are written on
    // one run only.
    if (!PlayerPrefs::HasKey(PrefKeys::gun0)) {
        // First run: every weapon starts owned.
        for (std::string_view key : {PrefKeys::gun0, PrefKeys::Rifles0, PrefKeys::Rifles1, PrefKeys::Rifles2,
                                     PrefKeys::Rifles3, PrefKeys::gun1, PrefKeys::gun2, PrefKeys::gun3})
            PlayerPrefs::SetInt(key, 1);
    }
    // Two steps forward from the initial i, each also updating gunSelected and the buttons:
    // starting at 0, four weapons end on 2, while two weapons wrap back to 0.
    RightPress();
    RightPress();
    started_ = true;
}

void RifleSelectionMode::OnEnable() {
    // The first activation comes before Start, which does the initial selection itself. Later
    // activations put this panel's own weapon back into gunSelected.
    if (!started_) return;
    Constants::gunSelected = i;
    // The menu hides the buy button on the way out; coming back shows it again where it belongs.
    checkWeaponLock(i);
}

void RifleSelectionMode::Update() {
    if (!gunsNameText) return;
    int shown = Constants::gunSelected;
    // The other weapon panel writes gunSelected too; a list of another length must not be read past its end.
    if (shown < 0 || static_cast<size_t>(shown) >= gunsNames.size()) {
        // Update runs every frame, so the flag limits this message to one for each component.
        if (!reportedIndex_) {
            reportedIndex_ = true;
            Debug::LogError(engine::Concat("RifleSelectionMode on ", gameObject().path(), ": no name for weapon ", shown,
                                           " (", static_cast<int>(gunsNames.size()), " in gunsNames); showing weapon ", i));
        }
        shown = i;
    }
    // Checked again because the fallback i may lie outside gunsNames too; in that case the text
    // keeps its previous content.
    if (shown >= 0 && static_cast<size_t>(shown) < gunsNames.size()) gunsNameText->text = gunsNames[static_cast<size_t>(shown)];
}

void RifleSelectionMode::RightPress() {
    ButtonSound();
    Debug::Log(std::to_string(i));
    Browse(+1);
}

void RifleSelectionMode::LeftPress() {
    ButtonSound();
    Browse(-1);
}

// Hides every model and card, then shows the pair at the new index. Stepping is by one either way,
// so a single correction is enough to wrap: with four weapons, 3 + 1 becomes 0 and 0 - 1 becomes
// 3. An empty list returns before i or gunSelected changes.
void RifleSelectionMode::Browse(int step) {
    for (size_t k = 0; k < guns.size(); ++k) {
        SetActive(guns[k], false);
        if (engine::GameObject* card = At(gunSpecs, static_cast<int>(k))) card->SetActive(false);
    }
    const int count = static_cast<int>(guns.size());
    if (count == 0) return;
    i += step;
    if (i >= count) i = 0;
    if (i < 0) i = count - 1;
    if (engine::GameObject* model = At(guns, i)) model->SetActive(true);
    if (engine::GameObject* card = At(gunSpecs, i)) card->SetActive(true);
    Constants::gunSelected = i;
    checkWeaponLock(i);
}

void RifleSelectionMode::checkWeaponLock(int index) {
    const std::string key = OwnershipKey(Constants::modeSelected, index);
    const int owned = PlayerPrefs::GetInt(key, 0);
    Debug::Log(key, " pref is ", owned);
    SetActive(playButton, true);
    // Only a stored 1 counts as owned; a missing key reads as 0 and leads to the price and the buy
    // button.
    if (owned == 1) {
        if (amountText) amountText->SetEnabled(false);
        SetActive(buyButton, false);
        return;
    }
    SetActive(buyButton, true);
    if (amountText) {
        amountText->SetEnabled(true);
        const int32_t price = PriceOf(index);
        // PriceOf reports a missing price as -1, which is shown as an empty text rather than as a
        // number.
        amountText->text = price < 0 ? "" : std::to_string(price);
    }
}

// Checks the globally selected weapon, not i; the menu calls this when a weapon panel is about to
// come back into view.
void RifleSelectionMode::CheckGun() { checkWeaponLock(Constants::gunSelected); }

void RifleSelectionMode::BuyGun() {
    ButtonSound();
    const int index = Constants::gunSelected;
    const int32_t price = PriceOf(index);
    const int32_t coins = PlayerPrefs::GetInt(PrefKeys::totalCoins, 0);
    Debug::Log(coins, "    ", price);
    // An exact balance is enough: 500 coins buy a weapon at 500 and leave 0. The negative test is
    // needed because a price of -1 would pass the comparison and the subtraction would then add a
    // coin.
    if (price < 0 || price > coins) return;
    RecordPurchase(OwnershipKey(Constants::modeSelected, index), price);
    SetActive(buyButton, false);
}

// Returns -1 when gunsPrice has no entry for the index; callers must test for it before using the
// result as an amount.
int32_t RifleSelectionMode::PriceOf(int index) {
    if (index >= 0 && static_cast<size_t>(index) < gunsPrice.size()) return gunsPrice[static_cast<size_t>(index)];
    Debug::LogError(engine::Concat("RifleSelectionMode on ", gameObject().path(), ": no price for weapon ", index, " (",
                                   static_cast<int>(gunsPrice.size()), " in gunsPrice); it cannot be bought here"));
    return -1;
}

void RifleSelectionMode::Play() {
    ButtonSound();
    // Zombie never loads a scene from here; after the button sound the call ends.
    if (Constants::modeSelected == ModeNames::Zombie) return;
    const std::string_view scene = GameplaySceneOf(Constants::modeSelected, Constants::levelSelected);
    if (scene.empty()) return;
    StartCoroutine("LoadScene", LoadScene(std::string(scene)));
}

// The same hold and release as the menu's load, without a progress display: activation is held
// back, allowed from 0.9 on, and the loop ends on completion or failure.
engine::Routine RifleSelectionMode::LoadScene(std::string sceneName) {
    co_await engine::NextFrame{};
    std::shared_ptr<engine::AsyncOperation> load = engine::SceneManager::LoadSceneAsync(sceneName);
    load->allowSceneActivation = false;
    Debug::Log("Pro :", load->progress);
    while (!load->isDone) {
        // The scene manager has said why on the console; the panel stays.
        if (load->failed) co_return;
        if (load->progress >= 0.9f) load->allowSceneActivation = true;
        co_await engine::NextFrame{};
    }
}

} // namespace game
