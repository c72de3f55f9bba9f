// The weapon's record can be read by name, the aim ray and the aim test's hit included.
#include <gtest/gtest.h>

#include "weapon/WeaponBehavior.h"

// Looks up two weapon fields by name through the class information and checks their text form: the
// ray can be read and written, the hit only read.
TEST(WeaponRecord, TheAimRayAndTheAimHitAreReadByNameAndTheHitCannotBeSet) {
    game::WeaponBehavior weapon;
    const engine::ClassInfo& cls = game::WeaponBehavior::StaticClass();
    const engine::FieldInfo* ray = cls.FindField("weaponRay");
    const engine::FieldInfo* hit = cls.FindField("hitEnemy");
    ASSERT_NE(ray, nullptr);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(ray->getText(weapon), "origin=0,0,0 direction=0,0,1");
    EXPECT_EQ(hit->getText(weapon), "none");

    std::string err;
    EXPECT_TRUE(ray->setText(weapon, "origin=1,2,3 direction=0,0,2", err)) << err;
    EXPECT_EQ(ray->getText(weapon), "origin=1,2,3 direction=0,0,1") << "the direction is kept normalised";
    EXPECT_FALSE(ray->setText(weapon, "1,2,3", err));
    // Even the text the field itself has just returned is refused, and the error must say why.
    EXPECT_FALSE(hit->setText(weapon, "none", err));
    EXPECT_NE(err.find("only be read"), std::string::npos) << err;
}
