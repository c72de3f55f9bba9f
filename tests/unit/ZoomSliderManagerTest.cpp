// The scope zoom slider: its range comes from the current weapon, every zoom press starts at the
// weakest zoom, and the slider value is the weapon's zoomed field of view.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "input/ZoomSliderManager.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Codecs.h"
#include "platform/engine/ui/Slider.h"
#include "weapon/WeaponBehavior.h"

namespace {

namespace fs = std::filesystem;

const fs::path kHudFixtures = fs::path(LONGSHOT_SOURCE_DIR) / "tests/fixtures/hud";

class ZoomSliderTest : public enginetest::EngineTest {
protected:
    // The log capture starts before the scene loads so that messages logged during loading or the
    // first frame can be counted by the tests. If loading fails, the fatal assertion skips the
    // test body, but TearDown still runs; it touches none of the scene pointers, which are then
    // null.
    void SetUp() override {
        EngineTest::SetUp();
        engine::Assets::SetRoot(kHudFixtures);
        engine::Assets::ClearSceneFolders();
        engine::Assets::AddSceneFolder(kHudFixtures / "scenes");
        log_.Start();
        std::string err;
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("HudZoomSlider", err)) << err;
        rifle = Weapon("Weapons/Rifle");
        marksman = Weapon("Weapons/Marksman");
        slider = engine::detail::FindAnyByPath("Canvas/ZoomSlider")->GetComponent<engine::Slider>();
        manager = slider->GetComponent<game::ZoomSliderManager>();
        // 55 lies outside both weapons' ranges (10 to 20 and 15 to 30), so a later reading of 20
        // can only come from a fresh write.
        rifle->zoomFOV = 55;  // the record's default, never used while a slider exists
    }
    void TearDown() override {
        log_.Stop();
        EngineTest::TearDown();
        engine::Assets::ClearSceneFolders();
        engine::Assets::SetRoot({});
    }
    static game::WeaponBehavior* Weapon(const char* path) {
        return engine::detail::FindAnyByPath(path)->GetComponent<game::WeaponBehavior>();
    }
    // Counts whole lines equal to text, so "20" doesn't match a longer message that merely
    // contains it.
    int Lines(const std::string& text) const {
        return static_cast<int>(std::count(log_.lines.begin(), log_.lines.end(), text));
    }

    enginetest::LogCapture log_;
    game::WeaponBehavior* rifle = nullptr;
    game::WeaponBehavior* marksman = nullptr;
    engine::Slider* slider = nullptr;
    game::ZoomSliderManager* manager = nullptr;
};

TEST_F(ZoomSliderTest, StartSpansMaxZoomToStartZoomAndBeginsAtTheWeakestZoom) {
    // SetUp leaves 55 in the rifle after loading; this frame is what replaces it with 20.
    Frames(1);
    // A smaller field of view magnifies more, so the minimum is the strongest zoom and the maximum
    // the weakest.
    EXPECT_FLOAT_EQ(slider->minValue(), 10);
    EXPECT_FLOAT_EQ(slider->maxValue(), 20);
    EXPECT_FLOAT_EQ(slider->value(), 20);
    EXPECT_FLOAT_EQ(rifle->zoomFOV, 20);
    EXPECT_EQ(Lines("20"), 1);  // the resulting value
}

TEST_F(ZoomSliderTest, MovingTheSliderSetsTheWeaponsZoomedFieldOfView) {
    Frames(1);
    // Dropping the start-up lines makes the count below cover just the one SetValue call.
    log_.lines.clear();
    slider->SetValue(13.5f);
    EXPECT_FLOAT_EQ(rifle->zoomFOV, 13.5f);
    EXPECT_EQ(Lines("zoom change"), 1);
    slider->SetValue(4);  // clamped to the strongest zoom
    EXPECT_FLOAT_EQ(rifle->zoomFOV, 10);
}

TEST_F(ZoomSliderTest, EveryZoomPressResetsToStartZoom) {
    Frames(1);
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        slider->SetValue(12);
        // Overwrites the 12 that the slider has just stored, so the press must write the weapon's
        // value as well as move the slider.
        rifle->zoomFOV = 55;
        manager->ZoomPressed();
        EXPECT_FLOAT_EQ(slider->value(), 20);
        EXPECT_FLOAT_EQ(rifle->zoomFOV, 20);
    }
    // Already at the top: no value change, still reset.
    rifle->zoomFOV = 55;
    // The slider already stands at 20 from the loop, so the reset can't depend on a change
    // notification.
    manager->ZoomPressed();
    EXPECT_FLOAT_EQ(rifle->zoomFOV, 20);
}

TEST_F(ZoomSliderTest, ZoomPressAfterAWeaponChangeTakesTheNewWeapon) {
    Frames(1);
    rifle->gameObject().SetActive(false);
    marksman->gameObject().SetActive(true);
    manager->ZoomPressed();
    EXPECT_FLOAT_EQ(slider->minValue(), 15);
    EXPECT_FLOAT_EQ(slider->maxValue(), 30);
    EXPECT_FLOAT_EQ(marksman->zoomFOV, 30);
    // 18 fits both weapons' ranges, so clamping can't hide which weapon receives it.
    slider->SetValue(18);
    EXPECT_FLOAT_EQ(marksman->zoomFOV, 18);
    EXPECT_FLOAT_EQ(rifle->zoomFOV, 20);  // the put-away weapon keeps its value
}

TEST_F(ZoomSliderTest, WithoutASliderZoomPressDoesNothing) {
    Frames(1);
    auto* bare = engine::detail::FindAnyByPath("Canvas/BareZoom")->GetComponent<game::ZoomSliderManager>();
    EXPECT_EQ(std::count_if(log_.lines.begin(), log_.lines.end(),
                            [](const std::string& l) {
                                return l.find("Canvas/BareZoom") != std::string::npos &&
                                       l.find("no Slider") != std::string::npos;
                            }),
              1);
    // Moves the slider off its starting 20, so a stray reset by the bare manager would show up as
    // 20 instead of 12.
    slider->SetValue(12);
    bare->ZoomPressed();
    EXPECT_FLOAT_EQ(rifle->zoomFOV, 12);
    EXPECT_FLOAT_EQ(slider->value(), 12);
}

} // namespace
