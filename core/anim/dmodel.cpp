// The keyframed model table: models by name, loaded from disk or a package.
#include "core/anim/dmodel.h"

#include "engine/C3DModel.h"
#include "support/COutStream.h"
#include "support/fatal.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// Holds up to 256 models in two parallel arrays, where slot i of the name block belongs to slot i
// of the pointers and slots fill from 0 without gaps. Both loaders look the name up first, create
// a model, load it, and only then store it, which is when the count goes up. The table owns its
// models, so pointers handed out die with releaseKeyFramedModels, which also advances the
// generation number.
char gNameBlock[kMaxKeyFramedModels * kKeyFramedModelNameSize] = {};
C3DModel* gModels[kMaxKeyFramedModels] = {};
int32_t gModelCount = 0;
uint32_t gGeneration = 0;

const char* entryName(const int32_t index) {
    return &gNameBlock[index * kKeyFramedModelNameSize];
}

// A name the table cannot hold whole would match every other name sharing its first 63
// characters.
void checkNameLength(const char* const name) {
    if (std::strlen(name) >= static_cast<size_t>(kKeyFramedModelNameSize)) {
        FATAL_ERROR("getKeyFramedModel - name too long: %s", name);
    }
}

// The entry of a name, or -1.
int32_t findEntry(const char* const name) {
    // Runs before any comparison, so both loaders get the length check through this lookup. Names
    // match regardless of case.
    checkNameLength(name);
    for (int32_t i = 0; i < gModelCount; ++i) {
        if (::strcasecmp(entryName(i), name) == 0) {
            return i;
        }
    }
    return -1;
}

// A new empty model in the next entry.
C3DModel* addEntry(const char* const name) {
    if (gModelCount >= kMaxKeyFramedModels) {
        FATAL_ERROR("Can't load %s because keyFrame model manager is full.  (Size is %d)", name, kMaxKeyFramedModels);
    }
    // Not in the table yet: the caller holds the model until storeEntry, and gModelCount has not
    // changed.
    C3DModel* const model = new (std::nothrow) C3DModel;
    if (model == nullptr) {
        FATAL_ERROR("%s", "getKeyFramedModel - Out of memory");
    }
    return model;
}

// Relies on addEntry having checked for a free slot and findEntry for the name's length.
void storeEntry(const char* const name, C3DModel* const model) {
    std::snprintf(&gNameBlock[gModelCount * kKeyFramedModelNameSize], kKeyFramedModelNameSize, "%s", name);
    gModels[gModelCount] = model;
    ++gModelCount;
}

}  // namespace

C3DModel* getKeyFramedModel(const char* const name) {
    const int32_t found = findEntry(name);
    if (found >= 0) {
        // A hit requests the textures too, so both paths return a model prepared in the same way.
        gModels[found]->cacheTextures();
        return gModels[found];
    }
    C3DModel* const model = addEntry(name);
    debugPrintf("DMODEL: Caching '%s'\n", name);
    model->load(name);
    storeEntry(name, model);
    model->cacheTextures();
    return model;
}

// The first model of a name wins: when it is already present, the stream is left unread and 1 is
// returned just as after a load.
int getKeyFramedModelFromPackage(const uint32_t tag, const char* const name, CInStream* const stream) {
    (void)tag;
    if (findEntry(name) >= 0) {
        return 1;
    }
    C3DModel* const model = addEntry(name);
    debugPrintf("DMODEL: Caching '%s' from package\n", name);
    model->loadBinary(stream);
    // As a file load does: the render classes and the box come from the parts.
    model->findRenderClasses();
    model->computeBounds();
    storeEntry(name, model);
    model->cacheTextures();
    return 1;
}

void releaseKeyFramedModels() {
    // Walks all slots; deleting the null ones does nothing.
    for (int32_t i = 0; i < kMaxKeyFramedModels; ++i) {
        delete gModels[i];
        gModels[i] = nullptr;
    }
    std::memset(gNameBlock, 0, sizeof(gNameBlock));
    gModelCount = 0;
    ++gGeneration;
}

// Prints one row per model in load order, then the sum of their sizes.
void reportKeyFramedModels(COutStream* const out) {
    int32_t total = 0;
    for (int32_t i = 0; i < gModelCount; ++i) {
        const int32_t used = gModels[i]->getMemoryUsed();
        out->printf("%-20s%10d\n", entryName(i), used);
        total += used;
    }
    out->printf("--------------\n");
    out->printf("%-20s%10d %d models\n", "Total", total, gModelCount);
}

uint32_t getKeyFramedModelGeneration() {
    return gGeneration;
}

int32_t getKeyFramedModelCount() {
    return gModelCount;
}
