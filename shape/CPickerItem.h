#pragma once
#include "engine/CImageFile.h"
#include "engine/texture.h"

#include <cstddef>
#include <cstdint>

// What is known of one image file, kept for the program's run: a header is read at most once and a
// file that failed stays failed.
constexpr int32_t kImageInfoUnread = 0;
constexpr int32_t kImageInfoRead = 2;
constexpr int32_t kImageInfoFailed = -2;

class CImageInfoCache {
public:
    CImageInfoCache() = default;
    CImageInfoCache(const CImageInfoCache&) = delete;
    CImageInfoCache& operator=(const CImageInfoCache&) = delete;

    CImageFile image;
    int32_t status = kImageInfoUnread;
};

// The entry of a path (letter case ignored) with its header read, or null when the file is missing
// or unreadable. cachedOnly: nothing is looked up or read, only what is known already answers.
// Entries stay where they are for the program's run.
CImageInfoCache* findImageInfo(const char* path, bool cachedOnly);
int32_t getImageInfoCacheCount();
// Forgets every entry; for program exit and tests.
void releaseImageInfoCache();

// A square image of 64 to 1024 pixels a side, a power of two, 8 or 32 bits deep.
bool isTextureShaped(const CImageFile& image);
bool isTextureShaped(int32_t width, int32_t height, int32_t bitsPerPixel);

// The picker's filter over the images it offers: non-zero accepts. Null accepts every image.
using ImagePickerFilter = int32_t (*)(CImageInfoCache* entry);
// The filter of the last picker; it stays set after the picker returns.
extern ImagePickerFilter gImagePickerFilter;

// Picker item states.
constexpr int32_t kPickerItemUnknown = 0;
constexpr int32_t kPickerItemAccepted = 1;
constexpr int32_t kPickerItemReady = 2;
constexpr int32_t kPickerItemFailed = -1;
constexpr int32_t kPickerItemTextSize = 260;

// One tile of the image picker.
class CPickerItem {
public:
    CPickerItem() = default;
    virtual ~CPickerItem() = default;
    CPickerItem(const CPickerItem&) = delete;
    CPickerItem& operator=(const CPickerItem&) = delete;

    // The state from what is known already, without reading anything.
    virtual void updateFromCache() = 0;
    // Reads the information when needed; false when there is none or the filter refuses it.
    virtual bool check() = 0;
    // Brings the thumbnail in; false when the item can have none.
    virtual bool load() = 0;
    // The thumbnail over the screen box, corners included.
    virtual void draw(int32_t x0, int32_t y0, int32_t x1, int32_t y1) = 0;
    virtual void describe(char* buffer, size_t size) = 0;

    char path[kPickerItemTextSize] = {};  // "art\" and the name
    char name[kPickerItemTextSize] = {};  // the file's full name, shown under the tile
    int32_t status = kPickerItemUnknown;
};

class CPickerItem_image : public CPickerItem {
public:
    CPickerItem_image();
    void updateFromCache() override;
    bool check() override;
    bool load() override;
    void draw(int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;
    void describe(char* buffer, size_t size) override;

    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;
    int32_t alpha = 0;  // the image has its opacity map
    STextureRef texture = {};

private:
    // The texture reference takes the name; false when the name is too long for a texture.
    bool nameTexture();
};

// The pickers' item factory: null when memory is exhausted.
CPickerItem* newImagePickerItem();
