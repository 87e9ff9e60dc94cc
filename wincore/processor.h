#pragma once
#include "platform/cpu.h"

#include <cstdint>

// Processor identification; start-up refuses a processor without the packed-integer (MMX) unit.

struct SProcessorRecord {
    uint8_t family = 0;
    uint8_t model = 0;
    uint8_t stepping = 0;
    uint8_t cpuidAvailable = 0;
    uint32_t featureBits = 0;  // EDX of identification leaf 1
    uint8_t mmx = 0;
};

extern SProcessorRecord gProcessor;
extern int32_t hasMMX;

// Where the probe learns what the processor reports; null restores the processor's own answer.
// Tests install their own to stand in for other processors.
using ProcessorInfoSource = plat::cpu::CpuInfo (*)();
void setProcessorInfoSource(ProcessorInfoSource source);

// Probes, tests the MMX bit and copies the result into hasMMX.
void detectProcessor();
// Fills the processor record afresh from what the processor reports.
void probeProcessor();
// Sets the record's MMX flag when feature bit 23 is set; never clears it.
void testMMX();
// Probes and fills five words: family, model, stepping, identification available, MMX; 0 for a
// null record.
int32_t getProcessorInfo(int32_t* record);
void disableMMX();
