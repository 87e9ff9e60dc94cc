// Processor identification.
#include "wincore/processor.h"

SProcessorRecord gProcessor;
int32_t hasMMX = 0;

namespace {

constexpr uint32_t kFeatureMMX = 0x00800000;
// The flag probes of 32-bit processors cannot run in 64-bit mode; a processor without the
// identification instruction is taken as the oldest that has the alignment-check flag.
constexpr uint8_t kFamilyWithoutCpuid = 4;

ProcessorInfoSource gInfoSource = plat::cpu::cpuInfo;

}  // namespace

void setProcessorInfoSource(const ProcessorInfoSource source) {
    gInfoSource = source != nullptr ? source : plat::cpu::cpuInfo;
}

void probeProcessor() {
    const plat::cpu::CpuInfo info = gInfoSource();
    gProcessor = SProcessorRecord{};
    gProcessor.family = kFamilyWithoutCpuid;
    if (!info.hasCpuid) {
        return;
    }
    gProcessor.cpuidAvailable = 1;
    if (info.highestLeaf >= 1) {
        gProcessor.stepping = static_cast<uint8_t>(info.leaf1Eax & 0xF);
        gProcessor.model = static_cast<uint8_t>((info.leaf1Eax >> 4) & 0xF);
        gProcessor.family = static_cast<uint8_t>((info.leaf1Eax >> 8) & 0xF);
        gProcessor.featureBits = info.leaf1Edx;
    }
}

void testMMX() {
    if ((gProcessor.featureBits & kFeatureMMX) != 0) {
        gProcessor.mmx = 1;
    }
}

void detectProcessor() {
    probeProcessor();
    testMMX();
    // The span routines are portable code, so a processor outside x86 (one without the
    // identification instruction) runs them as well.
    if (gProcessor.cpuidAvailable == 0) {
        gProcessor.mmx = 1;
    }
    hasMMX = gProcessor.mmx;
}

int32_t getProcessorInfo(int32_t* const record) {
    if (record == nullptr) {
        return 0;
    }
    probeProcessor();
    testMMX();
    record[0] = gProcessor.family;
    record[1] = gProcessor.model;
    record[2] = gProcessor.stepping;
    record[3] = gProcessor.cpuidAvailable;
    record[4] = gProcessor.mmx;
    return 1;
}

void disableMMX() {
    hasMMX = 0;
}
