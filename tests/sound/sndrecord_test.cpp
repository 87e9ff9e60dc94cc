// Recording devices: the empty list, the format and indexes outside the list.
#include "sound/sndrecord.h"

#include "TestFolder.h"
#include "sound/sndmain.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::HasSubstr;

// With no devices each call must give a harmless answer: starting and opening fail with 0, while
// stopping and closing succeed because nothing is left to do.
TEST(Recording, EmptyListGivesTheNoDeviceAnswers) {
    EXPECT_EQ(getNumRecordingDevices(), 0);
    EXPECT_EQ(chooseDefaultRecordingDevice(), -1);
    // A negative index, the first one and one further on all leave the selection at -1.
    for (const int32_t index : {-1, 0, 3}) {
        selectRecordingDevice(index);
        EXPECT_EQ(getSelectedRecordingDevice(), -1) << "select " << index;
    }
    EXPECT_EQ(openRecordingDevice(), 0);
    EXPECT_EQ(getSelectedRecordingDevice(), -1);
    EXPECT_EQ(isRecordingDeviceOpen(), 0);
    EXPECT_EQ(startRecording(), 0);
    EXPECT_EQ(isRecording(), 0);
    // -1 rather than 0, so a failed read can be told from an empty one.
    EXPECT_EQ(readRecording(10, 20), -1);
    EXPECT_EQ(stopRecording(), 1);
    EXPECT_EQ(closeRecordingDevice(), 1);
    EXPECT_EQ(soundLockDepth(), 0) << "every operation gives the lock back";
}

TEST(Recording, FormatStartsAtItsDefaultsAndStoresTheFlagAsOneBit) {
    int32_t bits = 0;
    int32_t channels = 0;
    int32_t hz = 0;
    // Starts at -1 so that the 0 below must have been written by the call.
    int32_t flag = -1;
    getRecordingFormat(&bits, &channels, &hz, &flag);
    EXPECT_EQ(bits, 8);
    EXPECT_EQ(channels, 1);
    EXPECT_EQ(hz, 11025);
    EXPECT_EQ(flag, 0);
    // The flag goes in as 5 and reads back as 1.
    EXPECT_EQ(setRecordingFormat(16, 2, 22050, 5), 1);
    getRecordingFormat(&bits, &channels, &hz, &flag);
    EXPECT_EQ(bits, 16);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(hz, 22050);
    EXPECT_EQ(flag, 1);
    getRecordingFormat(nullptr, nullptr, &hz, nullptr);
    EXPECT_EQ(hz, 22050) << "null pointers are skipped";
    // Puts the defaults back, since the format is global and outlives this test.
    EXPECT_EQ(setRecordingFormat(8, 1, 11025, 0), 1);
}

TEST(Recording, InfoOutsideTheListIsFatal) {
    const DeathTestFolder inFolder;  // the fatal errors' log
    RecordingDeviceInfo info{};
    // The list is empty, so even index 0 lies outside it.
    for (const int32_t index : {-1, 0}) {
        EXPECT_EXIT(getRecordingDeviceInfo(index, &info), ::testing::ExitedWithCode(1),
                    HasSubstr("getRecordingDeviceInfo - invalid index"))
            << index;
    }
}

}  // namespace
