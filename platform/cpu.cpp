// What the processor reports about itself.
#include "platform/cpu.h"

#include <cstring>

#include <sched.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace plat::cpu {

CpuInfo cpuInfo() {
    CpuInfo info;
#if defined(__x86_64__) || defined(__i386__)
    unsigned int eax = 0;
    unsigned int ebx = 0;
    unsigned int ecx = 0;
    unsigned int edx = 0;
    if (__get_cpuid(0, &eax, &ebx, &ecx, &edx) == 0) {
        return info;
    }
    info.hasCpuid = true;
    info.highestLeaf = eax;
    std::memcpy(info.vendor + 0, &ebx, 4);
    std::memcpy(info.vendor + 4, &edx, 4);
    std::memcpy(info.vendor + 8, &ecx, 4);
    if (info.highestLeaf >= 1 && __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0) {
        info.leaf1Eax = eax;
        info.leaf1Edx = edx;
    }
#endif
    return info;
}

int32_t processorCount() {
    // The calling thread's affinity mask, which a container or taskset may narrow; the online
    // count when it cannot be read.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0) {
        const int count = CPU_COUNT(&allowed);
        if (count >= 1) {
            return count;
        }
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 1 ? static_cast<int32_t>(online) : 1;
}

}  // namespace plat::cpu
