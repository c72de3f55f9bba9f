// The test program's entry: the game's rules go into the kit's slots once, as the game does at
// start-up; a test that needs the kit alone empties them itself and puts them back.
#include <gtest/gtest.h>

#include "mission/KitSlots.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    game::InstallKitSlots();
    return RUN_ALL_TESTS();
}
