// Models of parts: loading, bounds, drawing with levels of detail and segment tests.
#include "engine/C3DModel.h"

#include "support/CInStream.h"
#include "support/CInStreamFile.h"
#include "support/binaryRead.h"
#include "support/dosio.h"
#include "support/fatal.h"
#include "support/stringops.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// The first two integers of a binary model. loadBinary accepts no other pair, so a changed layout
// needs a new value here.
constexpr int32_t kSmbMagic = 4;
constexpr int32_t kSmbVersion = 3;
constexpr const char* kModelFolder = "models";
// Matched against part names by markCollisionParts, which loading runs only for text models older
// than version 5.
constexpr const char* kCollisionPattern = "*collision*";
// Part names that findRenderClasses looks for, ignoring case. The two ending in L are the
// low-detail versions of the other two.
constexpr const char* kOpaqueLow = "OPAQUEL";
constexpr const char* kOpaque = "OPAQUE";
constexpr const char* kTransparentLow = "TRANSPL";
constexpr const char* kTransparent = "TRANSP";

// The model box before it grows over the parts (99999.0 in single precision).
const float kModelBoxStart = std::bit_cast<float>(0x47C34F80u);
// Starting with the minimum high and the maximum low lets the first real extent replace both. A
// model without parts keeps this inverted box, so getSize then gives -199998 on each axis.
const float kModelBoxStartNegative = std::bit_cast<float>(0xC7C34F80u);

// Does not return, so growArrays can use each new block straight after its null check.
[[noreturn]] void outOfMemory() {
    FATAL_ERROR("%s", "C3DModel::allocMemory - Out of memory");
}

[[noreturn]] void corruptText() {
    FATAL_ERROR("%s", "C3DModel::load - corrupt");
}

[[noreturn]] void corruptBinary() {
    FATAL_ERROR("%s", "C3DModel::loadBinary - corrupt");
}

// Cuts the name to 31 characters plus the terminator, so that it fits its row of nameBlock.
void copyPartName(char* const field, const char* const name) {
    std::snprintf(field, kPartNameSize, "%s", name);
}

}  // namespace

C3DModel::~C3DModel() {
    freeMemory();
}

// The model owns its meshes and arrays through raw pointers. A memberwise copy would have two
// models freeing the same blocks, so assignment stops the program.
C3DModel& C3DModel::operator=(const C3DModel& other) {
    (void)other;
    FATAL_ERROR("%s", "C3DModel::operator= - Broken");
}

// The meshes go first, while partCount still tells how many there are. Null pointers and a zero
// count make a second call harmless and let growArrays start again from realloc on null. The
// bounds and the render class indices keep their old values until they are recomputed.
void C3DModel::freeMemory() {
    for (int32_t i = 0; i < partCount; ++i) {
        delete parts[i];
    }
    std::free(parts);
    std::free(partNames);
    std::free(partVisible);
    std::free(nameBlock);
    parts = nullptr;
    partNames = nullptr;
    partVisible = nullptr;
    nameBlock = nullptr;
    partCount = 0;
}

// Row i of nameBlock belongs to part i, so part 3 starts at byte 96. This has to run after every
// realloc of nameBlock, since the block may have moved and left the old pointers dangling.
void C3DModel::pointNames() {
    for (int32_t i = 0; i < partCount; ++i) {
        partNames[i] = nameBlock + i * kPartNameSize;
    }
}

// Room for count parts; the parts held so far stay.
void C3DModel::growArrays(const int32_t count) {
    // The count must be positive and not below partCount: a smaller one would drop mesh pointers
    // without deleting them. allocMemory empties the model first, and addPart asks for one more.
    const size_t n = static_cast<size_t>(count);
    CSimpleModel** const newParts = static_cast<CSimpleModel**>(std::realloc(parts, n * sizeof(CSimpleModel*)));
    if (newParts == nullptr) {
        outOfMemory();
    }
    // Stored at once, because realloc has already released the old block if it moved.
    parts = newParts;
    char** const newNames = static_cast<char**>(std::realloc(partNames, n * sizeof(char*)));
    if (newNames == nullptr) {
        outOfMemory();
    }
    partNames = newNames;
    uint8_t* const newVisible = static_cast<uint8_t*>(std::realloc(partVisible, n));
    if (newVisible == nullptr) {
        outOfMemory();
    }
    partVisible = newVisible;
    char* const newBlock = static_cast<char*>(std::realloc(nameBlock, n * kPartNameSize));
    if (newBlock == nullptr) {
        outOfMemory();
    }
    nameBlock = newBlock;
    // Only the new slots are filled in. Each gets its own mesh, an empty name and a visible flag,
    // while earlier parts keep theirs.
    for (int32_t i = partCount; i < count; ++i) {
        parts[i] = new (std::nothrow) CSimpleModel;
        if (parts[i] == nullptr) {
            FATAL_ERROR("%s", "C3DModel::allocMemory - Out of it!");
        }
        std::memset(nameBlock + i * kPartNameSize, 0, kPartNameSize);
        partVisible[i] = 1;
    }
    // Set before pointNames, which loops up to partCount and would otherwise miss the new rows.
    partCount = count;
    pointNames();
}

// Discards every part held so far. A count of zero leaves the model empty with null arrays.
void C3DModel::allocMemory(const int32_t count) {
    freeMemory();
    if (count > 0) {
        growArrays(count);
    }
}

// Returns the index of the new part. The arrays may move, so pointers taken earlier from parts or
// partNames must be fetched again.
int32_t C3DModel::addPart(const char* const name) {
    growArrays(partCount + 1);
    copyPartName(partNames[partCount - 1], name);
    return partCount - 1;
}

// Ignores case and returns the first match, or -1. Names set through copyPartName were cut to 31
// characters, so a longer search name does not find them.
int32_t C3DModel::findPart(const char* const name) const {
    for (int32_t i = 0; i < partCount; ++i) {
        if (::strcasecmp(partNames[i], name) == 0) {
            return i;
        }
    }
    return -1;
}

int32_t C3DModel::findPartByMaterial(const SMaterial& material) const {
    for (int32_t i = 0; i < partCount; ++i) {
        if (parts[i]->material == material) {
            return i;
        }
    }
    return -1;
}

// An index out of range is ignored here, whereas swapParts treats it as fatal.
void C3DModel::setPartName(const int32_t index, const char* const name) {
    if (index >= 0 && index < partCount) {
        copyPartName(partNames[index], name);
    }
}

// Names are exchanged by content, not by pointer, because partNames[i] must keep pointing at row
// i; pointNames would undo a pointer swap. The render class indices and lastHitPart are positions
// and do not follow the parts.
void C3DModel::swapParts(const int32_t i, const int32_t j) {
    if (i < 0 || i >= partCount || j < 0 || j >= partCount) {
        FATAL_ERROR("%s", "C3DModel::swapParts - Invalid indices");
    }
    std::swap(parts[i], parts[j]);
    std::swap(partVisible[i], partVisible[j]);
    char name[kPartNameSize];
    std::memcpy(name, partNames[i], kPartNameSize);
    std::memcpy(partNames[i], partNames[j], kPartNameSize);
    std::memcpy(partNames[j], name, kPartNameSize);
}

// The binary form is tried first, under the base name with ".smb" added; the text form is opened
// under the name as given. Both paths then derive the render classes and the box from the loaded
// parts.
void C3DModel::load(const char* const name) {
    char baseName[kMaxPath];
    char fileName[kMaxPath + 8];
    splitPath(name, nullptr, nullptr, baseName, nullptr);
    std::snprintf(fileName, sizeof(fileName), "%s.smb", baseName);
    CInStreamFile binary;
    if (binary.open(kModelFolder, fileName, 1) != 0) {
        loadBinary(&binary);
    } else {
        CInStreamFile text;
        if (text.open(kModelFolder, name, 0) == 0) {
            FATAL_ERROR("C3DModel::load - Can't open : %s", name);
        }
        loadText(&text);
    }
    // This recomputes lodEnabled from the part names, so of the two detail settings in the file
    // only lodSize survives.
    findRenderClasses();
    computeBounds();
}

// Reads magic, version, part count, detail flag and detail size, then name, visibility and mesh
// for each part. The count is checked before anything is allocated from it.
void C3DModel::loadBinary(CInStream* const in) {
    int32_t magic = 0;
    int32_t version = 0;
    if (!readInt32(*in, magic) || !readInt32(*in, version)) {
        corruptBinary();
    }
    if (magic != kSmbMagic || version != kSmbVersion) {
        FATAL_ERROR("%s", "C3DModel::loadBinary - Wrong version");
    }
    int32_t count = 0;
    if (!readInt32(*in, count) || !readInt32(*in, lodEnabled) || !readFloat(*in, lodSize) || count < 0 ||
        count > kMaxModelParts) {
        corruptBinary();
    }
    allocMemory(count);
    for (int32_t i = 0; i < partCount; ++i) {
        int32_t visible = 0;
        if (!readName(*in, partNames[i], kPartNameSize) || !readInt32(*in, visible)) {
            corruptBinary();
        }
        partVisible[i] = static_cast<uint8_t>(visible);
        parts[i]->loadBinary(in);
    }
}

// The version decides which fields are present: a visibility flag per part from 2 and the detail
// settings from 4. Below 5, collision parts are recognised by name after loading.
void C3DModel::loadText(CInStream* const in) {
    int32_t version = 0;
    int32_t count = 0;
    if (in->skipLines(1) != 1 || in->scanf("%d\n", &version) != 1 || in->scanf("%d", &count) != 1 || count < 0 ||
        count > kMaxModelParts) {
        corruptText();
    }
    // Defaults for versions below 4, which carry no detail settings.
    lodEnabled = 0;
    lodSize = kDefaultLodSize;
    if (version >= 4 && in->scanf("\n%d,%f", &lodEnabled, &lodSize) != 2) {
        corruptText();
    }
    // Skips the rest of the line holding the last number, so that the first readLine gets a part
    // name.
    in->skipLines(1);
    allocMemory(count);
    for (int32_t i = 0; i < partCount; ++i) {
        if (in->readLine(partNames[i], kPartNameSize) < 0) {
            corruptText();
        }
        // Version 1 has no visibility flag, so its parts all start visible.
        int32_t visible = 1;
        if (version >= 2 && in->scanf("%d\n", &visible) != 1) {
            corruptText();
        }
        partVisible[i] = static_cast<uint8_t>(visible);
        parts[i]->load(in);
    }
    if (version < 5) {
        markCollisionParts();
    }
}

// Only models of two or four parts can switch detail; others keep every index at -1. If a name
// occurs twice, the later part wins. OPAQUEL with OPAQUE enables switching, while OPAQUE with
// TRANSP does not, since neither is a low-detail part.
void C3DModel::findRenderClasses() {
    opaqueLowPart = -1;
    opaquePart = -1;
    transparentLowPart = -1;
    transparentPart = -1;
    lodEnabled = 0;
    if (partCount != 2 && partCount != 4) {
        return;
    }
    for (int32_t i = 0; i < partCount; ++i) {
        if (::strcasecmp(partNames[i], kOpaqueLow) == 0) {
            opaqueLowPart = i;
        } else if (::strcasecmp(partNames[i], kOpaque) == 0) {
            opaquePart = i;
        } else if (::strcasecmp(partNames[i], kTransparentLow) == 0) {
            transparentLowPart = i;
        } else if (::strcasecmp(partNames[i], kTransparent) == 0) {
            transparentPart = i;
        }
    }
    lodEnabled = opaqueLowPart >= 0 || transparentLowPart >= 0 ? 1 : 0;
}

void C3DModel::markCollisionParts() {
    for (int32_t i = 0; i < partCount; ++i) {
        parts[i]->isCollision = matchWildcard(kCollisionPattern, partNames[i], 0) != 0 ? 1 : 0;
    }
}

// Merges the extents of all parts, hidden and collision ones included.
void C3DModel::computeBounds() {
    std::fill(boundsMin, boundsMin + 3, kModelBoxStart);
    std::fill(boundsMax, boundsMax + 3, kModelBoxStartNegative);
    for (int32_t i = 0; i < partCount; ++i) {
        parts[i]->expandBounds(boundsMin, boundsMax);
    }
}

// With detail switching on, the choice is written into partVisible and stays there, so the
// operations run through forVisibleParts afterwards follow the same choice.
void C3DModel::renderWithLod() {
    if (lodEnabled != 0) {
        const float size = CMini3D::projectRadius(boundsMax[1] - boundsMin[1], nullptr);
        // The projected height of the box must exceed lodSize. With a lodSize of 50, a size of 60
        // gives shown = {0, 1, 0, 1}, and a size of exactly 50 gives {1, 0, 1, 0}.
        const uint8_t full = size > lodSize ? 1 : 0;
        // Same order as shown below; a class the model lacks is -1 and is skipped.
        const int32_t classes[4] = {opaqueLowPart, opaquePart, transparentLowPart, transparentPart};
        const uint8_t shown[4] = {static_cast<uint8_t>(1 - full), full, static_cast<uint8_t>(1 - full), full};
        for (int32_t c = 0; c < 4; ++c) {
            if (classes[c] >= 0) {
                partVisible[classes[c]] = shown[c];
            }
        }
    }
    // Opaque parts are drawn in the first pass and transparent ones in the second, so that
    // transparent surfaces blend over what is already drawn. Collision parts are left out of both.
    for (int32_t pass = 0; pass < 2; ++pass) {
        for (int32_t i = 0; i < partCount; ++i) {
            CSimpleModel& part = *parts[i];
            const int32_t transparent = part.material.transparentPass != 0 ? 1 : 0;
            if (partVisible[i] != 0 && part.isCollision == 0 && transparent == pass) {
                part.renderWithMaterial();
            }
        }
    }
}

// The box is rejected only when all eight corners share an outside bit. If four corners give code
// 1 and four give code 2, the AND is 0 and the box counts as visible, although it may still miss
// the view. A corner with code 0 settles the answer at once.
int32_t C3DModel::isBoxVisible() const {
    int32_t allCodes = 0xFF;
    for (int32_t corner = 0; corner < 8; ++corner) {
        // The three bits of corner pick maximum or minimum per axis: corner 5 takes maximum x,
        // minimum y and maximum z.
        const CVector point{(corner & 1) != 0 ? boundsMax[0] : boundsMin[0],
                            (corner & 2) != 0 ? boundsMax[1] : boundsMin[1],
                            (corner & 4) != 0 ? boundsMax[2] : boundsMin[2]};
        const int32_t code = CMini3D::fogEnabled != 0 ? CMini3D::getClipCodes(point) : CMini3D::getOutcode(point);
        if (code == 0) {
            return 1;
        }
        allCodes &= code;
    }
    return allCodes == 0 ? 1 : 0;
}

void C3DModel::cacheTextures() {
    forAllParts([](CSimpleModel& part) { part.cacheTextures(); });
}

void C3DModel::getBounds(float* const min, float* const max) const {
    std::copy(boundsMin, boundsMin + 3, min);
    std::copy(boundsMax, boundsMax + 3, max);
}

CVector C3DModel::getSize() const {
    return CVector{boundsMax[0] - boundsMin[0], boundsMax[1] - boundsMin[1], boundsMax[2] - boundsMin[2]};
}

// A fixed 64 plus what each mesh reports; the pointer, flag and name arrays are not added.
int32_t C3DModel::getMemoryUsed() const {
    int32_t total = 64;
    for (int32_t i = 0; i < partCount; ++i) {
        total += parts[i]->getMemoryUsed();
    }
    return total;
}

// The same best value goes to each part in turn, so that the search spans the whole model. A model
// without parts gives the zero vector.
void C3DModel::findNearestVertex(const CVector& point, CVector& position) const {
    float best = 99999.9f;
    position.zero();
    for (int32_t i = 0; i < partCount; ++i) {
        parts[i]->findNearestVertex(point, position, best);
    }
}

float C3DModel::intersectSegment(const CVector& start, const CVector& end, const float frame, SVertex* const hit,
                                 const float largest) {
    float best = largest;
    bool found = false;
    for (int32_t i = 0; i < partCount; ++i) {
        const float fraction = parts[i]->intersectSegment(start, end, frame, hit, best);
        if (fraction < best) {
            best = fraction;
            lastHitPart = i;
            found = true;
        }
    }
    return found ? best : kNoHit;
}

// Tests the visibility flag alone; unlike renderWithLod, it does not skip collision parts.
template <typename Operation>
void C3DModel::forVisibleParts(const Operation& operation) {
    for (int32_t i = 0; i < partCount; ++i) {
        if (partVisible[i] != 0) {
            operation(*parts[i]);
        }
    }
}

// Includes hidden parts, so that a part shown later by a detail switch has received the same
// changes.
template <typename Operation>
void C3DModel::forAllParts(const Operation& operation) {
    for (int32_t i = 0; i < partCount; ++i) {
        operation(*parts[i]);
    }
}

void C3DModel::envMap() {
    forVisibleParts([](CSimpleModel& part) { part.envMap(); });
}

void C3DModel::glossMap() {
    forVisibleParts([](CSimpleModel& part) { part.glossMap(); });
}

void C3DModel::renderBlended() {
    forVisibleParts([](CSimpleModel& part) { part.renderBlended(); });
}

void C3DModel::glossHighlight() {
    forVisibleParts([](CSimpleModel& part) { part.glossHighlight(); });
}

void C3DModel::glossProject(const float scale) {
    forVisibleParts([scale](CSimpleModel& part) { part.glossProject(scale); });
}

void C3DModel::renderIfBlended() {
    forVisibleParts([](CSimpleModel& part) { part.renderIfBlended(); });
}

void C3DModel::renderShadowVolume() {
    forVisibleParts([](CSimpleModel& part) { part.renderShadowVolume(); });
}

void C3DModel::setMaterialValues(const float constant1, const float constant2, const float constant3,
                                 const int32_t transparentPass, const int32_t alphaBlend) {
    forAllParts([&](CSimpleModel& part) {
        part.setMaterialValues(constant1, constant2, constant3, transparentPass, alphaBlend);
    });
}

void C3DModel::setBaseTextureName(const char* const name) {
    forAllParts([name](CSimpleModel& part) { part.setBaseTextureName(name); });
}

void C3DModel::setBumpTextureName(const char* const name) {
    forAllParts([name](CSimpleModel& part) { part.setBumpTextureName(name); });
}

void C3DModel::setShadingMode(const int32_t mode) {
    forAllParts([mode](CSimpleModel& part) { part.setShadingMode(mode); });
}

// A model without parts has no texture to give.
STextureRef* C3DModel::getBaseTexture() {
    return partCount > 0 ? parts[0]->getBaseTexture() : nullptr;
}

STextureRef* C3DModel::getBumpTexture() {
    return partCount > 0 ? parts[0]->getBumpTexture() : nullptr;
}

void C3DModel::removeBackFaces() {
    forAllParts([](CSimpleModel& part) { part.removeBackFaces(); });
}

void C3DModel::computeBasis() {
    forAllParts([](CSimpleModel& part) { part.computeBasis(); });
}

// Every method that moves vertices ends here. The parts refresh their own bounds first, then the
// model box is gathered from them; isBoxVisible and renderWithLod depend on that box.
void C3DModel::afterGeometryChange() {
    forAllParts([](CSimpleModel& part) { part.computeBounds(); });
    computeBounds();
}

void C3DModel::scale(const float factor) {
    forAllParts([factor](CSimpleModel& part) { part.scale(factor); });
    afterGeometryChange();
}

void C3DModel::scaleBy(const CVector& factors) {
    forAllParts([&factors](CSimpleModel& part) { part.scaleBy(factors); });
    afterGeometryChange();
}

void C3DModel::translate(const CVector& offset) {
    forAllParts([&offset](CSimpleModel& part) { part.translate(offset); });
    afterGeometryChange();
}

void C3DModel::transform(const SXform& xform) {
    forAllParts([&xform](CSimpleModel& part) { part.transform(xform); });
    afterGeometryChange();
}

// Each part receives the box of the whole model rather than its own, so all parts work from the
// same reference.
void C3DModel::recentre() {
    const float min[3] = {boundsMin[0], boundsMin[1], boundsMin[2]};
    const float max[3] = {boundsMax[0], boundsMax[1], boundsMax[2]};
    forAllParts([&min, &max](CSimpleModel& part) { part.recentre(min, max); });
    afterGeometryChange();
}
