#pragma once
#include <cstdint>

namespace plat::cpu {

// What the processor reports about itself.
struct CpuInfo {
    bool hasCpuid = false;   // the identification instruction exists
    uint32_t highestLeaf = 0;
    char vendor[13] = {};
    uint32_t leaf1Eax = 0;   // stepping, model and family bits
    uint32_t leaf1Edx = 0;   // feature bits
};

// Identifies the processor. Processors other than x86 report no identification instruction.
CpuInfo cpuInfo();

// The processors the program may run on, at least 1.
int32_t processorCount();

}  // namespace plat::cpu
