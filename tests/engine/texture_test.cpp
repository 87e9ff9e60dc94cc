// The texture cache: names, image types, masks, eviction, hardware stages and dimensions.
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

// Makes a reference as a caller holds it before first use: the name is filled in and the index is
// still 0, so the first selectTexture has to find or load the image by name and store the slot it
// used. snprintf cuts a name longer than the field and terminates it, which is why the oversized
// name further down is written with memset instead.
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
    // An ASSERT in a void helper returns from the helper alone. The calling test carries on
    // without the file, so the first failure reported here is the one to look at.
    ASSERT_EQ(image.allocate(), 1);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            if (bits == 8) {
                // Rows lie pitch bytes apart, which need not equal the width. The sum wraps at
                // 256, so in a 512 wide picture x = 300, y = 0 stores 44.
                image.pixels[y * image.pitch + x] = static_cast<uint8_t>(x + y);
            } else {
                // Alpha goes in the top byte and x in the low one: x = 5 with alpha 0x80 is
                // 0x80000005. No picture written here is white, since the largest x is 15.
                image.setPixel(x, y, alpha << 24 | static_cast<uint32_t>(x));
            }
        }
    }
    image.setFileNameKeepImage("art", name);
    char message[128];
    ASSERT_EQ(image.save(message, sizeof(message)), 1) << message;
}

void putLE32(std::string& out, const int32_t value) {
    // Lowest byte first, whatever the host's byte order: 256 comes out as 00 01 00 00. The value
    // is made unsigned before the shift so that a negative one moves as plain bits.
    for (int32_t i = 0; i < 4; ++i) {
        out += static_cast<char>(static_cast<uint32_t>(value) >> (8 * i));
    }
}

// Byte texel p of level l: each level starts at its own value, 37 l.
uint8_t texelByte(const int32_t level, const int64_t p) {
    // The sum wraps modulo 256. Levels 1, 2 and 4 start with 37, 74 and 148, so a read that begins
    // in the wrong level shows up in its first byte.
    return static_cast<uint8_t>(37 * level + p);
}

// Opacity byte p of level l, apart from the texels.
uint8_t opacityByte(const int32_t level, const int64_t p) {
    // Half the byte range away from the texel at the same place: level 1 starts with 37 in the
    // texels and 165 here, so reading one plane for the other cannot pass.
    return static_cast<uint8_t>(texelByte(level, p) + 128);
}

// 32-bit texel p of level l: the level in the top byte, p below it, so no two texels are alike.
uint32_t texelWord(const int32_t level, const int64_t p) {
    // Holds while p stays below 2^24; the largest 32-bit level written here has 65536 texels.
    // Texel 5 of level 2 is 0x02000005.
    return static_cast<uint32_t>(level) << 24 | static_cast<uint32_t>(p);
}

// A ".tex" image: header, palette, then every level's texels (and opacity bytes) as above.
std::string texFile(const int32_t version, const int32_t type, const int32_t width, const int32_t height,
                    const int32_t levels, const int64_t cut = 0) {
    std::string out;
    // Six words make a 24-byte header, with the level count last, at bytes 20 to 23.
    // MipLevelCountsBeyondTheWordAreCorrupt patches those bytes in place, so a change of this
    // order must be carried over there.
    for (const int32_t word : {version, type, width, height, 0, levels}) {
        putLE32(out, word);
    }
    // Types 1, 2 and 8 carry 768 palette bytes and type 8 has 256 more after them. The two fill
    // values differ so that a test can tell which block a palette byte came from.
    if (type == 1 || type == 2 || type == 8) {
        out += std::string(768, '\x11');
        if (type == 8) {
            out += std::string(256, '\x22');
        }
    }
    // Type 2 stores the whole chain of texel levels first and then the whole chain of opacity
    // levels. A reader that drops the top level therefore has to skip in two separate places.
    const int32_t planes = type == 2 ? 2 : 1;
    for (int32_t plane = 0; plane < planes; ++plane) {
        // levels counts the levels below the top one, hence the <=. A 16 x 8 image with levels = 1
        // gets 128 + 32 = 160 texels, and levels = 0 still writes the top level.
        for (int32_t l = 0; l <= levels; ++l) {
            const int64_t texels = static_cast<int64_t>(width >> l) * (height >> l);
            for (int64_t p = 0; p < texels; ++p) {
                if (type == 3) {
                    putLE32(out, static_cast<int32_t>(texelWord(l, p)));
                } else {
                    out += static_cast<char>(plane == 0 ? texelByte(l, p) : opacityByte(l, p));
                }
            }
        }
    }
    // cut takes bytes off the end while the header keeps promising them, which gives a truncated
    // file. It must not exceed the size built so far.
    return out.substr(0, out.size() - static_cast<size_t>(cut));
}

// Counts in texels, not bytes, and puts the word together bytewise, so neither the buffer's
// alignment nor the host's byte order matters. It undoes putLE32.
uint32_t wordAt(const uint8_t* const bytes, const int64_t texel) {
    const uint8_t* const p = bytes + texel * 4;
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Gives each test a new cache and an own current directory, so the relative art paths resolve
// inside the test's folder. The switches set here are globals that outlive a test, so both SetUp
// and TearDown put them back.
class TextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        hardwareActive = 0;
        textureDetail = 1;
        useAGPFlag = 0;
        initTextureCache(1024);
    }
    void TearDown() override {
        // The cache goes first, while hardwareActive and the renderer binding are still as the
        // test left them. Resetting the binding earlier would take the back end away from a cache
        // that may still hold card textures.
        killTextureCache();
        hardwareActive = 0;
        resetRendererBinding();
    }
    TestFolder folder;
    // Must stay below folder: members are built in declaration order, and this one needs the
    // folder's path. Destruction runs the other way, so it ends before the folder does.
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
    // An initialised cache already counts 1 before any image is loaded, so one shared entry makes
    // 2. Two separate entries would make 3.
    EXPECT_EQ(getTextureCacheCount(), 2);
    EXPECT_TRUE(isTextureCached(&b));
}

TEST_F(TextureCacheTest, ImagesBecomeEntriesOfTheirType) {
    writeTga("p.tga", 512, 256, 8);
    writeTga("opaque.tga", 16, 16, 32);
    writeTga("clear.tga", 16, 16, 32, 0x80);
    // Two things decide the expected entry: the bit depth gives type 1 or 3, and for 32-bit images
    // the alpha gives the flags. Alpha 255 throughout sets kTextureFlagIgnoreAlpha, while 0x80
    // leaves the flags at 0.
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
        EXPECT_EQ(gCurrentTextureWidth, c.width) << c.name;
        // The software drawing state points at the entry's own pixels rather than at a copy.
        EXPECT_EQ(gSoftwareTexture.texels, entry->pixels) << c.name;
    }
}

TEST_F(TextureCacheTest, SoftwareMasksFollowBothSizes) {
    writeTga("wide.tga", 64, 32, 8);
    writeTga("tiny.tga", 4, 4, 8);
    STextureRef wide = ref("wide.tga");
    selectTexture(&wide, 0);
    // The numbers fit coordinates with 24 fraction bits. For 64 x 32, u shifts by 24 - 6 = 18 to
    // give a column. v shifts by 24 - 5 - 6 = 13, which leaves the row already multiplied by the
    // width, so its mask is 31 * 64. A v of one half, 0x800000, becomes 1024, the start of row 16.
    EXPECT_EQ(gSoftwareTexture.uShift, 18);
    EXPECT_EQ(gSoftwareTexture.vShift, 13);
    EXPECT_EQ(gSoftwareTexture.uMask, 63u);
    EXPECT_EQ(gSoftwareTexture.vMask, 31u * 64u);
    STextureRef tiny = ref("tiny.tga");
    selectTexture(&tiny, 0);
    // The masks must be worked out again on each change of texture: 4 x 4 gives 3 for the column
    // and 3 * 4 = 12 for the row offset.
    EXPECT_EQ(gSoftwareTexture.uMask, 3u);
    EXPECT_EQ(gSoftwareTexture.vMask, 12u);
}

TEST_F(TextureCacheTest, UnusableImagesAreFatal) {
    writeTga("odd.tga", 640, 480, 8);
    writeTga("tall.tga", 4, 2048, 8);
    // Headers alone: the size is refused before a buffer of that size is had or a row is read.
    const std::string bigHeader("\0\0\x02\0\0\0\0\0\0\0\0\0\x00\x10\x00\x10\x20\x20", 18);
    // The length is passed because the literal contains zero bytes, at which the string would
    // otherwise end. The expected 65535x65535 also shows that the sizes are read as unsigned
    // 16-bit values and not as -1.
    const std::string hugeHeader("\0\0\x02\0\0\0\0\0\0\0\0\0\xff\xff\xff\xff\x20\x20", 18);
    folder.write("art/big.tga", bigHeader);
    folder.write("art/huge.tga", hugeHeader);
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"odd.tga", "Can't load texture odd.tga: Invalid dimensions: 640x480"},
        {"tall.tga", "Can't load texture tall.tga: Invalid dimensions: 4x2048"},
        {"none.tga", "Can't load texture none.tga: File not found"},
        {"big.tga", "Can't load texture big.tga: Invalid dimensions: 4096x4096"},
        {"huge.tga", "Can't load texture huge.tga: Invalid dimensions: 65535x65535"},
    };
    for (const auto& c : cases) {
        STextureRef r = ref(c.name);
        // EXPECT_EXIT runs the call in a child process, so the exit does not end the test and the
        // parent's cache stays unchanged for the next case. The message is a regular expression
        // searched for in the child's stderr.
        EXPECT_EXIT(selectTexture(&r, 0), ::testing::ExitedWithCode(1), c.message) << c.name;
    }
    // A name that fills its whole field, without a terminator.
    STextureRef full = ref("");
    // Overwrites the terminator too, so code that treats the field as a C string would read past
    // it. The pattern a{64} asks for 64 letters in a row in the report.
    std::memset(full.name, 'a', sizeof(full.name));
    EXPECT_EXIT(selectTexture(&full, 0), ::testing::ExitedWithCode(1), "Texture name is too big : a{64}");
}

TEST_F(TextureCacheTest, FullCacheEvictsTheLeastRecentlySelectedOrTakesAnEmptySlot) {
    killTextureCache();
    // The slot counted from the start takes one of the four, which leaves three for images: a, b
    // and c fill slots 1 to 3, and d finds the cache full.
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
    // Selecting a again renews its age. Without this a would be the oldest and d would replace it
    // in slot 1.
    selectTexture(&a, 0);
    selectTexture(&d, 0);  // b is the oldest
    EXPECT_EQ(d.index, 2);
    // b still carries index 2, but that slot now belongs to d. The answer has to come from
    // comparing names, not from the index being in range.
    EXPECT_FALSE(isTextureCached(&b));
    // Freeing empties the slot and sets the reference's index to -1, so that a no longer points at
    // a place which e is about to take.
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
    // The reset empties the cache but cannot reach references held by callers: a.index stays 1.
    // Trusting it would draw b under a's name, so a selection has to check the name and load
    // again, here into slot 2.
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
    // Without hardware an empty name selects no texture and loads nothing: the count stays at its
    // starting value of 1.
    selectTexture(&empty, 0);
    EXPECT_EQ(getTextureCacheCount(), 1);
    STextureRef a = ref("a.tga");
    // The software path has stage 0 alone, so a selection on stage 1 is dropped before the image
    // is even loaded.
    selectTexture(&a, 1);
    EXPECT_EQ(getTextureCacheCount(), 1);

    // The back end is bound before hardwareActive is raised, because from then on a selection
    // calls into the renderer.
    ASSERT_EQ(bindNullRenderer(), 1);
    hardwareActive = 1;
    // With hardware the same empty name is answered by the white picture, loaded from the raw file
    // written above. Its 4096 bytes arrive as a true colour entry, unlike sky.raw further down,
    // which has a palette file and becomes paletted.
    selectTexture(&empty, 4);
    EXPECT_STREQ(getStageTexture(4)->name, "BBWHITE.RAW");
    EXPECT_EQ(getTextureEntry(getStageTexture(4)->index)->type, kTextureTypeTrueColour);
}

TEST_F(TextureCacheTest, HardwareGetsTexelsAndGetsThemAgainAfterAModeChange) {
    writeTga("a.tga", 8, 8, 8);
    ASSERT_EQ(bindNullRenderer(), 1);
    hardwareActive = 1;
    // Clears the log of what binding may have recorded, so the calls examined below come from this
    // selection.
    vyxnull::clearCalls();
    STextureRef a = ref("a.tga");
    selectTexture(&a, 2);
    const STextureEntry* const entry = getTextureEntry(a.index);
    ASSERT_NE(entry->cardTexture, 0u);
    EXPECT_EQ(vyxnull::textureCount(), 1);
    // A copy, so that its size can still be compared after the reload has replaced what the card
    // holds. The size is checked with >= since the back end may keep more than the 64 top level
    // texels.
    const std::vector<uint8_t> texels = vyxnull::textureTexels(entry->cardTexture);
    ASSERT_GE(texels.size(), 64u);
    EXPECT_EQ(texels[9], 2);  // index x + y at (1, 1)
    ASSERT_FALSE(vyxnull::calls().empty());
    // The selection must be the last call: the texture has to be created and filled before its
    // handle can be set on stage 2.
    EXPECT_EQ(vyxnull::calls().back(), "selectTexture " + std::to_string(entry->cardTexture) + " 2");

    // The count stays at 1, so the reload does not leave the old card texture behind beside the
    // new one. The handle is read from the entry again because a reload may change it.
    reloadTexturesToCard();
    EXPECT_EQ(vyxnull::textureCount(), 1);
    EXPECT_EQ(vyxnull::textureTexels(entry->cardTexture).size(), texels.size());
    resetTextureCache();
    EXPECT_EQ(vyxnull::textureCount(), 0);
}

TEST_F(TextureCacheTest, OptimizedTextureIsPreferredAndDropsItsTopLevelAtLowDetail) {
    // The image is 8 x 8 and m.tex is 256 x 256, so the width of 128 expected below proves that
    // the .tex was taken. The other three names have no image at all.
    writeTga("m.tga", 8, 8, 8);
    folder.write("art/m.tex", texFile(2, 1, 256, 256, 8));
    folder.write("art/o.tex", texFile(2, 2, 256, 256, 8));
    folder.write("art/t.tex", texFile(2, 3, 256, 256, 8));
    folder.write("art/flat.tex", texFile(2, 1, 16, 16, 0));
    textureDetail = 0;
    // Each loads from level 1 on: its first texel (and opacity byte) is level 1's first, and the
    // 128 x 128 texels after it start level 2. A wrong skip lands inside another level.
    const int64_t level2 = 128 * 128;
    STextureRef m = ref("m.tga");
    selectTexture(&m, 0);
    const STextureEntry* const paletted = getTextureEntry(m.index);
    EXPECT_EQ(paletted->width, 128);
    EXPECT_EQ(paletted->height, 128);
    // Eight levels below the top become seven once level 1 is the new top.
    EXPECT_EQ(paletted->mipLevels, 7);
    EXPECT_EQ(paletted->pixels[0], texelByte(1, 0)) << "65536 bytes skipped";
    EXPECT_EQ(paletted->pixels[1], texelByte(1, 1));
    EXPECT_EQ(paletted->pixels[level2], texelByte(2, 0));
    // Level 4 starts after levels 1 to 3: 16384 + 4096 + 1024 = 21504. The byte there is 4 * 37 =
    // 148.
    EXPECT_EQ(paletted->pixels[level2 + 64 * 64 + 32 * 32], texelByte(4, 0));
    // The file brings 768 palette bytes for this type, yet the entry's palette has 1024. The last
    // 256 hold no file data, and 255 is expected at their end.
    EXPECT_EQ(paletted->palette[1023], 255);

    STextureRef o = ref("o.tga");
    selectTexture(&o, 0);
    const STextureEntry* const opacity = getTextureEntry(o.index);
    EXPECT_EQ(opacity->type, kTextureTypeOpacityMap);
    EXPECT_EQ(opacity->pixels[0], texelByte(1, 0));
    EXPECT_EQ(opacity->pixels[level2], texelByte(2, 0));
    // Needs a second skip of 65536 bytes, made after the remaining texel levels have been read and
    // before the opacity bytes.
    EXPECT_EQ(opacity->opacity[0], opacityByte(1, 0)) << "the opacity map's top level is skipped too";
    EXPECT_EQ(opacity->opacity[level2], opacityByte(2, 0));

    STextureRef t = ref("t.tex");
    selectTexture(&t, 0);
    const STextureEntry* const colour = getTextureEntry(t.index);
    EXPECT_EQ(colour->width, 128);
    // The skip counts bytes, not texels: 256 * 256 * 4 = 262144. Skipping 65536 would land at
    // texel 16384 of level 0.
    EXPECT_EQ(wordAt(colour->pixels, 0), texelWord(1, 0)) << "262144 bytes skipped";
    EXPECT_EQ(wordAt(colour->pixels, 1), texelWord(1, 1));
    EXPECT_EQ(wordAt(colour->pixels, level2), texelWord(2, 0));
    // The last level is a single texel, after 21844 texels of levels 1 to 7. Reaching it shows
    // that the chain was read to its end.
    EXPECT_EQ(wordAt(colour->pixels, level2 + 64 * 64 + 32 * 32 + 16 * 16 + 8 * 8 + 4 * 4 + 2 * 2), texelWord(8, 0));

    STextureRef flat = ref("flat.tga");
    selectTexture(&flat, 0);
    const STextureEntry* const full = getTextureEntry(flat.index);
    EXPECT_EQ(full->width, 16) << "no level below the top: loaded at full size";
    EXPECT_EQ(full->pixels[0], texelByte(0, 0));
    EXPECT_EQ(full->pixels[255], texelByte(0, 255));
}

// The level count may not exceed the power of two of the smaller side, or a level would have a
// side of 0. 2048 is 2^11, so 11 passes and 12 does not; 2048 x 8 stops at 3, whichever side is
// the short one. Counts of 32 and 40 need a check before any shift: on x86 a 32-bit shift by 40
// acts as one by 8, and 2048 would appear to leave a valid side of 8.
TEST_F(TextureCacheTest, MipLevelCountsBeyondTheSizeAreCorrupt) {
    const struct {
        int32_t width;
        int32_t height;
        int32_t levels;
        bool loads;
    } cases[] = {
        {2048, 2048, 11, true},
        {2048, 2048, 12, false},
        {2048, 2048, 32, false},
        {2048, 2048, 40, false},
        {2048, 8, 3, true},
        {2048, 8, 4, false},
        {8, 2048, 4, false},
        {1, 1, 1, false},
    };
    // Far more texel bytes than any of these could ask for: only the header can refuse them.
    const std::string body(768 + 16 * 1024 * 1024, '\x05');
    for (const auto& c : cases) {
        std::string data;
        for (const int32_t word : {2, 1, c.width, c.height, 0, c.levels}) {
            putLE32(data, word);
        }
        data += body;
        CInStreamMemory in(data.data(), static_cast<int32_t>(data.size()));
        // Each case has a name of its own, so an entry from an earlier case cannot answer the
        // check below.
        const std::string name =
            std::to_string(c.width) + "x" + std::to_string(c.height) + "-" + std::to_string(c.levels) + ".tga";
        EXPECT_EQ(loadTextureFromPackage(name.c_str(), &in), c.loads) << name;
        STextureRef r = ref(name.c_str());
        // A refused header must leave no entry under the name, not just return false.
        EXPECT_EQ(isTextureCached(&r), c.loads) << name;
    }
}

TEST_F(TextureCacheTest, LegacyOrCorruptTexFallsBackToTheImage) {
    writeTga("v.tga", 8, 8, 8);
    writeTga("cut.tga", 8, 8, 32);
    folder.write("art/v.tex", texFile(1, 1, 8, 8, 0));
    // Ten bytes are missing from the opacity plane at the end, so the header, palette and texels
    // all read well before the fault appears.
    folder.write("art/cut.tex", texFile(2, 2, 8, 8, 0, 10));
    for (const char* name : {"v.tga", "cut.tga"}) {
        STextureRef r = ref(name);
        selectTexture(&r, 0);
        const STextureEntry* const entry = getTextureEntry(r.index);
        EXPECT_EQ(entry->mipLevels, 0) << name;
        // Both .tex files also have no lower levels, so mipLevels alone would not show which file
        // was used. Their palettes start with 0x11, which the images' entries must not. The null
        // check comes first because a 32-bit image may have no palette.
        EXPECT_EQ(entry->palette != nullptr && entry->palette[0] == 0x11, false) << name;
    }
}

TEST_F(TextureCacheTest, RefusedTexFormatLeavesTheEntryEmpty) {
    // The version is accepted but type 12 is not, and no image is there to fall back on. The
    // selection returns instead of ending the program; the slot exists but is empty, so the name
    // does not count as cached.
    folder.write("art/x.tex", texFile(2, 12, 8, 8, 0));
    STextureRef x = ref("x.tga");
    selectTexture(&x, 0);
    EXPECT_EQ(getTextureEntry(x.index)->type, kTextureTypeEmpty);
    EXPECT_FALSE(isTextureCached(&x));
}

TEST_F(TextureCacheTest, MipLevelCountsBeyondTheWordAreCorrupt) {
    // Level counts that would shift the 8 x 8 top level by 32 bits or more, with plenty of body.
    for (const int32_t levels : {32, 33, 64}) {
        // The file is valid until its level count is replaced. The extra bytes keep a short read
        // from being the reason for the refusal.
        std::string data = texFile(2, 1, 8, 8, 0) + std::string(4096, '\x01');
        for (int32_t i = 0; i < 4; ++i) {
            // Byte 20 is where the sixth header word, the level count, begins. A count taken
            // modulo 32 would turn 33 into 1 and let the file load.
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
    // Offset 1000 lies in the 256 bytes after the 768 colour bytes, so both palette blocks must
    // have been read in order.
    EXPECT_EQ(entry->palette[1000], 0x22);
    // Index 128 + 7 = 135 is texel 7 of level 1, the last in its first row of 8, with the value 37
    // + 7 = 44.
    EXPECT_EQ(entry->pixels[16 * 8 + 4 * 2 - 1], texelByte(1, 7));

    // Leaves the header and 76 palette bytes of an image that claims 4096 x 4096. The handler
    // answers 0 and does not end the program, unlike an oversized image in selectTexture.
    const std::string bad = texFile(2, 1, 4096, 4096, 0).substr(0, 100);
    CInStreamMemory badIn(bad.data(), static_cast<int32_t>(bad.size()));
    EXPECT_EQ(packageHandler_tex(kTexturePackageTag, "huge.tga", &badIn), 0);
}

TEST_F(TextureCacheTest, FullSizeCachingDoublesRawTextures) {
    std::string indices(64 * 64, '\0');
    // Marks the texel at (1, 0). Doubled both ways it covers columns 2 and 3 of rows 0 and 1, so
    // indices 2 and 128 + 3 hold 5, while index 4 belongs to the next source texel and holds 0.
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

    // Raw files carry no header, so the size has to follow from the length: 4096, 16384 or 65536
    // bytes. 5000 is none of these.
    folder.write("art/odd.raw", std::string(5000, '\0'));
    EXPECT_EXIT(cacheTextureAtFullSize(&r, "odd.raw"), ::testing::ExitedWithCode(1),
                "cacheTextureAtFullSize - odd.raw is not a 64, 128, or 256 texture");
}

// The software path draws a texture whose texels are all opaque white as no texture. Only images
// the cache loaded and owns are marked: a memory texture's owner may change its texels.
TEST_F(TextureCacheTest, OnlyLoadedImagesAllOpaqueWhiteDrawAsNoTexture) {
    folder.write("art/BBWHITE.RAW", std::string(4096, '\xff'));
    writeTga("opaqueDark.tga", 8, 8, 32);
    writeTga("p.tga", 8, 8, 8);
    deselectTexture(0);
    EXPECT_EQ(gSoftwareTexture.trueColour, 1);
    EXPECT_EQ(gSoftwareTexture.opaqueWhite, 1) << "the untextured drawing's white picture";
    // One image is opaque but not white, the other is paletted. Selecting either must also clear
    // the flag that the white picture has just set.
    for (const char* const name : {"opaqueDark.tga", "p.tga"}) {
        STextureRef r = ref(name);
        selectTexture(&r, 0);
        EXPECT_EQ(gSoftwareTexture.opaqueWhite, 0) << name;
    }
    STextureRef memory = ref("memoryWhite");
    uint8_t* const texels = static_cast<uint8_t*>(std::malloc(8 * 8 * 4));
    std::memset(texels, 0xFF, 8 * 8 * 4);
    setMemoryTexture32(&memory, 8, texels, true);
    // The caller's buffer is used directly, so it has to stay alive while the texture can be
    // drawn, and its contents can change after this call. That is why white texels do not set the
    // flag here.
    EXPECT_EQ(gSoftwareTexture.texels, texels);
    EXPECT_EQ(gSoftwareTexture.opaqueWhite, 0) << "a memory texture";
    deselectTexture(0);
    EXPECT_EQ(gSoftwareTexture.opaqueWhite, 1) << "selected again";
}

TEST_F(TextureCacheTest, MemoryTexturesCheckerAndIteration) {
    STextureRef checker = ref("checker");
    makeCheckerTexture(&checker);
    const STextureEntry* const entry = getTextureEntry(checker.index);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->type, kTextureTypePaletted);
    EXPECT_EQ(entry->width, 64);
    EXPECT_EQ(entry->pixels[0], 254);
    // The squares are 4 texels wide: index 4 is in the second square, and 4 * 64 + 4 is one square
    // across and one down, back at the first value.
    EXPECT_EQ(entry->pixels[4], 255);
    EXPECT_EQ(entry->pixels[4 * 64 + 4], 254);
    EXPECT_EQ(entry->palette[254 * 3 + 1], 255);
    EXPECT_EQ(gSoftwareTexture.texels, entry->pixels) << "selected on stage 0";

    STextureRef colour = ref("colour");
    uint8_t* const texels = static_cast<uint8_t*>(std::calloc(8 * 8, 4));
    // The last argument says whether alpha counts; false sets kTextureFlagIgnoreAlpha. The call
    // also selects the texture on stage 0.
    setMemoryTexture32(&colour, 8, texels, false);
    EXPECT_EQ(getTextureEntry(colour.index)->flags, kTextureFlagIgnoreAlpha);
    EXPECT_STREQ(getStageTexture(0)->name, "colour");

    char report[128];
    reportTextureMemory(report, sizeof(report));
    // The checker's 64 x 64 one-byte texels are 4096 bytes, the 4KB reported.
    EXPECT_STREQ(report, "8-bit texture memory used stage 0 : 4KB  max : 4KB");

    STextureRef it{};
    // The reference itself carries the position between calls, so it must be passed on unchanged.
    // An empty name marks the end.
    findFirstCachedTexture(&it);
    EXPECT_STREQ(it.name, "checker");
    findNextCachedTexture(&it);
    EXPECT_STREQ(it.name, "colour");
    findNextCachedTexture(&it);
    EXPECT_STREQ(it.name, "");
    EXPECT_EQ(it.index, 0x7ffffff0);
}

TEST_F(TextureCacheTest, RenderToTextureNeedsTheBackEndExport) {
    // Binding succeeds without this export; its absence becomes fatal when the function is first
    // needed.
    ASSERT_EQ(bindNullRenderer({"APIDLLbeginRenderToTexture"}), 1);
    EXPECT_EXIT(beginRenderToTexture(1), ::testing::ExitedWithCode(1), "Need DX8 driver to render to texture");
    setMultiTextureBlend(3);
    EXPECT_EQ(gMultiTextureBlendMode, 3);
}

TEST(TextureDimensions, FollowTheAuthoringRules) {
    // 128 x 256 passes because the width rule stops at 128, and 16 x 16 passes although its width
    // is not twice its height. 32 x 64 and 64 x 16 are powers of 2 within range, so it is their
    // shape that is refused.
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
        // Zeroed so that an accepted size, for which nothing need be written, compares equal to
        // the empty string.
        char message[128] = {};
        EXPECT_EQ(checkTextureDimensions(c.width, c.height, message, sizeof(message)), c.message == nullptr)
            << c.width << "x" << c.height;
        EXPECT_STREQ(message, c.message == nullptr ? "" : c.message) << c.width << "x" << c.height;
    }
}

}  // namespace
