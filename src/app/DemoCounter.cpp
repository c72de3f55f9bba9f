/*
 * Keeps a count that survives restarts and shows it on a label. Start loads the count from the
 * preferences and launches two endless routines, and the registered operations let scene widgets
 * change it. Changes to the count end in Changed, which saves, displays and reports it, while the
 * routines only add to their own tallies.
 */
#include "app/DemoCounter.h"

#include <cmath>

#include "platform/engine/Codecs.h"
#include "platform/engine/Debug.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Trace.h"

namespace app {

ENGINE_REGISTER(DemoCounter) {
    c.field("value", &DemoCounter::value, "0; read from the preferences at Start")
        .field("step", &DemoCounter::step, "1; added by Increment")
        .field("counting", &DemoCounter::counting, "true")
        .field("tickSeconds", &DemoCounter::tickSeconds, "1; seconds between ticks")
        .field("ticks", &DemoCounter::ticks, "0; run-time state")
        .field("realTicks", &DemoCounter::realTicks, "0; run-time state")
        .field("label", &DemoCounter::label, "null; Text that shows the count")
        .field("prefsKey", &DemoCounter::prefsKey, "\"demo.count\"; int preference holding the count")
        .op("Increment", &DemoCounter::Increment)
        .op("Add", &DemoCounter::Add)
        .op("SetStep", &DemoCounter::SetStep)
        .op("SetCounting", &DemoCounter::SetCounting)
        .op("ResetCount", &DemoCounter::ResetCount)
        .op("LoadScene", &DemoCounter::LoadScene);
}

void DemoCounter::Start() {
    // The saved count wins; the field's value is the fallback when the key is absent. The label is
    // then set directly, since going through Changed would also save and log a change that never
    // happened.
    value = engine::PlayerPrefs::GetInt(prefsKey, value);
    if (label) label->text = "Count: " + std::to_string(value);
    StartCoroutine("Tick", Tick());
    StartCoroutine("RealTick", RealTick());
}

void DemoCounter::Increment() { Add(step); }

void DemoCounter::Add(int amount) {
    value += amount;
    Changed();
}

// lround takes halves away from zero: 2.5 gives a step of 3.
void DemoCounter::SetStep(float slider) { step = static_cast<int>(std::lround(slider)); }

void DemoCounter::SetCounting(bool on) {
    counting = on;
    engine::Debug::Log("DemoCounter: counting ", on ? "on" : "off");
}

void DemoCounter::ResetCount() {
    value = 0;
    Changed();
}

void DemoCounter::LoadScene(std::string sceneName) { engine::SceneManager::LoadScene(sceneName); }

void DemoCounter::Changed() {
    engine::PlayerPrefs::SetInt(prefsKey, value);
    if (label) label->text = "Count: " + std::to_string(value);
    engine::Debug::Log("DemoCounter: value ", value);
    engine::Trace::Event("demo_count value=" + std::to_string(value));
}

engine::Routine DemoCounter::Tick() {
    for (;;) {
        // Waiting comes first, so the first tick falls one interval after Start. The loop keeps
        // running while counting is off, and a new tickSeconds applies from the next wait.
        co_await engine::Wait{tickSeconds};
        if (counting) ++ticks;
    }
}

engine::Routine DemoCounter::RealTick() {
    for (;;) {
        co_await engine::WaitRealtime{tickSeconds};
        if (counting) ++realTicks;
    }
}

} // namespace app
