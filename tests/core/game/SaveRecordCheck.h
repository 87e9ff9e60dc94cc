/*
 * Compares two save records with Google Test: a differing single value is reported and the
 * comparison goes on, while a differing list length ends it.
 */
#pragma once
#include "core/game/game.h"

#include <gtest/gtest.h>

#include <cstdint>

// Every field of a save record against the one expected; floats within a few units in the last place.
inline void expectSameRecord(const SSaveRecord& got, const SSaveRecord& want) {
    // Compared as text up to the terminator, so leftover bytes behind it don't matter.
    EXPECT_STREQ(got.msnFilename, want.msnFilename);
    EXPECT_FLOAT_EQ(got.health, want.health);
    EXPECT_FLOAT_EQ(got.bloodlust, want.bloodlust);
    EXPECT_FLOAT_EQ(got.gameplayTime, want.gameplayTime);
    EXPECT_EQ(got.weaponSelection, want.weaponSelection);
    EXPECT_EQ(got.holsterSlots[0], want.holsterSlots[0]);
    EXPECT_EQ(got.holsterSlots[1], want.holsterSlots[1]);
    // Fatal because want's count bounds the loop over both lists; it returns from this function
    // only, and the caller runs on.
    ASSERT_EQ(got.weaponCount, want.weaponCount);
    for (int32_t i = 0; i < want.weaponCount; ++i) {
        EXPECT_EQ(got.weapons[i].type, want.weapons[i].type) << i;
        EXPECT_EQ(got.weapons[i].ammo, want.weapons[i].ammo) << i;
        EXPECT_EQ(got.weapons[i].hand, want.weapons[i].hand) << i;
    }
    ASSERT_EQ(got.gameFlagCount, want.gameFlagCount);
    for (int32_t i = 0; i < want.gameFlagCount; ++i) {
        EXPECT_STREQ(got.gameFlags[i], want.gameFlags[i]) << i;
    }
    EXPECT_EQ(got.difficulty, want.difficulty);
    // With equal counts of 2, entries 0 and 1 are compared and later ones ignored.
    ASSERT_EQ(got.targetCount, want.targetCount);
    for (int32_t i = 0; i < want.targetCount; ++i) {
        EXPECT_EQ(got.targets[i], want.targets[i]) << i;
    }
}
