#pragma once
#include <cstdint>

class CInStream;

// The keyframed model table.
int getKeyFramedModelFromPackage(uint32_t tag, const char* name, CInStream* stream);
void releaseKeyFramedModels();
