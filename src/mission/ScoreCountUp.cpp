/*
 * Spreads a score count over a fixed real time, whatever the size of the score. OnEnable restarts
 * the count, and Update then fires onStep in batches sized by the frame's share of the duration
 * until the step total is reached.
 */
#include "mission/ScoreCountUp.h"

#include <algorithm>
#include <cmath>

#include "mission/SceneUIManager.h"
#include "platform/engine/Codecs.h"
#include "platform/engine/Time.h"

namespace game {

ENGINE_REGISTER(ScoreCountUp) {
    c.field("duration", &ScoreCountUp::duration, "2; s of real time the count takes")
        .field("onStep", &ScoreCountUp::onStep, "[]; one step of the count-up (SceneUIManager.StartScoreCounter)")
        .field("stepsTaken", &ScoreCountUp::stepsTaken, "0; run-time state")
        .field("counting", &ScoreCountUp::counting, "false; run-time state");
}

void ScoreCountUp::OnEnable() {
    stepsTaken = 0;
    counting = true;
}

void ScoreCountUp::Update() {
    const SceneUIManager* ui = SceneUIManager::instance.get();
    if (!counting || !ui) return;
    // One step shows each value from 1 to the score; one more passes it and ends the count.
    const int total = std::max(0, ui->totalscore) + 1;
    const float frame = std::max(engine::Time::unscaledDeltaTime, 0.0f);
    const float share = duration > 0 ? frame / duration : 1;
    // Rounding up keeps the count within its duration: a score of 299 gives 300 steps, and a 0.025
    // s frame of 2 s takes 3.75, so 4. At least one step runs even when the frame time is zero.
    const int steps = std::max(1, static_cast<int>(std::ceil(static_cast<float>(total) * share)));
    for (int i = 0; i < steps && stepsTaken < total; ++i) {
        ++stepsTaken;
        onStep.Invoke();
    }
    if (stepsTaken >= total) counting = false;
}

} // namespace game
