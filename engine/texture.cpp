// The texture cache: names, loading, upload to the card, stages and render targets.
#include "engine/texture.h"

#include "engine/2d.h"
#include "engine/CImageFile.h"
#include "engine/CMini3D.h"
#include "engine/drawSettings.h"
#include "support/CInStreamFile.h"
#include "support/dosio.h"
#include "support/fatal.h"
#include "wincore/rendererBinding.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

// What the software path draws from; setSoftwareTexture refills it at each selection made without
// hardware. Its pointers refer to the entry's buffers and do not own them.
SSoftwareTexture gSoftwareTexture;
// Size of the texture selected last, on whichever stage that was.
int32_t gCurrentTextureWidth = 0;
int32_t gCurrentTextureHeight = 0;
int32_t gMultiTextureBlendMode = 0;
// Nonzero between beginRenderToTexture and endRenderToTexture.
int32_t renderingToTexture = 0;
int32_t renderingCubeMap = 0;

namespace {

constexpr const char* kCardRefused = "Can't allocate a texture on the video card.  Please lower your graphics settings.";

// An array of gCapacity entries. Slot 0 is never handed out, so that index 0 can mean "not found";
// gCount is one past the highest slot in use and therefore starts at 1.
STextureEntry* gEntries = nullptr;
int32_t gCapacity = 0;
int32_t gCount = 0;
// Grows at each selection; ages are modular differences, so wrapping is harmless.
uint32_t gUseCounter = 0;
// The entry selected last on each stage, or 0 when there was none.
int32_t gStageEntry[kTextureStages] = {};
// Filled by the image loader or the checks in loadImageTexture, then printed by textureLoadFailed.
char gLoadMessage[256] = {};
int32_t gLargestFrameMemory = 0;
// Lower-cased name -> entry index of every named entry, so that a miss needs no scan.
std::unordered_map<std::string, int32_t> gNameIndex;

// The texel buffers, loaded from files and owned here, whose texels are all opaque white. Memory
// textures are never among them: their owners may change the texels at any time.
std::unordered_set<const uint8_t*> gOpaqueWhiteTexels;

// Stands in when a stage is deselected. Index 0 makes the first lookup go by name; after that the
// found index is kept here.
STextureRef gWhiteTexture = {kTextureRefTag, 0, "BBWHITE.RAW"};
// The single reference that getStageTexture hands out; the next call overwrites it.
STextureRef gStageTextureRef = {};

// A name field may fill all 64 characters without a terminator.
std::string lowerName(const char* const name) {
    std::string lower(name, strnlen(name, kTextureNameSize));
    for (char& c : lower) {
        // tolower is undefined for negative values, hence the detour through unsigned char.
        // Folding the case here keeps the map in step with the case-blind comparison in
        // findTextureEntry.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}

void nameEntry(const int32_t index, const char* const name) {
    STextureEntry& entry = gEntries[index];
    // The old key has to go while the old name is still readable; left in the map, it would lead
    // to an entry that now holds another texture.
    if (entry.name[0] != '\0') {
        gNameIndex.erase(lowerName(entry.name));
    }
    // At most 63 characters are stored, so that the field is terminated.
    std::snprintf(entry.name, sizeof(entry.name), "%.*s", kTextureNameSize - 1, name);
    if (entry.name[0] != '\0') {
        // If another entry already had this name, the name now leads to this one.
        gNameIndex[lowerName(entry.name)] = index;
    }
}

void freeCardTexture(STextureEntry& entry) {
    if (entry.cardTexture != 0) {
        if (APIDLLfreeTexture != nullptr) {
            APIDLLfreeTexture(entry.cardTexture);
        }
        // The handle is cleared even without a driver function, so that 0 reliably means "no card
        // texture" and a later upload allocates a new one.
        entry.cardTexture = 0;
    }
}

void freeBuffers(STextureEntry& entry) {
    // The address must leave the set before the block is freed: malloc may hand the same address
    // to another texture, which would then count as opaque white.
    gOpaqueWhiteTexels.erase(entry.pixels);
    // The entry owns its three buffers, including those passed in for memory textures, so they
    // must come from malloc. Freeing a null pointer does nothing.
    std::free(entry.pixels);
    std::free(entry.opacity);
    std::free(entry.palette);
    entry.pixels = nullptr;
    entry.opacity = nullptr;
    entry.palette = nullptr;
}

// Card texture and buffers freed, entry zeroed.
void releaseEntry(STextureEntry& entry) {
    freeCardTexture(entry);
    freeBuffers(entry);
    if (entry.name[0] != '\0') {
        const auto found = gNameIndex.find(lowerName(entry.name));
        // The name may have passed to another entry meanwhile; its key is erased only if it still
        // leads here.
        if (found != gNameIndex.end() && &gEntries[found->second] == &entry) {
            gNameIndex.erase(found);
        }
    }
    entry = STextureEntry{};
}

void allocateCardTexture(STextureEntry& entry) {
    if (entry.cardTexture != 0 || APIDLLallocateTexture == nullptr) {
        return;
    }
    // The driver is given the entry itself, so type and size are filled in before this is called.
    entry.cardTexture = APIDLLallocateTexture(&entry);
    if (entry.cardTexture == 0) {
        FATAL_ERROR("%s", kCardRefused);
    }
}

// With hardware active and texels present: a card texture when none exists, then the upload.
void uploadEntry(STextureEntry& entry) {
    if (hardwareActive == 0 || entry.pixels == nullptr) {
        return;
    }
    allocateCardTexture(entry);
    if (APIDLLuploadTexture != nullptr) {
        APIDLLuploadTexture(entry.cardTexture, &entry);
    }
}

uint8_t* allocateOrDie(const size_t bytes, const char* const what) {
    // malloc(0) may return null, which would look like a lack of memory, so at least one byte is
    // asked for.
    void* const block = std::malloc(bytes > 0 ? bytes : 1);
    if (block == nullptr) {
        FATAL_ERROR("%s", what);
    }
    return static_cast<uint8_t*>(block);
}

// The smallest k with 2^k not below the value: 64 gives 6 and 1 gives 0. The result is exact only
// for powers of two.
int32_t log2Exact(const int32_t value) {
    int32_t k = 0;
    while ((1 << k) < value) {
        ++k;
    }
    return k;
}

void setSoftwareTexture(const STextureEntry& entry) {
    SSoftwareTexture& soft = gSoftwareTexture;
    // Cleared first, because only the true-colour branch can set it again.
    soft.opaqueWhite = 0;
    if (entry.type == kTextureTypePaletted || entry.type == kTextureTypeOpacityMap ||
        entry.type == kTextureTypePalette32) {
        soft.texels = entry.pixels;
        soft.opacity = entry.opacity;
        soft.palette = entry.palette;
        soft.trueColour = 0;
        // Expands the 3-byte palette once per selection, so that a texel can be turned into a
        // pixel with a single table lookup.
        if (entry.palette != nullptr) {
            for (int32_t i = 0; i < 256; ++i) {
                const uint32_t r = entry.palette[i * 3];
                const uint32_t g = entry.palette[i * 3 + 1];
                const uint32_t b = entry.palette[i * 3 + 2];
                // At 32 bits the channels go where the frame buffer wants them; at other depths
                // this table holds 0x00RRGGBB and the pixel values go into palette16.
                soft.palette32[i] = bitsPerPixel == 32 ? (r << redShift | g << greenShift | b << blueShift)
                                                       : (r << 16 | g << 8 | b);
                if (bitsPerPixel != 32) {
                    soft.palette16[i] = static_cast<uint16_t>(packColor16(static_cast<int32_t>(r),
                                                                          static_cast<int32_t>(g),
                                                                          static_cast<int32_t>(b)));
                }
            }
        }
    } else if (entry.type == kTextureTypeTrueColour) {
        soft.texels = entry.pixels;
        soft.opacity = nullptr;
        soft.palette = nullptr;
        soft.trueColour = 1;
        // Only membership in the set counts, so nothing is scanned at selection time. A white
        // memory texture gets 0, since it is never entered there.
        soft.opaqueWhite = entry.pixels != nullptr && gOpaqueWhiteTexels.contains(entry.pixels) ? 1 : 0;
    } else {
        soft.texels = nullptr;
        soft.opacity = nullptr;
        soft.palette = nullptr;
    }
    // Every power of two takes part, and the v mask covers the texture's own rows.
    const int32_t w = entry.width;
    const int32_t h = entry.height;
    if (w >= 1 && h >= 1 && w <= kMaxTextureSize && h <= kMaxTextureSize && (w & (w - 1)) == 0 &&
        (h & (h - 1)) == 0) {
        const int32_t kw = log2Exact(w);
        const int32_t kh = log2Exact(h);
        // These fit coordinates with 24 fraction bits. For a 256 x 64 texture: uShift 16, uMask
        // 255, vShift 24 - 6 - 8 = 10, vMask 63 * 256. The shifted and masked v is thus already
        // the row times the width, and adding the u part gives the texel index.
        soft.uShift = 24 - kw;
        soft.vShift = 24 - kh - kw;
        soft.uMask = static_cast<uint32_t>(w - 1);
        soft.vMask = static_cast<uint32_t>(h - 1) * static_cast<uint32_t>(w);
    }
}

// Every texel of the top level, the one the software path reads, is 0xFFFFFFFF.
bool isOpaqueWhite(const STextureEntry& entry) {
    const size_t bytes = static_cast<size_t>(entry.width) * static_cast<size_t>(entry.height) * 4;
    // The size tests matter, because all_of answers true for an empty range.
    return entry.pixels != nullptr && entry.width > 0 && entry.height > 0 &&
           std::all_of(entry.pixels, entry.pixels + bytes, [](const uint8_t b) { return b == 0xFF; });
}

bool isPowerOfTwoUpTo(const int32_t value, const int32_t limit) {
    // Clearing the lowest set bit leaves 0 for a power of two: 64 & 63 is 0, while 96 & 95 is 64.
    // Zero would pass that test and is kept out by the first one.
    return value >= 1 && value <= limit && (value & (value - 1)) == 0;
}

// Callers put the reason into gLoadMessage first. The name must not point into the entry, which is
// zeroed before the name is printed.
[[noreturn]] void textureLoadFailed(STextureEntry& entry, const char* const name) {
    debugPrintf("FAILED: %s\n", gLoadMessage);
    releaseEntry(entry);
    debugPrint("\n\nTEXTURE FAIL: ");
    debugPrint(name);
    debugPrint(" ");
    debugPrint(gLoadMessage);
    debugPrint("\n");
    FATAL_ERROR("Can't load texture %s: %s", name, gLoadMessage);
}

// Reads an image file from "art" into the entry; a failure is fatal.
void loadImageTexture(const int32_t index, const char* const name) {
    STextureEntry& entry = gEntries[index];
    debugPrintf("TEXTURE: Loading '%.*s': ", kTextureNameSize, name);
    // A name filling the whole field would be cut by nameEntry and then no longer match its own
    // reference, so it is refused here.
    if (strnlen(name, kTextureNameSize) >= static_cast<size_t>(kTextureNameSize)) {
        FATAL_ERROR("Texture name is too big : %.*s", kTextureNameSize, name);
    }
    releaseEntry(entry);
    CImageFile image;
    image.setFileName("art", name);
    // The size and depth rules are checked on the header, before a buffer of the stated size is had.
    if (image.readHeader(gLoadMessage, sizeof(gLoadMessage)) == 0) {
        textureLoadFailed(entry, name);
    }
    if (!isValidTextureImage(image)) {
        std::snprintf(gLoadMessage, sizeof(gLoadMessage), "Invalid dimensions: %dx%d", image.width, image.height);
        textureLoadFailed(entry, name);
    }
    if (image.bitsPerPixel != 8 && image.bitsPerPixel != 32) {
        std::snprintf(gLoadMessage, sizeof(gLoadMessage), "Invalid bit depth: %d", image.bitsPerPixel);
        textureLoadFailed(entry, name);
    }
    if (image.load(gLoadMessage, sizeof(gLoadMessage)) == 0) {
        textureLoadFailed(entry, name);
    }
    entry.width = image.width;
    entry.height = image.height;
    if (image.bitsPerPixel == 8) {
        entry.palette = allocateOrDie(768, "STextureEntry::load - Out of memory");
        // The palette is copied, 256 colours of 3 bytes, while pixels and opacity are taken over
        // from the image without copying.
        std::memcpy(entry.palette, image.palette, 768);
        if (image.alphaKind == CImageFile::kOpacityPlane && image.opacity != nullptr) {
            entry.type = kTextureTypeOpacityMap;
            entry.opacity = image.opacity;
            debugPrintf("%dx%d 8-bit with alpha\n", image.width, image.height);
        } else {
            entry.type = kTextureTypePaletted;
            // An opacity buffer that is not taken over must be freed here, because the image gives
            // up its ownership further down.
            std::free(image.opacity);
            debugPrintf("%dx%d 8-bit\n", image.width, image.height);
        }
    } else {
        entry.type = kTextureTypeTrueColour;
        if (!image.hasAlpha()) {
            // Tells the two 32-bit cases apart: with this flag the alpha bytes carry no meaning.
            entry.flags |= kTextureFlagIgnoreAlpha;
            debugPrintf("%dx%d 32-bit (ignore alpha)\n", image.width, image.height);
        } else {
            debugPrintf("%dx%d 32-bit\n", image.width, image.height);
        }
        std::free(image.opacity);
    }
    entry.pixels = image.pixels;
    // Needs type, width, height and pixels, so it can only run after they are set.
    if (entry.type == kTextureTypeTrueColour && isOpaqueWhite(entry)) {
        gOpaqueWhiteTexels.insert(entry.pixels);
    }
    // The buffers now belong to the entry; the image lets go of them so that they are not freed
    // twice.
    image.pixels = nullptr;
    image.opacity = nullptr;
    image.ownsBuffers = 0;
    // The name is entered only after a successful load, as releaseEntry above had removed it.
    nameEntry(index, name);
    entry.mipLevels = 0;
    uploadEntry(entry);
}

// The ".tex" form of the name, opened from "art"; true when it settled the entry.
bool loadTexForSelection(const int32_t index, const char* const name) {
    char texName[kMaxPath];
    std::snprintf(texName, sizeof(texName), "%.*s", kTextureNameSize, name);
    changeExtension(texName, ".tex");
    CInStreamFile in;
    // Without a ".tex" file the answer is false and selectTexture goes on to the image file.
    // Corrupt data gives the same answer, while an unsupported format answers true and leaves the
    // entry empty.
    if (in.open("art", texName, 1) == 0) {
        return false;
    }
    return loadOptimizedTexture(&gEntries[index], name, &in);
}

const char* texFormatName(const int32_t type) {
    static const char* const kNames[] = {
        nullptr,
        "paletted (24-bit palette)",
        "8-bit with opacity map",
        "32-bit",
        "16-bit (565)",
        "16-bit (4444)",
        "PS2 paletted (24-bit palette)",
        "PS2 32-bit",
        "paletted (32-bit palette)",
        "PS2 paletted (32-bit palette)",
        "PS2 paletted (4-bit palette)",
        "GameCube compressed",
        "XBOX DXT1",
        "XBOX 8-bit image (256 colors)",
        "XBOX 8-bit image, 32-bit palette, (256 colors)",
        "XBOX true color image",
    };
    // Slot 0 and numbers outside the table give null, and the caller then prints the bare number.
    return type >= 1 && type <= 15 ? kNames[type] : nullptr;
}

// Cleans up and answers false in one step, so that callers can return its result directly. The
// name is printed after the release and so must not be the entry's own field.
bool legacyOrCorrupt(STextureEntry* const entry, const char* const name) {
    releaseEntry(*entry);
    debugPrintf("TEXTURE: Optimized version of '%.*s' - file is legacy or corrupt\n", kTextureNameSize, name);
    return false;
}

// Levels a w x h top level can have below it: halving stops at 1 on the smaller side.
int32_t maxMipLevels(const int32_t width, const int32_t height) {
    int32_t levels = 0;
    // A 256 x 64 top level can be halved six times, down to 4 x 1, so the result is 6. The limit
    // of 30 keeps the shift within the 32-bit word.
    while (levels < 30 && (width >> (levels + 1)) >= 1 && (height >> (levels + 1)) >= 1) {
        ++levels;
    }
    return levels;
}

// Texels of levels 0 .. L of a w x h top level; -1 when the size has no level L (the shifts
// would run past the word).
int64_t levelTexels(const int32_t width, const int32_t height, const int32_t levels) {
    if (width < 1 || height < 1 || levels < 0 || levels > maxMipLevels(width, height)) {
        return -1;
    }
    int64_t sum = 0;
    for (int32_t l = 0; l <= levels; ++l) {
        // For 8 x 4 and two further levels this adds 32 + 8 + 2 = 42. The sum is 64-bit because
        // large sizes could overflow 32 bits.
        sum += static_cast<int64_t>(width >> l) * (height >> l);
    }
    return sum;
}

}  // namespace

void initTextureCache(const int32_t entryCount) {
    debugPrintf("TEXTURE: init(size=%d)\n", entryCount);
    // The memory has to start zeroed: resetTextureCache below releases each entry and would
    // otherwise free random pointers.
    gEntries = static_cast<STextureEntry*>(std::calloc(static_cast<size_t>(entryCount > 0 ? entryCount : 1),
                                                       sizeof(STextureEntry)));
    if (gEntries == nullptr) {
        FATAL_ERROR("Out of memory");
    }
    // Must be set before the reset, which walks up to this capacity.
    gCapacity = entryCount;
    resetTextureCache();
}

void killTextureCache() {
    // Makes a second call, or one without an earlier init, do nothing.
    if (gEntries == nullptr) {
        return;
    }
    // Frees the card textures and buffers while the array that points to them still exists.
    resetTextureCache();
    std::free(gEntries);
    gEntries = nullptr;
    gCapacity = 0;
    gCount = 0;
}

void resetTextureCache() {
    debugPrint("TEXTURE: Resetting cache...\n");
    gUseCounter = 0;
    gCount = 1;
    // Walks the whole capacity, not just the slots in use, so that each slot ends up blank.
    for (int32_t i = 0; i < gCapacity; ++i) {
        releaseEntry(gEntries[i]);
    }
    gNameIndex.clear();
    if (APIDLLresetTextureCache != nullptr) {
        APIDLLresetTextureCache();
    }
}

void purgeTextureCache() {
    resetTextureCache();
}

void reloadTexturesToCard() {
    // Without the driver's reset function nothing is freed or uploaded.
    if (APIDLLresetTextureCache == nullptr) {
        return;
    }
    // The order counts: card textures are freed one by one, then the driver resets, and only then
    // do the uploads make new ones. Entries without texels in memory are passed over by
    // uploadEntry.
    for (int32_t i = 1; i < gCount; ++i) {
        freeCardTexture(gEntries[i]);
    }
    APIDLLresetTextureCache();
    for (int32_t i = 1; i < gCount; ++i) {
        uploadEntry(gEntries[i]);
    }
}

STextureEntry* getTextureEntry(const int32_t index) {
    // Checked against the capacity, so an unused, blank entry can be returned too. A slot may be
    // given to another texture later, so a kept pointer does not promise the same texture.
    return index >= 0 && index < gCapacity ? &gEntries[index] : nullptr;
}

int32_t getTextureCacheCount() {
    return gCount;
}

int32_t findTextureEntry(STextureRef* const ref) {
    // The index in the reference is only a hint. Its slot may have been reused for another
    // texture, so it counts only while the names still agree.
    if (ref->index >= 1 && ref->index < gCount && strncasecmp(gEntries[ref->index].name, ref->name, kTextureNameSize) == 0) {
        return ref->index;
    }
    if (ref->name[0] == '\0') {
        return 0;
    }
    const auto found = gNameIndex.find(lowerName(ref->name));
    if (found == gNameIndex.end() || found->second >= gCount) {
        return 0;
    }
    // The index is written back so that the next lookup of this reference can skip the map.
    ref->index = found->second;
    return found->second;
}

int32_t allocTextureEntry() {
    int32_t chosen = 0;
    // Unused slots go first. Once the array is full, the first unnamed entry is taken, or else the
    // one whose last selection lies furthest back.
    if (gCount < gCapacity) {
        chosen = gCount++;
    } else {
        uint32_t oldest = 0;
        for (int32_t i = 1; i < gCapacity; ++i) {
            if (gEntries[i].name[0] == '\0') {
                chosen = i;
                break;
            }
            // Unsigned subtraction survives a wrap of the counter: with a counter of 5 and a last
            // use of 0xFFFFFFFE the age is 7.
            const uint32_t age = gUseCounter - static_cast<uint32_t>(gEntries[i].lastUse);
            // Testing chosen for 0 accepts the first candidate even at age 0. Among equal ages the
            // lowest index wins.
            if (chosen == 0 || age > oldest) {
                chosen = i;
                oldest = age;
            }
        }
    }
    // Reached only when the array has no slot besides the reserved slot 0.
    if (chosen == 0) {
        FATAL_ERROR("Out of memory");
    }
    // Evicts the old texture from memory and card. References still holding this index notice
    // through the name comparison. The caller gets a blank entry and has to name it.
    releaseEntry(gEntries[chosen]);
    return chosen;
}

void selectTexture(STextureRef* const ref, const int32_t stage) {
    if (ref->name[0] == '\0') {
        // An empty name normally leaves the stage as it was, but stage 4 gets the white texture.
        // The recursion ends after one step, as the white texture has a name.
        if (stage == 4) {
            selectTexture(&gWhiteTexture, 4);
        }
        return;
    }
    // The software path has a single texture, that of stage 0.
    if (hardwareActive == 0 && stage != 0) {
        return;
    }
    if (stage < 0 || stage >= kTextureStages) {
        return;
    }
    int32_t index = findTextureEntry(ref);
    if (index == 0) {
        index = allocTextureEntry();
        // The ".tex" form is tried first, then the image file, whose failure is fatal. Past this
        // point the entry is therefore loaded, unless its format was refused.
        if (!loadTexForSelection(index, ref->name)) {
            loadImageTexture(index, ref->name);
        }
        ref->index = index;
        if (gEntries[index].type == kTextureTypeEmpty) {
            return;  // a refused ".tex" format: nothing to select
        }
    }
    STextureEntry& entry = gEntries[index];
    gStageEntry[stage] = index;
    gCurrentTextureWidth = entry.width;
    gCurrentTextureHeight = entry.height;
    entry.reserved = 0;
    // reportTextureMemory picks out the textures of the current frame by these two fields.
    entry.lastFrame = CMini3D::frameCount;
    entry.lastStage = stage;
    if (hardwareActive == 0) {
        setSoftwareTexture(entry);
    }
    // The value before the increment is stored, so the entry selected last has the highest number
    // and the smallest age.
    entry.lastUse = static_cast<int32_t>(gUseCounter++);
    if (hardwareActive != 0) {
        // Covers entries whose texels were loaded while no hardware was active. An entry already
        // on the card is not uploaded again, even if its texels have changed.
        if (entry.pixels != nullptr && entry.cardTexture == 0) {
            uploadEntry(entry);
        }
        if (entry.cardTexture != 0 && APIDLLselectTexture != nullptr) {
            APIDLLselectTexture(entry.cardTexture, stage);
        }
    }
}

void deselectTexture(const int32_t stage) {
    // Deselecting means selecting the white texture, so the stage never goes without one. Without
    // hardware, stages other than 0 are left alone.
    selectTexture(&gWhiteTexture, stage);
}

void freeTexture(STextureRef* const ref) {
    const int32_t index = findTextureEntry(ref);
    if (index != 0) {
        releaseEntry(gEntries[index]);
    }
    // A negative index never passes the range test in findTextureEntry, so the next use of this
    // reference goes by name.
    ref->index = -1;
}

bool isTextureCached(STextureRef* const ref) {
    // Loads nothing, but a hit writes the found index into the reference.
    return ref->name[0] != '\0' && findTextureEntry(ref) != 0;
}

namespace {

// The entry of the reference's name, or a new one; its index goes into the reference.
int32_t memoryTextureEntry(STextureRef* const ref, const int32_t type, const int32_t size, const uint32_t flags) {
    int32_t index = findTextureEntry(ref);
    if (index == 0) {
        index = allocTextureEntry();
        ref->index = index;
    }
    STextureEntry& entry = gEntries[index];
    // With type, size and flags unchanged, the entry keeps its name and card texture and only the
    // buffers are replaced. A difference means starting afresh, as the card texture was made for
    // the old form.
    if (entry.type != type || entry.width != size || entry.height != size || entry.flags != flags) {
        releaseEntry(entry);
        nameEntry(index, ref->name);
        entry.width = size;
        entry.height = size;
        entry.type = type;
        entry.flags = flags;
    }
    // Frees the buffers of the previous call, so each call must bring newly allocated ones; the
    // pointers passed last time are dead from here on.
    freeBuffers(entry);
    return index;
}

}  // namespace

// The cache takes over the three buffers and later frees them. Besides storing the texture, the
// call selects it on stage 0.
void setMemoryTexture8(STextureRef* const ref, const int32_t size, uint8_t* const pixels, uint8_t* const palette,
                       uint8_t* const opacity) {
    if (ref->name[0] == '\0') {
        return;
    }
    if (opacity != nullptr) {
        debugPrintf("TEXTURE: Memory texture '%s': %dx%d 8-bit with opacity map\n", ref->name, size, size);
    } else {
        debugPrintf("TEXTURE: Memory texture '%s': %dx%d 8-bit\n", ref->name, size, size);
    }
    // The type depends on whether an opacity map is given, so adding or dropping one under the
    // same name rebuilds the entry.
    const int32_t type = opacity != nullptr ? kTextureTypeOpacityMap : kTextureTypePaletted;
    STextureEntry& entry = gEntries[memoryTextureEntry(ref, type, size, 0)];
    entry.pixels = pixels;
    entry.palette = palette;
    entry.opacity = opacity;
    // The upload has to happen here: selectTexture uploads only when no card texture exists, and
    // one kept from an earlier call would go on showing the old texels.
    if (hardwareActive != 0 && pixels != nullptr) {
        uploadEntry(entry);
    }
    selectTexture(ref, 0);
}

void setMemoryTexture32(STextureRef* const ref, const int32_t size, uint8_t* const pixels, const bool hasAlpha) {
    if (ref->name[0] == '\0') {
        return;
    }
    if (hasAlpha) {
        debugPrintf("TEXTURE: Memory texture '%s': %dx%d 32-bit\n", ref->name, size, size);
    } else {
        debugPrintf("TEXTURE: Memory texture '%s': %dx%d 32-bit (ignore alpha)\n", ref->name, size, size);
    }
    // Because the flag is among the fields compared, switching hasAlpha for the same name also
    // makes a new card texture.
    const uint32_t flags = hasAlpha ? 0 : kTextureFlagIgnoreAlpha;
    STextureEntry& entry = gEntries[memoryTextureEntry(ref, kTextureTypeTrueColour, size, flags)];
    entry.pixels = pixels;
    if (hardwareActive != 0 && pixels != nullptr) {
        uploadEntry(entry);
    }
    selectTexture(ref, 0);
}

void makeCheckerTexture(STextureRef* const ref) {
    uint8_t* const pixels = allocateOrDie(64 * 64, "Out of memory");
    uint8_t* const palette = allocateOrDie(768, "Out of memory");
    for (int32_t i = 0; i < 64; ++i) {
        for (int32_t j = 0; j < 64; ++j) {
            // Bit 2 of i ^ j changes every 4 texels in both directions, giving 4 x 4 squares: row
            // 0, column 4 is 255, while row 4, column 4 is 254 again.
            pixels[i * 64 + j] = ((i ^ j) & 4) != 0 ? 255 : 254;
        }
    }
    std::memset(palette, 0, 768);
    // Three bytes per colour, red first: index 254 becomes green, and 255 becomes red plus blue.
    palette[254 * 3 + 1] = 255;
    palette[255 * 3 + 0] = 255;
    palette[255 * 3 + 2] = 255;
    setMemoryTexture8(ref, 64, pixels, palette, nullptr);
}

void refreshTexture(STextureRef* const ref) {
    const int32_t index = findTextureEntry(ref);
    // For texels changed in place: they are sent again only if the texture is the one on stage 0
    // of the hardware. The software path needs no upload, as it reads the entry's own buffer.
    if (index == 0 || index != gStageEntry[0] || hardwareActive == 0 || gEntries[index].pixels == nullptr) {
        return;
    }
    uploadEntry(gEntries[index]);
}

STextureRef* getStageTexture(const int32_t stage) {
    // A stage out of range is treated like one with nothing selected: index 0 and an empty name.
    const int32_t index = stage >= 0 && stage < kTextureStages ? gStageEntry[stage] : 0;
    gStageTextureRef.tag = kTextureRefTag;
    gStageTextureRef.index = index;
    std::snprintf(gStageTextureRef.name, sizeof(gStageTextureRef.name), "%s",
                  index > 0 && index < gCapacity ? gEntries[index].name : "");
    return &gStageTextureRef;
}

namespace {

void findCachedTextureFrom(STextureRef* const iterator, const int32_t first) {
    // Starts at 1 to leave out the reserved slot, and passes over slots that were released and
    // have no name.
    for (int32_t i = first < 1 ? 1 : first; i < gCount; ++i) {
        if (gEntries[i].name[0] != '\0') {
            std::snprintf(iterator->name, sizeof(iterator->name), "%s", gEntries[i].name);
            iterator->index = i;
            return;
        }
    }
    *iterator = STextureRef{};
    // Marks the end together with the blank name. The value is beyond any real count, yet leaves
    // room for the + 1 in findNextCachedTexture, so asking again stays at the end without
    // overflow.
    iterator->index = 0x7ffffff0;
}

}  // namespace

void findFirstCachedTexture(STextureRef* const iterator) {
    findCachedTextureFrom(iterator, 1);
}

void findNextCachedTexture(STextureRef* const iterator) {
    findCachedTextureFrom(iterator, iterator->index + 1);
}

void reportTextureMemory(char* const buffer, const size_t size) {
    int64_t sum = 0;
    for (int32_t i = 1; i < gCount; ++i) {
        const STextureEntry& entry = gEntries[i];
        // Counts plain paletted textures whose latest selection was in this frame and on stage 0;
        // one selected on another stage afterwards drops out.
        if (entry.type == kTextureTypePaletted && entry.lastFrame == CMini3D::frameCount && entry.lastStage == 0 &&
            entry.name[0] != '\0') {
            sum += static_cast<int64_t>(entry.width) * entry.height;
        }
    }
    // Whole kilobytes, rounded down: one 256 x 256 texture counts as 64.
    const int32_t kb = static_cast<int32_t>(sum / 1024);
    // The maximum covers only the moments at which this function was called.
    if (kb > gLargestFrameMemory) {
        gLargestFrameMemory = kb;
    }
    std::snprintf(buffer, size, "8-bit texture memory used stage 0 : %dKB  max : %dKB", kb, gLargestFrameMemory);
}

uint32_t packColor16(const int32_t r, const int32_t g, const int32_t b) {
    const auto channel = [](const int32_t value, const int32_t divisor, const int32_t shift) {
        // Each channel is reduced by its scale and moved to its place: with scale 8 and shift 11,
        // 255 becomes 31 << 11. A scale of 0 leaves the value as it is instead of dividing by
        // zero.
        return static_cast<uint32_t>(divisor > 0 ? value / divisor : value) << shift;
    };
    return channel(r, redScale, redShift) | channel(g, greenScale, greenShift) | channel(b, blueScale, blueShift);
}

void setMultiTextureBlend(const int32_t mode) {
    // The mode is recorded even if the driver cannot set it.
    gMultiTextureBlendMode = mode;
    if (APIDLLsetMultiTextureBlend != nullptr) {
        APIDLLsetMultiTextureBlend(mode);
    }
}

void setTextureClamp(const int32_t a, const int32_t b, const int32_t c) {
    if (hardwareActive != 0 && APIDLLsetTextureClamp != nullptr) {
        APIDLLsetTextureClamp(a, b, c);
    }
}

void beginRenderToTexture(const int32_t target) {
    // Fatal here, whereas the other render-target calls simply do nothing when the driver lacks
    // the function.
    if (APIDLLbeginRenderToTexture == nullptr) {
        FATAL_ERROR("Need DX8 driver to render to texture");
    }
    APIDLLbeginRenderToTexture(target);
    renderingToTexture = 1;
}

void endRenderToTexture() {
    if (APIDLLendRenderToTexture != nullptr) {
        APIDLLendRenderToTexture();
    }
    // Cleared in any case, so the flag cannot stay set after the end call.
    renderingToTexture = 0;
}

void selectRenderTexture(const int32_t target) {
    if (APIDLLselectRenderTexture != nullptr) {
        APIDLLselectRenderTexture(target);
    }
}

void copyBackBufferToRenderTexture(const int32_t target) {
    if (APIDLLcopyBackBufferToRenderTexture != nullptr) {
        APIDLLcopyBackBufferToRenderTexture(target);
    }
}

void beginCubeMapRender(const int32_t a, const int32_t b) {
    if (APIDLLbeginCubeMapRender != nullptr) {
        APIDLLbeginCubeMapRender(a, b);
    }
    // Set with or without driver support, and cleared the same way by endCubeMapRender.
    renderingCubeMap = 1;
}

void endCubeMapRender() {
    if (APIDLLendCubeMapRender != nullptr) {
        APIDLLendCubeMapRender();
    }
    renderingCubeMap = 0;
}

void selectCubeTexture(const int32_t a, const int32_t b) {
    if (APIDLLselectCubeTexture != nullptr) {
        APIDLLselectCubeTexture(a, b);
    }
}

// Reads six 32-bit words. The first must be the known version, and the other five come back as
// type, width, height, flags and mip level count. On failure the output is left untouched.
bool readTexHeader(int32_t header[5], CInStream* const in) {
    uint8_t bytes[24];
    if (!readExactly(*in, bytes, sizeof(bytes))) {
        return false;
    }
    const auto word = [&bytes](const int32_t i) {
        // Lowest byte first, whatever the machine's own order: 00 01 00 00 gives 256. The work is
        // done unsigned because shifting a high byte into the sign bit of an int is to be avoided.
        return static_cast<int32_t>(static_cast<uint32_t>(bytes[i * 4]) | static_cast<uint32_t>(bytes[i * 4 + 1]) << 8 |
                                    static_cast<uint32_t>(bytes[i * 4 + 2]) << 16 |
                                    static_cast<uint32_t>(bytes[i * 4 + 3]) << 24);
    };
    if (word(0) != kTexFileVersion) {
        return false;
    }
    for (int32_t i = 0; i < 5; ++i) {
        header[i] = word(i + 1);
    }
    return true;
}

// The entry must have been released beforehand, as its buffer pointers are overwritten without
// being freed. True can also mean an unsupported format, in which case the entry is left empty.
bool loadOptimizedTexture(STextureEntry* const entry, const char* const name, CInStream* const in) {
    int32_t header[5];
    if (!readTexHeader(header, in)) {
        return legacyOrCorrupt(entry, name);
    }
    entry->type = header[0];
    entry->width = header[1];
    entry->height = header[2];
    entry->flags = static_cast<uint32_t>(header[3]);
    entry->mipLevels = header[4];
    // Sizes beyond what any card takes, and more levels than halving the smaller side allows, make
    // the data corrupt.
    if (!isPowerOfTwoUpTo(entry->width, kMaxTextureSize) || !isPowerOfTwoUpTo(entry->height, kMaxTextureSize) ||
        entry->mipLevels < 0 || entry->mipLevels > maxMipLevels(entry->width, entry->height)) {
        return legacyOrCorrupt(entry, name);
    }
    const bool dropTop = entry->mipLevels > 0 && textureDetail == 0;
    // At the lowest detail the top level is skipped and the next one takes its place: 256 x 256
    // with 5 levels becomes 128 x 128 with 4. A file without further levels keeps its size.
    if (dropTop) {
        entry->mipLevels -= 1;
        entry->width /= 2;
        entry->height /= 2;
    }
    const char* const formatName = texFormatName(entry->type);
    char line[256];
    const int32_t used = std::snprintf(line, sizeof(line), "TEXTURE: Loading '%.*s': %dx%d ", kTextureNameSize, name, entry->width,
                                       entry->height);
    if (formatName != nullptr) {
        // The line is joined in one buffer. With the name capped at 64 characters, the first part
        // cannot fill its 256 bytes, so the remaining size stays positive.
        std::snprintf(line + used, sizeof(line) - static_cast<size_t>(used), "%s", formatName);
    } else {
        std::snprintf(line + used, sizeof(line) - static_cast<size_t>(used), "unknown format %d", entry->type);
    }
    debugPrint(line);
    if (entry->mipLevels > 0) {
        debugPrintf(" %d miplevels\n", entry->mipLevels);
    } else {
        debugPrint("\n");
    }
    const int32_t index = static_cast<int32_t>(entry - gEntries);
    // An entry inside the cache is also entered in the name lookup; one held elsewhere gets just
    // the name field.
    if (gEntries != nullptr && index >= 0 && index < gCapacity) {
        nameEntry(index, name);
    } else {
        std::snprintf(entry->name, sizeof(entry->name), "%.*s", kTextureNameSize - 1, name);
    }
    // An older card texture could have another size or format, so it is dropped and a new one made
    // from the header values.
    freeCardTexture(*entry);
    if (hardwareActive != 0) {
        allocateCardTexture(*entry);
    }
    const int64_t texels = levelTexels(entry->width, entry->height, entry->mipLevels);
    if (texels < 0) {
        return legacyOrCorrupt(entry, name);
    }
    // Texels of the level that is kept, a quarter of the dropped one. For 256 x 256 reduced to 128
    // x 128 this is 16384, so the skipped level takes 4 * 16384 bytes at 8 bits and 16 * 16384 at
    // 32.
    const int64_t dropped = static_cast<int64_t>(entry->width) * entry->height;
    const char* const outOfMemory = "STextureEntry::loadOptimized - Out of memory";
    bool complete = true;
    if (entry->type == kTextureTypePaletted || entry->type == kTextureTypeOpacityMap ||
        entry->type == kTextureTypePalette32) {
        entry->palette = allocateOrDie(1024, outOfMemory);
        // From here on a failed read or seek clears the flag, which stops the later steps and
        // leads to the common cleanup at the end.
        complete = readExactly(*in, entry->palette, 768);
        if (complete && entry->type == kTextureTypePalette32) {
            complete = readExactly(*in, entry->palette + 768, 256);
        } else {
            // Formats without the extra 256 palette bytes get 255 there, so the block is filled
            // for each of the three types.
            std::memset(entry->palette + 768, 255, 256);
        }
        if (complete && dropTop) {
            complete = in->seek(static_cast<int32_t>(4 * dropped), 1) != 0;
        }
        if (complete) {
            entry->pixels = allocateOrDie(static_cast<size_t>(texels), outOfMemory);
            // The remaining levels lie one after the other, largest first, and are read as a
            // single block.
            complete = readExactly(*in, entry->pixels, texels);
        }
        if (complete && entry->type == kTextureTypeOpacityMap) {
            if (dropTop) {
                // The opacity map has the same levels as the indices, so its own top level must be
                // skipped as well.
                complete = in->seek(static_cast<int32_t>(4 * dropped), 1) != 0;
            }
            if (complete) {
                entry->opacity = allocateOrDie(static_cast<size_t>(texels), outOfMemory);
                complete = readExactly(*in, entry->opacity, texels);
            }
        }
    } else if (entry->type == kTextureTypeTrueColour) {
        if (dropTop) {
            complete = in->seek(static_cast<int32_t>(16 * dropped), 1) != 0;
        }
        if (complete) {
            entry->pixels = allocateOrDie(static_cast<size_t>(texels) * 4, outOfMemory);
            complete = readExactly(*in, entry->pixels, texels * 4);
        }
    } else {
        debugPrintf("TEXTURE: WARNING - type %d for '%.*s' not supported on this platform\n", entry->type, kTextureNameSize, name);
        releaseEntry(*entry);
        // True keeps selectTexture from trying the image file; it sees the empty type and selects
        // nothing. As the name is released too, the next selection tries the file again.
        return true;
    }
    if (!complete) {
        return legacyOrCorrupt(entry, name);
    }
    uploadEntry(*entry);
    return true;
}

bool loadTexFile(STextureEntry* const entry, const char* const name) {
    // The name is still needed after this, so it must not be the entry's own name field.
    releaseEntry(*entry);
    char texName[kMaxPath];
    std::snprintf(texName, sizeof(texName), "%s", name);
    changeExtension(texName, ".tex");
    CInStreamFile in;
    if (in.open("art", texName, 1) == 0) {
        return false;
    }
    return loadOptimizedTexture(entry, name, &in);
}

bool loadTextureFromPackage(const char* const name, CInStream* const in) {
    STextureRef ref{kTextureRefTag, 0, {}};
    std::snprintf(ref.name, sizeof(ref.name), "%s", name);
    int32_t index = findTextureEntry(&ref);
    // An entry already holding this name is reused, so that the name does not occur twice in the
    // cache.
    if (index == 0) {
        index = allocTextureEntry();
    }
    // Needed for the reused entry, whose old buffers would otherwise be lost. If loading then
    // fails, the old texture is gone as well.
    releaseEntry(gEntries[index]);
    return loadOptimizedTexture(&gEntries[index], name, in);
}

int packageHandler_tex(const uint32_t tag, const char* const name, CInStream* const stream) {
    (void)tag;
    return loadTextureFromPackage(name, stream) ? 1 : 0;
}

void cacheTextureAtFullSize(STextureRef* const ref, const char* const fileName) {
    // Without a file name this is an ordinary selection by the reference's own name.
    if (fileName == nullptr) {
        selectTexture(ref, 0);
        return;
    }
    if (useAGPFlag != 0) {
        // The reference takes on the file name here, and the texture is loaded the usual way,
        // without doubling.
        std::snprintf(ref->name, sizeof(ref->name), "%s", fileName);
        selectTexture(ref, 0);
        return;
    }
    // The file has no header, so the side is found from its length: 4096 bytes are 64 x 64 indices
    // of one byte each.
    const int64_t length = getFileSize("art", fileName);
    int32_t n = 0;
    if (length == 4096) {
        n = 64;
    } else if (length == 16384) {
        n = 128;
    } else if (length == 65536) {
        n = 256;
    } else {
        FATAL_ERROR("cacheTextureAtFullSize - %s is not a 64, 128, or 256 texture", fileName);
    }
    const char* const outOfMemory = "cacheTextureAtFullSize - Out of memory";
    const size_t count = static_cast<size_t>(n) * n;
    uint8_t* const indices = allocateOrDie(count, outOfMemory);
    {
        // The extra braces close each stream before the next file is opened.
        CInStreamFile in("art", fileName, 1);
        if (in.isOpen() == 0 || !readExactly(in, indices, static_cast<int64_t>(count))) {
            std::free(indices);
            FATAL_ERROR("cacheTextureAtFullSize - Can't open texture %s, but for some reason, I got it's length",
                        ref->name);
        }
    }
    char base[kMaxPath];
    splitPath(fileName, nullptr, nullptr, base, nullptr);
    char sideName[kMaxPath + 8];
    uint8_t* const palette = allocateOrDie(768, outOfMemory);
    std::snprintf(sideName, sizeof(sideName), "%s.ACT", base);
    {
        CInStreamFile act("art", sideName, 1);
        // The palette is required and comes from the file with the same base name; a missing or
        // short one is fatal.
        if (act.isOpen() == 0 || !readExactly(act, palette, 768)) {
            std::free(indices);
            std::free(palette);
            FATAL_ERROR("cacheTextureAtFullSize - Can't open %s", sideName);
        }
    }
    uint8_t* sourceOpacity = nullptr;
    std::snprintf(sideName, sizeof(sideName), "%s.OPA", base);
    {
        CInStreamFile opa("art", sideName, 1);
        if (opa.isOpen() != 0) {
            sourceOpacity = allocateOrDie(count, outOfMemory);
            // The opacity file is optional. If it is too short it is dropped and the texture is
            // made without opacity.
            if (!readExactly(opa, sourceOpacity, static_cast<int64_t>(count))) {
                std::free(sourceOpacity);
                sourceOpacity = nullptr;
            }
        }
    }
    const int32_t doubled = n * 2;
    const auto grow = [n, doubled, outOfMemory](const uint8_t* const source) {
        uint8_t* const out = allocateOrDie(static_cast<size_t>(doubled) * doubled, outOfMemory);
        for (int32_t i = 0; i < n; ++i) {
            for (int32_t j = 0; j < n; ++j) {
                const uint8_t value = source[i * n + j];
                // Each texel becomes a 2 x 2 block: source row 1, column 2 fills rows 2 and 3,
                // columns 4 and 5. Values are repeated, not blended, since the mean of two palette
                // indices is not a colour between them.
                out[(2 * i) * doubled + 2 * j] = value;
                out[(2 * i) * doubled + 2 * j + 1] = value;
                out[(2 * i + 1) * doubled + 2 * j] = value;
                out[(2 * i + 1) * doubled + 2 * j + 1] = value;
            }
        }
        return out;
    };
    uint8_t* const pixels = grow(indices);
    uint8_t* const opacity = sourceOpacity != nullptr ? grow(sourceOpacity) : nullptr;
    // Only the small source buffers are freed; the doubled ones and the palette pass to the cache
    // with the call below.
    std::free(indices);
    std::free(sourceOpacity);
    setMemoryTexture8(ref, doubled, pixels, palette, opacity);
}

bool isValidTextureImage(const CImageFile& image) {
    // Width and height are tested separately, so the image need not be square.
    // checkTextureDimensions sets stricter rules.
    return isPowerOfTwoUpTo(image.width, 1024) && isPowerOfTwoUpTo(image.height, 1024);
}

bool checkTextureDimensions(const int32_t width, const int32_t height, char* const message, const size_t messageSize) {
    const char* reason = nullptr;
    char range[64];
    // 1 << 30 is the largest power of two in an int32_t, so this step judges nothing but the power
    // of two and leaves the size range to the next test with its own message.
    if (!isPowerOfTwoUpTo(width, 1 << 30) || !isPowerOfTwoUpTo(height, 1 << 30)) {
        reason = "must be a power of 2";
    } else if (width < 8 || width > 1024 || height < 8 || height > 1024) {
        std::snprintf(range, sizeof(range), "must be from %d ... %d", 8, 1024);
        reason = range;
    } else if (width != height && width < 128 && width < height) {
        // Refuses 64 x 128, but lets 128 x 256 through, as its width is not below 128.
        reason = "must have width greater than height (if width is less than 128)";
    } else if (width != height && height < 64 && width != 2 * height) {
        // With a height of 32 only widths of 32 and 64 pass, so 128 x 32 is refused.
        reason = "width must be exactly twice the height (if height is less than 64)";
    }
    if (reason == nullptr) {
        return true;
    }
    // The message is optional: callers that need just the answer can pass null or a size of 0.
    if (message != nullptr && messageSize > 0) {
        std::snprintf(message, messageSize, "%s", reason);
    }
    return false;
}
