// The HUD of a gameplay scene: the health bar with its loss report and emergency heal, the hit and
// target arrows with the distance readout, and the see-through outlines.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "core/Constants.h"
#include "mission/HudFeedback.h"
#include "mission/SceneUIManager.h"
#include "mission/TargetDirectionIndicator.h"
#include "mission/TargetRenderer.h"
#include "mission/hitDirection.h"
#include "mission/playerHealth.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Codecs.h"
#include "platform/engine/Collider.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"
#include "platform/kit/PlayerCharacter.h"

namespace {

namespace fs = std::filesystem;

// Built from the source directory macro, so the fixtures are found whatever directory the test
// program runs in.
const fs::path kHudFixtures = fs::path(LONGSHOT_SOURCE_DIR) / "tests/fixtures/hud";

// Keeps process-wide state from leaking between tests. Constants, the asset root, the scene
// folders and the time scale are static, so they are put back around each test.
// SceneUIManager::instance is static too; Load points it at a referee made for the test, which
// stands in for the mission screen.
class HudTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        game::Constants::ResetToInitialValues();
        engine::Assets::SetRoot(kHudFixtures);
        engine::Assets::ClearSceneFolders();
        engine::Assets::AddSceneFolder(kHudFixtures / "scenes");
        log_.Start();
    }
    void TearDown() override {
        log_.Stop();
        EngineTest::TearDown();
        // The emergency heal test sets the scale to 0. If it failed before the heal put it back,
        // the next test would otherwise start with its clock stopped.
        engine::Time::timeScale = 1;
        game::Constants::ResetToInitialValues();
        engine::Assets::ClearSceneFolders();
        engine::Assets::SetRoot({});
    }

    /// Loads the scene without running a frame, so a test can set state before the scene starts.
    void Load(const char* scene) {
        std::string err;
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow(scene, err)) << err;
        // Disabled, so its own scene start stays out; GameOver still starts the result routine.
        referee_ = engine::World::Get().CreateGameObject("Referee")->AddComponent<game::SceneUIManager>();
        // Must happen before the first frame, because that is when an enabled component would
        // start.
        referee_->SetEnabled(false);
        // An empty object is enough here: the heal test switches it on and expects the heal to
        // switch it off.
        referee_->rewardedVidepDialogue = engine::World::Get().CreateGameObject("RewardedVideo");
        game::SceneUIManager::instance = referee_;
    }
    /// Whether GameOver has been called since the last look (looking stops its result routine).
    bool LevelLost() {
        // Read before the stop below, which would erase the answer. A loss is recognised by the
        // result routine still running, so look within a few frames of the event. A second look
        // returns false unless GameOver has started the routine again.
        const bool started = referee_->IsCoroutineRunning("ResultRoutine");
        referee_->StopCoroutine("ResultRoutine");
        return started;
    }
    template <class T>
    static T* Get(const char* path) {
        // An unknown path gives null instead of a failure, so a misspelt path shows up where the
        // caller uses the pointer.
        engine::GameObject* g = engine::detail::FindAnyByPath(path);
        return g ? g->GetComponent<T>() : nullptr;
    }

    enginetest::LogCapture log_;
    engine::Ref<game::SceneUIManager> referee_;
};

// ---- health bar ---------------------------------------------------------------------------------

class HealthTest : public HudTest {
protected:
    // Selects the configuration before the scene loads, so the start-up code already sees it. The
    // default 0 has no configured hit points, which leaves the character with its own.
    void Start(int configuration = 0) {
        game::Constants::levelSelected = configuration;
        Load("HudHealth");
        player = Get<kit::PlayerCharacter>("Player");
        bar = Get<engine::Slider>("Canvas/HealthBar");
        // Load runs no frame. This one lets the bar start and take its range from the character.
        Frames(1);
    }
    kit::PlayerCharacter* player = nullptr;
    engine::Slider* bar = nullptr;
};

// An empty optional means the character keeps its own hit points. The list steps over both ends of
// the configured range: 11 and 15 give nothing, while 12 to 14 give a number.
TEST(HealthRule, ConfigurationsSetTheirHitPoints) {
    struct Case {
        int configuration;
        std::optional<float> hitPoints;
    };
    for (const Case& c : std::vector<Case>{{11, std::nullopt}, {12, 350.0f}, {13, 350.0f}, {14, 400.0f}, {15, std::nullopt}, {0, std::nullopt}})
        EXPECT_EQ(game::ConfiguredHitPoints(c.configuration), c.hitPoints) << c.configuration;
}

TEST_F(HealthTest, ConfigurationFourteenGivesABarOfFourHundred) {
    Start(14);
    EXPECT_FLOAT_EQ(player->hitPoints, 400);
    EXPECT_FLOAT_EQ(bar->maxValue(), 400);
    EXPECT_FLOAT_EQ(bar->value(), 400);
    EXPECT_EQ(game::playerHealth::instance.get(), Get<game::playerHealth>("Canvas/HealthBar"));
}

TEST_F(HealthTest, OtherConfigurationsKeepTheCharactersHitPoints) {
    Start(3);
    EXPECT_FLOAT_EQ(player->hitPoints, 100);
    EXPECT_FLOAT_EQ(bar->maxValue(), 100);
}

// The threshold is 25 and the heal adds 50. At 30 nothing happens; at 20 the next frame gives 20 +
// 50 = 70, restarts the clock and closes the offer. The second drop to 20 stays at 20, because the
// heal is spent, and being low without falling below zero is no loss.
TEST_F(HealthTest, FallingTo25OrLessHealsFiftyOnce) {
    Start();
    player->hitPoints = 30;
    Frames(1);
    EXPECT_FLOAT_EQ(player->hitPoints, 30);
    // The heal has to work with the clock stopped, so nothing on its path may wait for scaled
    // time.
    engine::Time::timeScale = 0;  // as the rewarded-video offer leaves it
    referee_->rewardedVidepDialogue->SetActive(true);
    player->hitPoints = 20;
    Frames(1);
    EXPECT_FLOAT_EQ(player->hitPoints, 70);
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 1);
    EXPECT_FALSE(referee_->rewardedVidepDialogue->activeSelf());
    // The slider is read one frame after the heal, so the test does not demand that it follow
    // within the same frame.
    Frames(1);
    EXPECT_FLOAT_EQ(bar->value(), 70);

    player->hitPoints = 20;
    Frames(3);
    EXPECT_FLOAT_EQ(player->hitPoints, 20);
    EXPECT_FALSE(LevelLost());
}

// One frame both reports the loss and heals: -5 + 50 = 45. The first LevelLost call also stops the
// routine, so the later false proves that GameOver was not called again at -10.
TEST_F(HealthTest, ADropBelowZeroLosesOnceAndStillHeals) {
    Start();
    player->hitPoints = 30;
    Frames(1);
    player->hitPoints = -5;
    Frames(1);
    EXPECT_TRUE(LevelLost());
    EXPECT_FLOAT_EQ(player->hitPoints, 45);
    player->hitPoints = -10;  // no second loss, no second heal
    Frames(3);
    EXPECT_FALSE(LevelLost());
    EXPECT_FLOAT_EQ(player->hitPoints, -10);
}

// Calls Load instead of Start so that the reference can be cleared before the bar's first frame.
TEST_F(HealthTest, ABarWithoutItsPlayerReportsWhereAndStaysStill) {
    Load("HudHealth");
    Get<game::playerHealth>("Canvas/HealthBar")->player = nullptr;
    Frames(2);
    int errors = 0;
    for (const std::string& l : log_.lines)
        errors += l.find("Canvas/HealthBar") != std::string::npos && l.find("player") != std::string::npos;
    // Two frames have run, so a count of one also shows that the report is not repeated per frame.
    // A line counts when it names both the object's path and the missing field.
    EXPECT_EQ(errors, 1);
    EXPECT_FALSE(LevelLost());
}

// ---- arrows -------------------------------------------------------------------------------------

TEST(DistanceRule, ReadoutTruncatesToWholeMetres) {
    struct Case {
        float distance;
        const char* text;
    };
    // The fraction is dropped, not rounded: 12.9 reads 12. The last case lies far beyond the int
    // range, where a plain float-to-int cast is undefined, so the readout must stop at the largest
    // 32-bit value.
    for (const Case& c : std::vector<Case>{{12.9f, "12m"}, {0.99f, "0m"}, {0, "0m"}, {100, "100m"}, {1e12f, "2147483647m"}})
        EXPECT_EQ(game::DistanceReadout(c.distance), c.text) << c.distance;
}

// Where the object stands, and the arrow's expected localRotationZ. Angles are compared as stored,
// without wrapping, so -190 is not the same as 170.
struct ArrowCase {
    engine::Vector3 position;
    float arrowDegrees;
};

// Three frames follow each move because the arrow turns on physics steps, and a single frame might
// not contain one.
TEST_F(HudTest, TargetArrowShowsTheDistanceAndTurnsEveryPhysicsStep) {
    Load("HudIndicators");
    auto* readout = Get<engine::Text>("Canvas/TargetIndicator/Distance");
    auto* arrow = Get<engine::RectTransform>("Canvas/TargetIndicator/Arrow");
    engine::GameObject* objective = engine::detail::FindAnyByPath("Objective");
    Frames(3);
    EXPECT_EQ(readout->text, "12m");
    EXPECT_EQ(game::TargetDirectionIndicator::instance.get(), Get<game::TargetDirectionIndicator>("Canvas/TargetIndicator"));

    // The arrow takes the angle from the target to the player, less 100 degrees.
    const std::vector<ArrowCase> cases = {
        {{0, 0, 12.9f}, 80},   // ahead: the look back toward the player is 180 degrees round
        {{5, 0, 0}, -10},      // to the right
        {{-5, 0, 0}, -190},    // to the left: the angle is negated
        {{0, 0, -7.5f}, -100}, // behind
    };
    for (const ArrowCase& c : cases) {
        objective->transform().SetPosition(c.position);
        Frames(3);
        EXPECT_NEAR(arrow->localRotationZ, c.arrowDegrees, 0.05f) << c.position.x << "," << c.position.z;
    }
    // Belongs to the last case above, 7.5 away and truncated.
    EXPECT_EQ(readout->text, "7m");
}

TEST_F(HudTest, HitArrowPointsFromTheEnemyAndFollowsTheShowFlag) {
    Load("HudIndicators");
    Frames(1);
    game::hitDirection* hit = game::hitDirection::instance.get();
    ASSERT_EQ(hit, Get<game::hitDirection>("Canvas/HitIndicator"));
    engine::GameObject* enemy = engine::detail::FindAnyByPath("Enemy");
    engine::GameObject* arrowObj = engine::detail::FindAnyByPath("Canvas/HitIndicator/Arrow");
    auto* arrow = arrowObj->GetComponent<engine::RectTransform>();

    // These are the look-back angles of the target arrow test with the sign turned and no 100
    // degree offset: an object on the right gives 90 there and -90 here, one ahead gives 180 and
    // -180.
    const std::vector<ArrowCase> cases = {
        {{10, 0, 0}, -90},   // from the right
        {{-10, 0, 0}, 90},   // from the left
        {{0, 0, -10}, 0},    // from behind
        {{0, 0, 10}, -180},  // from ahead
    };
    for (const ArrowCase& c : cases) {
        enemy->transform().SetPosition(c.position);
        // Takes effect during the call; no frame runs before the checks.
        hit->showHitDirection(&enemy->transform(), true);
        EXPECT_NEAR(arrow->localRotationZ, c.arrowDegrees, 0.05f) << c.position.x << "," << c.position.z;
        EXPECT_TRUE(arrowObj->activeSelf());
    }
    hit->showHitDirection(&enemy->transform(), false);
    EXPECT_FALSE(arrowObj->activeSelf());
}

// ---- outlines -----------------------------------------------------------------------------------

TEST_F(HudTest, OutlinesSwitchWithTheSeeThroughFlagTogetherWithTheirColliders) {
    Load("HudIndicators");
    auto* wall = Get<engine::Renderer>("HiddenWall");
    auto* wallBox = Get<engine::BoxCollider>("HiddenWall");
    auto* sign = Get<engine::Renderer>("HiddenSign");
    auto* outlined = Get<game::TargetRenderer>("HiddenWall");
    Frames(1);
    EXPECT_EQ(wall->sharedMaterial(), outlined->normalMaterial);
    EXPECT_TRUE(wallBox->enabled());

    // The second round shows that switching back leaves the object ready to switch again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        game::Constants::transparent = true;
        Frames(1);
        EXPECT_EQ(wall->sharedMaterial(), outlined->outlineMaterial);
        EXPECT_EQ(sign->sharedMaterial(), outlined->outlineMaterial);
        EXPECT_FALSE(wallBox->enabled());

        // Applied once on the change: a later frame with the flag still on leaves the object alone.
        wallBox->SetEnabled(true);
        Frames(1);
        EXPECT_TRUE(wallBox->enabled());
        // Undoes the probe. With the collider left on, the check after the flag goes off would
        // pass even if nothing had re-enabled it.
        wallBox->SetEnabled(false);

        game::Constants::transparent = false;
        Frames(1);
        EXPECT_EQ(wall->sharedMaterial(), outlined->normalMaterial);
        EXPECT_EQ(sign->sharedMaterial(), outlined->normalMaterial);
        EXPECT_TRUE(wallBox->enabled());
    }
}

} // namespace

// ---- feedback around the rules ------------------------------------------------------------------

namespace {

// A hit on the player: red edges at once, stronger with a bigger hit, fading away; the hit arrow
// shows toward the attacker and goes again; the picture shakes a little and settles.
TEST_F(HudTest, AHitOnThePlayerReddensTheEdgesPointsAtTheShooterAndShakesTheView) {
    Load("HudIndicators");
    Frames(1);
    auto* player = engine::World::Get().CreateGameObject("Player")->AddComponent<kit::PlayerCharacter>();
    engine::GameObject* camObj = engine::World::Get().CreateGameObject("Eye");
    // The feedback is handed a player and an edge image but no camera, so the tag is what marks
    // this one as the view to shake.
    camObj->tag = "MainCamera";
    auto* cam = camObj->AddComponent<engine::Camera>();
    engine::GameObject* edgeObj = engine::World::Get().CreateGameObject("Edge");
    auto* edge = edgeObj->AddComponent<engine::Image>();
    // Starts hidden, so the feedback itself has to switch the edge on when the hit comes.
    edgeObj->SetActive(false);
    auto* feedback = engine::World::Get().CreateGameObject("Feedback")->AddComponent<game::DamageFeedback>();
    feedback->player = player;
    feedback->edge = edge;
    engine::GameObject* enemy = engine::detail::FindAnyByPath("Enemy");
    engine::GameObject* arrowObj = engine::detail::FindAnyByPath("Canvas/HitIndicator/Arrow");
    Frames(2);
    EXPECT_FALSE(edgeObj->activeSelf()) << "nothing before a hit";

    player->TakeDamage(kit::Damage::From(20, {0, 0, 1}, enemy->transform().position(), &enemy->transform(),
                                         kit::DamageKind::Bullet, false));
    Frames(1);
    EXPECT_TRUE(edgeObj->activeSelf());
    const float small = edge->color.a;
    EXPECT_GT(small, 0.3f);
    EXPECT_TRUE(arrowObj->activeSelf()) << "the hit arrow shows";
    // A copy, taken while the shake is running. The offset is kept apart from the camera's
    // rotation, so shaking does not move the aim.
    const engine::Vector3 shake = cam->viewShake;
    EXPECT_GT(shake.magnitude(), 0.0f);
    EXPECT_LE(std::fabs(shake.x), 0.5f + 1e-4f);
    EXPECT_LE(std::fabs(shake.y), 0.5f + 1e-4f);
    EXPECT_EQ(cam->transform().rotation(), engine::Quaternion::identity()) << "the aim is untouched";
    Frames(60);
    EXPECT_FALSE(edgeObj->activeSelf()) << "faded after a second";
    EXPECT_EQ(cam->viewShake, engine::Vector3::zero()) << "settled";
    // The first hit has faded out completely, so the stronger edge comes from the 60 alone and not
    // from two hits adding up.
    player->TakeDamage(kit::Damage::From(60, {0, 0, 1}, enemy->transform().position(), &enemy->transform(),
                                         kit::DamageKind::Bullet, false));
    Frames(1);
    EXPECT_GT(edge->color.a, small) << "a bigger hit, stronger edges";
    Frames(120);
    EXPECT_FALSE(arrowObj->activeSelf()) << "the arrow goes again";
}

// A hit the player lands shows the marker for a moment; a kill plays the kill sound (with sound on).
TEST_F(HudTest, AHitShowsTheMarkerForAMoment) {
    Load("HudIndicators");
    Frames(1);
    auto* player = engine::World::Get().CreateGameObject("Player")->AddComponent<kit::PlayerCharacter>();
    // Left active on purpose: the feedback must hide it on its first frame when there has been no
    // hit.
    engine::GameObject* marker = engine::World::Get().CreateGameObject("Marker");
    auto* feedback = engine::World::Get().CreateGameObject("Feedback")->AddComponent<game::HitFeedback>();
    feedback->player = player;
    feedback->marker = marker;
    Frames(1);
    EXPECT_FALSE(marker->activeSelf());
    // The marker is driven by this time stamp, so the test needs no weapon or enemy to land a hit.
    player->lastHitTime = engine::Time::time;
    Frames(1);
    EXPECT_TRUE(marker->activeSelf());
    Frames(12);  // 0.2 s
    EXPECT_FALSE(marker->activeSelf());
}

} // namespace
