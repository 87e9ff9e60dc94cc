// Materials: defaults, text and binary forms by version, bad text and drawing.
#include "TestFolder.h"
#include "TestModels.h"
#include "TestRenderers.h"
#include "engine/CMini3D.h"
#include "engine/SMaterial.h"
#include "engine/drawSettings.h"
#include "renderers/null/vyxnull.h"
#include "support/CInStreamMemory.h"
#include "tools/models/modelwriter.h"
#include "wincore/rendererBinding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using ::testing::HasSubstr;
using modelwriter::SMaterialDesc;

// There is no result to check: bad text ends the process, which the death tests below rely on.
SMaterial loadText(const std::string& text) {
    CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
    SMaterial material;
    material.load(&in);
    return material;
}

// The light constants and flags differ from those of a new material, so a field that a load skips
// does not pass by chance.
SMaterialDesc sampleDesc() {
    SMaterialDesc desc;
    desc.lightConstants[0] = 0.5f;
    desc.lightConstants[1] = 0.25f;
    desc.lightConstants[2] = 16.0f;
    desc.transparentPass = 1;
    desc.alphaBlend = 1;
    desc.baseTexture = "stone.tga";
    desc.bumpTexture = "stone_b.tga";
    desc.glossTexture = "stone_g.tga";
    desc.clampFlags = 3;
    return desc;
}

TEST(MaterialTest, NewMaterialHasDefaultLightConstantsAndNothingElse) {
    const SMaterial material;
    EXPECT_EQ(material.lightConstants[0], 1.0f);
    EXPECT_EQ(material.lightConstants[1], 1.0f);
    EXPECT_EQ(material.lightConstants[2], 32.0f);
    EXPECT_EQ(material.alphaBlend, 0);
    EXPECT_STREQ(material.baseTexture.name, "");
}

TEST(MaterialTest, TextFormReadsWhatEachVersionHolds) {
    const SMaterialDesc desc = sampleDesc();
    // Each version adds to the one before: 1 the bump name, 2 the clamp flags and 3 the gloss
    // name. The description is the same each time, so what a version lacks must come back empty or
    // zero.
    const struct {
        int32_t version;
        const char* bump;
        const char* gloss;
        int32_t clampFlags;
    } cases[] = {{0, "", "", 0},
                 {1, "stone_b.tga", "", 0},
                 {2, "stone_b.tga", "", 3},
                 {3, "stone_b.tga", "stone_g.tga", 3}};
    for (const auto& c : cases) {
        const SMaterial material = loadText(modelwriter::materialText(desc, c.version));
        EXPECT_FLOAT_EQ(material.lightConstants[1], 0.25f) << c.version;
        EXPECT_EQ(material.transparentPass, 1) << c.version;
        EXPECT_EQ(material.alphaBlend, 1) << c.version;
        EXPECT_STREQ(material.baseTexture.name, "stone.tga") << c.version;
        EXPECT_STREQ(material.bumpTexture.name, c.bump) << c.version;
        EXPECT_STREQ(material.glossTexture.name, c.gloss) << c.version;
        EXPECT_EQ(material.clampFlags, c.clampFlags) << c.version;
        EXPECT_EQ(material.baseTexture.tag, 0) << "text fields not given stay zero";
    }
}

TEST(MaterialTest, TextBaseNameLosesLeadingBlanksAndTheNextLineStaysUnread) {
    // There is no version line, so the material is this one line. The base name is what follows
    // the fifth comma, with the blanks before it dropped.
    const std::string text = "1,1,32,0,0,   wall.tga\nnext\n";
    CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
    SMaterial material;
    material.load(&in);
    EXPECT_STREQ(material.baseTexture.name, "wall.tga");
    char rest[16];
    // Reading on from the same stream shows that load() took its own line and nothing more, so a
    // material can stand in the middle of a longer text.
    in.readLine(rest, sizeof(rest));
    EXPECT_STREQ(rest, "next");
}

TEST(MaterialDeathTest, BadTextIsFatal) {
    const DeathTestFolder inFolder;
    // After the version that is too new come an explicit v0, refused although text without a
    // version line loads, a line that ends before the name, a name of blanks only, a bump name
    // without quotes, one whose quote is not closed, and clamp flags that are no number.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"v4\n1,1,32,0,0,a\n", "SMaterial::load - version 4, I can only handle up to version 3"},
        {"v0\n1,1,32,0,0,a\n", "SMaterial::load - corrupt"},
        {"1,1,32,0\n", "SMaterial::load - corrupt"},
        {"1,1,32,0,0,   \n", "SMaterial::load - corrupt"},
        {"v1\n1,1,32,0,0,a\nbump\n", "SMaterial::load - corrupt"},
        {"v1\n1,1,32,0,0,a\n\"bump\n", "SMaterial::load - corrupt"},
        {"v2\n1,1,32,0,0,a\n\"\"\nx\n", "SMaterial::load - corrupt"},
    };
    for (const auto& c : cases) {
        // Each load runs in a child process, so its exit does not end the test run. Exit code and
        // message both have to match.
        EXPECT_EXIT(loadText(c.text), ::testing::ExitedWithCode(1), HasSubstr(c.message)) << c.text;
    }
}

TEST(MaterialTest, BinaryImageKeepsEveryFieldButTheBaseIndex) {
    SMaterialDesc desc = sampleDesc();
    desc.reserved = 7;
    desc.shadingMode = 1;
    desc.storedIndex = 42;
    const std::string bytes = modelwriter::materialBinary(desc);
    ASSERT_EQ(bytes.size(), 248u);
    CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
    SMaterial material;
    material.readBinary(&in);
    EXPECT_FLOAT_EQ(material.lightConstants[2], 16.0f);
    EXPECT_EQ(material.reserved, 7);
    EXPECT_EQ(material.shadingMode, 1);
    EXPECT_EQ(material.baseTexture.tag, modelwriter::kTextureRefTag);
    // The stored index of 42 is dropped for the base texture and set to 0, while the bump texture
    // keeps it.
    EXPECT_EQ(material.baseTexture.index, 0);
    EXPECT_EQ(material.bumpTexture.index, 42);
    EXPECT_STREQ(material.glossTexture.name, "stone_g.tga");
    EXPECT_EQ(material.clampFlags, 3);
    // Nothing may be left over: the read has to take exactly the 248 bytes of the image.
    EXPECT_EQ(in.eof(), 1);
}

TEST(MaterialTest, UnterminatedNamesAreCutInsideTheirField) {
    SMaterialDesc desc = sampleDesc();
    // 64 characters fill the name field and leave no room for a terminator. The last one has to
    // give way to a zero, which leaves 63 and keeps string functions from running into the next
    // field.
    desc.baseTexture = std::string(64, 'n');
    const std::string bytes = modelwriter::materialBinary(desc);
    CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
    SMaterial material;
    material.readBinary(&in);
    EXPECT_EQ(std::string(material.baseTexture.name), std::string(63, 'n'));
}

TEST(MaterialDeathTest, ShortBinaryImageIsFatal) {
    const DeathTestFolder inFolder;
    // Cuts the 248 bytes to 200, so the data ends in the middle of the material.
    const std::string bytes = modelwriter::materialBinary(sampleDesc()).substr(0, 200);
    EXPECT_EXIT(
        {
            CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
            SMaterial material;
            material.readBinary(&in);
        },
        ::testing::ExitedWithCode(1), HasSubstr("SMaterial::readBinary - corrupt"));
}

TEST(MaterialTest, EqualityIgnoresNameCaseShadingAndTheReferenceWords) {
    const SMaterial a = loadText(modelwriter::materialText(sampleDesc(), 3));
    SMaterial b = a;
    // Changes the four things that must not count, all at once; the table below then changes one
    // field that must count at a time.
    std::snprintf(b.baseTexture.name, sizeof(b.baseTexture.name), "STONE.TGA");
    b.shadingMode = 1;
    b.reserved = 9;
    b.baseTexture.index = 12;
    EXPECT_TRUE(a == b);
    const struct {
        const char* what;
        // A plain function pointer is enough, as the lambdas capture nothing.
        void (*change)(SMaterial&);
    } differences[] = {
        {"light constant", [](SMaterial& m) { m.lightConstants[2] = 8.0f; }},
        {"transparent pass", [](SMaterial& m) { m.transparentPass = 0; }},
        {"alpha blend", [](SMaterial& m) { m.alphaBlend = 0; }},
        {"gloss name", [](SMaterial& m) { m.glossTexture.name[0] = 'x'; }},
        {"clamp flags", [](SMaterial& m) { m.clampFlags = 1; }},
    };
    for (const auto& d : differences) {
        // Starts from a fresh copy for each row, so that a single difference decides the result.
        SMaterial c = a;
        d.change(c);
        EXPECT_FALSE(a == c) << d.what;
    }
}

class MaterialDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The cache has to exist, and the null renderer be bound, before the textures are added
        // below.
        initTextureCache(64);
        ASSERT_EQ(bindNullRenderer(), 1);
        hardwareActive = 1;
        CMini3D::resetState();
        for (const char* const name : {"stone.tga", "stone_b.tga", "stone_g.tga"}) {
            addColourTexture(name, 0xFF808080);
        }
        // Comes last, so that calls made while setting up are not mistaken for those of the
        // material.
        vyxnull::clearCalls();
    }
    void TearDown() override {
        // Cache, renderer binding and flags are global and would carry over into later tests. The
        // cache goes first, while the renderer is still bound.
        killTextureCache();
        hardwareActive = 0;
        bumpMapFlag = 0;
        resetRendererBinding();
        CMini3D::resetState();
    }

    // Compares the whole recorded text, arguments included, but says nothing about the order or
    // number of the calls.
    static bool called(const std::string& call) {
        const auto& calls = vyxnull::calls();
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
};

TEST_F(MaterialDrawingTest, ApplyBumpedSetsTheBumpPassState) {
    SMaterial material = loadText(modelwriter::materialText(sampleDesc(), 3));
    material.applyBumped();
    EXPECT_TRUE(called("setDestBlend 1"));
    EXPECT_TRUE(called("setMultiTextureBlend 2"));
    EXPECT_EQ(CMini3D::getAlphaBlend(), 1);
    // The drawing alpha is the second light constant, 0.25, and the third is passed on as it is.
    EXPECT_FLOAT_EQ(CMini3D::alpha, 0.25f);
    EXPECT_FLOAT_EQ(CMini3D::lightConstants[2], 16.0f);
}

TEST_F(MaterialDrawingTest, ApplyBumpedWithoutBumpNameIsAPlainApply) {
    SMaterialDesc desc = sampleDesc();
    // An empty name means no bump map. The state below must then lack the second texture blend and
    // keep alpha blending at 0, although the description asks for alphaBlend 1.
    desc.bumpTexture.clear();
    SMaterial material = loadText(modelwriter::materialText(desc, 3));
    material.applyBumped();
    EXPECT_FALSE(called("setMultiTextureBlend 2"));
    EXPECT_EQ(CMini3D::getAlphaBlend(), 0);
    EXPECT_FLOAT_EQ(CMini3D::lightConstants[0], 0.5f);
}

}  // namespace
