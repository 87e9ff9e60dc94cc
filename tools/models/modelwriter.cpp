// Models and materials written from plain descriptions, in binary and text form.
#include "tools/models/modelwriter.h"

#include "tools/package/CPackageWriter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace modelwriter {

namespace {

// Turns model, mesh, packet and material descriptions into byte strings, and builds sample meshes
// and textures to fill them. The writers nest: smbBinary calls meshBinary for each part, which
// calls materialBinary and, for a single-frame render mesh, packetBinary; the text writers nest
// the same way. Output is appended to a string piece by piece, so the order of calls is the file
// layout. No state is kept between calls.
constexpr size_t kTextureNameSize = 64;
constexpr size_t kPartNameSize = 32;

// Longer names are cut to size and shorter ones padded with zero bytes, so what follows stays at a
// constant offset. A name of exactly size characters leaves no terminating zero.
void appendName(std::string& out, const std::string& name, const size_t size) {
    std::string field = name.substr(0, size);
    field.resize(size, '\0');
    out += field;
}

void appendTextureRef(std::string& out, const std::string& name, const int32_t index) {
    appendInt(out, kTextureRefTag);
    appendInt(out, index);
    appendName(out, name, kTextureNameSize);
}

std::string format(const char* const pattern, const double a, const double b, const double c) {
    char text[128];
    std::snprintf(text, sizeof(text), pattern, a, b, c);
    return text;
}

// %g keeps six significant digits, so the text form can lose precision that the binary form keeps:
// 0.12345678 is written as 0.123457.
std::string vertexLine(const SVertexDesc& v) {
    char text[256];
    std::snprintf(text, sizeof(text), "%g,%g,%g,%g,%g,%g,%g,%g\n", v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v);
    return text;
}

std::string faceLine(const SFace& face) {
    return std::to_string(face[0]) + "," + std::to_string(face[1]) + "," + std::to_string(face[2]) + "\n";
}

// Stores the low 16 bits of each index, low byte first, so a face takes 6 bytes and indices above
// 65535 do not survive. Index 258 becomes the bytes 2, 1.
void appendFace(std::string& out, const SFace& face) {
    for (const int32_t index : face) {
        out += static_cast<char>(index & 0xFF);
        out += static_cast<char>((index >> 8) & 0xFF);
    }
}

void appendVertex(std::string& out, const SVertexDesc& v) {
    for (const float value : {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v}) {
        appendFloat(out, value);
    }
}

}  // namespace

void appendLE32(std::string& out, const uint32_t value) {
    for (int32_t shift = 0; shift < 32; shift += 8) {
        out += static_cast<char>((value >> shift) & 0xFF);
    }
}

void appendInt(std::string& out, const int32_t value) {
    appendLE32(out, static_cast<uint32_t>(value));
}

void appendFloat(std::string& out, const float value) {
    appendLE32(out, std::bit_cast<uint32_t>(value));
}

// The sizes add up to 248: 12 for the constants, 16 for four integers, 216 for three 72-byte
// texture references and 4 for the clamp flags. meshBinary puts the packet or vertices straight
// after this image, so a changed length shifts all that follows.
std::string materialBinary(const SMaterialDesc& material) {
    std::string out;
    for (const float constant : material.lightConstants) {
        appendFloat(out, constant);
    }
    appendInt(out, material.transparentPass);
    appendInt(out, material.alphaBlend);
    appendInt(out, material.reserved);
    appendInt(out, material.shadingMode);
    appendTextureRef(out, material.baseTexture, material.storedIndex);
    appendTextureRef(out, material.bumpTexture, material.storedIndex);
    appendTextureRef(out, material.glossTexture, material.storedIndex);
    appendInt(out, material.clampFlags);
    return out;
}

std::string materialText(const SMaterialDesc& material, const int32_t version) {
    std::string out;
    if (version > 0) {
        out += "v" + std::to_string(version) + "\n";
    }
    out += format("%g,%g,%g,", material.lightConstants[0], material.lightConstants[1], material.lightConstants[2]);
    out += std::to_string(material.transparentPass) + "," + std::to_string(material.alphaBlend) + "," +
           material.baseTexture + "\n";
    if (version >= 1) {
        out += "\"" + material.bumpTexture + "\"\n";
    }
    // Line order does not follow version order: gloss, from version 3, stands before the clamp
    // flags, from version 2. Version 2 has bump, clamp; version 3 has bump, gloss, clamp.
    if (version >= 3) {
        out += "\"" + material.glossTexture + "\"\n";
    }
    if (version >= 2) {
        out += std::to_string(material.clampFlags) + "\n";
    }
    return out;
}

std::string plainVertexBytes(const std::vector<SVertexDesc>& vertices) {
    std::string out;
    for (const SVertexDesc& v : vertices) {
        appendVertex(out, v);
    }
    return out;
}

// Puts zero, colour, zero where the plain layout has the normal, which keeps the vertex at 32
// bytes, the size packetBinary assumes for types other than 4 and 6.
std::string prelitVertexBytes(const std::vector<SVertexDesc>& vertices, const uint32_t colour) {
    std::string out;
    for (const SVertexDesc& v : vertices) {
        appendFloat(out, v.x);
        appendFloat(out, v.y);
        appendFloat(out, v.z);
        appendLE32(out, 0);
        appendLE32(out, colour);
        appendLE32(out, 0);
        appendFloat(out, v.u);
        appendFloat(out, v.v);
    }
    return out;
}

std::string basisVertexBytes(const SVertexDesc& v, const float extra14, const float extra15) {
    return basisVertexBytes(v, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, extra14, extra15);
}

std::string basisVertexBytes(const SVertexDesc& v, const std::array<float, 3>& tangent,
                             const std::array<float, 3>& binormal, const float extra14, const float extra15) {
    // Floats 16 to 18 are not set below but still written, so they rely on this zero
    // initialisation.
    float floats[19] = {};
    const float base[8] = {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v};
    std::copy(base, base + 8, floats);
    std::copy(tangent.begin(), tangent.end(), floats + 8);
    std::copy(binormal.begin(), binormal.end(), floats + 11);
    floats[14] = extra14;
    floats[15] = extra15;
    std::string out;
    for (const float value : floats) {
        appendFloat(out, value);
    }
    return out;
}

// The pieces total 128 bytes: count 4, positions 48, weights 16, normal 12, bones 16, u and v 8,
// zero padding 24. packetBinary divides by this size to count vertices of type 4.
std::string boneVertexBytes(const SVertexDesc& v, const int32_t weightCount, const std::array<float, 4>& weights,
                            const std::array<int32_t, 4>& bones) {
    std::string out;
    appendInt(out, weightCount);
    for (int32_t i = 0; i < 4; ++i) {
        appendFloat(out, v.x);
        appendFloat(out, v.y);
        appendFloat(out, v.z);
    }
    for (const float weight : weights) {
        appendFloat(out, weight);
    }
    appendFloat(out, v.nx);
    appendFloat(out, v.ny);
    appendFloat(out, v.nz);
    for (const int32_t bone : bones) {
        appendInt(out, bone);
    }
    appendFloat(out, v.u);
    appendFloat(out, v.v);
    out.append(24, '\0');
    return out;
}

// Builds the vertex and face bytes first, because the header in front of them states their size.
// Four plain vertices and two faces give 4 * 32 + 2 * 6 = 140 bytes behind a 28-byte header.
std::string packetBinary(const SPacketDesc& packet) {
    const int32_t size = packet.vertexType == 4 ? 128 : packet.vertexType == 6 ? 76 : 32;
    const int32_t vertexCount =
        packet.vertexCount >= 0 ? packet.vertexCount : static_cast<int32_t>(packet.vertexBytes.size()) / size;
    const int32_t faceCount = packet.faceCount >= 0 ? packet.faceCount : static_cast<int32_t>(packet.faces.size());
    std::string data = packet.vertexBytes;
    for (const SFace& face : packet.faces) {
        appendFace(data, face);
    }
    const int32_t dataSize = packet.dataSize >= 0 ? packet.dataSize : static_cast<int32_t>(data.size());
    // Cutting comes after dataSize is settled, so the header still states the full size: 140 bytes
    // cut to 100 keep 140 there. The cut takes from the end, so faces go before vertices.
    if (packet.truncateTo >= 0 && static_cast<size_t>(packet.truncateTo) < data.size()) {
        data.resize(static_cast<size_t>(packet.truncateTo));
    }
    std::string out;
    appendInt(out, packet.version);
    appendInt(out, dataSize);
    appendInt(out, packet.vertexType);
    appendInt(out, vertexCount);
    appendInt(out, faceCount);
    appendInt(out, packet.reserved[0]);
    appendInt(out, packet.reserved[1]);
    return out + data;
}

std::string meshBinary(const SMeshDesc& mesh) {
    const int32_t frameCount = static_cast<int32_t>(mesh.frames.size());
    // The header has one vertex count for all frames, taken from the first, so the frames must be
    // of equal length.
    const int32_t vertexCount = frameCount > 0 ? static_cast<int32_t>(mesh.frames[0].size()) : 0;
    const int32_t faceCount = static_cast<int32_t>(mesh.faces.size());
    std::string out;
    appendInt(out, vertexCount);
    appendInt(out, frameCount);
    appendInt(out, faceCount);
    appendInt(out, mesh.isCollision);
    out += materialBinary(mesh.material);
    // Picks the layout: one frame with vertices and faces, not marked as collision, goes out as a
    // packet followed by its bounds; anything else as raw frames and then faces. A two-frame box
    // therefore has no packet and no bounds.
    if (frameCount == 1 && vertexCount >= 1 && faceCount >= 1 && mesh.isCollision == 0) {
        SPacketDesc packet;
        packet.vertexType = mesh.packetType;
        for (const SVertexDesc& v : mesh.frames[0]) {
            packet.vertexBytes += mesh.packetType == 6 ? basisVertexBytes(v, mesh.tangent, mesh.binormal, v.nx, v.ny)
                                                       : plainVertexBytes({v});
        }
        packet.faces = mesh.faces;
        out += packetBinary(packet);
        // The bounds start inverted so that the first vertex replaces both ends; the condition
        // above guarantees that there is one.
        float min[3] = {1.0e30f, 1.0e30f, 1.0e30f};
        float max[3] = {-1.0e30f, -1.0e30f, -1.0e30f};
        for (const SVertexDesc& v : mesh.frames[0]) {
            const float position[3] = {v.x, v.y, v.z};
            for (int32_t axis = 0; axis < 3; ++axis) {
                min[axis] = std::min(min[axis], position[axis]);
                max[axis] = std::max(max[axis], position[axis]);
            }
        }
        for (const float value : min) {
            appendFloat(out, value);
        }
        for (const float value : max) {
            appendFloat(out, value);
        }
        return out;
    }
    for (const std::vector<SVertexDesc>& frame : mesh.frames) {
        out += plainVertexBytes(frame);
    }
    for (const SFace& face : mesh.faces) {
        appendFace(out, face);
    }
    return out;
}

std::string meshText(const SMeshDesc& mesh, const int32_t materialVersion) {
    const size_t frameCount = mesh.frames.size();
    const size_t vertexCount = frameCount > 0 ? mesh.frames[0].size() : 0;
    std::string out = "1\n";
    out += std::to_string(vertexCount) + "," + std::to_string(frameCount) + "," + std::to_string(mesh.faces.size()) +
           "," + std::to_string(mesh.isCollision) + "\n";
    out += materialText(mesh.material, materialVersion);
    for (const std::vector<SVertexDesc>& frame : mesh.frames) {
        for (const SVertexDesc& v : frame) {
            out += vertexLine(v);
        }
    }
    for (const SFace& face : mesh.faces) {
        out += faceLine(face);
    }
    return out;
}

std::string smbBinary(const SModelDesc& model) {
    std::string out;
    appendInt(out, model.magic);
    appendInt(out, model.version);
    appendInt(out, static_cast<int32_t>(model.parts.size()));
    appendInt(out, model.lodEnabled);
    appendFloat(out, model.lodSize);
    for (const SPartDesc& part : model.parts) {
        appendName(out, part.name, kPartNameSize);
        appendInt(out, part.visible);
        out += meshBinary(part.mesh);
    }
    return out;
}

std::string modelText(const SModelDesc& model, const int32_t version, const int32_t materialVersion) {
    // The part count gets no line feed here, since versions from 4 on add the lod line, which
    // begins with its own; the one after the branch ends whichever came last.
    std::string out = "// model\n" + std::to_string(version) + "\n" + std::to_string(model.parts.size());
    if (version >= 4) {
        char lod[64];
        std::snprintf(lod, sizeof(lod), "\n%d,%g", model.lodEnabled, model.lodSize);
        out += lod;
    }
    out += "\n";
    for (const SPartDesc& part : model.parts) {
        out += part.name + "\n";
        if (version >= 2) {
            out += std::to_string(part.visible) + "\n";
        }
        out += meshText(part.mesh, materialVersion);
    }
    return out;
}

std::string keyFramedModelPackage(const std::vector<std::pair<std::string, SModelDesc>>& models) {
    CPackageWriter package;
    for (const auto& [name, model] : models) {
        package.addChunk(CPackageWriter::tag("_smf"), name, smbBinary(model));
    }
    package.addEnd();
    return package.bytes();
}

// Makes 24 vertices per frame, four for each side, because sides that meet at a corner need their
// own normals and texture coordinates there. The frames share 12 triangles.
SMeshDesc boxMesh(const float h, const std::string& texture, const int32_t frames, const float step) {
    // Each side: its outward normal and two axes spanning it.
    struct SSide {
        float n[3];
        float a[3];
        float b[3];
    };
    // In all six rows the cross product of a and b points opposite to n, which lets one index
    // pattern wind the sides alike. Swapping a row's two axes would turn that side's faces around.
    const SSide sides[6] = {
        {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},   {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
    };
    SMeshDesc mesh;
    mesh.material.baseTexture = texture;
    for (int32_t frame = 0; frame < frames; ++frame) {
        std::vector<SVertexDesc> vertices;
        const float shift = step * static_cast<float>(frame);
        for (const SSide& side : sides) {
            const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (const auto& c : corners) {
                float p[3];
                for (int32_t axis = 0; axis < 3; ++axis) {
                    // With h = 2, the first side's corner (-1, -1) gives 2 * (n - a - b) = (-2,
                    // -2, -2) and texture coordinates 0, 1. The frame's shift is added after
                    // scaling, so step is not multiplied by h.
                    p[axis] = h * (side.n[axis] + c[0] * side.a[axis] + c[1] * side.b[axis]);
                }
                vertices.push_back(SVertexDesc{p[0] + shift, p[1], p[2], side.n[0], side.n[1], side.n[2],
                                               (c[0] + 1) * 0.5f, (1 - c[1]) * 0.5f});
            }
        }
        mesh.frames.push_back(vertices);
    }
    for (int32_t side = 0; side < 6; ++side) {
        const int32_t base = side * 4;
        mesh.faces.push_back({base, base + 3, base + 2});
        mesh.faces.push_back({base, base + 2, base + 1});
    }
    return mesh;
}

SMeshDesc quadMesh(const float half, const float depth, const std::string& texture) {
    SMeshDesc mesh;
    mesh.material.baseTexture = texture;
    // Same corner order and winding as the first side of boxMesh.
    mesh.frames.push_back({
        {-half, -half, depth, 0, 0, -1, 0, 1},
        {half, -half, depth, 0, 0, -1, 1, 1},
        {half, half, depth, 0, 0, -1, 1, 0},
        {-half, half, depth, 0, 0, -1, 0, 0},
    });
    mesh.faces = {{0, 3, 2}, {0, 2, 1}};
    return mesh;
}

SMeshDesc bumpedQuadMesh(const float half, const float depth, const std::string& texture, const std::string& bump,
                         const std::string& gloss) {
    SMeshDesc mesh = quadMesh(half, depth, texture);
    // Type 6 makes meshBinary write basis vertices, which carry the tangent and binormal set
    // below. v falls as y rises, hence the negative binormal.
    mesh.packetType = 6;
    mesh.tangent = {1.0f, 0.0f, 0.0f};
    mesh.binormal = {0.0f, -1.0f, 0.0f};
    mesh.material.bumpTexture = bump;
    mesh.material.glossTexture = gloss;
    return mesh;
}

namespace {

// Normalises the vector and maps -1..1 to 0..255 in red, green and blue under full alpha. (0, 0,
// 1) gives 0xFF8080FF, as 127.5 rounds to 128. The length must not be zero, which the callers' z
// of 1 ensures.
uint32_t packNormal(const float x, const float y, const float z) {
    const float length = std::sqrt(x * x + y * y + z * z);
    const auto channel = [length](const float value) {
        return static_cast<uint32_t>(std::lround((value / length * 0.5f + 0.5f) * 255.0f));
    };
    return 0xFF000000u | channel(x) << 16 | channel(y) << 8 | channel(z);
}

}  // namespace

std::vector<uint32_t> ridgeNormalMap(const int32_t size, const float lean) {
    std::vector<uint32_t> texels(static_cast<size_t>(size) * static_cast<size_t>(size));
    for (int32_t y = 0; y < size; ++y) {
        for (int32_t x = 0; x < size; ++x) {
            // A lean of 1 gives a red of 37 on the left and 218 on the right. With an odd size the
            // right half is wider: size 5 splits into 2 and 3 columns.
            const float side = x < size / 2 ? -lean : lean;
            texels[static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)] =
                packNormal(side, 0.0f, 1.0f);
        }
    }
    return texels;
}

std::vector<uint32_t> flatNormalMap(const int32_t size) {
    return ridgeNormalMap(size, 0.0f);
}

std::vector<uint32_t> glossMap(const int32_t size, const uint8_t level) {
    // Multiplying by 0x010101 copies the level into the three colour bytes without carry: 0x40
    // gives 0xFF404040.
    const uint32_t texel = 0xFF000000u | static_cast<uint32_t>(level) * 0x010101u;
    return std::vector<uint32_t>(static_cast<size_t>(size) * static_cast<size_t>(size), texel);
}

// Binary mode keeps line feeds as they are, and an existing file is replaced. If the file cannot
// be opened, the write does nothing and the result is false.
bool writeFile(const std::string& hostPath, const std::string& bytes) {
    std::ofstream file(hostPath, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

}  // namespace modelwriter
