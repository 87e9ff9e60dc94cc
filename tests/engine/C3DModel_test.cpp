// 3D models: binary and text forms, level of detail, render classes, part order and editing.
#include "TestFolder.h"
#include "TestModels.h"
#include "TestRenderers.h"
#include "engine/C3DModel.h"
#include "engine/CMini3D.h"
#include "engine/CRenderPacket.h"
#include "engine/drawSettings.h"
#include "renderers/null/vyxnull.h"
#include "support/CInStreamMemory.h"
#include "tools/models/modelwriter.h"
#include "wincore/rendererBinding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using modelwriter::SModelDesc;
using modelwriter::SPartDesc;

// A quad part in front of the camera; each part a little deeper so boxes differ.
SPartDesc quadPart(const std::string& name, const float depth, const int32_t transparent = 0) {
    // The remaining fields keep the defaults of SPartDesc, so a test that needs a hidden or
    // plain-array part changes them afterwards.
    SPartDesc part;
    part.name = name;
    part.mesh = modelwriter::quadMesh(1.0f, depth, "white");
    part.mesh.material.transparentPass = transparent;
    return part;
}

// The four names pair each full part with a low one: OPAQUE with OPAQUEL, TRANSP with TRANSPL. The
// depths 5 to 8 give the whole model a z size of 3, which a later test relies on.
SModelDesc lodModel() {
    SModelDesc model;
    model.parts = {quadPart("OPAQUE", 5.0f), quadPart("OPAQUEL", 6.0f), quadPart("TRANSP", 7.0f, 1),
                   quadPart("TRANSPL", 8.0f, 1)};
    return model;
}

// Gives each test a bound null renderer, a texture cache holding "white" and a temporary current
// folder. Drawing is checked through the call log of the null renderer, not through pixels.
class ModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An ASSERT, because without the renderer the remaining setup and the call log would mean
        // nothing.
        ASSERT_EQ(bindNullRenderer(), 1);
        hardwareActive = 1;
        bumpMapFlag = 1;
        initTextureCache(16);
        addColourTexture("white", 0xFFFFFFFF);
        CMini3D::resetState();
        // Cleared last, so that the log starts with the calls the test itself makes.
        vyxnull::clearCalls();
    }
    void TearDown() override {
        killTextureCache();
        hardwareActive = 0;
        bumpMapFlag = 0;
        resetRendererBinding();
    }

    // The parts drawn, in order, known by their vertex buffers.
    static std::vector<std::string> drawnParts(const C3DModel& model) {
        // Maps the vertex buffer number of each packet to its part name. A part held as plain
        // arrays has no packet and so no entry. A logged buffer that belongs to no packet of this
        // model would show up as an empty name, because operator[] adds one.
        std::map<std::string, std::string> names;
        for (int32_t i = 0; i < model.partCount; ++i) {
            if (model.parts[i]->renderPacket != nullptr) {
                names[std::to_string(model.parts[i]->renderPacket->vertexBuffer)] = model.partNames[i];
            }
        }
        std::vector<std::string> drawn;
        for (const std::string& call : vyxnull::calls()) {
            // rfind from position 0 is a starts-with test. The buffer number is the text between
            // the first and the second space. If there is no second space, npos minus start is
            // still large enough for substr to take the rest.
            if (call.rfind("renderVertexBuffer ", 0) == 0) {
                const size_t start = call.find(' ') + 1;
                drawn.push_back(names[call.substr(start, call.find(' ', start) - start)]);
            }
        }
        return drawn;
    }

    // Declared before inFolder, which needs its path while being built. Members are destroyed in
    // reverse, so the current folder scope ends before the folder object goes.
    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
};

// The binary crate has one part and the text crate has two, so the part count alone tells which
// file was read. barrel exists as text only and has to take the fallback.
TEST_F(ModelTest, PrefersTheBinaryFormAndFallsBackToText) {
    SModelDesc binary;
    binary.parts = {quadPart("from smb", 5.0f)};
    SModelDesc text;
    text.parts = {quadPart("from text", 5.0f), quadPart("second", 6.0f)};
    folder.write("models/crate.smb", modelwriter::smbBinary(binary));
    folder.write("models/crate.txt", modelwriter::modelText(text, 5, 3));
    folder.write("models/barrel.txt", modelwriter::modelText(text, 5, 3));
    C3DModel crate;
    // The folder "props" and the extension ".txt" do not decide what is read: the load still ends
    // up at models/crate.smb, because the base name is looked up under models.
    crate.load("props\\crate.txt");
    ASSERT_EQ(crate.partCount, 1);
    EXPECT_STREQ(crate.partNames[0], "from smb");
    C3DModel barrel;
    barrel.load("barrel.txt");
    ASSERT_EQ(barrel.partCount, 2);
    EXPECT_STREQ(barrel.partNames[1], "second");
    EXPECT_EQ(barrel.boundsMin[2], 5.0f);
    EXPECT_EQ(barrel.boundsMax[2], 6.0f);
    // Names are matched without regard to case, and -1 reports a name that no part has.
    EXPECT_EQ(barrel.findPart("SECOND"), 1);
    EXPECT_EQ(barrel.findPart("third"), -1);
}

TEST_F(ModelTest, LevelOfDetailSwitchesAtTheProjectedHeight) {
    folder.write("models/tree.smb", modelwriter::smbBinary(lodModel()));
    C3DModel model;
    model.load("tree");
    ASSERT_EQ(model.lodEnabled, 1);
    // The y extent of the box, projected by the same camera state that SetUp reset, gives the size
    // at which the model should switch.
    const float projected = CMini3D::projectRadius(model.boundsMax[1] - model.boundsMin[1], nullptr);
    // The full parts are drawn while the projected height is above lodSize. One below the
    // projected height is therefore still the full model, while an lodSize exactly equal to it
    // already selects the low parts.
    model.lodSize = projected - 1.0f;
    model.renderWithLod();
    EXPECT_THAT(drawnParts(model), ElementsAre("OPAQUE", "TRANSP"));
    // drawnParts reads the whole log, so the first render must be wiped or its parts would be
    // listed again.
    vyxnull::clearCalls();
    model.lodSize = projected;
    model.renderWithLod();
    EXPECT_THAT(drawnParts(model), ElementsAre("OPAQUEL", "TRANSPL"));
}

// Dropping TRANSPL leaves three parts, which do not form full and low pairs. The load then turns
// lodEnabled off although the description asks for it, leaves opaqueLowPart at -1, and
// renderWithLod draws every part whatever its size.
TEST_F(ModelTest, RenderClassesNeedTwoOrFourParts) {
    SModelDesc three = lodModel();
    three.parts.pop_back();
    three.lodEnabled = 1;
    folder.write("models/three.smb", modelwriter::smbBinary(three));
    C3DModel model;
    model.load("three");
    EXPECT_EQ(model.lodEnabled, 0);
    EXPECT_EQ(model.opaqueLowPart, -1);
    model.renderWithLod();
    EXPECT_THAT(drawnParts(model), ElementsAre("OPAQUE", "OPAQUEL", "TRANSP"));
}

// The four parts each test one rule: glass comes first in the file but must be drawn last,
// Wall_Collision is left out for its mark, and hidden for its visible value of 0. That leaves
// frame and then glass.
TEST_F(ModelTest, TransparentPartsDrawAfterOpaqueOnesAndCollisionPartsNever) {
    SModelDesc desc;
    desc.parts = {quadPart("glass", 5.0f, 1), quadPart("frame", 6.0f), quadPart("Wall_Collision", 7.0f),
                  quadPart("hidden", 8.0f)};
    desc.parts[3].visible = 0;
    // The same file is rewritten for each version. A version 4 load marks the part called
    // Wall_Collision as a collision part, while a version 5 load leaves this one unmarked.
    for (const int32_t version : {4, 5}) {
        folder.write("models/window.txt", modelwriter::modelText(desc, version, 3));
        C3DModel model;
        model.load("window.txt");
        EXPECT_EQ(model.parts[2]->isCollision, version == 4 ? 1 : 0) << version;
        EXPECT_EQ(model.partVisible[3], 0) << version;
    }
    folder.write("models/window.smb", modelwriter::smbBinary(desc));
    C3DModel model;
    model.load("window");
    // Has to run before the render, since the mark it sets is what keeps Wall_Collision out of the
    // drawn list.
    model.markCollisionParts();
    model.renderWithLod();
    EXPECT_THAT(drawnParts(model), ElementsAre("frame", "glass"));
}

// The description holds values unlike the defaults, hidden and 80, so a default can be told from a
// value that was read. Version 1 text gives visible 1, versions 2 and 4 give the stored 0.
// Versions 1 and 2 give an lodSize of 50, version 4 the stored 80.
TEST_F(ModelTest, OlderTextVersionsTakeTheirDefaults) {
    SModelDesc desc;
    desc.lodEnabled = 1;
    desc.lodSize = 80.0f;
    desc.parts = {quadPart("a", 5.0f)};
    desc.parts[0].visible = 0;
    const struct {
        int32_t version;
        uint8_t visible;
    } cases[] = {{1, 1}, {2, 0}, {4, 0}};
    for (const auto& c : cases) {
        // Kept in a named string so that the pointer handed to the stream stays valid while the
        // model is read.
        const std::string text = modelwriter::modelText(desc, c.version, 3);
        CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
        C3DModel model;
        model.loadText(&in);
        EXPECT_EQ(model.partVisible[0], c.visible) << c.version;
        EXPECT_EQ(model.lodSize, c.version >= 4 ? 80.0f : 50.0f) << c.version;
    }
}

TEST_F(ModelTest, PackageChunkBytesReadAsTheFile) {
    const std::string bytes = modelwriter::smbBinary(lodModel());
    CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
    C3DModel model;
    model.loadBinary(&in);
    EXPECT_EQ(model.partCount, 4);
    // The reader must take the chunk to its last byte, neither stopping early nor asking for more.
    EXPECT_EQ(in.eof(), 1);
    // Called by hand before getSize, which needs the box.
    model.computeBounds();
    // Comes to 64 + 4 x (128 + 12 + 360) = 64 + 4 x 500 = 2064, with the same share for each of
    // the four equal parts.
    EXPECT_EQ(model.getMemoryUsed(), 64 + 4 * (4 * 32 + 12 + 360));
    // The quads lie at depths 5, 6, 7 and 8, so the box is 8 - 5 = 3 deep.
    EXPECT_EQ(model.getSize().z, 3.0f);
}

TEST_F(ModelTest, PartEditing) {
    C3DModel model;
    EXPECT_EQ(model.getBaseTexture(), nullptr);
    EXPECT_EQ(model.addPart("first"), 0);
    // A name of 40 characters is cut to its first 31 instead of being refused, and the part still
    // gets the next index.
    EXPECT_EQ(model.addPart(std::string(40, 'x').c_str()), 1);
    EXPECT_EQ(std::string(model.partNames[1]), std::string(31, 'x'));
    model.partVisible[1] = 0;
    model.parts[1]->material.clampFlags = 2;
    // The swap must carry name, visibility and material together. Afterwards the long-named part,
    // hidden and with clampFlags 2, is at index 0, which the name, visibility and material checks
    // below confirm one by one.
    model.swapParts(0, 1);
    EXPECT_STREQ(model.partNames[1], "first");
    EXPECT_EQ(model.partVisible[0], 0);
    SMaterial wanted;
    wanted.clampFlags = 2;
    EXPECT_EQ(model.findPartByMaterial(wanted), 0);
    model.setPartName(0, "renamed");
    EXPECT_EQ(model.findPart("RENAMED"), 0);
    // Sets the name on the parts of the whole model, so the second part is checked as well as the
    // one getBaseTexture answers with.
    model.setBaseTextureName("stone");
    EXPECT_STREQ(model.getBaseTexture()->name, "stone");
    EXPECT_STREQ(model.parts[1]->material.baseTexture.name, "stone");
}

TEST_F(ModelTest, WholeModelGeometry) {
    SModelDesc desc;
    desc.parts = {quadPart("near", 2.0f), quadPart("far", 6.0f)};
    for (SPartDesc& part : desc.parts) {
        part.mesh.isCollision = 1;  // plain arrays
    }
    folder.write("models/pair.smb", modelwriter::smbBinary(desc));
    C3DModel model;
    model.load("pair");
    EXPECT_EQ(model.isBoxVisible(), 1);
    SVertex hit{};
    // The result is the fraction of the segment at the hit: from z 0 to 10 the near quad at 2
    // gives 2 / 10 = 0.2. The second segment starts behind it at 4 and meets the far quad at 6, (6
    // - 4) / 10 = 0.2 again, so lastHitPart is what tells the two hits apart.
    const float fraction = model.intersectSegment(CVector{0.5f, 0, 0}, CVector{0.5f, 0, 10}, 0.0f, &hit, 1.0f);
    EXPECT_NEAR(fraction, 0.2f, 1e-5f);
    EXPECT_EQ(model.lastHitPart, 0);
    EXPECT_NEAR(model.intersectSegment(CVector{0.5f, 0, 4}, CVector{0.5f, 0, 14}, 0.0f, &hit, 1.0f), 0.2f, 1e-5f);
    EXPECT_EQ(model.lastHitPart, 1);
    CVector nearest;
    model.findNearestVertex(CVector{1, 1, 1}, nearest);
    EXPECT_EQ(nearest.z, 2.0f);
    // The depths 2 to 6 have their middle at 4, so the box moves to -2 to 2. The next two edits
    // build on this result: scaling by 2 gives -4 to 4, and moving by -100 gives -104 to -96,
    // behind the camera.
    model.recentre();
    EXPECT_EQ(model.boundsMin[2], -2.0f);
    EXPECT_EQ(model.boundsMax[2], 2.0f);
    model.scale(2.0f);
    EXPECT_EQ(model.boundsMax[0], 2.0f);
    model.translate(CVector{0, 0, -100});
    EXPECT_EQ(model.isBoxVisible(), 0);
}

// The plain part starts with three faces and must end with two, keeping its four vertices. The
// packet part has to come through with its packet and both faces. The render at the end lists just
// the packet part, as plain arrays reach no vertex buffer.
TEST_F(ModelTest, WeldingSkipsPacketPartsAndWeldsPlainOnes) {
    SModelDesc desc;
    desc.parts = {quadPart("packet", 2.0f), quadPart("plain", 6.0f)};
    desc.parts[1].mesh.isCollision = 1;  // plain arrays
    desc.parts[1].mesh.faces.push_back({0, 2, 3});  // the first triangle again, wound the other way
    folder.write("models/mixed.smb", modelwriter::smbBinary(desc));
    C3DModel model;
    model.load("mixed");
    ASSERT_NE(model.parts[0]->renderPacket, nullptr);
    model.removeBackFaces();
    EXPECT_NE(model.parts[0]->renderPacket, nullptr);
    EXPECT_EQ(model.parts[0]->faceCount, 2);
    EXPECT_EQ(model.parts[1]->faceCount, 2);
    EXPECT_EQ(model.parts[1]->vertexCount, 4);
    model.renderWithLod();
    EXPECT_THAT(drawnParts(model), ElementsAre("packet"));
}

// A plain TEST, so none of the ModelTest setup applies. Each statement runs in a child process
// that must end with code 1 and the given message, which leaves the test process itself unchanged.
TEST(ModelDeathTest, BadModelsAreFatal) {
    const DeathTestFolder inFolder;
    SModelDesc wrong = lodModel();
    wrong.version = 2;
    const std::string sound = modelwriter::smbBinary(lodModel());
    std::string hugeCount = sound;
    // Bytes 8 to 11 become 0x7FFFFFFF in little-endian order, 2147483647, a count far beyond what
    // the data could hold.
    hugeCount.replace(8, 4, std::string("\xff\xff\xff\x7f", 4));
    const struct {
        std::string bytes;
        const char* message;
    } cases[] = {
        {modelwriter::smbBinary(wrong), "C3DModel::loadBinary - Wrong version"},
        {hugeCount, "C3DModel::loadBinary - corrupt"},
        {sound.substr(0, 30), "C3DModel::loadBinary - corrupt"},
        {sound.substr(0, sound.size() - 30), "CRenderPacket::loadData - file too short"},
    };
    // The two shortened files fail at different depths: 30 bytes are too few for the model's own
    // data, while a file lacking its last 30 bytes gets as far as the render packet, which reports
    // the shortage itself.
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                CInStreamMemory in(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
                C3DModel model;
                model.loadBinary(&in);
            },
            ::testing::ExitedWithCode(1), HasSubstr(c.message))
            << c.message;
    }
    EXPECT_EXIT(
        {
            C3DModel model;
            model.load("nothing.txt");
        },
        ::testing::ExitedWithCode(1), HasSubstr("C3DModel::load - Can't open : nothing.txt"));
    // With one part the valid index is 0, so the 1 is just past the end.
    EXPECT_EXIT(
        {
            C3DModel model;
            model.addPart("a");
            model.swapParts(0, 1);
        },
        ::testing::ExitedWithCode(1), HasSubstr("C3DModel::swapParts - Invalid indices"));
    // The assignment compiles but stops the program when it runs, so models have to be passed by
    // reference or pointer.
    EXPECT_EXIT(
        {
            C3DModel a;
            C3DModel b;
            a = b;
        },
        ::testing::ExitedWithCode(1), HasSubstr("C3DModel::operator= - Broken"));
}

}  // namespace
