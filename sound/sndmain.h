#pragma once
#include <cstdint>

class CInStream;

// Package chunk handler for sound samples.
int packageHandler_smpl(uint32_t tag, const char* name, CInStream* stream);
