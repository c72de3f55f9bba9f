#pragma once
// The splash screen's own timing: its picture fades in, and after its animation (an Animation
// clip whose last event calls Finish) the main menu loads. A tap anywhere skips to the menu.
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ui/Graphic.h"

namespace game {

class SplashScreen : public engine::Behaviour {
    ENGINE_COMPONENT(SplashScreen, engine::Behaviour)
public:
    std::string nextScene = "MainMenu";
    std::vector<engine::Ref<engine::Graphic>> fadeIn;  // drawn from transparent to their own colour
    float fadeSeconds = 0.8f;  // scaled time

    void Start() override;
    void Update() override;

    /// Loads nextScene, once.
    void Finish();
    /// Bound to the full-screen tap target.
    void Skip() { Finish(); }

private:
    std::vector<float> alphas_;  // each graphic's own alpha
    float elapsed_ = 0;
    bool finished_ = false;
};

} // namespace game
