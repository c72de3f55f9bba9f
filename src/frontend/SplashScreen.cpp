/*
 * Start records each graphic's alpha and hides it, Update scales those alphas back up, and Finish
 * loads the next scene whether or not the fade is complete.
 */
#include "frontend/SplashScreen.h"

#include <algorithm>

#include "platform/engine/Codecs.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"

namespace game {

ENGINE_REGISTER(SplashScreen) {
    c.field("nextScene", &SplashScreen::nextScene, "\"MainMenu\"; loaded when the splash ends")
        .field("fadeIn", &SplashScreen::fadeIn, "[]; graphics faded in from transparent")
        .field("fadeSeconds", &SplashScreen::fadeSeconds, "0.8; seconds of scaled time")
        .op("Finish", &SplashScreen::Finish)
        .op("Skip", &SplashScreen::Skip);
}

void SplashScreen::Start() {
    for (const auto& g : fadeIn) {
        // An empty entry still pushes a 0, because Update pairs fadeIn[k] with alphas_[k] by
        // index.
        alphas_.push_back(g ? g->color.a : 0.0f);
        if (g) g->color.a = 0;
    }
}

void SplashScreen::Update() {
    elapsed_ += engine::Time::deltaTime;
    // At 0.2 s of 0.8, t is 0.25 and an alpha of 0.6 shows as 0.15.
    const float t = fadeSeconds > 0 ? std::min(1.0f, elapsed_ / fadeSeconds) : 1.0f;
    for (size_t k = 0; k < fadeIn.size(); ++k)
        if (engine::Graphic* g = fadeIn[k].get()) g->color.a = alphas_[k] * t;
}

void SplashScreen::Finish() {
    if (finished_) return;
    finished_ = true;
    engine::SceneManager::LoadScene(nextScene);
}

} // namespace game
