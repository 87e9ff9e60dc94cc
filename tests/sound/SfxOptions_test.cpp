// The sound option records: defaults, the push and pop stack, flags and limits.
#include "sound/SfxOptions.h"

#include "TestFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::HasSubstr;

// A fresh record is checked first, then the shared record that the setNextSfx functions write to.
// The reset puts volume 0.25 back to 1.0 but leaves the flag bits as they were.
TEST(SfxOptions, NewRecordHoldsTheDefaultsAndResetKeepsFlags) {
    SfxOptions o;
    EXPECT_EQ(o.channel, 0);
    EXPECT_EQ(o.posMode, SFX_SRC_VALUE);
    EXPECT_EQ(o.vol, 1.0f);
    EXPECT_EQ(o.freq, 1.0f);
    EXPECT_EQ(o.delay, -1.0f);
    EXPECT_EQ(o.flags, 0u);
    EXPECT_EQ(o.reserved, -1);
    EXPECT_EQ(o.refDist, -1.0f);
    EXPECT_EQ(o.userData[0], nullptr);

    setNextSfxFlags(SFX_NON_SPATIALIZED);
    setNextSfxVolume(0.25f);
    resetNextSfxOptions();
    EXPECT_EQ(nextSfxOptions().flags, SFX_NON_SPATIALIZED);
    EXPECT_EQ(nextSfxOptions().vol, 1.0f);
    // Because the reset keeps flags, they are zeroed by hand here; otherwise the bit would carry
    // into later tests in the same process.
    assignNextSfxFlags(0);
}

TEST(SfxOptions, PushCopiesAndPopRestores) {
    setNextSfxVolume(0.5f);
    pushSfxOptions();
    EXPECT_EQ(nextSfxOptions().vol, 0.5f) << "settings made before a push are seen after it";
    setNextSfxVolume(0.1f);
    float followed[3] = {1, 2, 3};
    setNextSfxPosPtrFloat(followed);
    EXPECT_EQ(nextSfxOptions().pos[0], 0.0f) << "a pointer setter leaves pos alone";
    // The last position setter wins: giving a value drops the pointer stored just before and puts
    // the mode back to SFX_SRC_VALUE.
    setNextSfxPos(4, 5, 6);
    EXPECT_EQ(nextSfxOptions().posPtr, nullptr);
    EXPECT_EQ(nextSfxOptions().posMode, SFX_SRC_VALUE);
    int owner = 0;
    setNextSfxUserData(0, &owner);
    EXPECT_EQ(nextSfxOptions().userData[0], &owner) << "a whole pointer is kept";
    // The pop discards everything set since the push, so volume 0.1 gives way to 0.5 and the user
    // data pointer is gone.
    popSfxOptions();
    EXPECT_EQ(nextSfxOptions().vol, 0.5f);
    EXPECT_EQ(nextSfxOptions().userData[0], nullptr);
    resetNextSfxOptions();
}

// Assign replaces the whole word, set ORs bits in and clear removes only the named bits, so
// starting with an assign makes the result independent of earlier flags.
TEST(SfxOptions, FlagSettersAssignOrAndClear) {
    assignNextSfxFlags(SFX_LOOP);
    setNextSfxFlags(SFX_NON_SPATIALIZED);
    EXPECT_EQ(nextSfxOptions().flags, SFX_LOOP | SFX_NON_SPATIALIZED);
    clearNextSfxFlags(SFX_LOOP);
    EXPECT_EQ(nextSfxOptions().flags, SFX_NON_SPATIALIZED);
    assignNextSfxFlags(0);
}

TEST(SfxOptionsDeath, StackLimitsAndBadIndexesAreFatal) {
    const DeathTestFolder inFolder;  // the fatal errors' log
    // EXPECT_EXIT runs its statement in a child process, so these pushes never reach the parent's
    // stack and the pop below still finds it empty.
    EXPECT_EXIT(
        {
            for (int i = 0; i < 7; ++i) {
                pushSfxOptions();
            }
            pushSfxOptions();
        },
        ::testing::ExitedWithCode(1), HasSubstr("pushSfxOptions - stack full"));
    EXPECT_EXIT(popSfxOptions(), ::testing::ExitedWithCode(1), HasSubstr("popSfxOptions - stack empty"));
    // The message must carry the rejected index; 32 is refused here, and user data slot 2 below is
    // refused even with a null pointer.
    EXPECT_EXIT(setNextSfxChannel(32), ::testing::ExitedWithCode(1),
                HasSubstr("setNextSfxChannel - invalid channel index: 32"));
    EXPECT_EXIT(setNextSfxUserData(2, nullptr), ::testing::ExitedWithCode(1),
                HasSubstr("setNextSfxUserData - invalid user data index: 2"));
}

}  // namespace
