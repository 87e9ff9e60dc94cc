#pragma once
#include "core/anim/cloth.h"
#include "support/CInStream.h"
#include "support/COutStream.h"
#include "support/CVector.h"

#include <cstdint>

class CBraskActor;
class CKeyFramedModelInstance;

// Actor properties are one text line each; a single routine per class both reads and writes them,
// so the order of a load always matches the order of the save.
constexpr int32_t kPropertyLoad = 1;
constexpr int32_t kPropertySave = 2;
constexpr int32_t kMaxPropertyIndent = 32;

// The state of the block being exchanged. Blocks nest, so readers and writers save it first and
// put it back afterwards.
struct SPropertyState {
    int32_t mode = 0;
    CInStream* in = nullptr;
    COutStream* out = nullptr;
    CBraskActor* actor = nullptr;
    char indent[kMaxPropertyIndent + 1] = {};
};

SPropertyState& propertyState();
void setPropertyState(const SPropertyState& state);
inline bool propertyLoading() { return propertyState().mode == kPropertyLoad; }

// Actor references in the file range 0xFF000000..0xFFFFFFFF are markers, never addresses. In
// memory each marker is its code sign-extended, so the all-ones code is the all-ones pointer.
constexpr uint32_t kFirstReservedActorCode = 0xFF000000u;
CBraskActor* reservedActorRef(uint32_t code);
bool isReservedActorRef(const CBraskActor* actor);
uint32_t reservedActorCode(const CBraskActor* actor);
// The "no victim" marker.
inline CBraskActor* noVictimActor() { return reservedActorRef(0xFFFFFFFFu); }

// How actor references find an actor by name; the mission installs it. Null finds nothing.
using PropertyActorFinder = CBraskActor* (*)(const char* name);
void setPropertyActorFinder(PropertyActorFinder finder);

// Fatal: the load or save of one property failed.
[[noreturn]] void reportPropertyError(const char* type, const char* description);
// Load: skips the rest of the line (the comment). Save: writes the comment or a bare newline.
void endPropertyLine(const char* type, const char* description);
// Load: reads a double-quoted string into a buffer of size bytes; false when the text is not a
// quoted string or does not fit.
bool readPropertyString(char* buffer, int32_t size);
// Writes the indent of the current block.
void writePropertyIndent();
// Opening and closing lines of a braced block; the inside is one tab deeper.
void beginPropertyBlock(const char* openName, const char* description);
void endPropertyBlock(const char* closeName, const char* description);

void propertyFloat(float* value, const char* description);
void propertyInt(int32_t* value, const char* description);
void propertyBool(uint8_t* value, const char* description);
// size is the buffer's size in bytes, terminator included.
void propertyString(char* value, int32_t size, const char* description);
void propertyLocalizedString(char* value, int32_t size, const char* description);
void propertyVector(CVector* value, const char* description);
// Written and read as pitch, bank, heading: angles[0], angles[2], angles[1].
void propertyEulerAngles(CVector* angles, const char* description);
// Written and read as n, x, y, z.
void propertyLocation4D(CVector* location, int32_t* n, const char* description);
void propertyQuaternion(float* value, const char* description);
void propertyActorRef(CBraskActor** value, const char* description);
// An actor reference kept as a plain pointer, with a marker from the file kept beside it: the
// pointer reads null for a marker (a marker names no actor), and while it stays null a save
// writes the marker back.
void propertyActorRefMarked(CBraskActor** value, uint32_t* marker, const char* description);
void propertyKeyFramedModel(CKeyFramedModelInstance* model, const char* description);

constexpr int32_t kRuleTextSize = 100;
constexpr int32_t kMaxRules = 5;

struct SRule {
    char condition[kRuleTextSize] = {};
    char action[kRuleTextSize] = {};
};

// Up to five rules of a condition and a command string; the first rule that holds acts.
struct CRuleList {
    int32_t count = 0;
    SRule rules[kMaxRules] = {};

    // Before position index (count appends); both texts are cut to 99 characters.
    void insert(int32_t index, const char* condition, const char* action);
    void remove(int32_t index);
    // The first rule whose condition holds, -1 when none.
    int32_t findFirstTrue() const;
    // 1 when a rule held and its action ran, else 0.
    int32_t runFirstTrue() const;
};

void propertyClothList(CClothList* list, const char* description);
void propertyRuleList(CRuleList* list, const char* description);

// The blocks below belong to other types: each is written and read by its owner. They are
// templates so a class only needs the owner's operations where it uses them.

// Model name as a string; on load the owner is given the name.
template <class TModel>
void propertyDeformableModel(TModel* model, const char* description) {
    char name[sizeof(model->modelName)] = {};
    if (!propertyLoading()) {
        for (size_t i = 0; i + 1 < sizeof(name) && model->modelName[i] != '\0'; ++i) {
            name[i] = model->modelName[i];
        }
    }
    propertyString(name, static_cast<int32_t>(sizeof(name)), description);
    if (propertyLoading()) {
        model->setModelName(name);
    }
}

template <class TController>
void propertyMotionState(TController* controller, const char* description) {
    beginPropertyBlock("motion state info opening brace", description);
    if (propertyLoading()) {
        controller->load(*propertyState().in);
    } else {
        controller->save(*propertyState().out, propertyState().indent);
    }
    endPropertyBlock("motion state info closing brace", description);
}

template <class TBox>
void propertySimBoxState(TBox* box, const char* description) {
    beginPropertyBlock("sim box state info opening brace", description);
    if (propertyLoading()) {
        if (!box->loadState(*propertyState().in)) {
            reportPropertyError("sim box state info", description);
        }
    } else {
        box->saveState(*propertyState().out, propertyState().indent);
    }
    endPropertyBlock("sim box state info closing brace", description);
}

// Loaded version of the base class: files before version 9 carry a part texture line too.
int32_t baseLoadedVersion();
// Part count, then one shown flag per part; 100 parts when the instance has no model yet.
constexpr int32_t kDefaultPartCount = 100;
template <class TModel>
void propertyPartStatus(TModel* model, const char* description) {
    beginPropertyBlock("part status opening brace", description);
    SPropertyState& state = propertyState();
    if (propertyLoading()) {
        int32_t n = 0;
        if (state.in->scanf("%d", &n) != 1 || n < 0) {
            reportPropertyError("part status entry", description);
        }
        model->showAllParts();
        for (int32_t i = 0; i < n; ++i) {
            int32_t shown = 0;
            if (state.in->scanf("%d", &shown) != 1) {
                reportPropertyError("part status entry", description);
            }
            model->setPartStatus(i, shown != 0);
        }
        state.in->skipBlanks();
        if (baseLoadedVersion() < 9 && state.in->skipLines(1) != 1) {
            reportPropertyError("part texture list", description);
        }
    } else {
        const int32_t n = model->hasModel() ? model->getPartCount() : kDefaultPartCount;
        writePropertyIndent();
        state.out->printf("%d\n", n);
        writePropertyIndent();
        for (int32_t i = 0; i < n; ++i) {
            state.out->printf("%d ", model->isPartShown(i) ? 1 : 0);
        }
        state.out->printf("\n");
    }
    endPropertyBlock("part status info closing brace", description);
}
