#pragma once
#include <cstdint>

class CInStream;

// Package chunk handler for sound samples.
int packageHandler_smpl(uint32_t tag, const char* name, CInStream* stream);

// One service round of the sound system from the caller's thread; 0 when it did not run.
int pollSound();
