// The image picker's pieces: the image information cache and the picker items.
#include "shape/CPickerItem.h"

#include "engine/CMini3D.h"
#include "engine/vertexFormats.h"
#include "support/CVector.h"
#include "support/fatal.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

// Keeps one record of header information per image path and builds on it the picker items that
// show images as thumbnails. An item's check reads or finds the header and copies size and depth,
// load uses these to bring the pixels into the texture cache, and draw shows a texture that is
// still there. updateFromCache sets an item's status from what is already known, without reading a
// file. All items share the records and the filter; a null filter lets each readable image
// through.
ImagePickerFilter gImagePickerFilter = nullptr;

namespace {

// Owned entries: an append never moves one, so entry pointers handed out stay valid.
std::vector<std::unique_ptr<CImageInfoCache>> gImageInfo;

constexpr size_t kMessageSize = 256;

// A power of two has a single bit set, so subtracting 1 clears it: 64 & 63 is 0, while 96 & 95 is
// 64. Zero would pass the bit test and is excluded first.
bool isPowerOfTwo(const int32_t value) {
    return value > 0 && (value & (value - 1)) == 0;
}

}  // namespace

// Paths are compared without regard to case. Failures are remembered as well, so a missing or
// unreadable file is not tried again until the cache is released. With cachedOnly the function
// adds no entry and reads no header: it returns an entry that was read before, or null.
CImageInfoCache* findImageInfo(const char* const path, const bool cachedOnly) {
    if (path == nullptr || path[0] == '\0') {
        return nullptr;
    }
    CImageInfoCache* entry = nullptr;
    for (const std::unique_ptr<CImageInfoCache>& candidate : gImageInfo) {
        if (::strcasecmp(candidate->image.fileInfo.path, path) == 0) {
            entry = candidate.get();
            break;
        }
    }
    char message[kMessageSize] = {};
    if (entry == nullptr) {
        if (cachedOnly) {
            return nullptr;
        }
        gImageInfo.push_back(std::make_unique<CImageInfoCache>());
        entry = gImageInfo.back().get();
        entry->image.setFileName(path);
        // A path the record cannot hold would name another file: it counts as missing.
        if (std::strcmp(entry->image.fileInfo.path, path) != 0 || entry->image.checkFile(message, sizeof(message)) == 0) {
            entry->status = kImageInfoFailed;
        }
    }
    if (entry->status == kImageInfoRead) {
        return entry;
    }
    if (entry->status == kImageInfoFailed || cachedOnly) {
        return nullptr;
    }
    if (entry->image.readHeader(message, sizeof(message)) == 0) {
        debugPrintf("Image %s: %s\n", path, message);
        entry->status = kImageInfoFailed;
        return nullptr;
    }
    entry->status = kImageInfoRead;
    return entry;
}

int32_t getImageInfoCacheCount() {
    return static_cast<int32_t>(gImageInfo.size());
}

// Destroys the entries, so each pointer obtained from findImageInfo is invalid afterwards.
void releaseImageInfoCache() {
    gImageInfo.clear();
}

// Accepts squares from 64 to 1024 with a power-of-two side and 8 or 32 bits: 256x256 at 8 bits
// passes, 256x128 or 24 bits does not.
bool isTextureShaped(const int32_t width, const int32_t height, const int32_t bitsPerPixel) {
    return width == height && width >= 64 && width <= 1024 && isPowerOfTwo(width) &&
           (bitsPerPixel == 8 || bitsPerPixel == 32);
}

bool isTextureShaped(const CImageFile& image) {
    return isTextureShaped(image.width, image.height, image.bitsPerPixel);
}

CPickerItem_image::CPickerItem_image() {
    texture.tag = kTextureRefTag;
}

bool CPickerItem_image::nameTexture() {
    texture = STextureRef{};
    texture.tag = kTextureRefTag;
    const size_t length = std::strlen(name);
    // The length must leave room for the terminator. On failure the name stays empty, which load
    // takes as a reason to refuse.
    if (length >= sizeof(texture.name)) {
        return false;
    }
    std::memcpy(texture.name, name, length + 1);
    return true;
}

void CPickerItem_image::updateFromCache() {
    status = kPickerItemUnknown;
    // A name no texture can have gets no thumbnail rather than a cut name that may be another's.
    if (!nameTexture()) {
        status = kPickerItemFailed;
        return;
    }
    // An image whose header was not read yet stays unknown. Past this point check finds the entry
    // already read, so it costs no file access.
    if (findImageInfo(path, true) == nullptr) {
        return;
    }
    if (!check()) {
        status = kPickerItemFailed;
        return;
    }
    status = isTextureCached(&texture) ? kPickerItemReady : kPickerItemAccepted;
}

// May read the header from disk on first use. The copied fields change just on success, and load
// compares them with the file later, so check has to come before load.
bool CPickerItem_image::check() {
    CImageInfoCache* const entry = findImageInfo(path, false);
    if (entry == nullptr) {
        return false;
    }
    if (gImagePickerFilter != nullptr && gImagePickerFilter(entry) == 0) {
        return false;
    }
    width = entry->image.width;
    height = entry->image.height;
    bitsPerPixel = entry->image.bitsPerPixel;
    alpha = entry->image.alphaKind == CImageFile::kOpacityPlane ? 1 : 0;
    return true;
}

bool CPickerItem_image::load() {
    if (!isTextureShaped(width, height, bitsPerPixel) || texture.name[0] == '\0') {
        return false;
    }
    if (isTextureCached(&texture)) {
        selectTexture(&texture, 0);
        return true;
    }
    // The pixels are read here and handed to the texture cache, so that a file whose pixels do
    // not match its header costs its thumbnail, not the program.
    CImageFile image;
    image.setFileName(path);
    char message[kMessageSize] = {};
    if (image.load(message, sizeof(message)) == 0) {
        debugPrintf("Image %s: %s\n", path, message);
        return false;
    }
    if (image.width != width || image.height != height || image.bitsPerPixel != bitsPerPixel ||
        image.pixels == nullptr) {
        debugPrintf("Image %s changed since its header was read\n", path);
        return false;
    }
    uint8_t* const pixels = image.pixels;
    if (bitsPerPixel == 32) {
        // Asked while the image still has all its buffers. The 32-bit texture gets no separate
        // opacity plane, so that buffer is freed here.
        const bool hasAlpha = image.hasAlpha();
        std::free(image.opacity);
        // The pixels now belong to the texture cache. Clearing the pointers and ownsBuffers keeps
        // image from freeing them when it goes out of scope.
        image.pixels = nullptr;
        image.opacity = nullptr;
        image.ownsBuffers = 0;
        setMemoryTexture32(&texture, width, pixels, hasAlpha);
        return true;
    }
    // The palette is an array inside image, which ends with this function, so the texture needs a
    // heap copy. It is allocated before any buffer changes hands: on failure image still owns
    // everything.
    uint8_t* const palette = static_cast<uint8_t*>(std::malloc(sizeof(image.palette)));
    if (palette == nullptr) {
        return false;
    }
    std::memcpy(palette, image.palette, sizeof(image.palette));
    uint8_t* opacity = image.opacity;
    if (image.alphaKind != CImageFile::kOpacityPlane) {
        std::free(opacity);
        opacity = nullptr;
    }
    image.pixels = nullptr;
    image.opacity = nullptr;
    image.ownsBuffers = 0;
    setMemoryTexture8(&texture, width, pixels, palette, opacity);
    return true;
}

void CPickerItem_image::draw(const int32_t x0, const int32_t y0, const int32_t x1, const int32_t y1) {
    // A texture the cache gave up since it was loaded is not read again while drawing.
    if (!isTextureCached(&texture)) {
        return;
    }
    float saved[4];
    // The old viewport is restored at the end. Lighting, blending and render flags go to fixed
    // values instead, and the camera and model position stay at zero, so code drawing afterwards
    // must set what it needs.
    CMini3D::getViewport(&saved[0], &saved[1], &saved[2], &saved[3]);
    // x1 and y1 are the last pixels inside, hence the + 1: 10 to 73 gives a viewport from 10 to
    // 74, 64 pixels wide.
    CMini3D::setViewport(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 + 1),
                         static_cast<float>(y1 + 1));
    CMini3D::setProjectionScale(1.0f);
    const CVector zero{0.0f, 0.0f, 0.0f};
    CMini3D::setCameraPosition(zero);
    CMini3D::setCameraAngles(zero);
    CMini3D::setModelPosition(zero);

    CMini3D::enableAlphaBlend();
    CMini3D::enableLighting(0);
    CMini3D::setRenderFlags(0);
    CMini3D::disableFog();

    // At depth 2 with projection scale 1 the quad covers the viewport.
    SVertexD3DL quad[4] = {
        {-2.0f, 2.0f, 2.0f, 0, 0xFFFFFFFF, 0, 0.0f, 0.0f},
        {2.0f, 2.0f, 2.0f, 0, 0xFFFFFFFF, 0, 1.0f, 0.0f},
        {2.0f, -2.0f, 2.0f, 0, 0xFFFFFFFF, 0, 1.0f, 1.0f},
        {-2.0f, -2.0f, 2.0f, 0, 0xFFFFFFFF, 0, 0.0f, 1.0f},
    };
    // Two triangles share the diagonal from corner 1 to corner 3 and run the same way round.
    uint16_t indices[6] = {0, 1, 3, 1, 2, 3};
    CMini3D::setDestBlend(0);
    CMini3D::setSrcBlend(0);
    CMini3D::setAlpha(1.0f);
    selectTexture(&texture, 0);
    CMini3D::polyList(quad, 4, indices, 2);

    CMini3D::setRenderFlags(kDefaultRenderFlags);
    CMini3D::enableLighting(1);
    CMini3D::disableAlphaBlend();
    CMini3D::setViewport(saved[0], saved[1], saved[2], saved[3]);
}

void CPickerItem_image::describe(char* const buffer, const size_t size) {
    if (buffer == nullptr || size == 0) {
        return;
    }
    // Alpha is mentioned for 8-bit images alone, as in "256x256 8-bit w/ alpha"; a 32-bit image
    // reads "256x256 32-bit" either way. Text too long for the buffer is cut.
    if (bitsPerPixel == 8) {
        std::snprintf(buffer, size, alpha != 0 ? "%dx%d 8-bit w/ alpha" : "%dx%d 8-bit", width, height);
    } else {
        std::snprintf(buffer, size, "%dx%d %d-bit", width, height, bitsPerPixel);
    }
}

CPickerItem* newImagePickerItem() {
    // Gives null instead of throwing when memory runs out, so the caller has to test the result,
    // and it owns the item.
    return new (std::nothrow) CPickerItem_image();
}
