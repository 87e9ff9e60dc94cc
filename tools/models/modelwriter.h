#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Model data in the engine's file forms, built in memory from plain descriptions. Binary forms
// are little-endian; text forms use line feeds. Every count and offset is written as given where a
// description allows it, so that damaged files can be made too.
namespace modelwriter {

constexpr int32_t kTextureRefTag = 13;

struct SMaterialDesc {
    float lightConstants[3] = {1.0f, 1.0f, 32.0f};
    int32_t transparentPass = 0;
    int32_t alphaBlend = 0;
    int32_t reserved = 0;
    int32_t shadingMode = 0;
    std::string baseTexture = "white";
    std::string bumpTexture;
    std::string glossTexture;
    int32_t clampFlags = 0;
    // The index word stored with each reference (readers reset the base one).
    int32_t storedIndex = 0;
};

struct SVertexDesc {
    float x, y, z, nx, ny, nz, u, v;
};

using SFace = std::array<int32_t, 3>;

// A render packet; negative counts and data size are computed from the data.
struct SPacketDesc {
    int32_t version = 2;
    int32_t vertexType = 1;
    int32_t dataSize = -1;
    int32_t vertexCount = -1;
    int32_t faceCount = -1;
    int32_t reserved[2] = {0, 0};
    std::string vertexBytes;
    std::vector<SFace> faces;
    // Bytes the vertex data is cut to (-1 keeps it whole), to make short files.
    int32_t truncateTo = -1;
};

struct SMeshDesc {
    int32_t isCollision = 0;
    std::vector<std::vector<SVertexDesc>> frames;
    std::vector<SFace> faces;
    SMaterialDesc material;
    // Packet-form meshes: the packet's vertex type (1 plain; 6 makes 76-byte basis vertices).
    int32_t packetType = 1;
    // The tangent basis of basis vertices: the directions in which u and v grow on the surface.
    std::array<float, 3> tangent = {1.0f, 0.0f, 0.0f};
    std::array<float, 3> binormal = {0.0f, -1.0f, 0.0f};
};

struct SPartDesc {
    std::string name;
    int32_t visible = 1;
    SMeshDesc mesh;
};

struct SModelDesc {
    int32_t lodEnabled = 0;
    float lodSize = 50.0f;
    std::vector<SPartDesc> parts;
    // The two leading words of ".smb".
    int32_t magic = 4;
    int32_t version = 3;
};

void appendLE32(std::string& out, uint32_t value);
void appendInt(std::string& out, int32_t value);
void appendFloat(std::string& out, float value);

// The 248-byte image and the text form (versions 0 to 3; 0 writes no "v" line).
std::string materialBinary(const SMaterialDesc& material);
std::string materialText(const SMaterialDesc& material, int32_t version);

// Vertex bytes of each packet type.
std::string plainVertexBytes(const std::vector<SVertexDesc>& vertices);
std::string prelitVertexBytes(const std::vector<SVertexDesc>& vertices, uint32_t colour);
// A 76-byte basis vertex: floats 0-2 position, 3-5 normal, 6-7 texture coordinates, 8-10 the
// tangent, 11-13 the binormal, 14-15 the values plain conversion takes as the normal's x and y;
// the rest zero. The first form writes a zero basis.
std::string basisVertexBytes(const SVertexDesc& vertex, float extra14, float extra15);
std::string basisVertexBytes(const SVertexDesc& vertex, const std::array<float, 3>& tangent,
                             const std::array<float, 3>& binormal, float extra14, float extra15);
// A 128-byte bone vertex: the weight count, four positions (the same one), the weights, the normal,
// four bone words, u and v.
std::string boneVertexBytes(const SVertexDesc& vertex, int32_t weightCount, const std::array<float, 4>& weights,
                            const std::array<int32_t, 4>& bones);
std::string packetBinary(const SPacketDesc& packet);

// A simple mesh in its binary form (packet form exactly when one frame, vertices and faces, and
// not a collision mesh) and its text form.
std::string meshBinary(const SMeshDesc& mesh);
std::string meshText(const SMeshDesc& mesh, int32_t materialVersion);

// ".smb" and the model text form (versions 1 to 5; the first line is a comment).
std::string smbBinary(const SModelDesc& model);
std::string modelText(const SModelDesc& model, int32_t version, int32_t materialVersion);

// A package holding keyframed model chunks ("_smf", an ".smb" each), ended by "NoMo".
std::string keyFramedModelPackage(const std::vector<std::pair<std::string, SModelDesc>>& models);

// Sample data: an axis-aligned box of the given half size around the origin, its faces wound
// clockwise as seen from outside, textured 0..1 on each side; frames move it along x by step.
SMeshDesc boxMesh(float halfSize, const std::string& texture, int32_t frames = 1, float step = 0.0f);
// A square in the plane z = depth facing -z, from (-half, -half) to (half, half).
SMeshDesc quadMesh(float half, float depth, const std::string& texture);
// The same square as a bump-mapped packet of basis vertices (u along +x, v along -y) whose
// material names a bump and a gloss texture.
SMeshDesc bumpedQuadMesh(float half, float depth, const std::string& texture, const std::string& bump,
                         const std::string& gloss);

// Square textures as 0xAARRGGBB texels, top row first. A tangent-space normal map (x along u, y
// along v, z out of the surface, each -1..1 stored as 0..255) of a ridge down the middle: the left
// half leans toward -u, the right half toward +u, both by the given sideways amount.
std::vector<uint32_t> ridgeNormalMap(int32_t size, float lean);
// A flat normal map: every normal straight out of the surface.
std::vector<uint32_t> flatNormalMap(int32_t size);
// A gloss map of one level 0..255 in every channel.
std::vector<uint32_t> glossMap(int32_t size, uint8_t level);

bool writeFile(const std::string& hostPath, const std::string& bytes);

}  // namespace modelwriter
