#pragma once
#include <cstdint>

class CInStream;
struct SVertex;
struct SXform;

constexpr int32_t kRenderPacketVersion = 2;
constexpr int32_t kRenderPacketHeaderSize = 28;
// Vertex types.
constexpr int32_t kPacketPlain = 1;
constexpr int32_t kPacketPrelit = 2;
constexpr int32_t kPacketBone = 4;
constexpr int32_t kPacketBasis = 6;
constexpr int32_t kPacketBasisVertexSize = 76;
// Bones a bone vertex may name, and palette slots a vertex buffer may use.
constexpr int32_t kMaxPacketBones = 128;
constexpr int32_t kMaxPaletteSlots = 22;
// Triangle indices are 16-bit; meshes and packets hold at most this many vertices and triangles.
constexpr int32_t kMaxMeshVertices = 65536;
constexpr int32_t kMaxMeshFaces = 500000;

// The bones a bone packet uses, each mapped to a slot whose constant index is 3 x slot + 25.
struct SBonePalette {
    int32_t count;
    int32_t slotOfBone[kMaxPacketBones];   // -1 = not mapped
    int32_t boneOfSlot[kMaxPacketBones];
};

// The back end's answer to whether it has shaders; read by the mesh and world renderers.
extern int32_t shaderSupport;

// A ready-to-draw indexed triangle mesh, stored in files as it is drawn, with a copy on the card
// when the back end takes one.
class CRenderPacket {
public:
    int32_t dataSize = 0;
    int32_t vertexType = 0;
    uint8_t* vertices = nullptr;
    int32_t vertexCount = 0;
    uint16_t* faces = nullptr;
    int32_t faceCount = 0;
    int32_t reserved[2] = {};
    uintptr_t vertexBuffer = 0;
    SBonePalette* bonePalette = nullptr;

    CRenderPacket() = default;
    ~CRenderPacket();
    CRenderPacket(const CRenderPacket&) = delete;
    CRenderPacket& operator=(const CRenderPacket&) = delete;

    void freeMemory();
    // The 28-byte header; anything but version 2 is fatal.
    void loadBinary(CInStream* in);
    // The vertices and faces after a header read earlier, then the card copy.
    void loadData(CInStream* in);
    void load(CInStream* in);
    // Data read elsewhere into one block that stays the caller's.
    void setData(uint8_t* block);
    void freeVertexBuffer();
    bool isLoaded() const;
    static uint8_t* allocPacketMemory(int32_t size);
    static void freePacketMemory(uint8_t* block);
    void allocMemory();
    int32_t getVertexSize() const;
    static void setBoneMatrices(const SXform* bones, int32_t count);
    void render();
    // The packet's vertices with a caller's triangles, whose indices lie below vertexCount.
    void renderTriangles(uint16_t* triangles, int32_t triangleCount);
    // The vertices as plain vertices (position, normal, texture coordinates): the packet's own for
    // plain packets, a copy for basis packets; null for the pre-lit and bone kinds.
    const SVertex* getPlainVertices();
    float intersectSegment(const float* start, const float* end, float* hit, float largest);

    // Raised while a packet is read as part of a simple mesh's binary form.
    static void setReadingSimpleMesh(int32_t raised);

private:
    // Plain vertices for drawing a basis packet without a vertex buffer.
    uint8_t* plainVertices = nullptr;
    // The largest bone any weight of a bone vertex uses; -1 without bones.
    int32_t largestBone = -1;
    // False while the data belongs to a block of the caller (setData).
    bool ownsData = true;

    void checkData();
    void makePlainCopy(bool replace);
    void createVertexBuffer();
    void createBoneVertexBuffer();
    int32_t drawFlags() const;
    void renderFromMemory(uint16_t* triangles, int32_t triangleCount);
};
