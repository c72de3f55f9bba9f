/*
 * Checks the engine's physics queries (ray, sphere and line casts, overlap and check spheres)
 * against small scenes whose hit distances can be worked out by hand. Helpers build objects in the
 * global World, a test then calls the static Physics functions, and the RaycastHit they fill is
 * compared by collider name, distance and normal. World and Physics are shared by the whole
 * process, so the fixture resets both around a test, and loops that build a scene per case call
 * ResetAll themselves. Casts work straight after building, without a step, but a later change of
 * position or size needs Physics::Simulate before a cast sees it.
 */
#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"

#include <string>
#include <vector>

#include "platform/engine/Collider.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Rigidbody.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"

using namespace engine;

namespace {

class PhysicsCast : public PhysicsFixture {
protected:
    static GameObject* Object(const char* name, Vector3 pos, int layer = 0) {
        GameObject* g = World::Get().CreateGameObject(name);
        g->transform().SetPosition(pos);
        g->layer = layer;
        return g;
    }
    // With the default size of 1, a box centred at z has its near face at z - 0.5; the expected
    // distances below rest on that.
    static BoxCollider* Box(const char* name, Vector3 pos, Vector3 size = Vector3::one(), int layer = 0) {
        auto* b = Object(name, pos, layer)->AddComponent<BoxCollider>();
        b->size = size;
        return b;
    }
    /// A closed cube of the given edge as a triangle mesh, faces outward.
    static MeshCollider* MeshCube(const char* name, Vector3 pos, float edge, bool convex) {
        auto* m = Object(name, pos)->AddComponent<MeshCollider>();
        // Corners lie half an edge either side of the object's origin, so an edge of 2 spans -1 to
        // 1 on each axis.
        const float h = edge / 2;
        m->vertices = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                       {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
        // Clockwise seen from outside.
        m->triangles = {0, 3, 2, 0, 2, 1,   // -z
                        4, 5, 6, 4, 6, 7,   // +z
                        0, 4, 7, 0, 7, 3,   // -x
                        1, 2, 6, 1, 6, 5,   // +x
                        3, 7, 6, 3, 6, 2,   // +y
                        0, 1, 5, 0, 5, 4};  // -y
        // The same triangles serve both kinds of collider: the "mesh" cases pass false here and
        // the "hull" cases pass true.
        m->convex = convex;
        return m;
    }
    // Turns a miss into the text "none", so a table can hold hits and misses in one column. It
    // relies on a missed cast leaving the collider empty, so the hit passed in should be a fresh
    // one.
    static std::string NameOf(const RaycastHit& hit) { return hit.collider ? hit.collider->gameObject().name : "none"; }
};

// The traces print these as numbers: 0 for Ray, 1 for Sphere, 2 for Line.
enum class Cast { Ray, Sphere, Line };

// For a sphere cast the distance is how far the centre travels, which is shorter than the ray's by
// the radius. When "none" is expected the distance is not looked at.
struct MaskCase {
    Cast cast;
    int mask;
    std::string expected;
    float distance;
};

TEST_F(PhysicsCast, CastsHitTheNearestColliderInTheMask) {
    Box("ignored", {0, 0, 5}, Vector3::one(), 2);  // the "Ignore Raycast" layer
    // The three boxes stand on one line with near faces at 4.5, 9.5 and 14.5, so the mask alone
    // decides which one is nearest.
    Box("plain", {0, 0, 10});
    Box("far", {0, 0, 15}, Vector3::one(), 8);
    // A mask has one bit per layer: 1 << 8 keeps just layer 8, and 0 keeps nothing. The sphere of
    // radius 0.25 touches the face at z = 9.5 when its centre is at 9.25, hence the 0.25
    // difference from the ray rows.
    const std::vector<MaskCase> cases = {
        {Cast::Ray, Physics::DefaultRaycastLayers, "plain", 9.5f},
        {Cast::Ray, Physics::AllLayers, "ignored", 4.5f},
        {Cast::Ray, 1 << 8, "far", 14.5f},
        {Cast::Ray, 0, "none", 0},
        {Cast::Sphere, Physics::DefaultRaycastLayers, "plain", 9.25f},
        {Cast::Sphere, Physics::AllLayers, "ignored", 4.25f},
        {Cast::Sphere, 1 << 8, "far", 14.25f},
        {Cast::Line, Physics::DefaultRaycastLayers, "plain", 9.5f},
        {Cast::Line, 1 << 8, "none", 0},  // the line ends at z = 12
    };
    for (const MaskCase& c : cases) {
        // Declared inside the loop so that a miss shows as "none" instead of the collider hit by
        // the case before.
        RaycastHit hit;
        bool got = false;
        switch (c.cast) {
        case Cast::Ray: got = Physics::Raycast({0, 0, 0}, Vector3::forward(), hit, Mathf::Infinity, c.mask); break;
        case Cast::Sphere: got = Physics::SphereCast({0, 0, 0}, 0.25f, Vector3::forward(), hit, 100, c.mask); break;
        case Cast::Line: got = Physics::Linecast({0, 0, 0}, {0, 0, 12}, hit, c.mask); break;
        }
        SCOPED_TRACE(testing::Message() << "cast " << int(c.cast) << " mask " << c.mask);
        EXPECT_EQ(NameOf(hit), c.expected);
        EXPECT_EQ(got, c.expected != "none");
        // A miss has no distance, normal or collider to check, and the last line of the loop
        // dereferences the collider.
        if (!got) continue;
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        // The face turned to the caster points along -z. For unit vectors a dot product of 1 means
        // the same direction.
        EXPECT_NEAR(Vector3::Dot(hit.normal, Vector3::back()), 1.0f, 1e-3f);
        // From the origin along z, a ray's point has z equal to its distance. A sphere's contact
        // point lies on the box, at 9.5, while its distance is 9.25, so the two can't be compared.
        if (c.cast != Cast::Sphere) {
            EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
        }
        EXPECT_EQ(hit.transform(), &hit.collider->transform());
    }
}

TEST_F(PhysicsCast, CastsHitTriggersAndRaycastAllSortsByDistance) {
    // The near faces are at z = 2.5 for the trigger and 5.5 for the wall; being a trigger must not
    // let the ray through to the wall.
    Box("trigger", {0, 0, 3})->isTrigger = true;
    Box("wall", {0, 0, 6});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward(), hit));
    EXPECT_EQ(NameOf(hit), "trigger");
    auto all = Physics::RaycastAll({0, 0, 0}, Vector3::forward());
    // An assert, because the next lines index both entries.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(NameOf(all[0]), "trigger");
    EXPECT_EQ(NameOf(all[1]), "wall");
    EXPECT_NEAR(all[1].distance, 5.5f, 1e-3f);
}

struct InsideCase {
    const char* shape;
    Cast cast;
};

TEST_F(PhysicsCast, CastStartingInsideAColliderSkipsItAndHitsTheOneBehind) {
    const std::vector<InsideCase> cases = {
        {"box", Cast::Ray},  {"sphere", Cast::Ray},  {"capsule", Cast::Ray}, {"mesh", Cast::Ray},
        {"hull", Cast::Ray}, {"box", Cast::Sphere}, {"sphere", Cast::Sphere}, {"capsule", Cast::Sphere},
    };
    for (const InsideCase& c : cases) {
        // The fixture resets around the whole test, not between cases; without this the shapes of
        // earlier cases would still stand at the origin.
        ResetAll();
        SCOPED_TRACE(testing::Message() << c.shape << " cast " << int(c.cast));
        const std::string shape = c.shape;
        if (shape == "box") Box("around", {0, 0, 0}, {2, 2, 2});
        if (shape == "sphere") Object("around", {0, 0, 0})->AddComponent<SphereCollider>()->radius = 1.5f;
        // Direction 2 lays the capsule along z, the axis of the cast.
        if (shape == "capsule") Object("around", {0, 0, 0})->AddComponent<CapsuleCollider>()->direction = 2;
        if (shape == "mesh") MeshCube("around", {0, 0, 0}, 2, false);
        if (shape == "hull") MeshCube("around", {0, 0, 0}, 2, true);
        Box("behind", {0, 0, 10});
        RaycastHit hit;
        // The start is inside each shape but off its centre line. The z faces of the cube mesh are
        // split along a diagonal through x = 0, y = 0, so y = 0.1 keeps the ray within one
        // triangle instead of on the shared edge.
        const bool got = c.cast == Cast::Ray ? Physics::Raycast({0, 0.1f, 0}, Vector3::forward(), hit)
                                             : Physics::SphereCast({0, 0.1f, 0}, 0.2f, Vector3::forward(), hit);
        ASSERT_TRUE(got);
        EXPECT_EQ(NameOf(hit), "behind");
        // From outside, the same collider is hit.
        ASSERT_TRUE(Physics::Raycast({0, 0.1f, -5}, Vector3::forward(), hit));
        // This second cast gives the first its meaning: a shape that had no collision at all would
        // also let the first one reach "behind".
        EXPECT_EQ(NameOf(hit), "around");
    }
}

// The caster's own colliders (on it, below it, or children of its body) are passed untested, from
// inside or from outside; a collider above the caster, or beside it, is still hit.
TEST_F(PhysicsCast, CastsPassTheCastersOwnCollidersAndHitOthers) {
    // Along z stand the owner's capsule at 0, the shield from 2.5 to 3.5, the hand from 5.5 to 6.5
    // and the wall from 9.5. The limb has a body but no collider, so it can't be the object that
    // is hit.
    GameObject* owner = Object("owner", {0, 0, 0});
    owner->AddComponent<CapsuleCollider>();
    GameObject* shield = Object("shield", {0, 0, 3});
    shield->transform().SetParent(&owner->transform(), true);
    shield->AddComponent<BoxCollider>();
    GameObject* limb = Object("limb", {0, 0, 6});  // a child body of the owner, with a child collider
    limb->transform().SetParent(&owner->transform(), true);
    limb->AddComponent<Rigidbody>()->isKinematic = true;
    GameObject* hand = Object("hand", {0, 0, 6});
    // Limb and hand are both placed at world z = 6, so the hand has to keep its world position
    // here. Were its 6 taken as a local offset, it would end up at z = 12, behind the wall.
    hand->transform().SetParent(&limb->transform(), true);
    hand->AddComponent<SphereCollider>();
    Box("wall", {0, 0, 10});
    // A null ignore passes nothing; otherwise it names the transform whose own colliders the cast
    // goes through.
    struct Case {
        Cast cast;
        float fromZ;
        const Transform* ignore;
        std::string expected;
    };
    // A start at 0.2 is inside the owner's capsule, which is skipped for that reason even when
    // nothing is ignored. A start at 4.5 is in the gap between shield and hand, so no collider
    // surrounds it and the ignore argument alone decides.
    const std::vector<Case> cases = {
        // From inside the owner's capsule: its own shield stops the cast unless the owner is passed.
        {Cast::Ray, 0.2f, nullptr, "shield"},
        {Cast::Sphere, 0.2f, nullptr, "shield"},
        {Cast::Line, 0.2f, nullptr, "shield"},
        {Cast::Ray, 0.2f, &owner->transform(), "wall"},
        {Cast::Sphere, 0.2f, &owner->transform(), "wall"},
        {Cast::Line, 0.2f, &owner->transform(), "wall"},
        // Passing one object passes it and what is below it only.
        {Cast::Ray, 0.2f, &shield->transform(), "hand"},
        {Cast::Sphere, 0.2f, &limb->transform(), "shield"},
        // A collider of a body that is not passed itself: only that collider is passed.
        {Cast::Ray, 4.5f, nullptr, "hand"},
        {Cast::Ray, 4.5f, &hand->transform(), "wall"},
        {Cast::Sphere, 4.5f, &hand->transform(), "wall"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cast " << int(c.cast) << " from z " << c.fromZ << " passing "
                                        << (c.ignore ? c.ignore->gameObject().name : "nothing"));
        RaycastHit hit;
        const Vector3 from{0, 0, c.fromZ};
        const int mask = Physics::DefaultRaycastLayers;
        bool got = false;
        // The range of 100 here and the line's end at z = 20 both lie well past the wall's face at
        // 9.5, so the length never decides a case.
        if (c.cast == Cast::Ray) got = Physics::Raycast(from, Vector3::forward(), hit, 100, mask, c.ignore);
        if (c.cast == Cast::Sphere) got = Physics::SphereCast(from, 0.2f, Vector3::forward(), hit, 100, mask, c.ignore);
        if (c.cast == Cast::Line) got = Physics::Linecast(from, {0, 0, 20}, hit, mask, c.ignore);
        ASSERT_TRUE(got);
        EXPECT_EQ(NameOf(hit), c.expected);
    }
    // Every collider along the ray but the owner's.
    std::vector<std::string> all;
    // Starting at z = -5, outside the capsule, rules out the start-inside rule as the reason for
    // the owner's absence. Shield and hand are below the owner and must be missing as well.
    for (const RaycastHit& h : Physics::RaycastAll({0, 0, -5}, Vector3::forward(), 100, Physics::DefaultRaycastLayers, &owner->transform()))
        all.push_back(NameOf(h));
    // Comparing whole lists also fails on an extra or repeated hit.
    EXPECT_EQ(all, std::vector<std::string>{"wall"});
}

struct ShapeCase {
    const char* shape;
    Vector3 scale;
    float distance;  // from z = 0 to the surface of a shape centred at z = 10
};

TEST_F(PhysicsCast, EachShapeIsHitAtItsScaledSurface) {
    // The distance is 10 minus the scaled half length along z. A box scaled by 2 gives 10 - 0.5 *
    // 2 = 9; the sphere gives 10 - 0.5 * 3 = 8.5 although its z scale is 1; the mesh of edge 2
    // scaled by 2 gives 10 - 1 * 2 = 8.
    const std::vector<ShapeCase> cases = {
        {"box", {2, 2, 2}, 9.0f},
        {"box", {1, 1, 4}, 8.0f},
        {"sphere", {1, 3, 1}, 8.5f},       // radius 0.5 scaled by the largest axis
        {"capsule", {1, 1, 1}, 8.0f},      // along z, height 4
        {"mesh", {1, 1, 2}, 8.0f},
        {"hull", {1, 1, 1}, 9.0f},
    };
    for (const ShapeCase& c : cases) {
        ResetAll();
        SCOPED_TRACE(c.shape);
        const std::string shape = c.shape;
        // Stays null unless one of the branches below knows the shape's name, and it is
        // dereferenced right after them, so a new name in the table needs a branch here too.
        Collider* col = nullptr;
        if (shape == "box") col = Box("shape", {0, 0, 10});
        if (shape == "sphere") col = Object("shape", {0, 0, 10})->AddComponent<SphereCollider>();
        if (shape == "capsule") {
            auto* cap = Object("shape", {0, 0, 10})->AddComponent<CapsuleCollider>();
            cap->direction = 2;
            cap->height = 4;
            col = cap;
        }
        if (shape == "mesh") col = MeshCube("shape", {0, 0, 10}, 2, false);
        if (shape == "hull") col = MeshCube("shape", {0, 0, 10}, 2, true);
        // The scale is set after the collider exists but before the first cast, and that cast must
        // already see it without a step.
        col->transform().SetLocalScale(c.scale);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward(), hit));
        EXPECT_NEAR(hit.distance, c.distance, 0.01f);
        // Compares the pointer, not the name, so the hit has to refer to this very component.
        EXPECT_EQ(hit.collider.get(), col);
    }
}

TEST_F(PhysicsCast, TerrainIsHitFromAboveAtItsHeight) {
    // The terrain extends from its object's position, not around it: starting at -50 with a width
    // of 100, it covers -50 to 50 and has its middle at the world origin.
    GameObject* g = Object("terrain", {-50, 0, -50});
    auto* t = g->AddComponent<TerrainCollider>();
    t->resolution = 5;
    t->size = {100, 20, 100};
    // A resolution of 5 means 5 x 5 = 25 samples, 25 m apart. Index 12 is row 2, column 2, which
    // lies at -50 + 2 * 25 = 0 on both axes. Heights are fractions of size.y, so 0.5 * 20 gives 10
    // m.
    t->heights.assign(25, 0.0f);
    t->heights[12] = 0.5f;  // a peak of 10 m in the middle
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 100, 0}, Vector3::down(), hit));
    EXPECT_NEAR(hit.point.y, 10.0f, 1e-3f);
    EXPECT_EQ(hit.collider.get(), t);
    // This point is 10 m in from the corner, in a cell whose four samples are all zero, so the
    // ground there is flat at 0 and its normal points up.
    ASSERT_TRUE(Physics::Raycast({-40, 100, -40}, Vector3::down(), hit));
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
    EXPECT_GT(hit.normal.y, 0.9f);
    EXPECT_FALSE(Physics::Raycast({0, -5, 0}, Vector3::up(), hit)) << "terrain has no underside";
}

TEST_F(PhysicsCast, ChildColliderOfABodyIsReportedWithTheBody) {
    GameObject* root = Object("root", {0, 0, 0});
    auto* rb = root->AddComponent<Rigidbody>();
    rb->useGravity = false;
    root->AddComponent<BoxCollider>();
    // The two children have a collider but no Rigidbody of their own, so their spheres belong to
    // the root's body.
    for (float x : {3.0f, -3.0f}) {
        GameObject* child = World::Get().CreateGameObject(x > 0 ? "right" : "left");
        child->transform().SetParent(&root->transform(), false);
        child->transform().SetLocalPosition({x, 0, 0});
        child->AddComponent<SphereCollider>();
    }
    // The unit box and the spheres of radius 0.5 all have their top at y = 0.5, so one expected
    // height serves the three rays.
    const std::vector<std::pair<float, std::string>> cases = {{0, "root"}, {3, "right"}, {-3, "left"}};
    for (auto& [x, name] : cases) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({x, 10, 0}, Vector3::down(), hit)) << name;
        EXPECT_EQ(NameOf(hit), name);
        // The collider names the child, while the body is the root's: a hit reports the two
        // separately.
        EXPECT_EQ(hit.rigidbody(), rb) << name;
        EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f) << name;
    }
}

TEST_F(PhysicsCast, OverlapSphereFindsTouchingCollidersInTheMask) {
    // On x, "near" covers 0.5 to 1.5, "far" 4.5 to 5.5 and "other layer" -1.5 to -0.5. A sphere of
    // radius 0.75 at the origin reaches the first and the last.
    Box("near", {1, 0, 0});
    Box("far", {5, 0, 0});
    Box("other layer", {-1, 0, 0}, Vector3::one(), 9);
    // The inverted bit selects all layers except 9, which drops the box at x = -1.
    auto found = Physics::OverlapSphere({0, 0, 0}, 0.75f, ~(1 << 9));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->gameObject().name, "near");
    // Without a mask argument layer 9 counts too, so both neighbours are found.
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 0.75f).size(), 2u);
    // The small sphere lies wholly inside the box and still counts as touching, unlike a cast that
    // starts inside. The one below covers 2.6 to 3.4 and falls in the gap between 1.5 and 4.5.
    EXPECT_TRUE(Physics::CheckSphere({5, 0, 0}, 0.1f));
    EXPECT_FALSE(Physics::CheckSphere({3, 0, 0}, 0.4f));
}

TEST_F(PhysicsCast, MovedAndResizedCollidersFollowAtTheNextStepAndDisabledOnesAreGone) {
    BoxCollider* box = Box("box", {0, 0, 5});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward(), hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    // The cast above has already put the box into the physics scene, so the changes made from here
    // on wait for the next step.
    box->transform().SetPosition({0, 0, 8});
    box->size = {1, 1, 2};
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward(), hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f) << "transforms are synced at the step";
    Physics::Simulate(0.02f);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward(), hit));
    // Position and size must both have arrived: 8 minus the new half depth of 1 is 7. The move
    // alone would give 7.5.
    EXPECT_NEAR(hit.distance, 7.0f, 1e-3f);
    // Disabling works at once, with no step in between, unlike the move above.
    box->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3::forward(), hit));
    // Enabled again first, so the inactive object is the one reason left for the next miss.
    box->SetEnabled(true);
    box->gameObject().SetActive(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3::forward(), hit));
}

// The maker is a plain function pointer, so the lambdas in the table can't capture anything; all
// they get is the object to break.
struct BadCase {
    const char* what;
    void (*make)(GameObject*);
    const char* message;
};

TEST_F(PhysicsCast, BadShapeDataIsReportedAndHasNoCollision) {
    // The faults are index 7 with just 3 vertices, 2 indices where a triangle takes 3, 3 heights
    // where a resolution of 4 needs 4 * 4 = 16, and an unsupported direction of 5.
    const std::vector<BadCase> cases = {
        {"index out of range",
         [](GameObject* g) {
             auto* m = g->AddComponent<MeshCollider>();
             m->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
             m->triangles = {0, 1, 7};
         },
         "out of range"},
        {"partial triangle",
         [](GameObject* g) {
             auto* m = g->AddComponent<MeshCollider>();
             m->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
             m->triangles = {0, 1};
         },
         "3 indices"},
        {"terrain height count",
         [](GameObject* g) {
             auto* t = g->AddComponent<TerrainCollider>();
             t->resolution = 4;
             t->heights = {0, 0, 0};
         },
         "needs 16 heights"},
        {"capsule direction", [](GameObject* g) { g->AddComponent<CapsuleCollider>()->direction = 5; }, "direction"},
    };
    std::vector<std::string> errors;
    const int sink = Debug::AddSink([&](LogLevel level, const std::string& line) {
        // Other log levels are dropped, so the count checked below is a count of errors.
        if (level == LogLevel::Error) errors.push_back(line);
    });
    for (const BadCase& c : cases) {
        ResetAll();
        errors.clear();
        SCOPED_TRACE(c.what);
        // The broken object gets a parent so that the message must give its path, "Level/Broken",
        // and not just its name.
        GameObject* parent = Object("Level", {0, 0, 0});
        GameObject* g = World::Get().CreateGameObject("Broken");
        g->transform().SetParent(&parent->transform(), false);
        c.make(g);
        RaycastHit hit;
        // At x = y = 0.2 the ray would pass through the triangle (0,0), (1,0), (0,1) used above,
        // so the miss shows that the bad mesh was left out.
        EXPECT_FALSE(Physics::Raycast({0.2f, 0.2f, -5}, Vector3::forward(), hit));
        // Gives physics a second chance to complain: the cast and the step together may log one
        // error, not two.
        Physics::Simulate(0.02f);
        ASSERT_EQ(errors.size(), 1u) << "reported once, not every step";
        EXPECT_NE(errors[0].find("Level/Broken"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
    }
    Debug::RemoveSink(sink);
}

} // namespace
