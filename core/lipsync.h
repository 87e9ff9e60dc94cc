#pragma once
#include <cstdint>

class CInStream;
class CLipSyncData;

// The cached lip-sync track of the sound (by base name), loaded when absent and load is set; null
// when there is none.
CLipSyncData* getLipSyncData(const char* soundName, bool load);

// Lip-sync tracks.
int packageHandler__lip(uint32_t tag, const char* name, CInStream* stream);

// Releases every cached lip-sync track.
void resetLipSyncCache();
