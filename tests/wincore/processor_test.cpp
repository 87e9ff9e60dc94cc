#include "wincore/processor.h"

#include "platform/cpu.h"

#include <gtest/gtest.h>

namespace {

TEST(ProcessorTest, ThisProcessorPassesTheStartUpCheck) {
    hasMMX = 0;
    detectProcessor();
    EXPECT_EQ(hasMMX, 1) << "every processor this program runs on has the packed-integer unit";
}

TEST(ProcessorTest, InfoRecordFollowsTheIdentificationLeaf) {
    const plat::cpu::CpuInfo info = plat::cpu::cpuInfo();
    int32_t record[5] = {-1, -1, -1, -1, -1};
    ASSERT_EQ(getProcessorInfo(record), 1);
    EXPECT_EQ(record[3], info.hasCpuid ? 1 : 0);
    if (info.hasCpuid && info.highestLeaf >= 1) {
        EXPECT_EQ(record[0], static_cast<int32_t>((info.leaf1Eax >> 8) & 0xF));
        EXPECT_EQ(record[1], static_cast<int32_t>((info.leaf1Eax >> 4) & 0xF));
        EXPECT_EQ(record[2], static_cast<int32_t>(info.leaf1Eax & 0xF));
        EXPECT_EQ(record[4], (info.leaf1Edx & 0x00800000) != 0 ? 1 : 0) << "MMX is feature bit 23";
    } else {
        EXPECT_EQ(record[0], 4);
    }
}

TEST(ProcessorTest, NullRecordAndDisable) {
    EXPECT_EQ(getProcessorInfo(nullptr), 0);
    detectProcessor();
    disableMMX();
    EXPECT_EQ(hasMMX, 0);
    detectProcessor();
}

}  // namespace
