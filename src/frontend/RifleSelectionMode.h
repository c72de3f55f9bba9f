#pragma once
// A weapon panel of the main menu (the Mountain gun panel, or the rifle panel shared by Desert and
// Zombie): browse the panel's weapons one at a time, see each one's model, card, name and whether
// it is owned, buy it for coins, and write the browsed index into Constants::gunSelected.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Text.h"

namespace game {

/// The ownership key of weapon `index` in a mode: "gun" + index for the Mountain gun panel,
/// "Rifles" + index for the rifle panel, which serves both Desert and Zombie.
std::string OwnershipKey(std::string_view modeSelected, int index);

class RifleSelectionMode : public engine::Behaviour {
    ENGINE_COMPONENT(RifleSelectionMode, engine::Behaviour)
public:
    /// The most recently started panel.
    static inline engine::Ref<RifleSelectionMode> instance;

    std::vector<engine::Ref<engine::GameObject>> guns;      // models, in browsing order
    std::vector<engine::Ref<engine::GameObject>> gunSpecs;  // the rifles' data cards, same order
    std::vector<std::string> gunsNames;
    std::vector<int32_t> gunsPrice;  // coins
    engine::Ref<engine::Text> gunsNameText;
    engine::Ref<engine::Text> amountText;  // the price of a weapon not owned
    engine::Ref<engine::GameObject> buyButton;
    engine::Ref<engine::GameObject> playButton;

    int i = 0;  // run-time state: the weapon on show

    /// The panel start: once, when the panel first becomes active.
    void Start() override;
    /// Coming back into view puts this panel's weapon back into Constants::gunSelected (the other
    /// weapon panel may have written it in between) and refreshes its owned display.
    void OnEnable() override;
    void Update() override;

    void RightPress();
    void LeftPress();
    /// Shows whether weapon `index` is owned: its price and the buy button when it is not.
    void checkWeaponLock(int index);
    /// checkWeaponLock(Constants::gunSelected).
    void CheckGun();
    void BuyGun();
    /// Loads the mode's gameplay scene for the chosen level (Zombie: only the click).
    void Play();

private:
    void Browse(int step);
    /// The price of weapon `index`, or -1 (with one console error) when the list has none.
    int32_t PriceOf(int index);
    engine::Routine LoadScene(std::string sceneName);

    bool reportedIndex_ = false;
    bool started_ = false;
};

} // namespace game
