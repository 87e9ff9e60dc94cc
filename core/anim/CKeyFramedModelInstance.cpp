// An actor's handle on a keyframed model: fetching it by name, its box and drawing it.
#include "core/anim/CKeyFramedModelInstance.h"

#include "engine/C3DModel.h"
#include "support/fatal.h"

#include <cstdio>
#include <cstring>

void CKeyFramedModelInstance::setName(const char* const name) {
    // A cut name would fetch another model whose name shares the kept part.
    if (std::strlen(name) >= sizeof(modelName)) {
        FATAL_ERROR("CKeyFramedModelInstance::setName - name too long: %s", name);
    }
    std::snprintf(modelName, sizeof(modelName), "%s", name);
    modelPtr = nullptr;
}

void CKeyFramedModelInstance::preCache() {
    modelPtr = getKeyFramedModel(modelName);
    generation = getKeyFramedModelGeneration();
    modelPtr->getBounds(boundsMin, boundsMax);
}

// The model, fetched again when the table was released since: the old one is gone.
C3DModel* CKeyFramedModelInstance::model() {
    if (modelPtr == nullptr) {
        FATAL_ERROR("Tried to do something with model %s, but modelPtr not set.  (CKeyFramedModelInstance::preCache "
                    "not called.",
                    modelName);
    }
    if (generation != getKeyFramedModelGeneration()) {
        preCache();
    }
    return modelPtr;
}

C3DModel* CKeyFramedModelInstance::getModelPtr() {
    return model();
}

void CKeyFramedModelInstance::getBounds(float* const min, float* const max) {
    model()->getBounds(min, max);
}

void CKeyFramedModelInstance::render(const float unused) {
    (void)unused;
    model()->renderWithLod();
}
