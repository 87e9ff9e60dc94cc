// The null back end: records the calls it is given and answers what the tests ask of it.
#include "renderers/null/vyxnull.h"

#include "engine/SWorkVertex.h"
#include "renderers/common/backEnd.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>

namespace {

// APIDLLbuildCardList copies this text into the caller's buffer, so the constant itself is not
// handed out.
constexpr const char* kCardName = "Null renderer";
// Environment variable that APIDLLinit reads when options().dumpFolder is still empty. A folder
// set through the options therefore wins over the environment.
constexpr const char* kDumpFolderVariable = "VYX_NULL_DUMP";

// Own copies of the arrays an entry pointed to, so a test can read them after the caller has freed
// or changed its own. All stay empty between allocateTexture and the first successful
// uploadTexture.
struct STexture {
    int32_t type = 0;
    std::vector<uint8_t> texels;
    std::vector<uint8_t> palette;
    std::vector<uint8_t> opacity;
};

// Its address is the handle given to the program. SState::windows owns it, and it is deleted by
// APIDLLdestroyWindow or releaseAll.
struct SBackEndWindow {
    int32_t number;
    int32_t width;
    int32_t height;
};

// These limits serve the range checks alone; no pixels are kept for render textures or cube faces.
constexpr int32_t kRenderTextures = 16;
constexpr int32_t kCubeMaps = 4;
constexpr int32_t kCubeFaces = 6;

// Everything the exports write and the vyxnull accessors read. APIDLLkill drops the resources but
// leaves the log, the options and the handle counters, so a test can still inspect them;
// vyxnull::reset puts those back as well.
struct SState {
    vyxnull::SOptions options;
    std::vector<std::string> calls;
    std::vector<vyxnull::SListCall> lists;
    bool initialised = false;
    SRendererInitRecord record = {};
    int32_t windowMode = 0;
    // Guards the work on the frame. APIDLLrestoreVideoMode clears this flag alone, so the sizes
    // and the pixels of the last mode can still be read after it.
    bool modeSet = false;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bits = 0;
    // The caller's table of row pointers, borrowed from APIDLLsetVideoMode2. It needs room for
    // height entries and must outlive the mode, because each successful lock writes into it.
    uint8_t** rows = nullptr;
    // One 32-bit value per pixel in either colour depth, rows from the top down with no padding;
    // blue is in the lowest byte, then green, then red.
    std::vector<uint32_t> backBuffer;
    // The 5-6-5 copy the program writes to while a 16-bit mode is locked. It is empty in a 32-bit
    // mode.
    std::vector<uint16_t> lent16;
    // True from a successful lendRows until APIDLLunlockFrame, a new mode or releaseAll. A second
    // lock, drawPixels and the start of a pass are refused meanwhile.
    bool locked = false;
    int32_t frames = 0;
    int32_t card = 0;
    std::map<uintptr_t, STexture> textures;
    // Handles start at 1 because 0 is what APIDLLallocateTexture returns on failure. Freeing a
    // texture does not bring its number back.
    uintptr_t nextTexture = 1;
    std::map<uintptr_t, std::vector<uint8_t>> vertexBuffers;
    uintptr_t nextVertexBuffer = 1;
    // Maps a handle to the vertex count it was made with; the mesh data itself is not kept.
    std::map<uintptr_t, int32_t> optimizedMeshes;
    uintptr_t nextOptimizedMesh = 1;
    // The bones of the latest APIDLLrenderVertexBufferBone call, 12 floats each.
    std::vector<float> boneBlock;
    std::vector<SBackEndWindow*> windows;
    int32_t nextWindowNumber = 1;
    uint8_t palette[768] = {};
    uint16_t paletteTo16[256] = {};
    vyxnull::SRenderState render;
};

// A function-local static is built on first use, so the exports can be called before this file's
// other statics would be ready. Nothing locks the later accesses, so calls must not overlap across
// threads.
SState& state() {
    static SState instance;
    return instance;
}

// Joins the name and the arguments with single spaces in decimal: record("clear", {1, 255}) logs
// "clear 1 255". The 64-bit type lets a uint32_t colour with its top bit set print as a positive
// number.
void record(const char* const name, const std::initializer_list<int64_t> arguments = {}) {
    std::string call = name;
    for (const int64_t argument : arguments) {
        call += ' ';
        call += std::to_string(argument);
    }
    state().calls.push_back(call);
}

// A call with float arguments, each as the shortest "%g".
void recordFloats(const char* const name, const std::initializer_list<double> arguments) {
    std::string call = name;
    for (const double argument : arguments) {
        char text[32];
        // Six significant digits at most, so 1.0 logs as " 1", 0.5 as " 0.5" and 1000000.0 as "
        // 1e+06". Expected strings in tests must use these forms.
        std::snprintf(text, sizeof(text), " %g", argument);
        call += text;
    }
    state().calls.push_back(call);
}

// A back-end window's number in the calls: 0 for null, -1 for a handle never made here.
int64_t windowNumber(const void* const handle) {
    if (handle == nullptr) {
        return 0;
    }
    // The handle is compared by address and not dereferenced, so a pointer that came from
    // elsewhere can be passed here.
    for (const SBackEndWindow* const window : state().windows) {
        if (window == handle) {
            return window->number;
        }
    }
    return -1;
}

// Copies a list of count vertices of the given size and, when given, its triangles' indices.
vyxnull::SListCall& recordList(const char* const name, const void* const vertices, const size_t vertexSize,
                               const int32_t count, const uint16_t* const indices, const int32_t triangles,
                               const int32_t flags) {
    // Indexed lists log three numbers and the rest two: 4 vertices, 2 triangles and flags 0 give
    // "polyList 4 2 0", while 4 dots give "dotListD3DL 4 0". A null index pointer also selects the
    // short form, whatever the triangle count.
    if (indices != nullptr) {
        record(name, {count, triangles, flags});
    } else {
        record(name, {count, flags});
    }
    vyxnull::SListCall call;
    call.name = name;
    call.count = count;
    call.triangles = triangles;
    call.flags = flags;
    if (vertices != nullptr && count > 0) {
        // Kept as raw bytes, since one function serves several vertex types; vertexSize must be
        // the size of the type the caller passes.
        const auto* const bytes = static_cast<const uint8_t*>(vertices);
        call.vertices.assign(bytes, bytes + vertexSize * static_cast<size_t>(count));
    }
    if (indices != nullptr && triangles > 0) {
        // Three indices to a triangle, so 2 triangles copy 6 values.
        call.indices.assign(indices, indices + static_cast<size_t>(triangles) * 3);
    }
    state().lists.push_back(std::move(call));
    // The reference points into the vector, so callers must fill in their extra fields before
    // another list is recorded or the lists are cleared.
    return state().lists.back();
}

// The whole frame is the viewport of a new mode.
void setFullViewport() {
    SState& s = state();
    // Just the four edges are reset; the depth range in viewport[4] and viewport[5] keeps its last
    // values.
    s.render.viewport[0] = 0.0f;
    s.render.viewport[1] = 0.0f;
    s.render.viewport[2] = static_cast<float>(s.width);
    s.render.viewport[3] = static_cast<float>(s.height);
}

// The viewport's pixels inside the frame.
struct SPixelRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// Turns the viewport's float edges into whole pixel edges, clamped to the frame and then
// truncated. In a frame 640 wide, -10 becomes 0, 100.7 becomes 100 and 700 becomes 640.
SPixelRect viewportPixels() {
    const SState& s = state();
    const float* const viewport = s.render.viewport;
    const auto inside = [](const float value, const int32_t limit) {
        return static_cast<int32_t>(std::clamp(value, 0.0f, static_cast<float>(limit)));
    };
    return SPixelRect{inside(viewport[0], s.width), inside(viewport[1], s.height), inside(viewport[2], s.width),
                      inside(viewport[3], s.height)};
}

// Shared by APIDLLkill and vyxnull::reset. The windows are raw owning pointers and must be deleted
// before their list is cleared. The handle counters are left alone, so numbers given out after a
// kill do not repeat earlier ones.
void releaseAll() {
    SState& s = state();
    for (SBackEndWindow* const window : s.windows) {
        delete window;
    }
    s.windows.clear();
    s.textures.clear();
    s.vertexBuffers.clear();
    s.optimizedMeshes.clear();
    s.boneBlock.clear();
    s.backBuffer.clear();
    s.lent16.clear();
    // Must fall together with the buffers: with the flag still set, a clear or a lock would index
    // an empty back buffer.
    s.modeSet = false;
    s.locked = false;
    // The table belongs to the program and may be gone after a kill, so the pointer is forgotten,
    // not freed.
    s.rows = nullptr;
}

// Points the program's frame rows into the back buffer, in the mode's format.
int32_t lendRows() {
    SState& s = state();
    // A refusal leaves the program's row table as it was. A lockResult of 0 lets a test play a
    // failing lock.
    if (!s.modeSet || s.locked || s.rows == nullptr || s.options.lockResult == 0) {
        return 0;
    }
    const size_t width = static_cast<size_t>(s.width);
    for (int32_t y = 0; y < s.height; ++y) {
        // Index of the row's first pixel: in a mode 640 wide, row 2 starts at 1280.
        const size_t first = static_cast<size_t>(y) * width;
        if (s.bits == 16) {
            for (size_t x = 0; x < width; ++x) {
                // A 16-bit program cannot write to the 32-bit buffer directly, so the frame is
                // packed here at lock time. What it writes reaches the back buffer when
                // APIDLLunlockFrame unpacks the copy.
                s.lent16[first + x] = backend::to565(s.backBuffer[first + x]);
            }
            s.rows[y] = reinterpret_cast<uint8_t*>(&s.lent16[first]);
        } else {
            // In 32-bit modes the rows point straight into the back buffer, so writes land at once
            // and the unlock has nothing to copy.
            s.rows[y] = reinterpret_cast<uint8_t*>(&s.backBuffer[first]);
        }
    }
    s.locked = true;
    return 1;
}

// A pass needs a frame to come back to, and none while the program holds the frame's rows.
bool canBeginPass() {
    const SState& s = state();
    return s.options.renderTargetResult != 0 && s.modeSet && !s.locked;
}

// Writes the back buffer as an uncompressed 24-bit TGA, top row first.
void dumpFrame() {
    SState& s = state();
    if (s.options.dumpFolder.empty()) {
        return;
    }
    char name[32];
    // Numbered by the frame counter, which APIDLLtoggle raises before the dump, so the first file
    // after a reset is frame00001.tga.
    std::snprintf(name, sizeof(name), "/frame%05d.tga", s.frames);
    FILE* const file = std::fopen((s.options.dumpFolder + name).c_str(), "wb");
    // A folder that does not exist or cannot be written skips the dump quietly; the toggle still
    // succeeds.
    if (file == nullptr) {
        return;
    }
    uint8_t header[18] = {};
    // Image type 2 is uncompressed true colour.
    header[2] = 2;
    // Width and height are 16-bit values, low byte first: 640 is 0x0280 and is stored as 0x80,
    // 0x02.
    header[12] = static_cast<uint8_t>(s.width & 0xFF);
    header[13] = static_cast<uint8_t>(s.width >> 8);
    header[14] = static_cast<uint8_t>(s.height & 0xFF);
    header[15] = static_cast<uint8_t>(s.height >> 8);
    header[16] = 24;
    // Bit 5 marks the first row as the top one. Without it a reader would show the picture upside
    // down, since TGA counts from the bottom by default.
    header[17] = 0x20;
    std::fwrite(header, 1, sizeof(header), file);
    std::vector<uint8_t> row(static_cast<size_t>(s.width) * 3);
    for (int32_t y = 0; y < s.height; ++y) {
        for (int32_t x = 0; x < s.width; ++x) {
            const uint32_t pixel = s.backBuffer[static_cast<size_t>(y) * static_cast<size_t>(s.width) + x];
            // TGA wants blue, green, red, which is the pixel's own order from the low byte up:
            // 0x00112233 is written as 33 22 11.
            row[static_cast<size_t>(x) * 3] = static_cast<uint8_t>(pixel);
            row[static_cast<size_t>(x) * 3 + 1] = static_cast<uint8_t>(pixel >> 8);
            row[static_cast<size_t>(x) * 3 + 2] = static_cast<uint8_t>(pixel >> 16);
        }
        std::fwrite(row.data(), 1, row.size(), file);
    }
    std::fclose(file);
}

// Texels of every level of an entry.
size_t texelCount(const STextureEntry& entry) {
    size_t count = 0;
    // The bound is inclusive, so mipLevels 0 counts the base level alone. A 4 by 4 entry with
    // mipLevels 2 gives 16 + 4 + 1 = 21.
    for (int32_t level = 0; level <= entry.mipLevels; ++level) {
        const int32_t width = entry.width >> level;
        const int32_t height = entry.height >> level;
        // Counting ends once either side shifts down to zero; sides are not held at 1. A 4 by 1
        // entry therefore counts 4 texels however many levels it names.
        if (width <= 0 || height <= 0) {
            break;
        }
        count += static_cast<size_t>(width) * static_cast<size_t>(height);
    }
    return count;
}

}  // namespace

VYX_RENDERER_EXPORTS_BEGIN

VYX_EXPORT int32_t APIDLLinit(plat::RendererHost* const window, SRendererInitRecord* const initRecord) {
    (void)window;
    // Logged before the checks, as in the other exports, so a refused call still shows up in
    // calls().
    record("init");
    SState& s = state();
    if (initRecord == nullptr || s.options.initResult == 0) {
        return 0;
    }
    // Copied because APIDLLsetVideoMode2 needs it later to report the pixel format, when the
    // caller's record may no longer exist.
    s.record = *initRecord;
    if (s.options.dumpFolder.empty()) {
        if (const char* const folder = std::getenv(kDumpFolderVariable)) {
            s.options.dumpFolder = folder;
        }
    }
    s.initialised = true;
    return 1;
}

// The log, the recorded lists and the options survive, so a test can check the shutdown itself.
// Windows, textures and modes are refused until the next successful APIDLLinit.
VYX_EXPORT void APIDLLkill() {
    record("kill");
    releaseAll();
    state().initialised = false;
}

// Ends a frame: counts it and dumps it when a folder is set. Without a mode it returns 0 and the
// counter does not move.
VYX_EXPORT int32_t APIDLLtoggle() {
    record("toggle");
    SState& s = state();
    if (!s.modeSet) {
        return 0;
    }
    ++s.frames;
    dumpFrame();
    return 1;
}

// Returns the flag last given to APIDLLsetWindowMode, 0 after a reset; the argument is just
// logged.
VYX_EXPORT int32_t APIDLLisInWindowMode(const int32_t value) {
    record("isInWindowMode", {value});
    return state().windowMode;
}

// The same loan as APIDLLlockFrame under another log name, so it too must be ended with
// APIDLLunlockFrame.
VYX_EXPORT int32_t APIDLLlockFrameForScreenshot() {
    record("lockFrameForScreenshot");
    return lendRows();
}

// Logged and nothing more: a later dump still writes the whole frame.
VYX_EXPORT void APIDLLsetDirtyRect(const int32_t left, const int32_t top, const int32_t right, const int32_t bottom) {
    record("setDirtyRect", {left, top, right, bottom});
}

VYX_EXPORT void APIDLLsetWindowMode(const int32_t windowModeFlag) {
    record("setWindowMode", {windowModeFlag});
    state().windowMode = windowModeFlag;
}

// Returns null before init, for an empty size or for a depth other than 16 or 32. The window gets
// no pixels of its own; its number is what identifies it in the log.
VYX_EXPORT void* APIDLLcreateWindow(const int32_t width, const int32_t height, const int32_t bitsPerPixel,
                                    uint8_t** const rows, plat::RendererHost* const window) {
    (void)rows;
    (void)window;
    record("createWindow", {width, height, bitsPerPixel});
    SState& s = state();
    if (!s.initialised || width <= 0 || height <= 0 || (bitsPerPixel != 16 && bitsPerPixel != 32)) {
        return nullptr;
    }
    SBackEndWindow* const created = new SBackEndWindow{s.nextWindowNumber++, width, height};
    s.windows.push_back(created);
    return created;
}

VYX_EXPORT void APIDLLdestroyWindow(void* const backEndWindow) {
    // The number has to be looked up before the delete, while the window is still in the list.
    // Null logs 0, an unknown handle logs -1, and neither removes anything.
    record("destroyWindow", {windowNumber(backEndWindow)});
    std::vector<SBackEndWindow*>& windows = state().windows;
    for (auto it = windows.begin(); it != windows.end(); ++it) {
        if (*it == backEndWindow) {
            delete *it;
            windows.erase(it);
            // The erase has invalidated the iterator, so the loop must not go on.
            return;
        }
    }
}

VYX_EXPORT int32_t APIDLLselectWindow(void* const backEndWindow, uint8_t** const rows) {
    (void)rows;
    const int64_t number = windowNumber(backEndWindow);
    record("selectWindow", {number});
    // Null counts as a valid choice, because windowNumber gives 0 for it; just an unknown handle
    // fails. The selection is not stored.
    return number >= 0 ? 1 : 0;
}

VYX_EXPORT int32_t APIDLLsetVideoMode2(const int32_t width, const int32_t height, const int32_t bitsPerPixel,
                                       uint8_t** const rows, void* const backEndWindow) {
    (void)backEndWindow;
    record("setVideoMode2", {width, height, bitsPerPixel});
    SState& s = state();
    // All checks come before the first change, so a refused mode leaves the previous one, its
    // pixels and its rows in place.
    if (!s.initialised || s.options.videoModeResult == 0 || width <= 0 || height <= 0 || rows == nullptr ||
        (bitsPerPixel != 16 && bitsPerPixel != 32)) {
        return 0;
    }
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    // A new mode starts black, even when it has the size of the old one.
    s.backBuffer.assign(pixels, 0);
    s.lent16.assign(bitsPerPixel == 16 ? pixels : 0, 0);
    s.width = width;
    s.height = height;
    s.bits = bitsPerPixel;
    s.rows = rows;
    // A loan from the previous mode ends here, since the assignments above may have moved the
    // memory its rows pointed into.
    s.locked = false;
    s.modeSet = true;
    // Reads s.width and s.height, so it must follow their assignment.
    setFullViewport();
    backend::reportPixelFormat(s.record, bitsPerPixel);
    return 1;
}

// Frame work is refused from here until the next APIDLLsetVideoMode2, but textures, vertex buffers
// and windows stay.
VYX_EXPORT void APIDLLrestoreVideoMode() {
    record("restoreVideoMode");
    state().modeSet = false;
}

// Scenes are logged but not tracked: draws are accepted outside a begin and end pair too.
VYX_EXPORT void APIDLLbeginScene() {
    record("beginScene");
}

VYX_EXPORT void APIDLLendScene() {
    record("endScene");
}

VYX_EXPORT int32_t APIDLLlockFrame() {
    record("lockFrame");
    return lendRows();
}

// Ends a loan made by either lock call and returns 0 when there is none. The flag is just logged.
VYX_EXPORT int32_t APIDLLunlockFrame(const int32_t flag) {
    record("unlockFrame", {flag});
    SState& s = state();
    if (!s.locked) {
        return 0;
    }
    if (s.bits == 16) {
        // The whole frame is unpacked, not just the pixels the program changed. Colours that 5-6-5
        // cannot hold therefore lose their low bits after a 16-bit lock and unlock, even if
        // nothing was drawn.
        for (size_t i = 0; i < s.lent16.size(); ++i) {
            s.backBuffer[i] = backend::from565(s.lent16[i]);
        }
    }
    s.locked = false;
    return 1;
}

// The entry is tested for null but not read; its contents arrive with APIDLLuploadTexture. Returns
// 0 on failure.
VYX_EXPORT uintptr_t APIDLLallocateTexture(STextureEntry* const entry) {
    record("allocateTexture");
    SState& s = state();
    if (!s.initialised || entry == nullptr) {
        return 0;
    }
    const uintptr_t texture = s.nextTexture++;
    s.textures[texture] = STexture{};
    return texture;
}

VYX_EXPORT void APIDLLselectTexture(const uintptr_t texture, const int32_t stage) {
    record("selectTexture", {static_cast<int64_t>(texture), stage});
}

VYX_EXPORT void APIDLLuploadTexture(const uintptr_t texture, STextureEntry* const entry) {
    record("uploadTexture", {static_cast<int64_t>(texture)});
    const auto found = state().textures.find(texture);
    // An unknown handle or missing pixels leaves the texture's earlier contents untouched, and the
    // call is visible in the log alone.
    if (found == state().textures.end() || entry == nullptr || entry->pixels == nullptr) {
        return;
    }
    STexture& held = found->second;
    // The entry's pixels must hold all counted levels back to back, because they are copied as one
    // block.
    const size_t texels = texelCount(*entry);
    // Four bytes for a true colour texel, one for the other types. The 21 texels of a 4 by 4 entry
    // with two more levels take 84 bytes or 21.
    const size_t texelBytes = entry->type == kTextureTypeTrueColour ? 4 : 1;
    held.type = entry->type;
    held.texels.assign(entry->pixels, entry->pixels + texels * texelBytes);
    // 256 colours of four bytes make 1024, of three bytes 768.
    const size_t paletteBytes = entry->type == kTextureTypePalette32 ? 1024 : 768;
    // Cleared before the type is tested, so uploading true colour over a paletted texture does not
    // leave the old palette behind.
    held.palette.clear();
    if (entry->type != kTextureTypeTrueColour && entry->palette != nullptr) {
        held.palette.assign(entry->palette, entry->palette + paletteBytes);
    }
    held.opacity.clear();
    if (entry->type == kTextureTypeOpacityMap && entry->opacity != nullptr) {
        // One opacity byte per texel over all levels, so the array must be as long as the texel
        // count.
        held.opacity.assign(entry->opacity, entry->opacity + texels);
    }
}

// An unknown handle is logged and otherwise ignored, and so is a second free of the same one.
VYX_EXPORT void APIDLLfreeTexture(const uintptr_t texture) {
    record("freeTexture", {static_cast<int64_t>(texture)});
    state().textures.erase(texture);
}

// Drops every texture still held.
VYX_EXPORT void APIDLLresetTextureCache() {
    record("resetTextureCache");
    state().textures.clear();
}

VYX_EXPORT void APIDLLclear(const int32_t flags, const uint32_t colour) {
    record("clear", {flags, colour});
    SState& s = state();
    // Clears without the colour flag are just logged, as no other buffer is kept here.
    if (!s.modeSet || (flags & kRendererClearColour) == 0) {
        return;
    }
    // Like a Direct3D clear, only the viewport's pixels.
    const SPixelRect rect = viewportPixels();
    // The right and bottom edges are exclusive: a viewport of 10, 5, 20, 8 in a larger frame fills
    // rows 5 to 7, ten pixels each.
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        const size_t row = static_cast<size_t>(y) * static_cast<size_t>(s.width);
        std::fill(s.backBuffer.begin() + static_cast<std::ptrdiff_t>(row + static_cast<size_t>(rect.left)),
                  s.backBuffer.begin() + static_cast<std::ptrdiff_t>(row + static_cast<size_t>(rect.right)),
                  colour & 0x00FFFFFF);
    }
}

// Either table may be null, which keeps the one already held. A table that is given must be full
// size: 768 bytes of palette, 256 entries of 16 bits.
VYX_EXPORT void APIDLLsetColorTable16(const uint8_t* const palette, const uint16_t* const paletteTo16) {
    record("setColorTable16");
    SState& s = state();
    if (palette != nullptr) {
        std::memcpy(s.palette, palette, sizeof(s.palette));
    }
    if (paletteTo16 != nullptr) {
        std::memcpy(s.paletteTo16, paletteTo16, sizeof(s.paletteTo16));
    }
}

VYX_EXPORT void APIDLLselectCard(const int32_t card) {
    record("selectCard", {card});
    state().card = card;
}

// Fails just when there is nowhere to write the count. The count comes from the options and need
// not match the single name filled in, so a test can report no card or several.
VYX_EXPORT int32_t APIDLLbuildCardList(int32_t* const cardCount, char* const nameBuffer,
                                       const int32_t nameBufferBytes, const char** const names,
                                       const int32_t nameCapacity, void* const table3, const int32_t table3Bytes,
                                       void* const table4, const int32_t table4Bytes) {
    record("buildCardList");
    if (cardCount == nullptr) {
        return 0;
    }
    if (nameBuffer != nullptr && nameBufferBytes > 0) {
        // A short buffer gets a cut but terminated name.
        std::snprintf(nameBuffer, static_cast<size_t>(nameBufferBytes), "%s", kCardName);
        if (names != nullptr && nameCapacity > 0) {
            // Points into the caller's own buffer, so the name lives as long as that buffer does.
            names[0] = nameBuffer;
        }
    }
    if (table3 != nullptr && table3Bytes > 0) {
        std::memset(table3, 0, static_cast<size_t>(table3Bytes));
    }
    if (table4 != nullptr && table4Bytes > 0) {
        std::memset(table4, 0, static_cast<size_t>(table4Bytes));
    }
    *cardCount = state().options.reportedCardCount;
    return 1;
}

// 0: the number of textures held.
VYX_EXPORT int32_t APIDLLgetTextureInfo(const int32_t value) {
    record("getTextureInfo", {value});
    return value == 0 ? static_cast<int32_t>(state().textures.size()) : 0;
}

VYX_EXPORT void APIDLLvideoSave() {
    record("videoSave");
}

VYX_EXPORT void APIDLLvideoRestore() {
    record("videoRestore");
}

// The edges are kept exactly as given, even outside the frame; viewportPixels clamps them when a
// clear needs pixels. The third and fourth values are edges, not a width and height.
VYX_EXPORT void APIDLLsetViewport(const float left, const float top, const float right, const float bottom,
                                  const float nearDepth, const float farDepth) {
    recordFloats("setViewport", {left, top, right, bottom, nearDepth, farDepth});
    float* const viewport = state().render.viewport;
    viewport[0] = left;
    viewport[1] = top;
    viewport[2] = right;
    viewport[3] = bottom;
    viewport[4] = nearDepth;
    viewport[5] = farDepth;
}

VYX_EXPORT void APIDLLsetLightConstants(const float constant1, const float constant2, const float constant3,
                                        const float alpha) {
    recordFloats("setLightConstants", {constant1, constant2, constant3, alpha});
    float* const constants = state().render.lightConstants;
    constants[0] = constant1;
    constants[1] = constant2;
    constants[2] = constant3;
    constants[3] = alpha;
}

// A null direction logs two numbers in place of five and changes no state.
VYX_EXPORT void APIDLLsetLightVector(const float* const direction, const float intensity, const int32_t light) {
    if (direction == nullptr) {
        recordFloats("setLightVector", {intensity, static_cast<double>(light)});
        return;
    }
    recordFloats("setLightVector", {direction[0], direction[1], direction[2], intensity, static_cast<double>(light)});
    // There is room for lights 0 to 2. The call is already logged, so a test can still see an
    // index that is dropped here.
    if (light < 0 || light > 2) {
        return;
    }
    vyxnull::SRenderState& render = state().render;
    std::copy(direction, direction + 3, render.lightVectors[light]);
    render.lightIntensities[light] = intensity;
}

// One grey level for all three channels. It shares its storage with APIDLLsetAmbientLightColor, so
// the later of the two calls wins.
VYX_EXPORT void APIDLLsetAmbientLight(const float level) {
    recordFloats("setAmbientLight", {level});
    float* const ambient = state().render.ambient;
    ambient[0] = level;
    ambient[1] = level;
    ambient[2] = level;
}

VYX_EXPORT void APIDLLsetAmbientLightColor(const float red, const float green, const float blue) {
    recordFloats("setAmbientLightColor", {red, green, blue});
    float* const ambient = state().render.ambient;
    ambient[0] = red;
    ambient[1] = green;
    ambient[2] = blue;
}

VYX_EXPORT void APIDLLsetLightColor(const float red, const float green, const float blue, const int32_t light) {
    recordFloats("setLightColor", {red, green, blue, static_cast<double>(light)});
    if (light < 0 || light > 2) {
        return;
    }
    float* const colour = state().render.lightColours[light];
    colour[0] = red;
    colour[1] = green;
    colour[2] = blue;
}

// The log line holds the projection values alone; the matrix entry is read through renderState().
VYX_EXPORT void APIDLLsetTransform(const SMatrixStackEntry* const entry, const float projX, const float projY) {
    recordFloats("setTransform", {projX, projY});
    if (entry == nullptr) {
        return;
    }
    vyxnull::SRenderState& render = state().render;
    render.transform = *entry;
    render.projX = projX;
    render.projY = projY;
    // Null entries returned above, so this counts the transforms that were really taken over.
    ++render.transformsSent;
}

// A null matrix keeps the previous one, yet the two projector values are replaced in either case.
VYX_EXPORT void APIDLLsetTransformW2L(const float* const objectToLight, const float a, const float b) {
    recordFloats("setTransformW2L", {a, b});
    vyxnull::SRenderState& render = state().render;
    if (objectToLight != nullptr) {
        std::copy(objectToLight, objectToLight + 16, render.objectToLight);
    }
    render.lightProjector[0] = a;
    render.lightProjector[1] = b;
}

VYX_EXPORT void APIDLLsetTransformO2W(const float* const objectToWorld) {
    record("setTransformO2W");
    if (objectToWorld != nullptr) {
        std::copy(objectToWorld, objectToWorld + 16, state().render.objectToWorld);
    }
}

VYX_EXPORT void APIDLLenableCulling(const int32_t mode) {
    record("enableCulling", {mode});
    state().render.culling = mode;
}

VYX_EXPORT void APIDLLenableClipping(const int32_t planeMask) {
    record("enableClipping", {planeMask});
    state().render.clipping = planeMask;
}

// The colour goes to fog[0] to fog[2], the start and end to fog[3] and fog[4].
VYX_EXPORT void APIDLLsetFog(const float red, const float green, const float blue, const float start,
                             const float end) {
    recordFloats("setFog", {red, green, blue, start, end});
    float* const fog = state().render.fog;
    fog[0] = red;
    fog[1] = green;
    fog[2] = blue;
    fog[3] = start;
    fog[4] = end;
}

VYX_EXPORT void APIDLLenableLighting(const int32_t enabled) {
    record("enableLighting", {enabled});
    state().render.lighting = enabled;
}

// The caller's record is read at once and kept as a copy; null switches the light off.
VYX_EXPORT void APIDLLsetOmniLight(const void* const light, const int32_t a, const int32_t b) {
    record("setOmniLight", {a, b});
    vyxnull::SRenderState& render = state().render;
    render.omniLightOn = light != nullptr;
    // Emptied first, so switching the light off leaves no values of the previous one to be read.
    render.omniLight = SOmniLight{};
    if (light != nullptr) {
        // Reads a full SOmniLight through the untyped pointer, so the caller's record must be at
        // least that large.
        std::memcpy(&render.omniLight, light, sizeof(render.omniLight));
    }
    render.omniLightValues[0] = a;
    render.omniLightValues[1] = b;
}

// Stored as sent with no range check, like the plain state setters below. Nothing here is drawn
// from vertex lists, so these values matter to renderState() and not to the back buffer.
VYX_EXPORT void APIDLLsetMultiTextureBlend(const int32_t mode) {
    record("setMultiTextureBlend", {mode});
    state().render.multiTextureBlend = mode;
}

VYX_EXPORT void APIDLLsetAlphaRef(const int32_t reference) {
    record("setAlphaRef", {reference});
    state().render.alphaRef = reference;
}

VYX_EXPORT void APIDLLsetStencilEnable(const int32_t value) {
    record("setStencilEnable", {value});
    state().render.stencilEnable = value;
}

VYX_EXPORT void APIDLLsetStencilPass(const int32_t value) {
    record("setStencilPass", {value});
    state().render.stencilPass = value;
}

VYX_EXPORT void APIDLLsetStencilFunc(const int32_t value) {
    record("setStencilFunc", {value});
    state().render.stencilFunc = value;
}

VYX_EXPORT void APIDLLsetSrcBlend(const int32_t mode) {
    record("setSrcBlend", {mode});
    state().render.srcBlend = mode;
}

VYX_EXPORT void APIDLLsetDestBlend(const int32_t mode) {
    record("setDestBlend", {mode});
    state().render.destBlend = mode;
}

VYX_EXPORT void APIDLLsetGloss(const float gloss) {
    recordFloats("setGloss", {gloss});
    state().render.gloss = gloss;
}

// Vertex buffers keep a copy of what they were given; draws are recorded with their counts.
VYX_EXPORT int32_t APIDLLallocVertexBuffer(const void* const vertices, const int32_t count, const int32_t vertexSize,
                                           uintptr_t* const buffer) {
    record("allocVertexBuffer", {count, vertexSize});
    SState& s = state();
    // A refusal does not write to the caller's handle. Setting vertexBufferResult to 0 lets a test
    // play a failed allocation.
    if (s.options.vertexBufferResult == 0 || vertices == nullptr || buffer == nullptr || count <= 0 ||
        vertexSize <= 0) {
        return 0;
    }
    const uint8_t* const bytes = static_cast<const uint8_t*>(vertices);
    const uintptr_t handle = s.nextVertexBuffer++;
    // Three vertices of 32 bytes keep 96 bytes. Both factors are widened before the multiplication
    // so that it is not done in 32 bits.
    s.vertexBuffers[handle].assign(bytes, bytes + static_cast<size_t>(count) * static_cast<size_t>(vertexSize));
    *buffer = handle;
    return 1;
}

VYX_EXPORT void APIDLLfreeVertexBuffer(const uintptr_t buffer) {
    record("freeVertexBuffer", {static_cast<int64_t>(buffer)});
    state().vertexBuffers.erase(buffer);
}

// The handle is logged without being looked up, so a freed or unknown buffer goes through and is
// for the test to notice in the log. The faces are not read and may be null.
VYX_EXPORT void APIDLLrenderVertexBuffer(const uintptr_t buffer, const int32_t vertexCount,
                                         const uint16_t* const faces, const int32_t faceCount, const int32_t flags) {
    (void)faces;
    record("renderVertexBuffer", {static_cast<int64_t>(buffer), vertexCount, faceCount, flags});
}

VYX_EXPORT void APIDLLrenderVertexBufferPrelit(const uintptr_t buffer, const int32_t vertexCount,
                                               const uint16_t* const faces, const int32_t faceCount,
                                               const int32_t flags) {
    (void)faces;
    record("renderVertexBufferPrelit", {static_cast<int64_t>(buffer), vertexCount, faceCount, flags});
}

VYX_EXPORT void APIDLLrenderVertexBufferBasis(const uintptr_t buffer, const int32_t vertexCount,
                                              const uint16_t* const faces, const int32_t faceCount,
                                              const int32_t flags) {
    (void)faces;
    record("renderVertexBufferBasis", {static_cast<int64_t>(buffer), vertexCount, faceCount, flags});
}

VYX_EXPORT void APIDLLrenderVertexBufferBone(const uintptr_t buffer, const int32_t vertexCount,
                                             const uint16_t* const faces, const int32_t faceCount,
                                             const float* const bones, const int32_t paletteCount,
                                             const int32_t flags) {
    (void)faces;
    record("renderVertexBufferBone", {static_cast<int64_t>(buffer), vertexCount, faceCount, paletteCount, flags});
    std::vector<float>& block = state().boneBlock;
    // Emptied on each call, so a draw without bones does not leave those of an earlier draw in
    // lastBoneBlock().
    block.clear();
    if (bones != nullptr && paletteCount > 0) {
        // Twelve floats to a bone: a palette of 20 copies 240.
        block.assign(bones, bones + static_cast<size_t>(paletteCount) * 12);
    }
}

// Needs no init. Handles are counted apart from those of vertex buffers, so the same number can
// name one of each.
VYX_EXPORT int32_t APIDLLallocOptimizedMesh(const SVertex* const vertices, const int32_t count,
                                            const uint16_t* const indices, const int32_t triangles,
                                            uintptr_t* const mesh) {
    (void)indices;
    record("allocOptimizedMesh", {count, triangles});
    SState& s = state();
    if (vertices == nullptr || mesh == nullptr || count <= 0) {
        return 0;
    }
    const uintptr_t handle = s.nextOptimizedMesh++;
    s.optimizedMeshes[handle] = count;
    *mesh = handle;
    return 1;
}

VYX_EXPORT void APIDLLfreeOptimizedMesh(const uintptr_t mesh) {
    record("freeOptimizedMesh", {static_cast<int64_t>(mesh)});
    state().optimizedMeshes.erase(mesh);
}

// Hands the list to recordList, as the other list exports do; each passes the size of its own
// vertex type, so the kept bytes can be read back as that type.
VYX_EXPORT void APIDLLpolyList(const SVertex* const vertices, const int32_t count, const uint16_t* const indices,
                               const int32_t triangles, const int32_t flags) {
    recordList("polyList", vertices, sizeof(SVertex), count, indices, triangles, flags);
}

VYX_EXPORT void APIDLLpolyListBasis(const SVertexBasis* const vertices, const int32_t count,
                                    const uint16_t* const indices, const int32_t triangles, const int32_t flags) {
    recordList("polyListBasis", vertices, sizeof(SVertexBasis), count, indices, triangles, flags);
}

VYX_EXPORT int32_t APIDLLpolyListBone(const SVertexBone* const vertices, const int32_t count,
                                      const uint16_t* const indices, const int32_t triangles, const SXform* const bones,
                                      const int32_t boneCount, const int32_t flags) {
    vyxnull::SListCall& call =
        recordList("polyListBone", vertices, sizeof(SVertexBone), count, indices, triangles, flags);
    // Replaces the line recordList has just logged, which lacks the bone count, so nothing may be
    // recorded in between. With 8 vertices, 4 triangles, 2 bones and flags 0 it reads
    // "polyListBone 8 4 2 0", and it has four numbers even without indices.
    state().calls.back() = "polyListBone " + std::to_string(count) + ' ' + std::to_string(triangles) + ' ' +
                           std::to_string(boneCount) + ' ' + std::to_string(flags);
    call.boneCount = boneCount;
    if (bones != nullptr && boneCount > 0) {
        // Each SXform is read as 12 floats in a row, so a change to its layout must be matched
        // here.
        const auto* const floats = reinterpret_cast<const float*>(bones);
        call.bones.assign(floats, floats + static_cast<size_t>(boneCount) * 12);
    }
    // The test picks the answer through the options; the list is recorded whichever it is.
    return state().options.polyListBoneResult;
}

VYX_EXPORT void APIDLLpolyListD3DL(const SVertexD3DL* const vertices, const int32_t count,
                                   const uint16_t* const indices, const int32_t triangles, const int32_t flags) {
    recordList("polyListD3DL", vertices, sizeof(SVertexD3DL), count, indices, triangles, flags);
}

VYX_EXPORT void APIDLLpolyListD3DTL(const SVertexD3DTL* const vertices, const int32_t count,
                                    const uint16_t* const indices, const int32_t triangles, const int32_t flags) {
    recordList("polyListD3DTL", vertices, sizeof(SVertexD3DTL), count, indices, triangles, flags);
}

VYX_EXPORT void APIDLLpolyListTL(const SWorkVertex* const vertices, const int32_t count, const uint16_t* const indices,
                                 const int32_t triangles, const int32_t flags) {
    recordList("polyListTL", vertices, sizeof(SWorkVertex), count, indices, triangles, flags);
}

// Dots and lines have no indices, so the log line holds the count and the flags.
VYX_EXPORT void APIDLLdotListD3DL(const SVertexD3DL* const vertices, const int32_t count, const int32_t flags) {
    recordList("dotListD3DL", vertices, sizeof(SVertexD3DL), count, nullptr, 0, flags);
}

VYX_EXPORT void APIDLLlineListD3DL(const SVertexD3DL* const vertices, const int32_t count, const int32_t flags) {
    recordList("lineListD3DL", vertices, sizeof(SVertexD3DL), count, nullptr, 0, flags);
}

VYX_EXPORT void APIDLLdotListD3DTL(const SVertexD3DTL* const vertices, const int32_t count, const int32_t flags) {
    recordList("dotListD3DTL", vertices, sizeof(SVertexD3DTL), count, nullptr, 0, flags);
}

VYX_EXPORT void APIDLLlineListD3DTL(const SVertexD3DTL* const vertices, const int32_t count, const int32_t flags) {
    recordList("lineListD3DTL", vertices, sizeof(SVertexD3DTL), count, nullptr, 0, flags);
}

VYX_EXPORT void APIDLLrenderOptimizedMesh(uintptr_t* const mesh, int32_t* const meshState,
                                          const SVertex* const vertices, const int32_t count,
                                          const uint16_t* const indices, const int32_t triangles,
                                          const float* const basis, const int32_t flags) {
    vyxnull::SListCall& call =
        recordList("renderOptimizedMesh", vertices, sizeof(SVertex), count, indices, triangles, flags);
    // Handle and state are read through the caller's pointers at the time of the call, with 0 for
    // a null pointer. Neither is written back, and the handle is not looked up.
    call.mesh = mesh != nullptr ? *mesh : 0;
    call.state = meshState != nullptr ? *meshState : 0;
    call.hasBasis = basis != nullptr;
}

VYX_EXPORT void APIDLLsetTextureClamp(const int32_t u, const int32_t v, const int32_t third) {
    record("setTextureClamp", {u, v, third});
    int32_t* const clamp = state().render.textureClamp;
    clamp[0] = u;
    clamp[1] = v;
    clamp[2] = third;
}

// Copies the block into the back buffer, 16-bit pixels as 5-6-5; key pixels and what falls outside
// are left out.
VYX_EXPORT void APIDLLdrawPixels(const int32_t x, const int32_t y, const int32_t width, const int32_t height,
                                 const uint8_t* const pixels, const int32_t pitch, const int32_t bitsPerPixel) {
    record("drawPixels", {x, y, width, height, pitch, bitsPerPixel});
    SState& s = state();
    const int32_t bytes = bitsPerPixel / 8;
    // Refused while the program holds the rows, because a 16-bit unlock would overwrite the whole
    // back buffer anyway. The pitch is in bytes and may exceed the row: a 32-bit block 10 wide
    // needs at least 40.
    if (!s.modeSet || s.locked || pixels == nullptr || (bitsPerPixel != 16 && bitsPerPixel != 32) ||
        pitch < width * bytes) {
        return;
    }
    // Starting at -y skips the rows above the frame: y = -3 with height 10 begins at row 3, which
    // lands on frame row 0, and draws seven rows if the frame has room. Columns are clipped the
    // same way.
    for (int32_t row = std::max(0, -y); row < height && y + row < s.height; ++row) {
        for (int32_t column = std::max(0, -x); column < width && x + column < s.width; ++column) {
            const uint8_t* const source = pixels + static_cast<size_t>(row) * static_cast<size_t>(pitch) +
                                          static_cast<size_t>(column) * static_cast<size_t>(bytes);
            uint32_t pixel = 0;
            if (bitsPerPixel == 32) {
                // Copied bytewise because the caller's pixels and pitch need not be aligned for a
                // 32-bit read.
                std::memcpy(&pixel, source, 4);
                // The top byte goes before the key test, so its value does not decide whether a
                // pixel is skipped.
                pixel &= 0x00FFFFFF;
                if (pixel == kDrawPixelsKey32) {
                    continue;
                }
            } else {
                uint16_t packed = 0;
                std::memcpy(&packed, source, 2);
                // Compared in packed form, before the conversion to 32 bits, because the key is a
                // 16-bit value.
                if (packed == kDrawPixelsKey16) {
                    continue;
                }
                pixel = backend::from565(packed);
            }
            // The loop starts keep y + row and x + column at zero or above, which the casts to
            // size_t depend on.
            const size_t row0 = static_cast<size_t>(y + row) * static_cast<size_t>(s.width);
            s.backBuffer[row0 + static_cast<size_t>(x + column)] = pixel;
        }
    }
}

// Render textures 0..15 and cube maps 0..3 of six faces, as the OpenGL back end numbers them.
VYX_EXPORT int32_t APIDLLbeginRenderToTexture(const int32_t target) {
    record("beginRenderToTexture", {target});
    SState& s = state();
    // A refused begin leaves a pass already under way as it was.
    if (target < 0 || target >= kRenderTextures || !canBeginPass()) {
        return 0;
    }
    // One target at a time: a texture pass takes over from a cube map pass, and -1 stands for
    // none.
    s.render.cubeMap = -1;
    s.render.cubeFace = -1;
    s.render.renderTexture = target;
    return 1;
}

VYX_EXPORT void APIDLLendRenderToTexture() {
    record("endRenderToTexture");
    state().render.renderTexture = -1;
}

// Choosing a texture to draw with is not a pass, so unlike the begin calls it needs no mode and is
// allowed while the frame is locked.
VYX_EXPORT int32_t APIDLLselectRenderTexture(const int32_t target) {
    record("selectRenderTexture", {target});
    SState& s = state();
    if (target < 0 || target >= kRenderTextures || s.options.renderTargetResult == 0) {
        return 0;
    }
    s.render.selectedRenderTexture = target;
    // A render texture and a cube map replace each other as the selection, so at most one of the
    // two is not -1 after a successful select.
    s.render.selectedCubeMap = -1;
    return 1;
}

// Answers under the same conditions as beginning a pass, but moves no pixels and leaves the
// current pass alone.
VYX_EXPORT int32_t APIDLLcopyBackBufferToRenderTexture(const int32_t target) {
    record("copyBackBufferToRenderTexture", {target});
    return target >= 0 && target < kRenderTextures && canBeginPass() ? 1 : 0;
}

// The mirror of APIDLLbeginRenderToTexture: it ends a texture pass by setting renderTexture to -1.
VYX_EXPORT int32_t APIDLLbeginCubeMapRender(const int32_t cube, const int32_t face) {
    record("beginCubeMapRender", {cube, face});
    SState& s = state();
    if (cube < 0 || cube >= kCubeMaps || face < 0 || face >= kCubeFaces || !canBeginPass()) {
        return 0;
    }
    s.render.renderTexture = -1;
    s.render.cubeMap = cube;
    s.render.cubeFace = face;
    return 1;
}

VYX_EXPORT void APIDLLendCubeMapRender() {
    record("endCubeMapRender");
    state().render.cubeMap = -1;
    state().render.cubeFace = -1;
}

VYX_EXPORT int32_t APIDLLselectCubeTexture(const int32_t cube, const int32_t stage) {
    record("selectCubeTexture", {cube, stage});
    SState& s = state();
    // Stage 0 is the one stage accepted for cube maps.
    if (cube < 0 || cube >= kCubeMaps || stage != 0 || s.options.renderTargetResult == 0) {
        return 0;
    }
    s.render.selectedCubeMap = cube;
    s.render.selectedRenderTexture = -1;
    return 1;
}

VYX_EXPORT int32_t APIDLLhasShaderSupport() {
    record("hasShaderSupport");
    return state().options.shaderSupport;
}

VYX_RENDERER_EXPORTS_END

#if defined(VYX_RENDERER_BUILTIN)
using namespace VYX_RENDERER_BUILTIN;
#endif

// Runs the check once for each name in the export list, the same list lookup builds its table
// from.
#define VYXNULL_CHECK_EXPORT(name, required) VYX_CHECK_RENDERER_EXPORT(name)
VYX_RENDERER_EXPORTS(VYXNULL_CHECK_EXPORT)
#undef VYXNULL_CHECK_EXPORT

namespace vyxnull {

// Gives tests the live options to change; the exports read them at each call, so a change takes
// effect at once. reset() assigns new values into the same object, so the reference stays valid.
SOptions& options() {
    return state().options;
}

const SRenderState& renderState() {
    return state().render;
}

// Gives a test a fresh start. The counters return to 1, so the handle numbers in expected log
// lines do not depend on which tests ran before.
void reset() {
    // Must run while the window list is intact, since it deletes the windows.
    releaseAll();
    SState& s = state();
    s.options = SOptions{};
    s.render = SRenderState{};
    s.calls.clear();
    s.lists.clear();
    s.initialised = false;
    s.windowMode = 0;
    s.width = 0;
    s.height = 0;
    s.bits = 0;
    s.frames = 0;
    s.card = 0;
    s.nextTexture = 1;
    s.nextVertexBuffer = 1;
    s.nextOptimizedMesh = 1;
    s.nextWindowNumber = 1;
}

// The live log, not a copy: it grows with later calls, which may also move the strings a test is
// holding on to.
const std::vector<std::string>& calls() {
    return state().calls;
}

// Both go together, so the lists left always belong to draws in the log. State, handles and the
// frame count are untouched.
void clearCalls() {
    state().calls.clear();
    state().lists.clear();
}

const std::vector<vyxnull::SListCall>& lists() {
    return state().lists;
}

// Empty until the first mode. During a 16-bit lock it does not yet show what the program has
// written to its rows.
const std::vector<uint32_t>& backBuffer() {
    return state().backBuffer;
}

// Still the last mode's width after APIDLLrestoreVideoMode or APIDLLkill; reset() returns it to 0.
int32_t modeWidth() {
    return state().width;
}

int32_t modeHeight() {
    return state().height;
}

int32_t modeBitsPerPixel() {
    return state().bits;
}

// Counts the toggles made with a mode set, not the scenes.
int32_t frameCount() {
    return state().frames;
}

int32_t textureCount() {
    return static_cast<int32_t>(state().textures.size());
}

// Returns a copy of all levels in one block. An unknown handle and a texture not yet uploaded both
// give an empty vector.
std::vector<uint8_t> textureTexels(const uintptr_t texture) {
    const auto found = state().textures.find(texture);
    return found == state().textures.end() ? std::vector<uint8_t>{} : found->second.texels;
}

int32_t vertexBufferCount() {
    return static_cast<int32_t>(state().vertexBuffers.size());
}

// A copy of the raw bytes, or an empty vector for a handle that is unknown or freed.
std::vector<uint8_t> vertexBufferData(const uintptr_t buffer) {
    const auto found = state().vertexBuffers.find(buffer);
    return found == state().vertexBuffers.end() ? std::vector<uint8_t>{} : found->second;
}

int32_t windowCount() {
    return static_cast<int32_t>(state().windows.size());
}

int32_t optimizedMeshCount() {
    return static_cast<int32_t>(state().optimizedMeshes.size());
}

const std::vector<float>& lastBoneBlock() {
    return state().boneBlock;
}

// Finds an export by its exact name, as a loader would in a shared library, so a test can bind
// this back end without one. Unknown names give null; the name itself must not be null.
void* lookup(const char* const exportName) {
    struct SEntry {
        const char* name;
        void* address;
    };
// Turns each listed export into its spelling and its address, so the table follows the export list
// with no second list to maintain.
#define VYXNULL_ENTRY(name, required) {#name, reinterpret_cast<void*>(&name)},
    static const SEntry kEntries[] = {VYX_RENDERER_EXPORTS(VYXNULL_ENTRY)};
#undef VYXNULL_ENTRY
    for (const SEntry& entry : kEntries) {
        if (std::strcmp(entry.name, exportName) == 0) {
            return entry.address;
        }
    }
    return nullptr;
}

}  // namespace vyxnull
