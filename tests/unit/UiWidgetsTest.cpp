/*
 * Tests the UI widgets inside the shared World: each test builds objects there, drives their
 * components through setters, clicks or registry text, and compares the resulting state with the
 * events that reached its listeners. Event values are turned into short strings in a vector the
 * test owns, so one vector can hold the order of events from several widgets. Listeners are
 * attached after any setup whose events should not count. Layout tests pass the screen size as an
 * argument, so one rect can be checked at several resolutions. The World is reset after each test,
 * so no objects carry over.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/ScrollRect.h"
#include "platform/engine/ui/Scrollbar.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Toggle.h"
#include "platform/engine/ui/ToggleGroup.h"

using namespace engine;

namespace {

class UiWidgets : public testing::Test {
protected:
    // The tests keep raw pointers and delete nothing. The World is one shared instance, so without
    // the reset the next test would find this one's objects still there.
    void TearDown() override { World::Get().Reset(); }

    // With no parent given, the object stays at the top level.
    static GameObject* Make(const char* name, GameObject* parent = nullptr) {
        GameObject* go = World::Get().CreateGameObject(name);
        if (parent) go->transform().SetParent(&parent->transform(), false);
        return go;
    }

    // Records an event's values as text: "1" for floats, "true"/"false" for bools.
    static void Record(Event& e, std::vector<std::string>& out) {
        // The listener keeps a reference to the caller's vector, so the vector must live until the
        // event has fired for the last time. Floats are cut to four characters, not rounded: 7.5
        // is recorded as "7.50" and 10 as "10.0".
        e.AddListener([&out](const Value& v) {
            if (auto* f = std::get_if<float>(&v)) out.push_back(std::to_string(*f).substr(0, 4));
            else if (auto* b = std::get_if<bool>(&v)) out.push_back(*b ? "true" : "false");
            else out.push_back("?");
        });
    }
};

// One row of the slider table: the range and rounding mode, the value placed silently beforehand,
// the value then set, and what should come out of it.
struct SliderCase {
    const char* what;
    float min, max;
    bool whole;
    float start, set;
    float expected;
    bool fires;
};

} // namespace

TEST_F(UiWidgets, SliderClampsAndFiresOnlyWhenTheValueChanges) {
    const std::vector<SliderCase> cases = {
        {"inside the range", 0, 10, false, 2, 7.5f, 7.5f, true},
        {"below min", 2, 10, false, 5, -3, 2, true},
        {"above max", 0, 10, false, 5, 42, 10, true},
        {"whole numbers round down", 0, 10, true, 5, 2.4f, 2, true},
        {"whole numbers round up", 0, 10, true, 5, 2.6f, 3, true},
        {"unchanged value", 0, 10, false, 4, 4, 4, false},
        {"clamped to where it already is", 0, 10, false, 10, 11, 10, false},
        {"rounded to where it already is", 0, 10, true, 3, 3.2f, 3, false},
    };
    for (const SliderCase& c : cases) {
        Slider* s = Make("Slider")->AddComponent<Slider>();
        // The maximum goes first because a new slider's maximum is 1: for the row with range 2 to
        // 10, setting the minimum first would put it above the maximum for a moment.
        s->SetMaxValue(c.max);
        s->SetMinValue(c.min);
        s->SetWholeNumbers(c.whole);
        // Bounds, rounding and start value are in place before the listener is attached, so
        // nothing fired during setup can be counted against the case.
        s->SetValueWithoutNotify(c.start);
        std::vector<std::string> events;
        Record(s->onValueChanged, events);

        s->SetValue(c.set);
        EXPECT_FLOAT_EQ(s->value(), c.expected) << c.what;
        // This has to stop the test on a mismatch, because the next check reads events[0].
        ASSERT_EQ(events.size(), c.fires ? 1u : 0u) << c.what;
        if (c.fires) {
            // The expected number is cut exactly as Record cuts it, so 2 is compared as "2.00" and
            // 10 as "10.0".
            EXPECT_EQ(events[0], std::to_string(c.expected).substr(0, 4)) << c.what;
        }
    }
}

TEST_F(UiWidgets, SliderBoundsReclampTheValue) {
    Slider* s = Make("Volume")->AddComponent<Slider>();
    s->SetMaxValue(10);
    s->SetValue(8);
    std::vector<std::string> events;
    Record(s->onValueChanged, events);

    // Lowering the maximum below the current 8 pulls the value down to 5, and that counts as a
    // change, so it fires.
    s->SetMaxValue(5);
    EXPECT_FLOAT_EQ(s->value(), 5);
    s->SetMinValue(1);  // value still inside: no event
    EXPECT_FLOAT_EQ(s->value(), 5);
    // Pulls 5 down to 4.5 and fires. It also leaves a fraction in place for the next line to
    // round.
    s->SetMaxValue(4.5f);
    s->SetWholeNumbers(true);  // 4.5 rounds half to even
    EXPECT_FLOAT_EQ(s->value(), 4);
    // Three changes to the value, three events, in order. The new minimum of 1 left 5 alone and so
    // added nothing.
    EXPECT_EQ(events, (std::vector<std::string>{"5.00", "4.50", "4.00"}));
}

TEST_F(UiWidgets, ValueFieldsSetThroughTheRegistryActLikeTheSetters) {
    Slider* s = Make("Slider")->AddComponent<Slider>();
    Toggle* t = Make("Toggle")->AddComponent<Toggle>();
    std::vector<std::string> events;
    Record(s->onValueChanged, events);
    Record(t->onValueChanged, events);

    std::string err;
    // Writing the field as text takes the same path as SetValue: "7" is clamped to the default
    // range and the event carries the clamped number, not the text given.
    ASSERT_TRUE(s->classInfo().FindField("value")->setText(*s, "7", err)) << err;
    ASSERT_TRUE(t->classInfo().FindField("isOn")->setText(*t, "false", err)) << err;
    EXPECT_FLOAT_EQ(s->value(), 1);  // default max
    EXPECT_EQ(s->classInfo().FindField("value")->getText(*s), "1");
    EXPECT_FALSE(t->isOn());
    // Both widgets write to the same vector, so this checks the order of the two events as well as
    // their values.
    EXPECT_EQ(events, (std::vector<std::string>{"1.00", "false"}));
}

TEST_F(UiWidgets, WidgetsBeingLoadedFireNoEvents) {
    // A detached object is what the scene loader builds before the scene runs it.
    GameObject* go = World::Get().CreateDetached("Loading");
    Slider* s = go->AddComponent<Slider>();
    Toggle* t = go->AddComponent<Toggle>();
    std::vector<std::string> events;
    Record(s->onValueChanged, events);
    Record(t->onValueChanged, events);
    // State changes as usual while the object is detached; only the events are held back. A new
    // toggle is on, so SetIsOn(false) is a real change that would fire in a running scene.
    s->SetValue(0.5f);
    t->SetIsOn(false);
    EXPECT_FLOAT_EQ(s->value(), 0.5f);
    EXPECT_FALSE(t->isOn());
    EXPECT_TRUE(events.empty());
    // Joins the active scene only after the checks, which are about the detached state.
    World::Get().Integrate(go, World::Get().activeScene());
}

TEST_F(UiWidgets, ToggleTapFlipsAndPassesTheNewState) {
    Toggle* t = Make("Sound")->AddComponent<Toggle>();
    std::vector<std::string> events;
    Record(t->onValueChanged, events);

    // A new toggle starts on, so the first tap turns it off. Click returns whether the tap was
    // accepted.
    EXPECT_TRUE(t->Click());
    EXPECT_FALSE(t->isOn());
    EXPECT_TRUE(t->Click());
    EXPECT_TRUE(t->isOn());
    // The second argument turns notification off: the state changes, but the list below gains no
    // third entry.
    t->SetIsOn(false, false);
    EXPECT_FALSE(t->isOn());
    // From here a tap is refused: Click returns false and the toggle stays as it was.
    t->interactable = false;
    EXPECT_FALSE(t->Click());
    EXPECT_FALSE(t->isOn());
    EXPECT_EQ(events, (std::vector<std::string>{"false", "true"}));
}

TEST_F(UiWidgets, ToggleGroupKeepsOneOn) {
    ToggleGroup* group = Make("Levels")->AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    std::vector<std::string> events;
    for (const char* name : {"One", "Two", "Three"}) {
        Toggle* t = Make(name)->AddComponent<Toggle>();
        // Toggles start on, so each is switched off before it joins. The group then begins with
        // none on and has something to settle.
        t->SetIsOn(false);
        t->group = group;
        toggles.push_back(t);
    }
    // Attached only now, so switching the toggles off during setup is not recorded.
    for (Toggle* t : toggles) Record(t->onValueChanged, events);

    World::Get().RunStart();  // the group settles: first toggle on
    EXPECT_TRUE(toggles[0]->isOn());

    EXPECT_TRUE(toggles[2]->Click());
    // Turning the third toggle on switched the first one off, so it is the only one left in the
    // list.
    EXPECT_EQ(group->ActiveToggles(), std::vector<Toggle*>{toggles[2]});
    // Click still returns true here, since the toggle is interactable. The group keeps it on and
    // no event fires.
    EXPECT_TRUE(toggles[2]->Click());  // the last one on cannot be switched off
    EXPECT_TRUE(toggles[2]->isOn());

    group->allowSwitchOff = true;
    EXPECT_TRUE(toggles[2]->Click());
    EXPECT_FALSE(group->AnyTogglesOn());
    // In order: the first toggle on at start, then the first off and the third on from one tap,
    // then the third off once allowSwitchOff is set. The refused switch-off between them leaves no
    // entry.
    EXPECT_EQ(events, (std::vector<std::string>{"true", "false", "true", "false"}));
}

TEST_F(UiWidgets, ButtonFiresOnlyWhenInteractableAndActive) {
    struct Case {
        const char* what;
        bool interactable, enabled, parentActive;
        bool fires;
    };
    // Each failing row breaks one condition and keeps the other two, so a failure points at the
    // condition that was missed.
    const std::vector<Case> cases = {
        {"ready", true, true, true, true},
        {"not interactable", false, true, true, false},
        {"component disabled", true, false, true, false},
        {"parent inactive", true, true, false, false},
    };
    for (const Case& c : cases) {
        GameObject* panel = Make("Panel");
        Button* b = Make("Play", panel)->AddComponent<Button>();
        int clicks = 0;
        // Captures a counter that lives for one pass of the loop. The button stays in the World
        // until TearDown, but it is not clicked again after its own case.
        b->onClick.AddListener([&](const Value&) { ++clicks; });
        b->interactable = c.interactable;
        b->SetEnabled(c.enabled);
        panel->SetActive(c.parentActive);

        EXPECT_EQ(b->Click(), c.fires) << c.what;
        EXPECT_EQ(clicks, c.fires ? 1 : 0) << c.what;
    }
}

// Listeners present when an event fires run in the order added; one removed by an earlier listener
// does not run, one added does not run until the next time, and one may remove itself.
TEST_F(UiWidgets, ListenersChangedWhileAnEventFiresCountFromTheNextTime) {
    Event e;
    std::vector<std::string> calls;
    int second = 0, self = 0;
    // The ids are captured by reference because they are assigned only after this listener has
    // been added; a copy taken here would still be 0.
    e.AddListener([&](const Value&) {
        calls.push_back("first");
        e.RemoveListener(second);
        e.AddListener([&](const Value&) { calls.push_back("added"); });
    });
    second = e.AddListener([&](const Value&) { calls.push_back("second"); });
    self = e.AddListener([&](const Value&) {
        calls.push_back("self");
        e.RemoveListener(self);
    });
    e.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "self"}));
    calls.clear();
    // "second" and "self" are gone by now. "first" runs again and adds another "added", which must
    // wait for a third firing, so "added" appears once and not twice.
    e.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
}

TEST_F(UiWidgets, RectTransformWorldRectFollowsAnchorsPivotAndCanvasScale) {
    // Anchors are fractions of the parent's rect, position is the pivot's offset from the anchors,
    // and size is added to the span between them. The rows below rely on this field order.
    struct Layout {
        Vector2 anchorMin, anchorMax, pivot, position, size;
    };
    struct Case {
        const char* what;
        Layout layout;
        Rect at800x600, at1600x1200;
    };
    // The anchors span the whole 800x600 parent and the size takes 20 off each axis, leaving
    // 780x580. Centred, that is a margin of 10 on every side.
    const Layout stretched{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}};
    // Rects are x, y, width, height from the bottom left. For the top right corner the pivot lands
    // at 800 - 5 = 795 and 600 - 5 = 595, and taking off the 40x40 size gives 755, 555. At double
    // resolution every number doubles.
    const std::vector<Case> cases = {
        {"centred", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}},
         {350, 275, 100, 50}, {700, 550, 200, 100}},
        {"bottom left", {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}}, {10, 20, 100, 50}, {20, 40, 200, 100}},
        {"stretched with margins", stretched, {10, 10, 780, 580}, {20, 20, 1560, 1160}},
        {"top right corner", {{1, 1}, {1, 1}, {1, 1}, {-5, -5}, {40, 40}}, {755, 555, 40, 40}, {1510, 1110, 80, 80}},
    };

    GameObject* root = Make("Canvas");
    Canvas* canvas = root->AddComponent<Canvas>();
    // A 1600x1200 screen is twice this reference on both axes, so the canvas scale there is 2.
    canvas->referenceResolution = {800, 600};
    root->AddComponent<RectTransform>();
    auto apply = [](RectTransform* r, const Layout& l) {
        r->anchorMin = l.anchorMin;
        r->anchorMax = l.anchorMax;
        r->pivot = l.pivot;
        r->anchoredPosition = l.position;
        r->sizeDelta = l.size;
    };
    auto expectRect = [](const Rect& got, const Rect& want, const std::string& what) {
        EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
        EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
        EXPECT_NEAR(got.width, want.width, 1e-3f) << what;
        EXPECT_NEAR(got.height, want.height, 1e-3f) << what;
    };
    for (const Case& c : cases) {
        RectTransform* r = Make(c.what, root)->AddComponent<RectTransform>();
        apply(r, c.layout);
        expectRect(r->GetWorldRect({800, 600}), c.at800x600, std::string(c.what) + " at 800x600");
        expectRect(r->GetWorldRect({1600, 1200}), c.at1600x1200, std::string(c.what) + " at 1600x1200");
    }

    // Nested: the child lays out inside the stretched panel, not the screen.
    GameObject* panel = Make("Panel", root);
    apply(panel->AddComponent<RectTransform>(), stretched);
    RectTransform* child = Make("Icon", panel)->AddComponent<RectTransform>();
    // Anchored to the middle of the panel's left edge. The panel is at 10, 10 and 580 high, so its
    // middle is at y = 300 and a 50 high icon starts at 275. Laid out against the screen instead,
    // x would be 0.
    apply(child, {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {0, 0}, {50, 50}});
    expectRect(child->GetWorldRect({800, 600}), {10, 275, 50, 50}, "nested at 800x600");
    expectRect(child->GetWorldRect({1600, 1200}), {20, 550, 100, 100}, "nested at 1600x1200");
}

TEST_F(UiWidgets, ContainsUndoesRotationAboutThePivot) {
    // No canvas: the parent-less rect lays out against the screen, one unit per pixel.
    RectTransform* bar = Make("Bar")->AddComponent<RectTransform>();
    bar->sizeDelta = {200, 20};
    struct Case {
        float rotation;
        Vector2 point;
        bool inside;
    };
    // The bar is centred on 400, 300 and covers x 300 to 500 and y 290 to 310. The point 80 to the
    // right is inside only while the bar lies flat, and the point 80 above only once it is turned
    // by 90 degrees. The last row is the exact top right corner.
    const std::vector<Case> cases = {
        {0, {480, 300}, true},   {0, {400, 380}, false},
        {90, {480, 300}, false}, {90, {400, 380}, true},
        {0, {500, 310}, true},  // edges count
    };
    for (const Case& c : cases) {
        bar->localRotationZ = c.rotation;
        EXPECT_EQ(bar->Contains(c.point, {800, 600}), c.inside) << c.rotation << " deg at " << c.point;
    }
}

TEST_F(UiWidgets, ScrollRectPositionMirrorsItsScrollbar) {
    GameObject* root = Make("Canvas");
    root->AddComponent<Canvas>()->referenceResolution = {800, 600};
    root->AddComponent<RectTransform>();
    GameObject* view = Make("Levels", root);
    view->AddComponent<RectTransform>()->sizeDelta = {400, 100};  // x from 200 to 600
    RectTransform* content = Make("Content", view)->AddComponent<RectTransform>();
    // Anchor and pivot sit on the view's left edge, so the content's x is 0 at the start and goes
    // negative as the view scrolls.
    content->anchorMin = content->anchorMax = content->pivot = {0, 0.5f};
    // Content of 1000 in a view of 400 leaves 600 to scroll, so position 0.5 puts the content at
    // -300 and position 1 at -600.
    content->sizeDelta = {1000, 100};
    Scrollbar* bar = Make("Scrollbar", root)->AddComponent<Scrollbar>();
    ScrollRect* scroll = view->AddComponent<ScrollRect>();
    scroll->content = content;
    scroll->SetHorizontalScrollbar(bar);
    std::vector<std::string> barEvents;
    Record(bar->onValueChanged, barEvents);

    bar->SetValue(0.5f);  // dragging the bar scrolls the view
    EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0.5f);
    EXPECT_NEAR(content->anchoredPosition.x, -300, 1e-3f);

    // 1.5 is clamped to 1 before it reaches the bar and the content.
    scroll->SetHorizontalNormalizedPosition(1.5f);  // scrolling moves the bar
    EXPECT_FLOAT_EQ(bar->value(), 1);
    EXPECT_NEAR(content->anchoredPosition.x, -600, 1e-3f);

    std::string err;
    ASSERT_TRUE(bar->classInfo().FindField("value")->setText(*bar, "0", err)) << err;
    EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0);
    EXPECT_NEAR(content->anchoredPosition.x, 0, 1e-3f);
    // One event per step, whichever side began the change: the bar and the view update each other
    // without echoing back a second event.
    EXPECT_EQ(barEvents, (std::vector<std::string>{"0.50", "1.00", "0.00"}));
}
