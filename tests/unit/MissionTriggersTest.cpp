// The mission triggers and the Desert and Zombie mission handlers, on the fixture levels of
// tests/fixtures/triggers (generated from their level files) and on small scenes built here: the
// cases the automation scripts do not reach.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MissionTestSupport.h"
#include "core/Constants.h"
#include "enemies/ZombieGamePlayHandler.h"
#include "enemies/ZombiesHandler.h"
#include "mission/EdgeClimbTriggerActivate.h"
#include "mission/HeliBlast.h"
#include "mission/LevelHandler.h"
#include "mission/TriggerHandler.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Collider.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Transform.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/Slider.h"
#include "platform/kit/CameraRig.h"
#include "platform/kit/ExplosiveProp.h"
#include "platform/kit/ImpactEffects.h"
#include "platform/kit/Pickup.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/WeaponInventory.h"
#include "platform/packages/PathMover.h"
#include "weapon/WeaponBehavior.h"

namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using game::Constants;

// The fixture scenes and the real assets folder are both found from here, whatever the working
// directory.
const fs::path kSourceDir = LONGSHOT_SOURCE_DIR;
constexpr int kVolumeLayer = 11;

// Swaps the base fixture's scenes for the trigger levels and its root for the game's assets, and
// collects warnings too. The tests mostly start a level, teleport the player into a volume, let
// physics run for some frames, and then read the handler's flags, the bar and the objects the
// trigger acts on.
class TriggerLevel : public missiontest::MissionTest {
protected:
    void SetUp() override {
        MissionTest::SetUp();
        // Drops the scene folder that the base SetUp has just added, so names resolve among the
        // trigger levels.
        engine::Assets::ClearSceneFolders();
        engine::Assets::AddSceneFolder(kSourceDir / "tests/fixtures/triggers/scenes");
        // Set after the base SetUp, which reads settings.json from the root it finds. Relative
        // names such as prefabs/NpcBomber.json resolve from here; the base TearDown clears the
        // root again.
        engine::Assets::SetRoot(kSourceDir / "assets");
        engine::Physics::Reset();
        // The base fixture does not keep warnings apart from other lines. ClearSeen leaves this
        // list alone.
        warnSink_ = engine::Debug::AddSink([this](engine::LogLevel level, const std::string& line) {
            if (level == engine::LogLevel::Warning) warnings_.push_back(line);
        });
    }
    void TearDown() override {
        // Removed before the base TearDown, as the sink writes into this object.
        engine::Debug::RemoveSink(warnSink_);
        MissionTest::TearDown();
        engine::Physics::Reset();
    }

    void StartDesert(int configuration) {
        // Mode and level must be set before Load, which already runs the first frame and with it
        // the start of the scene's handlers. nextClick is 0 after the reset, so the number is used
        // as the configuration itself.
        Constants::modeSelected = "Desert";
        Constants::levelSelected = configuration;
        Load("TriggersMilitary");
        Frames(5);
    }

    static GameObject& Player() {
        GameObject* p = GameObject::Find("FPS Player");
        EXPECT_NE(p, nullptr);
        return *p;
    }
    static game::TriggerHandler& Handler() {
        auto* h = engine::FindObjectOfType<game::TriggerHandler>();
        EXPECT_NE(h, nullptr);
        return *h;
    }
    // Gives -1 without a slider, so a check for progress fails instead of crashing.
    static float Bar() { return Handler().slider ? Handler().slider->value() : -1; }
    // A jump, not a walk. The trigger does not react until frames have run, so callers follow it
    // with Run or Frames.
    static void MovePlayer(engine::Vector3 to) { Player().transform().SetPosition(to); }

    /// A static volume on the volume layer, tagged, 3 m wide around its position.
    static GameObject* Volume(const std::string& name, const std::string& tag, engine::Vector3 at) {
        GameObject* g = engine::CreateGameObject(name);
        g->tag = tag;
        g->layer = kVolumeLayer;
        g->transform().SetPosition(at);
        auto* box = g->AddComponent<engine::BoxCollider>();
        // A trigger reports the player without blocking the way.
        box->isTrigger = true;
        // Reaches 1.5 m to each side: a volume at x = 5 covers 3.5 to 6.5 and stays clear of the
        // origin.
        box->size = {3, 3, 3};
        return g;
    }
    int Warnings(const std::string& text) const {
        // Counts lines, not just presence, so that tests can demand a message exactly once. The
        // comparison adds 1 or 0.
        int n = 0;
        for (auto& w : warnings_) n += w.find(text) != std::string::npos;
        return n;
    }
    int Errors(const std::string& text) const {
        int n = 0;
        for (auto& e : errors_) n += e.find(text) != std::string::npos;
        return n;
    }

    std::vector<std::string> warnings_;
    int warnSink_ = 0;
};

// ---- the trigger handler ------------------------------------------------------------------------

TEST_F(TriggerLevel, TwoHacksAtOnceFillTheBarTwiceAsFastAndFinishTogether) {
    StartDesert(3);
    // A second hack point on the fence's: the enter door's volume moved there.
    GameObject* door = GameObject::Find("Mission/Level3/EnterDoorTrigger1");
    ASSERT_NE(door, nullptr);
    // The fence's hack point is at z = 16, so one step of the player now enters both volumes.
    door->transform().SetPosition({0, 0, 16});
    MovePlayer({0, 1, 16});
    // With two hacks running the bar is short of full after 2.4 s and full after 2.6 s, so it
    // takes about 2.5 s. One hack alone adds half as much, roughly 0.2 a second, or five seconds
    // in all.
    Run(2.4);
    EXPECT_LT(Bar(), 1.0f);
    Run(0.2);
    EXPECT_EQ(Bar(), 1.0f);
    // The bar is shared, so when it is full both hacks end, and the fence and the door both get
    // their animation.
    EXPECT_FALSE(Handler().performFenceHack);
    EXPECT_FALSE(Handler().performEnterDoorHack);
    EXPECT_TRUE(Obj("Mission/Level3/Fence")->GetComponent<engine::Animator>()->enabled());
    EXPECT_TRUE(Obj("Mission/Level3/EnterDoor")->GetComponent<engine::Animator>()->enabled());
}

TEST_F(TriggerLevel, AnyColliderLeavingEmptiesTheBarAndARunningHackRefillsItFromNothing) {
    StartDesert(3);
    MovePlayer({0, 1, 16});
    Run(2);
    // One hack gives about 0.4 after two seconds. The bar must be well filled here, or the fall to
    // nothing would not show.
    ASSERT_GT(Bar(), 0.35f);
    // Something else passes through the player's trigger and leaves again.
    GameObject* crate = Volume("Crate", "Untagged", {0, 1, 16});
    Frames(3);
    // Switching the object off takes its collider out of the player's trigger, which counts as
    // leaving.
    crate->SetActive(false);
    Frames(3);
    // The hack still adds about 0.2 a second, so three frames can have put back only about 0.01.
    EXPECT_LT(Bar(), 0.05f);
    EXPECT_FALSE(Active("Canvas/HUD/HackProgress")) << "the panel is hidden, the hack goes on behind it";
    EXPECT_TRUE(Handler().performFenceHack);
    Run(1);
    // A second later about 0.2 is back: the flag stayed set, and the filling began again from
    // zero.
    EXPECT_GT(Bar(), 0.15f);
}

TEST_F(TriggerLevel, AnEscapePointOutsideConfiguration19DoesNothing) {
    StartDesert(3);
    Volume("Exit", "Escape", {5, 1, 0});
    MovePlayer({5, 1, 0});
    // Thirty frames inside the volume, so the entry has certainly been reported and the lack of
    // effect is a real result.
    Run(0.5);
    EXPECT_FALSE(Active("Canvas/HUD/HintPanel"));
    EXPECT_FALSE(Manager()->decided);
}

TEST_F(TriggerLevel, ATollVolumeWithoutAMissionHandlerOpensNothingAndSaysSoOnce) {
    Constants::modeSelected = "Zombie";
    Constants::levelSelected = 0;
    Load("TriggersZombie");
    Frames(5);
    // The case depends on this absence; with a handler in the scene the warning would have no
    // cause.
    ASSERT_FALSE(game::ZombiesHandler::instance);
    GameObject* toll = Volume("Toll", "Toll2", {0, 1, 6});
    MovePlayer({0, 1, 6});
    Run(0.5);
    // The volume goes off although nothing was opened. The player stands in it for half a second,
    // yet the warning comes once.
    EXPECT_FALSE(toll->activeSelf());
    EXPECT_EQ(Warnings("toll volume 'Toll' reached in a scene without a ZombiesHandler"), 1);
    EXPECT_TRUE(errors_.empty()) << errors_.front();
}

TEST_F(TriggerLevel, ABombersVestKillsThePlayerAndTakesTheBomberAway) {
    StartDesert(3);
    std::string err;
    GameObject* prefab = engine::SceneLoader::LoadPrefab("prefabs/NpcBomber.json", err);
    ASSERT_NE(prefab, nullptr) << err;
    // Placed six metres from the origin, where the player is sent below.
    GameObject* bomber = engine::Instantiate(*prefab, {0, 0, -6}, engine::Quaternion::identity());
    auto& effects = *Player().GetComponent<kit::ImpactEffects>();
    // Counted as a difference, so explosions shown earlier do not matter.
    const int before = effects.explosionsShown;
    MovePlayer({0, 1, -6});
    Run(0.2);
    EXPECT_TRUE(Player().GetComponent<kit::PlayerCharacter>()->dead);
    EXPECT_FALSE(bomber->activeSelf());
    EXPECT_EQ(effects.explosionsShown, before + 1);
    // The game-over dialogue follows the death after a delay, so it is looked for only after
    // another 132 frames.
    Run(2.2);
    EXPECT_TRUE(Active(Manager()->gameOverDialogue));
}

TEST_F(TriggerLevel, AUsableItemIsRetaggedAndNeedsNoReceiver) {
    StartDesert(3);
    GameObject* note = Volume("Note", "Usable", {5, 1, 0});
    MovePlayer({5, 1, 0});
    Run(0.2);
    // The changed tag keeps the item from being used again, while the object itself stays in the
    // scene.
    EXPECT_EQ(note->tag, "Untagged");
    EXPECT_TRUE(note->activeSelf());
    EXPECT_TRUE(errors_.empty()) << errors_.front();
}

// Loads no scene: the small hierarchy is built by hand, so exactly the wanted references are
// absent.
TEST_F(TriggerLevel, AMissingCameraRigPlayerAndSliderAreOneErrorEachAndMinesStillKill) {
    // A player whose camera rig names no player object, and a trigger with no bar.
    GameObject* player = engine::CreateGameObject("Player");
    auto* character = player->AddComponent<kit::PlayerCharacter>();
    GameObject* cam = engine::CreateGameObject("Camera");
    cam->tag = "MainCamera";
    cam->transform().SetParent(&player->transform(), false);
    cam->AddComponent<engine::Camera>();
    cam->AddComponent<kit::CameraRig>();
    GameObject* sensor = engine::CreateGameObject("Sensor");
    // The sensor hangs below the player, as the character that the mine kills is the one on its
    // parent.
    sensor->transform().SetParent(&player->transform(), false);
    auto* handler = sensor->AddComponent<game::TriggerHandler>();
    // The first frame starts the handler, which reports both gaps there.
    Frames(1);
    EXPECT_EQ(Errors("the main camera's CameraRig names no playerObj"), 1);
    EXPECT_EQ(Errors("no slider"), 1);
    EXPECT_EQ(handler->weaponBehaviourEffect.get(), nullptr);
    // A hack without a bar is the place where the absent slider would be used 60 times a second.
    // The count of errors must stay at two.
    handler->performFenceHack = true;
    Run(1);
    EXPECT_EQ(errors_.size(), 2u);

    // Its mine still kills the player it sits on.
    GameObject* blast = Volume("Blast", "MineBlast", {0, 0, 0});
    // Called directly, since the sensor was given no collider through which physics could report
    // an entry.
    handler->OnTriggerEnter(*blast->GetComponent<engine::BoxCollider>());
    EXPECT_TRUE(character->dead);
    EXPECT_EQ(errors_.size(), 2u);
}

TEST_F(TriggerLevel, AnEdgeComesAliveWhenThePlayerReachesItsVolume) {
    StartDesert(3);
    GameObject* volume = Volume("EdgeZone", "Untagged", {8, 1, 0});
    GameObject* edge = engine::CreateGameObject("Edge");
    auto* climb = edge->AddComponent<engine::BoxCollider>();
    climb->isTrigger = true;
    climb->SetEnabled(false);
    // The component sits on the volume but switches on a collider of another object, the edge.
    volume->AddComponent<game::EdgeClimbTriggerActivate>()->triggerToActivate = climb;
    Run(0.5);
    // Half a second with the player elsewhere: neither the start nor time alone may enable the
    // edge.
    EXPECT_FALSE(climb->enabled());
    MovePlayer({8, 1, 0});
    Run(0.1);
    EXPECT_TRUE(climb->enabled());
}

// ---- the helicopter's wreck ---------------------------------------------------------------------

TEST_F(TriggerLevel, OnlyTheHelicoptersExplosionLeavesTheWreck) {
    StartDesert(12);
    GameObject* flying = Obj("Mission/Level12/Helicopter/Flying");
    ASSERT_NE(flying, nullptr);
    // Switched off without exploding (a scene event, an unload): no wreck, no fire.
    flying->SetActive(false);
    // Being switched off looks the same to the object whether it exploded or the scene was
    // unloaded, so the wreck depends on the `blasted` flag instead.
    EXPECT_FALSE(Active("Mission/Level12/Helicopter/Wreck"));
    EXPECT_FALSE(flying->GetComponent<game::HeliBlast>()->blasted);
    flying->SetActive(true);
    // Taken just before the damage, so the helicopter must add exactly one kill.
    const int before = Constants::killCounter;
    flying->GetComponent<kit::ExplosiveProp>()->TakeDamage(kit::Damage::Amount(1000));
    EXPECT_EQ(Constants::killCounter, before + 1);
    EXPECT_FALSE(flying->activeSelf());
    EXPECT_TRUE(Active("Mission/Level12/Helicopter/Wreck"));
    EXPECT_TRUE(Active("Mission/Level12/Helicopter/Wreck/Fire"));
    // Its place: where the helicopter flew.
    EXPECT_EQ(Obj("Mission/Level12/Helicopter/Wreck")->transform().position(), flying->transform().position());
    // Once: switched on and off again it adds nothing.
    Obj("Mission/Level12/Helicopter/Wreck")->SetActive(false);
    // The helicopter has already exploded by now. Going off a second time must not bring back the
    // wreck that was just hidden.
    flying->SetActive(true);
    flying->SetActive(false);
    EXPECT_FALSE(Active("Mission/Level12/Helicopter/Wreck"));
}

// ---- pick-ups -----------------------------------------------------------------------------------

TEST_F(TriggerLevel, PickupsStopAtWhatTheWeaponAndTheCharacterHold) {
    Constants::gunSelected = 1;
    StartDesert(10);
    auto* player = Player().GetComponent<kit::PlayerCharacter>();
    auto* rifle = dynamic_cast<game::WeaponBehavior*>(player->weaponInventory->CurrentWeapon());
    ASSERT_NE(rifle, nullptr);
    // Makes a pick-up without a scene file. A weapon number of -1 fills the weapon in hand, 0 the
    // one at place 0, and 9 names one the player lacks.
    auto pickup = [](kit::PickupKind kind, float amount, int weaponNumber) {
        GameObject* g = engine::CreateGameObject("Box");
        auto* p = g->AddComponent<kit::Pickup>();
        p->kind = kind;
        p->amount = amount;
        p->weaponNumber = weaponNumber;
        return p;
    };
    // 50 + 30 would be 80, so the result must stop at 60, the most the rifle holds.
    rifle->ammo = 50;  // of 60
    kit::Pickup* rounds = pickup(kit::PickupKind::Ammo, 30, -1);
    rounds->PickUpItem(&rounds->gameObject());
    EXPECT_EQ(rifle->ammo, 60);
    EXPECT_FALSE(rounds->gameObject().activeSelf());
    rounds->gameObject().SetActive(true);
    rounds->PickUpItem(&rounds->gameObject());
    EXPECT_EQ(rifle->ammo, 60) << "taken once";

    auto* pistol = dynamic_cast<game::WeaponBehavior*>(player->weaponInventory->WeaponAt(0));
    const int pistolAmmo = pistol->ammo;
    kit::Pickup* forPistol = pickup(kit::PickupKind::Ammo, 12, 0);
    forPistol->PickUpItem(&forPistol->gameObject());
    // The pistol is not in hand, so this shows the rounds going by number. The expected sum is
    // capped because its stock at the start may already be near the limit.
    EXPECT_EQ(pistol->ammo, std::min(pistolAmmo + 12, pistol->maxAmmo));

    // 180 + 50 would be 230; the character must stop at its maximum.
    player->hitPoints = 180;
    kit::Pickup* kit = pickup(kit::PickupKind::Health, 50, -1);
    kit->PickUpItem(&kit->gameObject());
    EXPECT_EQ(player->hitPoints, player->maximumHitPoints);

    kit::Pickup* nowhere = pickup(kit::PickupKind::Ammo, 10, 9);
    nowhere->PickUpItem(&nowhere->gameObject());
    // A number without a weapon is reported as an error rather than passed on to the weapon in
    // hand.
    EXPECT_EQ(Errors("the player has no weapon number 9"), 1);
}

// ---- the mission handlers -----------------------------------------------------------------------

class MissionHandlers : public TriggerLevel {
protected:
    /// A LevelHandler with start points for configurations 0 to 20, and a Desert handler whose
    /// configuration 4 holds three cover groups (4, 2 and 1 enemies). Added inactive: they start
    /// on the next frame, in their own order.
    void Build(bool zombie) {
        // The handler first in scene order: LevelHandler still starts before it.
        GameObject* h = engine::CreateGameObject("Handler");
        // Held inactive until its fields are filled, because a component must not start on empty
        // lists.
        h->SetActive(false);
        GameObject* level = engine::CreateGameObject("Level");
        level->SetActive(false);
        levelHandler = level->AddComponent<game::LevelHandler>();
        for (int c = 0; c <= 20; ++c) {
            GameObject* start = engine::CreateGameObject("Start" + std::to_string(c));
            // The x coordinate equals the configuration, so the player's position tells which
            // start point was taken.
            start->transform().SetPosition({static_cast<float>(c), 0, 0});
            levelHandler->playerPositions.emplace_back(&start->transform());
        }
        player = engine::CreateGameObject("Player");
        levelHandler->playerObject = player;
        // Slots 0 to 20, of which just 4 and 6 get a group. An empty slot is what the error test
        // relies on for 19.
        std::vector<engine::Ref<GameObject>> groups(21);
        GameObject* group = engine::CreateGameObject("Group4");
        group->SetActive(false);
        int n = 0;
        for (int k : {4, 2, 1}) {
            GameObject* cover = engine::CreateGameObject("Cover" + std::to_string(n++));
            // Off at first, so a cover found active later was switched on by the handler.
            cover->SetActive(false);
            cover->transform().SetParent(&group->transform(), false);
            for (int e = 0; e < k; ++e) engine::CreateGameObject("Enemy")->transform().SetParent(&cover->transform(), false);
        }
        groups[4] = group;
        // The same group again, so configurations 4 and 6 give the same cover counts and differ in
        // the start point.
        groups[6] = group;
        panel = engine::CreateGameObject("Panel");
        panel->SetActive(false);
        if (zombie) {
            auto* z = h->AddComponent<game::ZombieGamePlayHandler>();
            z->zombiesLevelPositions = groups;
            z->objectivePanel = panel;
        } else {
            auto* d = h->AddComponent<game::ZombiesHandler>();
            d->zombiesLevelPositions = groups;
            d->objectivePanel = panel;
        }
        // Activated before the level on purpose: the LevelHandler must start first in spite of
        // this order.
        h->SetActive(true);
        level->SetActive(true);
        Frames(1);
    }
    game::LevelHandler* levelHandler = nullptr;
    GameObject* player = nullptr;
    GameObject* panel = nullptr;
};

TEST_F(MissionHandlers, TheDesertHandlerMapsOnlyAfterNextAndSetsTheLevelUp) {
    struct Case {
        int value, nextClick, configuration, total;
    };
    // The value 6 becomes configuration 4 when nextClick is 1 and stays 6 when it is 0. The total
    // of 8 is not a count of the group, which holds 4 + 2 + 1 = 7 enemies.
    for (const Case& c : std::vector<Case>{{4, 0, 4, 8}, {6, 1, 4, 8}, {6, 0, 6, 8}}) {
        SCOPED_TRACE(std::to_string(c.value) + " nextClick " + std::to_string(c.nextClick));
        // Build uses the same names in each pass, so the old objects have to go or the paths below
        // could find them.
        engine::World::Get().Reset();
        Constants::modeSelected = "Desert";
        Constants::levelSelected = c.value;
        Constants::nextClick = c.nextClick;
        // Any value but 0 would do: it shows that the handler clears the counters.
        Constants::killCounter = Constants::headShotCounter = Constants::tempKillCounter = 7;
        Build(false);
        EXPECT_EQ(Constants::levelSelected, c.configuration);
        EXPECT_EQ(Constants::nextClick, 0);
        EXPECT_EQ(Constants::totalEnemies, c.total);
        EXPECT_EQ(player->transform().position(), engine::Vector3(static_cast<float>(c.configuration), 0, 0));
        EXPECT_TRUE(panel->activeSelf());
        EXPECT_EQ(Constants::killCounter, 0);
        EXPECT_EQ(Constants::headShotCounter, 0);
        EXPECT_EQ(Constants::tempKillCounter, 0);
        // Three cover groups, the first of four: it alone is switched on by the handler.
        EXPECT_EQ(Constants::zombiesInCover, 4);
        EXPECT_EQ(Constants::totalCovers, 3);
        // Already 1 with just Cover0 on, so it points at the cover that comes next.
        EXPECT_EQ(Constants::coverIndex, 1);
        EXPECT_TRUE(Active("Group4/Cover0"));
        EXPECT_FALSE(Active("Group4/Cover1"));
    }
}

TEST_F(MissionHandlers, ZombieLevelsFromFiveOnKeepTheScreensTotal) {
    Constants::modeSelected = "Zombie";
    Constants::levelSelected = 6;
    // A number that nothing in the built scene yields, so finding it again shows that the handler
    // left it alone.
    Constants::totalEnemies = 23;
    Build(true);
    EXPECT_EQ(Constants::totalEnemies, 23);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(Constants::zombiesInCover, 4);
    EXPECT_EQ(player->transform().position(), engine::Vector3(6, 0, 0));
}

TEST_F(MissionHandlers, AConfigurationWithoutAStartPointOrGroupIsOneErrorEach) {
    Constants::modeSelected = "Desert";
    // Has a start point, as these go up to 20, but no group, so one error is expected from the
    // start.
    Constants::levelSelected = 19;
    Build(false);
    EXPECT_EQ(Errors("no enemy group for configuration 19"), 1);
    ClearSeen();
    // Leaves points 0 to 2, which puts 19 out of range.
    levelHandler->playerPositions.resize(3);
    // A position unlike any start point, so an unwanted move would be noticed.
    player->transform().SetPosition({1, 2, 3});
    levelHandler->ResetPlayer();
    EXPECT_EQ(Errors("no player start point for configuration 19"), 1);
    EXPECT_EQ(player->transform().position(), engine::Vector3(1, 2, 3));
}

} // namespace
