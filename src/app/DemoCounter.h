#pragma once
// The engine demo's one piece of behaviour (assets/scenes/EngineDemo.json): a counter that buttons,
// a slider and a toggle drive, that keeps its count in the preferences and shows it on a Text, and
// two ticking routines, one on game time and one on real time.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/ui/Text.h"

namespace app {

class DemoCounter : public engine::Behaviour {
    ENGINE_COMPONENT(DemoCounter, engine::Behaviour)
public:
    int value = 0;
    int step = 1;
    bool counting = true;        // whether the routines' ticks count
    float tickSeconds = 1.0f;    // between ticks, seconds
    int ticks = 0;               // ticks on game time (stop while the time scale is 0)
    int realTicks = 0;           // ticks on real time
    engine::Ref<engine::Text> label;
    std::string prefsKey = "demo.count";

    void Start() override;

    void Increment();
    void Add(int amount);
    /// From a slider: the step is its value, rounded.
    void SetStep(float slider);
    void SetCounting(bool on);
    void ResetCount();
    void LoadScene(std::string sceneName);

private:
    engine::Routine Tick();
    engine::Routine RealTick();
    void Changed();
};

} // namespace app
