#include "TestFolder.h"
#include "TestRenderers.h"
#include "engine/CImageFile.h"
#include "engine/drawSettings.h"
#include "engine/texture.h"
#include "renderers/null/vyxnull.h"
#include "support/CInStreamMemory.h"
#include "wincore/rendererBinding.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

STextureRef ref(const char* const name) {
    STextureRef r{kTextureRefTag, 0, {}};
    std::snprintf(r.name, sizeof(r.name), "%s", name);
    return r;
}

// Writes art\<name> as a TGA through the image writer: 8-bit index (x + y) or 32-bit with the
// given alpha.
void writeTga(const char* const name, const int32_t width, const int32_t height, const int32_t bits,
              const uint32_t alpha = 255) {
    CImageFile image;
    image.width = width;
    image.height = height;
    image.bitsPerPixel = bits;
    ASSERT_EQ(image.allocate(), 1);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            if (bits == 8) {
                image.pixels[y * image.pitch + x] = static_cast<uint8_t>(x + y);
            } else {
                image.setPixel(x, y, alpha << 24 | static_cast<uint32_t>(x));
            }
        }
    }
    image.setFileNameKeepImage("art", name);
    char message[128];
    ASSERT_EQ(image.save(message, sizeof(message)), 1) << message;
}

void putLE32(std::string& out, const int32_t value) {
    for (int32_t i = 0; i < 4; ++i) {
        out += static_cast<char>(static_cast<uint32_t>(value) >> (8 * i));
    }
}

// A ".tex" image: header, then body bytes where texel i of the whole chain is (i & 255).
std::string texFile(const int32_t version, const int32_t type, const int32_t width, const int32_t height,
                    const int32_t levels, const int64_t cut = 0) {
    std::string out;
    for (const int32_t word : {version, type, width, height, 0, levels}) {
        putLE32(out, word);
    }
    int64_t texels = 0;
    for (int32_t l = 0; l <= levels; ++l) {
        texels += static_cast<int64_t>(width >> l) * (height >> l);
    }
    if (type == 1 || type == 2 || type == 8) {
        out += std::string(768, '\x11');
        if (type == 8) {
            out += std::string(256, '\x22');
        }
    }
    const int64_t body = type == 3 ? texels * 4 : (type == 2 ? texels * 2 : texels);
    for (int64_t i = 0; i < body; ++i) {
        out += static_cast<char>(i & 255);
    }
    return out.substr(0, out.size() - static_cast<size_t>(cut));
}

class TextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        hardwareActive = 0;
        textureDetail = 1;
        useAGPFlag = 0;
        initTextureCache(1024);
    }
    void TearDown() override {
        killTextureCache();
        hardwareActive = 0;
        resetRendererBinding();
    }
    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
};

TEST_F(TextureCacheTest, NamesInAnyCaseShareOneEntry) {
    writeTga("Wall.tga", 8, 8, 8);
    STextureRef a = ref("Wall.tga");
    STextureRef b = ref("WALL.TGA");
    selectTexture(&a, 0);
    selectTexture(&b, 0);
    EXPECT_EQ(a.index, 1);
    EXPECT_EQ(b.index, 1);
    EXPECT_EQ(getTextureCacheCount(), 2);
    EXPECT_TRUE(isTextureCached(&b));
}

TEST_F(TextureCacheTest, ImagesBecomeEntriesOfTheirType) {
    writeTga("p.tga", 512, 256, 8);
    writeTga("opaque.tga", 16, 16, 32);
    writeTga("clear.tga", 16, 16, 32, 0x80);
    const struct {
        const char* name;
        int32_t type;
        uint32_t flags;
        int32_t width;
    } cases[] = {{"p.tga", 1, 0, 512}, {"opaque.tga", 3, kTextureFlagIgnoreAlpha, 16}, {"clear.tga", 3, 0, 16}};
    for (const auto& c : cases) {
        STextureRef r = ref(c.name);
        selectTexture(&r, 0);
        const STextureEntry* const entry = getTextureEntry(r.index);
        ASSERT_NE(entry, nullptr) << c.name;
        EXPECT_EQ(entry->type, c.type) << c.name;
        EXPECT_EQ(entry->flags, c.flags) << c.name;
        EXPECT_EQ(entry->width, c.width) << c.name;
        EXPECT_EQ(currentTextureWidth, c.width) << c.name;
        EXPECT_EQ(softwareTexture.texels, entry->pixels) << c.name;
    }
}

TEST_F(TextureCacheTest, SoftwareMasksFollowBothSizes) {
    writeTga("wide.tga", 64, 32, 8);
    writeTga("tiny.tga", 4, 4, 8);
    STextureRef wide = ref("wide.tga");
    selectTexture(&wide, 0);
    EXPECT_EQ(softwareTexture.uShift, 18);
    EXPECT_EQ(softwareTexture.vShift, 13);
    EXPECT_EQ(softwareTexture.uMask, 63u);
    EXPECT_EQ(softwareTexture.vMask, 31u * 64u);
    STextureRef tiny = ref("tiny.tga");
    selectTexture(&tiny, 0);
    EXPECT_EQ(softwareTexture.uMask, 3u);
    EXPECT_EQ(softwareTexture.vMask, 12u);
}

TEST_F(TextureCacheTest, UnusableImagesAreFatal) {
    writeTga("odd.tga", 640, 480, 8);
    writeTga("tall.tga", 4, 2048, 8);
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"odd.tga", "Can't load texture odd.tga: Invalid dimensions: 640x480"},
        {"tall.tga", "Can't load texture tall.tga: Invalid dimensions: 4x2048"},
        {"none.tga", "Can't load texture none.tga: File not found"},
    };
    for (const auto& c : cases) {
        STextureRef r = ref(c.name);
        EXPECT_EXIT(selectTexture(&r, 0), ::testing::ExitedWithCode(1), c.message) << c.name;
    }
    // A name that fills its whole field, without a terminator.
    STextureRef full = ref("");
    std::memset(full.name, 'a', sizeof(full.name));
    EXPECT_EXIT(selectTexture(&full, 0), ::testing::ExitedWithCode(1), "Texture name is too big : a{64}");
}

TEST_F(TextureCacheTest, FullCacheEvictsTheLeastRecentlySelectedOrTakesAnEmptySlot) {
    killTextureCache();
    initTextureCache(4);
    for (const char* name : {"a.tga", "b.tga", "c.tga", "d.tga", "e.tga"}) {
        writeTga(name, 8, 8, 8);
    }
    STextureRef a = ref("a.tga");
    STextureRef b = ref("b.tga");
    STextureRef c = ref("c.tga");
    STextureRef d = ref("d.tga");
    STextureRef e = ref("e.tga");
    selectTexture(&a, 0);
    selectTexture(&b, 0);
    selectTexture(&c, 0);
    selectTexture(&a, 0);
    selectTexture(&d, 0);  // b is the oldest
    EXPECT_EQ(d.index, 2);
    EXPECT_FALSE(isTextureCached(&b));
    freeTexture(&a);
    EXPECT_EQ(a.index, -1);
    selectTexture(&e, 0);  // a's emptied slot, although c is older
    EXPECT_EQ(e.index, 1);
    EXPECT_TRUE(isTextureCached(&c));
}

TEST_F(TextureCacheTest, StaleIndexAfterResetIsFoundAgainByName) {
    writeTga("a.tga", 8, 8, 8);
    writeTga("b.tga", 8, 8, 8);
    STextureRef a = ref("a.tga");
    STextureRef b = ref("b.tga");
    selectTexture(&a, 0);
    resetTextureCache();
    selectTexture(&b, 0);  // takes slot 1, which a still remembers
    selectTexture(&a, 0);
    EXPECT_EQ(a.index, 2);
    EXPECT_STREQ(getTextureEntry(2)->name, "a.tga");
}

TEST_F(TextureCacheTest, EmptyNamesAndStagesWithoutHardware) {
    folder.write("art/BBWHITE.RAW", std::string(4096, '\xff'));
    writeTga("a.tga", 8, 8, 8);
    STextureRef empty = ref("");
    selectTexture(&empty, 0);
    EXPECT_EQ(getTextureCacheCount(), 1);
    STextureRef a = ref("a.tga");
    selectTexture(&a, 1);
    EXPECT_EQ(getTextureCacheCount(), 1);

    ASSERT_EQ(bindNullRenderer(), 1);
    hardwareActive = 1;
    selectTexture(&empty, 4);
    EXPECT_STREQ(getStageTexture(4)->name, "BBWHITE.RAW");
    EXPECT_EQ(getTextureEntry(getStageTexture(4)->index)->type, kTextureTypeTrueColour);
}

TEST_F(TextureCacheTest, HardwareGetsTexelsAndGetsThemAgainAfterAModeChange) {
    writeTga("a.tga", 8, 8, 8);
    ASSERT_EQ(bindNullRenderer(), 1);
    hardwareActive = 1;
    vyxnull::clearCalls();
    STextureRef a = ref("a.tga");
    selectTexture(&a, 2);
    const STextureEntry* const entry = getTextureEntry(a.index);
    ASSERT_NE(entry->cardTexture, 0u);
    EXPECT_EQ(vyxnull::textureCount(), 1);
    const std::vector<uint8_t> texels = vyxnull::textureTexels(entry->cardTexture);
    ASSERT_GE(texels.size(), 64u);
    EXPECT_EQ(texels[9], 2);  // index x + y at (1, 1)
    ASSERT_FALSE(vyxnull::calls().empty());
    EXPECT_EQ(vyxnull::calls().back(), "selectTexture " + std::to_string(entry->cardTexture) + " 2");

    reloadTexturesToCard();
    EXPECT_EQ(vyxnull::textureCount(), 1);
    EXPECT_EQ(vyxnull::textureTexels(entry->cardTexture).size(), texels.size());
    resetTextureCache();
    EXPECT_EQ(vyxnull::textureCount(), 0);
}

TEST_F(TextureCacheTest, OptimizedTextureIsPreferredAndDropsItsTopLevelAtLowDetail) {
    writeTga("m.tga", 8, 8, 8);
    folder.write("art/m.tex", texFile(2, 1, 256, 256, 8));
    textureDetail = 0;
    STextureRef m = ref("m.tga");
    selectTexture(&m, 0);
    const STextureEntry* const entry = getTextureEntry(m.index);
    EXPECT_EQ(entry->width, 128);
    EXPECT_EQ(entry->mipLevels, 7);
    // The first texel read follows the 65536 skipped ones.
    EXPECT_EQ(entry->pixels[0], 0);
    EXPECT_EQ(entry->pixels[1], 1);
    EXPECT_EQ(entry->palette[1023], 255);

    folder.write("art/t.tex", texFile(2, 3, 256, 256, 8));
    STextureRef t = ref("t.tex");
    selectTexture(&t, 0);
    // 262144 bytes skipped: the first texel is byte 262144 of the chain, (262144 & 255) = 0, then 1.
    EXPECT_EQ(getTextureEntry(t.index)->pixels[1], 1);
    EXPECT_EQ(getTextureEntry(t.index)->width, 128);
}

TEST_F(TextureCacheTest, LegacyOrCorruptTexFallsBackToTheImage) {
    writeTga("v.tga", 8, 8, 8);
    writeTga("cut.tga", 8, 8, 32);
    folder.write("art/v.tex", texFile(1, 1, 8, 8, 0));
    folder.write("art/cut.tex", texFile(2, 2, 8, 8, 0, 10));
    for (const char* name : {"v.tga", "cut.tga"}) {
        STextureRef r = ref(name);
        selectTexture(&r, 0);
        const STextureEntry* const entry = getTextureEntry(r.index);
        EXPECT_EQ(entry->mipLevels, 0) << name;
        EXPECT_EQ(entry->palette != nullptr && entry->palette[0] == 0x11, false) << name;
    }
}

TEST_F(TextureCacheTest, RefusedTexFormatLeavesTheEntryEmpty) {
    folder.write("art/x.tex", texFile(2, 12, 8, 8, 0));
    STextureRef x = ref("x.tga");
    selectTexture(&x, 0);
    EXPECT_EQ(getTextureEntry(x.index)->type, kTextureTypeEmpty);
    EXPECT_FALSE(isTextureCached(&x));
}

TEST_F(TextureCacheTest, MipLevelCountsBeyondTheWordAreCorrupt) {
    // Level counts that would shift the 8 x 8 top level by 32 bits or more, with plenty of body.
    for (const int32_t levels : {32, 33, 64}) {
        std::string data = texFile(2, 1, 8, 8, 0) + std::string(4096, '\x01');
        for (int32_t i = 0; i < 4; ++i) {
            data[20 + i] = static_cast<char>(levels >> (8 * i));
        }
        CInStreamMemory in(data.data(), static_cast<int32_t>(data.size()));
        EXPECT_EQ(packageHandler_tex(kTexturePackageTag, "deep.tga", &in), 0) << levels << " levels";
    }
}

TEST_F(TextureCacheTest, PackageChunkFillsTheCacheBeforeUse) {
    const std::string data = texFile(2, 8, 16, 8, 1);
    CInStreamMemory in(data.data(), static_cast<int32_t>(data.size()));
    EXPECT_EQ(packageHandler_tex(kTexturePackageTag, "Pack.tga", &in), 1);
    STextureRef r = ref("pack.TGA");
    selectTexture(&r, 0);  // no file exists: only the chunk can answer
    const STextureEntry* const entry = getTextureEntry(r.index);
    EXPECT_EQ(entry->type, kTextureTypePalette32);
    EXPECT_EQ(entry->palette[1000], 0x22);
    EXPECT_EQ(entry->pixels[16 * 8 + 4 * 2 - 1], (16 * 8 + 7) & 255);

    const std::string bad = texFile(2, 1, 4096, 4096, 0).substr(0, 100);
    CInStreamMemory badIn(bad.data(), static_cast<int32_t>(bad.size()));
    EXPECT_EQ(packageHandler_tex(kTexturePackageTag, "huge.tga", &badIn), 0);
}

TEST_F(TextureCacheTest, FullSizeCachingDoublesRawTextures) {
    std::string indices(64 * 64, '\0');
    indices[1] = 5;
    folder.write("art/sky.raw", indices);
    folder.write("art/SKY.ACT", std::string(768, '\x33'));
    STextureRef r = ref("skytex");
    cacheTextureAtFullSize(&r, "sky.raw");
    const STextureEntry* const entry = getTextureEntry(r.index);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->width, 128);
    EXPECT_EQ(entry->type, kTextureTypePaletted);
    EXPECT_EQ(entry->pixels[2], 5);
    EXPECT_EQ(entry->pixels[128 + 3], 5);
    EXPECT_EQ(entry->pixels[4], 0);

    folder.write("art/odd.raw", std::string(5000, '\0'));
    EXPECT_EXIT(cacheTextureAtFullSize(&r, "odd.raw"), ::testing::ExitedWithCode(1),
                "cacheTextureAtFullSize - odd.raw is not a 64, 128, or 256 texture");
}

TEST_F(TextureCacheTest, MemoryTexturesCheckerAndIteration) {
    STextureRef checker = ref("checker");
    makeCheckerTexture(&checker);
    const STextureEntry* const entry = getTextureEntry(checker.index);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->type, kTextureTypePaletted);
    EXPECT_EQ(entry->width, 64);
    EXPECT_EQ(entry->pixels[0], 254);
    EXPECT_EQ(entry->pixels[4], 255);
    EXPECT_EQ(entry->pixels[4 * 64 + 4], 254);
    EXPECT_EQ(entry->palette[254 * 3 + 1], 255);
    EXPECT_EQ(softwareTexture.texels, entry->pixels) << "selected on stage 0";

    STextureRef colour = ref("colour");
    uint8_t* const texels = static_cast<uint8_t*>(std::calloc(8 * 8, 4));
    setMemoryTexture32(&colour, 8, texels, false);
    EXPECT_EQ(getTextureEntry(colour.index)->flags, kTextureFlagIgnoreAlpha);
    EXPECT_STREQ(getStageTexture(0)->name, "colour");

    char report[128];
    reportTextureMemory(report, sizeof(report));
    EXPECT_STREQ(report, "8-bit texture memory used stage 0 : 4KB  max : 4KB");

    STextureRef it{};
    findFirstCachedTexture(&it);
    EXPECT_STREQ(it.name, "checker");
    findNextCachedTexture(&it);
    EXPECT_STREQ(it.name, "colour");
    findNextCachedTexture(&it);
    EXPECT_STREQ(it.name, "");
    EXPECT_EQ(it.index, 0x7ffffff0);
}

TEST_F(TextureCacheTest, RenderToTextureNeedsTheBackEndExport) {
    ASSERT_EQ(bindNullRenderer(), 1);
    EXPECT_EXIT(beginRenderToTexture(1), ::testing::ExitedWithCode(1), "Need DX8 driver to render to texture");
    setMultiTextureBlend(3);
    EXPECT_EQ(multiTextureBlendMode, 3);
}

TEST(TextureDimensions, FollowTheAuthoringRules) {
    const struct {
        int32_t width;
        int32_t height;
        const char* message;  // null when accepted
    } cases[] = {
        {64, 32, nullptr},
        {32, 16, nullptr},
        {128, 256, nullptr},
        {16, 16, nullptr},
        {32, 64, "must have width greater than height (if width is less than 128)"},
        {64, 16, "width must be exactly twice the height (if height is less than 64)"},
        {48, 48, "must be a power of 2"},
        {2048, 2048, "must be from 8 ... 1024"},
    };
    for (const auto& c : cases) {
        char message[128] = {};
        EXPECT_EQ(checkTextureDimensions(c.width, c.height, message, sizeof(message)), c.message == nullptr)
            << c.width << "x" << c.height;
        EXPECT_STREQ(message, c.message == nullptr ? "" : c.message) << c.width << "x" << c.height;
    }
}

}  // namespace
