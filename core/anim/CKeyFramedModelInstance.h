#pragma once
#include "core/anim/dmodel.h"

#include <cstdint>

// An actor's handle on a model of the keyframed model table: its name, the model once fetched
// and a copy of the model's box.
class CKeyFramedModelInstance {
public:
    float boundsMin[3] = {};
    float boundsMax[3] = {};
    char modelName[kKeyFramedModelNameSize] = {};
    C3DModel* modelPtr = nullptr;

    CKeyFramedModelInstance() = default;
    void setName(const char* name);
    // Fetches the model; required after setName and before any use.
    void preCache();
    C3DModel* getModelPtr();
    void getBounds(float* min, float* max);
    void render(float unused);

private:
    // The table's release count when the model was fetched.
    uint32_t generation = 0;

    C3DModel* model();
};
