#pragma once
#include <cstdint>

class CInStream;

// Lip-sync tracks.
int packageHandler__lip(uint32_t tag, const char* name, CInStream* stream);

// Releases every cached lip-sync track.
void resetLipSyncCache();
