// Render packets: loading, card copies, bump mapping, bone palettes and drawing.
#include "TestFolder.h"
#include "TestRenderers.h"
#include "engine/CMini3D.h"
#include "engine/CRenderPacket.h"
#include "engine/drawSettings.h"
#include "renderers/null/vyxnull.h"
#include "support/CInStreamMemory.h"
#include "support/xform.h"
#include "tools/models/modelwriter.h"
#include "wincore/rendererBinding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;
using modelwriter::SPacketDesc;
using modelwriter::SVertexDesc;

// Each row is position, normal and texture coordinates: eight floats, 32 bytes in a plain packet.
// The second vertex has x = 1, which lets a test recognise it at byte 32.
const std::vector<SVertexDesc> kTriangle = {
    {0, 0, 5, 0, 0, -1, 0, 0}, {1, 0, 5, 0, 0, -1, 1, 0}, {0, 1, 5, 0, 0, -1, 0, 1}};

// The smallest sound packet: 96 bytes of vertices and three 16-bit indices. The damage tests start
// from it and spoil one field at a time.
SPacketDesc plainPacket() {
    SPacketDesc packet;
    packet.vertexBytes = modelwriter::plainVertexBytes(kTriangle);
    packet.faces = {{0, 1, 2}};
    return packet;
}

// One bone vertex per bone list, each a corner of a triangle strip over the same three points.
SPacketDesc bonePacket(const std::vector<std::array<int32_t, 4>>& bones, const int32_t weights) {
    SPacketDesc packet;
    packet.vertexType = 4;
    for (size_t i = 0; i < bones.size(); ++i) {
        // The points repeat every three vertices, since only the bone numbers matter to these
        // tests. All four weights are passed in, but only the first ones, as many as weights says,
        // count as used.
        packet.vertexBytes +=
            modelwriter::boneVertexBytes(kTriangle[i % 3], weights, {0.25f, 0.25f, 0.25f, 0.25f}, bones[i]);
    }
    // The cast keeps the comparison signed. With 22 vertices this gives 20 faces, and with fewer
    // than three it gives none.
    for (int32_t i = 0; i + 2 < static_cast<int32_t>(bones.size()); ++i) {
        packet.faces.push_back({i, i + 1, i + 2});
    }
    // One or two vertices make no triangle, so a degenerate face on vertex 0 keeps the face list
    // from being empty.
    if (packet.faces.empty()) {
        packet.faces.push_back({0, 0, 0});
    }
    return packet;
}

// The stream reads from the string's own memory and lives only for this call; load() takes the
// header and the data in one go.
void loadPacket(CRenderPacket& packet, const std::string& bytes) {
    CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
    packet.load(&in);
}

// Copies the bytes because an offset into a byte vector is no float object. The caller must see
// that four bytes remain from offset on.
float floatAt(const std::vector<uint8_t>& bytes, const size_t offset) {
    float value = 0.0f;
    std::memcpy(&value, &bytes[offset], 4);
    return value;
}

// Runs packets against the null renderer, which records its calls and keeps the vertex buffers, so
// tests can inspect what would reach the card. The switches that decide on a card copy are
// globals, as are the layer settings and the bone matrices, so SetUp and TearDown put them into a
// known state.
class RenderPacketTest : public ::testing::Test {
protected:
    void SetUp() override {
        // If binding fails, the assertion ends SetUp and the test body is skipped.
        ASSERT_EQ(bindNullRenderer(), 1);
        hardwareActive = 1;
        bumpMapFlag = 1;
        shaderSupport = 0;
        CMini3D::disableAlphaBlend();
        CMini3D::disableFog();
        // Comes last so that calls made while setting up are not counted by the tests.
        vyxnull::clearCalls();
    }
    void TearDown() override {
        // Tests pass the data of a local vector, which is already gone by now; without this the
        // packets would keep a dangling pointer.
        CRenderPacket::setBoneMatrices(nullptr, 0);
        hardwareActive = 0;
        bumpMapFlag = 0;
        resetRendererBinding();
    }

    static int32_t countCalls(const std::string& prefix) {
        int32_t count = 0;
        for (const std::string& call : vyxnull::calls()) {
            // rfind with position 0 can match only at the start, so this tests for a prefix.
            // "renderVertexBuffer" alone would also count the "renderVertexBufferBone" calls;
            // adding a space and the handle tells them apart.
            count += call.rfind(prefix, 0) == 0 ? 1 : 0;
        }
        return count;
    }
};

TEST_F(RenderPacketTest, LoadsHeaderAndDataAndMakesACardCopy) {
    SPacketDesc desc = plainPacket();
    desc.reserved[0] = 5;
    desc.reserved[1] = -6;
    CRenderPacket packet;
    loadPacket(packet, modelwriter::packetBinary(desc));
    EXPECT_EQ(packet.vertexType, kPacketPlain);
    EXPECT_EQ(packet.vertexCount, 3);
    EXPECT_EQ(packet.faceCount, 1);
    // Three vertices of 32 bytes and one face of three 2-byte indices make 102. The card copy
    // below holds the vertices only, hence 96.
    EXPECT_EQ(packet.dataSize, 3 * 32 + 6);
    EXPECT_EQ(packet.reserved[0], 5);
    EXPECT_EQ(packet.reserved[1], -6);
    EXPECT_TRUE(packet.isLoaded());
    ASSERT_NE(packet.vertexBuffer, 0u);
    const std::vector<uint8_t> card = vyxnull::vertexBufferData(packet.vertexBuffer);
    ASSERT_EQ(card.size(), 96u);
    EXPECT_EQ(floatAt(card, 32), 1.0f);
    EXPECT_EQ(countCalls("hasShaderSupport"), 1);
    // Frees the card copy along with the packet's own memory.
    packet.freeMemory();
    EXPECT_EQ(vyxnull::vertexBufferCount(), 0);
    EXPECT_FALSE(packet.isLoaded());
}

TEST_F(RenderPacketTest, WithoutBumpMappingThereIsNoCardCopy) {
    bumpMapFlag = 0;
    CRenderPacket packet;
    loadPacket(packet, modelwriter::packetBinary(plainPacket()));
    EXPECT_EQ(packet.vertexBuffer, 0u);
    // Not even an attempt is made: the renderer is never asked for a buffer.
    EXPECT_EQ(countCalls("allocVertexBuffer"), 0);
}

TEST_F(RenderPacketTest, BasisPacketBecomesPlainWithoutBumpMappingExceptInsideAMesh) {
    bumpMapFlag = 0;
    SPacketDesc desc;
    desc.vertexType = 6;
    // The last two arguments come back as nx and ny after the conversion, replacing the zeros in
    // the vertex, while nz is 1.
    desc.vertexBytes = modelwriter::basisVertexBytes({1, 2, 3, 0, 0, 1, 0.25f, 0.75f}, 0.5f, -0.5f);
    desc.faces = {{0, 0, 0}};
    const std::string bytes = modelwriter::packetBinary(desc);

    CRenderPacket level;
    loadPacket(level, bytes);
    // Must hold before the bytes are read as an SVertex, because a basis packet has a different
    // layout.
    ASSERT_EQ(level.vertexType, kPacketPlain);
    SVertex vertex;
    std::memcpy(&vertex, level.vertices, sizeof(vertex));
    EXPECT_EQ(vertex.x, 1.0f);
    EXPECT_EQ(vertex.z, 3.0f);
    EXPECT_EQ(vertex.nx, 0.5f);
    EXPECT_EQ(vertex.ny, -0.5f);
    EXPECT_EQ(vertex.nz, 1.0f);
    EXPECT_EQ(vertex.u, 0.25f);
    EXPECT_EQ(vertex.v, 0.75f);

    CRenderPacket mesh;
    // The flag is static and applies to every packet loaded while it is set, so it is cleared
    // straight after this load.
    CRenderPacket::setReadingSimpleMesh(1);
    loadPacket(mesh, bytes);
    CRenderPacket::setReadingSimpleMesh(0);
    EXPECT_EQ(mesh.vertexType, kPacketBasis);
}

TEST_F(RenderPacketTest, BonePaletteTakesUpTo22Bones) {
    const struct {
        int32_t bones;
        bool buffer;
    } cases[] = {{22, true}, {23, false}};
    for (const auto& c : cases) {
        std::vector<std::array<int32_t, 4>> bones;
        for (int32_t b = 0; b < c.bones; ++b) {
            // Multiples of 5 make bone numbers and slots differ: bone 5 gets slot 1 and bone 105
            // gets slot 21. The zeros of the unused weights add no slot, as bone 0 is already
            // there from the first vertex. The 23rd bone is one too many, and then the packet
            // loads with neither palette nor card copy.
            bones.push_back({b * 5, 0, 0, 0});
        }
        CRenderPacket packet;
        loadPacket(packet, modelwriter::packetBinary(bonePacket(bones, 1)));
        EXPECT_EQ(packet.vertexBuffer != 0, c.buffer) << c.bones;
        EXPECT_EQ(packet.bonePalette != nullptr, c.buffer) << c.bones;
        if (packet.bonePalette != nullptr) {
            EXPECT_EQ(packet.bonePalette->count, 22);
            EXPECT_EQ(packet.bonePalette->slotOfBone[5], 1);
            EXPECT_EQ(packet.bonePalette->boneOfSlot[21], 105);
        }
    }
}

TEST_F(RenderPacketTest, UnusedWeightsAreMappedOnlyInTheCardCopy) {
    CRenderPacket packet;
    // Only the first weight is used, yet all four bones take part. Slots go by first appearance: 7
    // gets 0, 3 gets 1, 9 gets 2, and the second 7 reuses slot 0, so the palette counts three.
    loadPacket(packet, modelwriter::packetBinary(bonePacket({{7, 3, 9, 7}}, 1)));
    ASSERT_NE(packet.bonePalette, nullptr);
    const std::vector<uint8_t> card = vyxnull::vertexBufferData(packet.vertexBuffer);
    ASSERT_EQ(card.size(), 128u);
    // The card holds 25 + 3 * slot as a float in place of the bone number, so slots 0, 1, 2 and 0
    // become 25, 28, 31 and 25.
    EXPECT_EQ(floatAt(card, 80), 25.0f);
    EXPECT_EQ(floatAt(card, 84), 28.0f);
    EXPECT_EQ(floatAt(card, 88), 31.0f);
    EXPECT_EQ(floatAt(card, 92), 25.0f);
    EXPECT_EQ(packet.bonePalette->count, 3);
    int32_t ownBone = 0;
    // Byte 84 is the second bone number, still a whole number in the packet, where the card copy
    // has the float 28.
    std::memcpy(&ownBone, packet.vertices + 84, 4);
    EXPECT_EQ(ownBone, 3) << "the packet keeps its bone numbers";
}

TEST_F(RenderPacketTest, DrawsThroughTheBufferWithTheLayerFlags) {
    CRenderPacket packet;
    loadPacket(packet, modelwriter::packetBinary(plainPacket()));
    // The counter is static and runs on between tests, so only its growth is checked: one triangle
    // for each of the two draws.
    const int32_t triangles = CMini3D::statTriangles;
    const int32_t handle = static_cast<int32_t>(packet.vertexBuffer);
    packet.render();
    CMini3D::enableAlphaBlend();
    CMini3D::enableFog();
    packet.render();
    CMini3D::disableAlphaBlend();
    CMini3D::disableFog();
    const std::string prefix = "renderVertexBuffer " + std::to_string(handle) + " 3 1 ";
    EXPECT_EQ(countCalls(prefix + std::to_string(CMini3D::renderFlags)), 1);
    // The layer settings are read at the time of drawing, so the same packet goes out with two
    // more flag bits once blending and fog are on.
    EXPECT_EQ(countCalls(prefix + std::to_string(CMini3D::renderFlags | 0x20 | 8)), 1);
    EXPECT_EQ(CMini3D::statTriangles, triangles + 2);
}

TEST_F(RenderPacketTest, BoneDrawHandsThePaletteMatricesInSlotOrder) {
    CRenderPacket packet;
    loadPacket(packet, modelwriter::packetBinary(bonePacket({{4, 0, 0, 0}, {2, 0, 0, 0}, {4, 0, 0, 0}}, 1)));
    // Bone 4 is the highest in use, so five matrices are the fewest that will do.
    std::vector<SXform> bones(5);
    for (size_t b = 0; b < bones.size(); ++b) {
        setIdentityTransform(bones[b]);
        // Marks each matrix with its own bone number, so the block shows which matrix landed in
        // which slot.
        bones[b].m[0][3] = static_cast<float>(b);
    }
    CRenderPacket::setBoneMatrices(bones.data(), 5);
    packet.render();
    EXPECT_EQ(countCalls("renderVertexBufferBone"), 1);
    const std::vector<float>& block = vyxnull::lastBoneBlock();
    // Slots follow first use: bone 4, bone 2, then bone 0 of the unused weights.
    ASSERT_EQ(block.size(), 36u);
    EXPECT_EQ(block[3], 4.0f);
    EXPECT_EQ(block[12 + 3], 2.0f);
    EXPECT_EQ(block[24 + 3], 0.0f);
}

TEST_F(RenderPacketTest, BoneDrawWithTooFewMatricesDrawsNothing) {
    CRenderPacket packet;
    loadPacket(packet, modelwriter::packetBinary(bonePacket({{4, 0, 0, 0}, {2, 0, 0, 0}, {4, 0, 0, 0}}, 1)));
    // Four matrices cover bones 0 to 3 while the palette asks for bone 4. The whole draw is left
    // out rather than reading past the end, and it is not fatal.
    std::vector<SXform> bones(4);
    CRenderPacket::setBoneMatrices(bones.data(), 4);
    packet.render();
    EXPECT_EQ(countCalls("renderVertexBufferBone"), 0);
}

TEST_F(RenderPacketTest, StreamedBlockStaysTheCallers) {
    SPacketDesc desc = plainPacket();
    const std::string bytes = modelwriter::packetBinary(desc);
    CRenderPacket packet;
    CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
    // Reads the header alone. It has to come first, because dataSize, the size of the block to
    // allocate, is taken from it.
    packet.loadBinary(&in);
    uint8_t* const block = CRenderPacket::allocPacketMemory(packet.dataSize);
    std::memcpy(block, bytes.data() + kRenderPacketHeaderSize, static_cast<size_t>(packet.dataSize));
    packet.setData(block);
    EXPECT_EQ(packet.vertices, block);
    // The faces follow directly after the 96 bytes of vertices within the same block, so both
    // pointers depend on the one allocation.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(packet.faces), block + 96);
    EXPECT_NE(packet.vertexBuffer, 0u);
    // Gives up the card copy and lets go of the block without freeing it; the block is released
    // separately below.
    packet.freeVertexBuffer();
    EXPECT_FALSE(packet.isLoaded());
    EXPECT_EQ(vyxnull::vertexBufferCount(), 0);
    CRenderPacket::freePacketMemory(block);
}

TEST_F(RenderPacketTest, ReadingDataAgainLeavesTheStreamedBlockAndDropsItsCardCopy) {
    const std::string bytes = modelwriter::packetBinary(plainPacket());
    CRenderPacket packet;
    CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
    packet.loadBinary(&in);
    uint8_t* const block = CRenderPacket::allocPacketMemory(packet.dataSize);
    std::memcpy(block, bytes.data() + kRenderPacketHeaderSize, static_cast<size_t>(packet.dataSize));
    packet.setData(block);
    // setData() does not touch the stream, which still stands right after the header, so the data
    // can be read from it now. The packet gets memory of its own, and the card copy made from the
    // block is replaced: one buffer remains, not two.
    packet.loadData(&in);
    EXPECT_NE(packet.vertices, block);
    EXPECT_EQ(vyxnull::vertexBufferCount(), 1);
    EXPECT_EQ(std::memcmp(block, bytes.data() + kRenderPacketHeaderSize, static_cast<size_t>(packet.dataSize)), 0);
    // Releases only what loadData() allocated; the streamed block still has to be freed by the
    // test.
    packet.freeMemory();
    EXPECT_EQ(vyxnull::vertexBufferCount(), 0);
    CRenderPacket::freePacketMemory(block);
}

TEST(RenderPacketDeathTest, DamagedPacketsAreFatal) {
    const DeathTestFolder inFolder;
    SPacketDesc badVersion = plainPacket();
    badVersion.version = 1;
    SPacketDesc badType = plainPacket();
    badType.vertexType = 3;
    SPacketDesc badFace = plainPacket();
    // With three vertices the valid indices are 0 to 2, so 3 is the first one out of range.
    badFace.faces = {{0, 1, 3}};
    SPacketDesc shortData = plainPacket();
    shortData.truncateTo = 50;
    SPacketDesc hugeCount = plainPacket();
    // At 32 bytes a vertex the size would not fit in 32 bits, so the header is refused before any
    // data is read.
    hugeCount.vertexCount = 0x7FFFFFFF;
    // Bone 128 stands behind an unused weight, as only two are used, and is refused all the same.
    SPacketDesc badBone = bonePacket({{1, 2, 128, 0}}, 2);
    const struct {
        SPacketDesc desc;
        const char* message;
    } cases[] = {
        {badVersion, "CRenderPacket::loadBinary - Unknown version"},
        {badType, "CRenderPacket::getVertexSize - Getting unknown or unsupported type"},
        {badFace, "CRenderPacket::loadData - corrupt packet data"},
        {shortData, "CRenderPacket::loadData - file too short"},
        {hugeCount, "CRenderPacket::loadBinary - corrupt header"},
        {badBone, "CRenderPacket::loadData - corrupt packet data"},
    };
    for (const auto& c : cases) {
        const std::string bytes = modelwriter::packetBinary(c.desc);
        EXPECT_EXIT(
            {
                CRenderPacket packet;
                loadPacket(packet, bytes);
            },
            ::testing::ExitedWithCode(1), HasSubstr(c.message))
            << c.message;
    }
    // A negative face count, written over a sound header.
    std::string bytes = modelwriter::packetBinary(plainPacket());
    // All bits set is -1 as a signed 32-bit count. The explicit length makes sure exactly four
    // bytes replace four, so the rest of the header keeps its place.
    bytes.replace(16, 4, std::string("\xff\xff\xff\xff", 4));
    EXPECT_EXIT(
        {
            CRenderPacket packet;
            loadPacket(packet, bytes);
        },
        ::testing::ExitedWithCode(1), HasSubstr("CRenderPacket::loadBinary - corrupt header"));
}

TEST(RenderPacketDeathTest, UnsupportedTypesAndSegmentTestsAreFatal) {
    const DeathTestFolder inFolder;
    // The type is set by hand because loading already refuses type 3, and render() would otherwise
    // not be reached with it.
    EXPECT_EXIT(
        {
            CRenderPacket packet;
            packet.vertexType = 3;
            packet.render();
        },
        ::testing::ExitedWithCode(1), HasSubstr("CRenderPacket::render - Rendering unknown or unsupported type"));
    EXPECT_EXIT(
        {
            CRenderPacket packet;
            packet.intersectSegment(nullptr, nullptr, nullptr, 1.0f);
        },
        ::testing::ExitedWithCode(1), HasSubstr("Not implemented on this platform yet!"));
}

}  // namespace
