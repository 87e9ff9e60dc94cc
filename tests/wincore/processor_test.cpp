// The processor check: the info record, families, the MMX bit and other processors.
#include "wincore/processor.h"

#include "platform/cpu.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

// Bit 23, as 1 << 23 is 0x00800000.
constexpr uint32_t kMMXBit = 0x00800000;

// Checks against the processor running the tests, so the expected values are worked out from the
// same leaf: stepping in bits 0 to 3, model in 4 to 7, family in 8 to 11. The fields start at -1
// so that one never written stands out.
TEST(ProcessorTest, InfoRecordFollowsTheIdentificationLeaf) {
    const plat::cpu::CpuInfo info = plat::cpu::cpuInfo();
    int32_t record[5] = {-1, -1, -1, -1, -1};
    ASSERT_EQ(getProcessorInfo(record), 1);
    EXPECT_EQ(record[3], info.hasCpuid ? 1 : 0);
    if (info.hasCpuid && info.highestLeaf >= 1) {
        EXPECT_EQ(record[0], static_cast<int32_t>((info.leaf1Eax >> 8) & 0xF));
        EXPECT_EQ(record[1], static_cast<int32_t>((info.leaf1Eax >> 4) & 0xF));
        EXPECT_EQ(record[2], static_cast<int32_t>(info.leaf1Eax & 0xF));
        EXPECT_EQ(record[4], (info.leaf1Edx & kMMXBit) != 0 ? 1 : 0) << "MMX is feature bit 23";
    } else {
        // Without leaf 1 there is nothing to decode, and the family falls back to 4.
        EXPECT_EQ(record[0], 4);
    }
}

TEST(ProcessorTest, NullRecordAndDisable) {
    EXPECT_EQ(getProcessorInfo(nullptr), 0);
    detectProcessor();
    disableMMX();
    EXPECT_EQ(hasMMX, 0);
    // hasMMX is global, so a fresh probe undoes the disabling for the tests that follow.
    detectProcessor();
}

// Processors other than the one running the tests, reported through the probe's source.
plat::cpu::CpuInfo gReported;

// The probe calls its source without arguments, so the report to give is handed over through
// gReported.
plat::cpu::CpuInfo reportedProcessor() {
    return gReported;
}

plat::cpu::CpuInfo identifyingProcessor(const char* vendor, const uint32_t highestLeaf, const uint32_t eax,
                                        const uint32_t edx) {
    plat::cpu::CpuInfo info;
    info.hasCpuid = true;
    info.highestLeaf = highestLeaf;
    // snprintf cuts a vendor name that is too long and always ends it with a zero.
    std::snprintf(info.vendor, sizeof(info.vendor), "%s", vendor);
    info.leaf1Eax = eax;
    info.leaf1Edx = edx;
    return info;
}

class OtherProcessorTest : public ::testing::Test {
protected:
    void SetUp() override { setProcessorInfoSource(reportedProcessor); }
    void TearDown() override {
        setProcessorInfoSource(nullptr);
        detectProcessor();
    }

    // Runs the start-up check on the reported processor and gives the info record.
    void detect(const plat::cpu::CpuInfo& info, int32_t (&record)[5]) {
        gReported = info;
        // -1 is neither answer, so a 0 or 1 seen afterwards was written by this probe.
        hasMMX = -1;
        detectProcessor();
        ASSERT_EQ(getProcessorInfo(record), 1);
    }
};

TEST_F(OtherProcessorTest, HighestLeafZeroIsAFamilyFourWithoutMMX) {
    // Leaf 1 is not asked, so bits it would have reported count for nothing.
    int32_t record[5];
    // Read as leaf 1, 0x0673 would be family 6, model 7, stepping 3 and the MMX bit would be set.
    // The highest leaf of 0 has to keep all of that out of the record.
    detect(identifyingProcessor("GenuineIntel", 0, 0x0673, kMMXBit), record);
    EXPECT_EQ(hasMMX, 0) << "start-up must refuse this processor";
    EXPECT_EQ(record[0], 4) << "family";
    EXPECT_EQ(record[1], 0) << "model";
    EXPECT_EQ(record[2], 0) << "stepping";
    EXPECT_EQ(record[3], 1) << "the identification instruction exists";
    EXPECT_EQ(record[4], 0) << "MMX";
}

TEST_F(OtherProcessorTest, FeatureBit23PassesWhateverTheVendor) {
    for (const char* vendor : {"GenuineIntel", "AuthenticAMD", "CyrixInstead", "CentaurHauls", "NoSuchVendor", ""}) {
        int32_t record[5];
        // 0x0543 splits into family 5, model 4, stepping 3, whatever the vendor.
        detect(identifyingProcessor(vendor, 1, 0x0543, kMMXBit), record);
        EXPECT_EQ(hasMMX, 1) << vendor;
        EXPECT_EQ(record[0], 5) << vendor;
        EXPECT_EQ(record[1], 4) << vendor;
        EXPECT_EQ(record[2], 3) << vendor;
        EXPECT_EQ(record[4], 1) << vendor;
    }
}

TEST_F(OtherProcessorTest, OnlyFeatureBit23CountsAsMMX) {
    struct Case {
        uint32_t edx;
        int32_t mmx;
    };
    // ~kMMXBit sets the other 31 bits, so a check against a wrong bit or a mere non-zero test
    // would fail on it.
    const Case cases[] = {{0, 0}, {~kMMXBit, 0}, {kMMXBit, 1}, {0xFFFFFFFF, 1}};
    for (const Case& c : cases) {
        int32_t record[5];
        detect(identifyingProcessor("GenuineIntel", 2, 0x0F29, c.edx), record);
        EXPECT_EQ(hasMMX, c.mmx) << std::hex << c.edx;
        EXPECT_EQ(record[4], c.mmx) << std::hex << c.edx;
    }
}

// What real processors report in identification leaf 1 (family, model and stepping in EAX, the
// feature bits in EDX), and whether start-up lets them play.
TEST_F(OtherProcessorTest, RealProcessorsPassOnlyWithThePackedIntegerUnit) {
    struct Case {
        const char* name;
        const char* vendor;
        uint32_t eax;
        uint32_t edx;
        int32_t passes;
    };
    // The two Pentium rows differ by the one bit that matters: 0x000001BF lacks 0x00800000 and
    // 0x008001BF has it. Family is no guide, since the Pentium Pro is a 6 and fails. The i7's
    // 0x206A7 shifted right by 8 is 0x206, of which only the low four bits, 6, are kept.
    const Case cases[] = {
        {"486 DX4", "GenuineIntel", 0x0480, 0x00000003, 0},
        {"Pentium (P54C)", "GenuineIntel", 0x0525, 0x000001BF, 0},
        {"Pentium MMX", "GenuineIntel", 0x0543, 0x008001BF, 1},
        {"Pentium Pro", "GenuineIntel", 0x0619, 0x0000FBFF, 0},
        {"Pentium II", "GenuineIntel", 0x0633, 0x0080FBFF, 1},
        {"K5", "AuthenticAMD", 0x0501, 0x000003BF, 0},
        {"K6", "AuthenticAMD", 0x0562, 0x008001BF, 1},
        {"6x86MX", "CyrixInstead", 0x0600, 0x0080A135, 1},
        {"Athlon 64", "AuthenticAMD", 0x0F4A, 0x078BFBFF, 1},
        {"Core i7", "GenuineIntel", 0x206A7, 0xBFEBFBFF, 1},
    };
    for (const Case& c : cases) {
        int32_t record[5];
        detect(identifyingProcessor(c.vendor, 1, c.eax, c.edx), record);
        EXPECT_EQ(hasMMX, c.passes) << c.name;
        EXPECT_EQ(record[0], static_cast<int32_t>((c.eax >> 8) & 0xF)) << c.name << " family";
        EXPECT_EQ(record[4], c.passes) << c.name;
    }
}

// The check runs on the processor's own report again once a stand-in is taken away.
TEST_F(OtherProcessorTest, RemovingTheStandInJudgesThisProcessorAgain) {
    int32_t record[5];
    detect(identifyingProcessor("GenuineIntel", 1, 0x0525, 0), record);
    ASSERT_EQ(hasMMX, 0);
    setProcessorInfoSource(nullptr);
    detectProcessor();
    const plat::cpu::CpuInfo own = plat::cpu::cpuInfo();
    // The conditional covers the whole || expression: 1 for a processor without identification or
    // with the MMX bit in a readable leaf 1, otherwise 0.
    const int32_t expected = !own.hasCpuid || (own.highestLeaf >= 1 && (own.leaf1Edx & kMMXBit) != 0) ? 1 : 0;
    EXPECT_EQ(hasMMX, expected);
}

TEST_F(OtherProcessorTest, AProbeForgetsTheProcessorBefore) {
    int32_t record[5];
    // The first report has model 3, so a model of 0 after the second shows that the record was
    // filled afresh.
    detect(identifyingProcessor("GenuineIntel", 1, 0x0633, kMMXBit), record);
    ASSERT_EQ(hasMMX, 1);
    detect(identifyingProcessor("GenuineIntel", 0, 0, 0), record);
    EXPECT_EQ(hasMMX, 0) << "an earlier probe's MMX flag must not carry over";
    EXPECT_EQ(record[1], 0) << "nor its model";
}

// Both this report and one with highest leaf 0 come out as family 4, but only this one passes.
// hasMMX therefore means that start-up may go on, not that the unit exists; record[3] tells the
// two apart.
TEST_F(OtherProcessorTest, WithoutTheIdentificationInstructionThePortableSpansRun) {
    // Processors outside x86 report no identification; the span routines need no MMX there.
    int32_t record[5];
    detect(plat::cpu::CpuInfo{}, record);
    EXPECT_EQ(hasMMX, 1);
    EXPECT_EQ(record[0], 4);
    EXPECT_EQ(record[3], 0);
}

}  // namespace
