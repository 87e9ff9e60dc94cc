#pragma once
#include <cstdint>

class C3DModel;
class CInStream;
class COutStream;

// The keyframed model table: each named model is loaded once and shared until the table is
// released at mission change.
constexpr int32_t kMaxKeyFramedModels = 256;
constexpr int32_t kKeyFramedModelNameSize = 64;
// The package chunk tag of these models ("_smf").
constexpr uint32_t kKeyFramedModelPackageTag = 0x5F736D66;

C3DModel* getKeyFramedModel(const char* name);
int getKeyFramedModelFromPackage(uint32_t tag, const char* name, CInStream* stream);
void releaseKeyFramedModels();
void reportKeyFramedModels(COutStream* out);
// Counts each release, so that holders of a model can tell it is gone.
uint32_t getKeyFramedModelGeneration();
int32_t getKeyFramedModelCount();
