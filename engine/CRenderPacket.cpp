// Render packets: loading vertex data, bone palettes and drawing.
#include "engine/CRenderPacket.h"

#include "engine/CMini3D.h"
#include "engine/drawSettings.h"
#include "support/binaryRead.h"
#include "support/fatal.h"
#include "support/xform.h"
#include "wincore/rendererBinding.h"

#include <cstdlib>
#include <cstring>

// Loads packets of vertices and triangle indices, checks them, and draws them from a card buffer
// or from memory. loadBinary reads the header, whose type and counts size everything after it;
// then loadData reads the arrays from a stream, or setData adopts a block the caller owns. Basis
// vertices may get a plain copy, and bone vertices a palette that maps bones to matrix slots.
// Drawing uses the card buffer when there is one and the back end offers the call, and otherwise
// falls back to renderFromMemory. Bone matrices are shared by all packets and must be set before a
// bone packet is drawn.
int32_t shaderSupport = 0;

namespace {

// Borrowed from the caller of setBoneMatrices and not copied, so the array must outlive every draw
// that uses it.
const SXform* gBoneMatrices = nullptr;
int32_t gBoneMatrixCount = 0;
// The palette's matrices as the back end takes them: three rows of four floats per slot.
float gBoneBlock[kMaxPaletteSlots * 12] = {};
// While raised, loadData keeps basis vertices as they are instead of replacing them with plain
// ones.
int32_t gReadingSimpleMesh = 0;

// Byte offset of the four bone words in a bone vertex. They are integers in loaded data, but
// floats in the copy handed to the card.
constexpr int32_t kBoneWordOffset = 80;

int32_t boneVertexWeights(const uint8_t* const vertex) {
    int32_t count = 0;
    std::memcpy(&count, vertex, 4);
    // Any stored count outside 1 to 3 means four weights, so 0, 4 and 9 all give 4.
    return count >= 1 && count <= 3 ? count : 4;
}

int32_t boneOfWeight(const uint8_t* const vertex, const int32_t weight) {
    int32_t bone = 0;
    // Copied with memcpy because the data is a plain byte array, which keeps the read free of
    // alignment and aliasing trouble.
    std::memcpy(&bone, vertex + kBoneWordOffset + 4 * weight, 4);
    return bone;
}

// The slot of a bone, mapping it to the next slot when it has none.
int32_t mapBone(SBonePalette& palette, const int32_t bone) {
    // The bone must already lie in 0 to kMaxPacketBones - 1, which checkData ensures. Slots are
    // given in order of first use: bones 7, 2, 7 get slots 0, 1, 0. The count may pass
    // kMaxPaletteSlots, and the caller must test for that afterwards.
    if (palette.slotOfBone[bone] < 0) {
        palette.slotOfBone[bone] = palette.count;
        palette.boneOfSlot[palette.count] = bone;
        ++palette.count;
    }
    return palette.slotOfBone[bone];
}

[[noreturn]] void corruptPacket() {
    FATAL_ERROR("%s", "CRenderPacket::loadData - corrupt packet data");
}

}  // namespace

CRenderPacket::~CRenderPacket() {
    freeMemory();
}

void CRenderPacket::freeMemory() {
    // Vertices and faces are freed only when the packet allocated them; a block from setData
    // belongs to its caller. The plain copy is always the packet's own.
    if (ownsData) {
        std::free(vertices);
        std::free(faces);
    }
    std::free(plainVertices);
    vertices = nullptr;
    faces = nullptr;
    plainVertices = nullptr;
    // With the pointers null, owning them is harmless, and it makes a second call or the
    // destructor free nothing twice.
    ownsData = true;
    dataSize = 0;
    vertexCount = 0;
    faceCount = 0;
    largestBone = -1;
    // Zero means no buffer. The back-end function may be unbound, so it is tested before the call.
    if (vertexBuffer != 0 && APIDLLfreeVertexBuffer != nullptr) {
        APIDLLfreeVertexBuffer(vertexBuffer);
    }
    vertexBuffer = 0;
    delete bonePalette;
    bonePalette = nullptr;
}

void CRenderPacket::loadBinary(CInStream* const in) {
    int32_t version = 0;
    if (!readInt32(*in, version)) {
        FATAL_ERROR("%s", "CRenderPacket::loadBinary - corrupt header");
    }
    if (version != kRenderPacketVersion) {
        FATAL_ERROR("%s", "CRenderPacket::loadBinary - Unknown version");
    }
    // The fields are read in the order they are stored, so the order of these calls is part of the
    // format.
    if (!readInt32(*in, dataSize) || !readInt32(*in, vertexType) || !readInt32(*in, vertexCount) ||
        !readInt32(*in, faceCount) || !readInt32(*in, reserved[0]) || !readInt32(*in, reserved[1])) {
        FATAL_ERROR("%s", "CRenderPacket::loadBinary - corrupt header");
    }
    // Counts beyond what 16-bit indices and the allocator serve would overflow the sizes.
    if (dataSize < 0 || vertexCount < 0 || vertexCount > kMaxMeshVertices || faceCount < 0 ||
        faceCount > kMaxMeshFaces) {
        FATAL_ERROR("%s", "CRenderPacket::loadBinary - corrupt header");
    }
    // Called for its check alone: an unknown vertex type ends in the fatal error here, before any
    // size is worked out from it.
    getVertexSize();
}

void CRenderPacket::allocMemory() {
    // A face is three 16-bit indices, 6 bytes, so 100 faces ask for 606 bytes. The extra bytes
    // keep the request above zero, since malloc(0) may return null and would look like running out
    // of memory. Old pointers are overwritten without being freed, so callers must release them
    // first.
    faces = static_cast<uint16_t*>(std::malloc(static_cast<size_t>(faceCount) * 6 + 6));
    if (faces == nullptr) {
        FATAL_ERROR("CRenderPacket::allocMemory - Out of memory allocating %d faces", faceCount);
    }
    vertices = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(getVertexSize()) * vertexCount + 4));
    if (vertices == nullptr) {
        FATAL_ERROR("CRenderPacket::allocMemory - Out of memory allocating %d verticies", vertexCount);
    }
    ownsData = true;
}

void CRenderPacket::loadData(CInStream* const in) {
    // Earlier data goes first: a streamed block stays its owner's, a card copy is released.
    freeVertexBuffer();
    // freeVertexBuffer leaves the palette in place, so it is dropped here; createBoneVertexBuffer
    // would otherwise overwrite the pointer and lose it.
    delete bonePalette;
    bonePalette = nullptr;
    largestBone = -1;
    allocMemory();
    if (!readBytes(*in, vertices, getVertexSize() * vertexCount) || !readBytes(*in, faces, 6 * faceCount)) {
        FATAL_ERROR("%s", "CRenderPacket::loadData - file too short");
    }
    // Must come before the conversions and uploads below, which use bone numbers as array indices
    // without testing them.
    checkData();
    // Without a bump map the packet becomes plain for good. This changes vertexType, so the later
    // tests in this method already see a plain packet.
    if (bumpMapFlag == 0 && vertexType == kPacketBasis && gReadingSimpleMesh == 0) {
        makePlainCopy(true);
    }
    if (APIDLLhasShaderSupport != nullptr) {
        shaderSupport = APIDLLhasShaderSupport();
    }
    if (bumpMapFlag != 0) {
        if (vertexType == kPacketBone) {
            createBoneVertexBuffer();
        } else {
            createVertexBuffer();
        }
    }
    // No card buffer was made, so the copy that drawing from memory needs is prepared now and not
    // at the first draw.
    if (vertexType == kPacketBasis && vertexBuffer == 0) {
        makePlainCopy(false);
    }
}

void CRenderPacket::load(CInStream* const in) {
    loadBinary(in);
    loadData(in);
}

// Every index must name a vertex, and every bone a palette entry.
void CRenderPacket::checkData() {
    // Three indices per face, so a packet of 100 faces has 300 to check. An index equal to
    // vertexCount is already one too many.
    const int32_t indexCount = faceCount * 3;
    for (int32_t i = 0; i < indexCount; ++i) {
        if (faces[i] >= vertexCount) {
            corruptPacket();
        }
    }
    if (vertexType != kPacketBone) {
        return;
    }
    int32_t largest = -1;
    for (int32_t v = 0; v < vertexCount; ++v) {
        const uint8_t* const vertex = vertices + static_cast<size_t>(v) * sizeof(SVertexBone);
        const int32_t used = boneVertexWeights(vertex);
        // All four bone words must be in range, because createBoneVertexBuffer maps the unused
        // ones too. Only those in use raise the largest bone, which renderFromMemory compares with
        // the number of matrices.
        for (int32_t w = 0; w < 4; ++w) {
            const int32_t bone = boneOfWeight(vertex, w);
            if (bone < 0 || bone >= kMaxPacketBones) {
                corruptPacket();
            }
            if (w < used && bone > largest) {
                largest = bone;
            }
        }
    }
    largestBone = largest;
}

// Basis vertices as plain ones: position, then floats 14 and 15 and 1.0 as the normal, then the
// texture coordinates. replace makes the packet itself plain.
void CRenderPacket::makePlainCopy(const bool replace) {
    SVertex* const plain = static_cast<SVertex*>(std::malloc(sizeof(SVertex) * static_cast<size_t>(vertexCount) + 4));
    if (plain == nullptr) {
        FATAL_ERROR("%s", "CRenderPacket::createVertexBuffer - Out of memory");
    }
    for (int32_t v = 0; v < vertexCount; ++v) {
        float source[kPacketBasisVertexSize / 4];
        // The source stride is the packet's basis vertex size, not that of a plain vertex.
        std::memcpy(source, vertices + static_cast<size_t>(v) * kPacketBasisVertexSize, sizeof(source));
        plain[v] = SVertex{source[0], source[1], source[2], source[14], source[15], 1.0f, source[6], source[7]};
    }
    if (!replace) {
        // Releases an earlier copy, so repeated calls do not pile up memory.
        std::free(plainVertices);
        plainVertices = reinterpret_cast<uint8_t*>(plain);
        return;
    }
    if (ownsData) {
        // The replacing call comes from loadData, which has just allocated the vertices itself, so
        // the old array is the packet's to free.
        std::free(vertices);
    }
    vertices = reinterpret_cast<uint8_t*>(plain);
    // Changed together with the pointer, because getVertexSize and every draw take the vertex
    // layout from the type.
    vertexType = kPacketPlain;
}

void CRenderPacket::createVertexBuffer() {
    // When the function is unbound or there are no vertices, vertexBuffer keeps its value; a zero
    // there sends draws through memory.
    if (APIDLLallocVertexBuffer != nullptr && vertexCount > 0) {
        APIDLLallocVertexBuffer(vertices, vertexCount, getVertexSize(), &vertexBuffer);
    }
}

void CRenderPacket::createBoneVertexBuffer() {
    // The nothrow form returns null on failure, which makes the test below meaningful.
    bonePalette = new (std::nothrow) SBonePalette;
    if (bonePalette == nullptr) {
        FATAL_ERROR("%s", "CRenderPacket::loadData - Unable to alloc bone palette");
    }
    SBonePalette& palette = *bonePalette;
    palette.count = 0;
    // A slot of -1 marks a bone as not yet mapped, which mapBone tests for. Both arrays cover all
    // packet bones, so even a palette that grows too large stays within them.
    for (int32_t i = 0; i < kMaxPacketBones; ++i) {
        palette.slotOfBone[i] = -1;
        palette.boneOfSlot[i] = -1;
    }
    for (int32_t v = 0; v < vertexCount; ++v) {
        const uint8_t* const vertex = vertices + static_cast<size_t>(v) * sizeof(SVertexBone);
        const int32_t used = boneVertexWeights(vertex);
        // This first pass maps only weights in use, so those bones take the lowest slots.
        for (int32_t w = 0; w < used; ++w) {
            mapBone(palette, boneOfWeight(vertex, w));
        }
    }
    if (palette.count > kMaxPaletteSlots) {
        debugPrint("WARNING!!! MODEL LOADED THAT DOESN'T HAVE PARTS!!!\n");
        // A null palette is what makes a bone packet draw from memory, where bones are looked up
        // by their own numbers and the slot limit does not apply.
        delete bonePalette;
        bonePalette = nullptr;
        return;
    }
    const size_t copySize = static_cast<size_t>(vertexCount) * sizeof(SVertexBone);
    uint8_t* const copy = static_cast<uint8_t*>(std::malloc(copySize + 4));
    if (copy == nullptr) {
        FATAL_ERROR("%s", "Out of memory creating bone vertex buffer");
    }
    // The bone words are rewritten in a copy, because drawing from memory still needs the original
    // bone numbers in vertices.
    std::memcpy(copy, vertices, copySize);
    for (int32_t v = 0; v < vertexCount; ++v) {
        uint8_t* const vertex = copy + static_cast<size_t>(v) * sizeof(SVertexBone);
        for (int32_t w = 0; w < 4; ++w) {
            // Turns a slot into the float stored in the vertex: three per slot, as each matrix has
            // three rows, counted from 25. Slot 0 gives 25 and slot 4 gives 37. Unused weights are
            // mapped too, so this pass can still add slots.
            const float constant = static_cast<float>(3 * mapBone(palette, boneOfWeight(vertex, w)) + 25);
            std::memcpy(vertex + kBoneWordOffset + 4 * w, &constant, 4);
        }
    }
    // Bones of unused weights may push the palette past its slots: such a packet draws from memory.
    if (palette.count > kMaxPaletteSlots) {
        debugPrint("WARNING!!! MODEL LOADED THAT DOESN'T HAVE PARTS!!!\n");
        delete bonePalette;
        bonePalette = nullptr;
        std::free(copy);
        return;
    }
    if (APIDLLallocVertexBuffer != nullptr && vertexCount > 0) {
        APIDLLallocVertexBuffer(copy, vertexCount, sizeof(SVertexBone), &vertexBuffer);
    }
    // The copy is freed straight after the upload, so the back end must have finished with it when
    // the call returns.
    std::free(copy);
}

// The header must be loaded first, since type and counts decide how the block is divided. The
// caller keeps ownership and must keep the block alive while the packet uses it.
void CRenderPacket::setData(uint8_t* const block) {
    if (ownsData) {
        std::free(vertices);
        std::free(faces);
    }
    ownsData = false;
    vertices = block;
    // The faces follow the vertices directly: 100 plain vertices of 32 bytes put them at byte
    // 3200.
    faces = reinterpret_cast<uint16_t*>(block + static_cast<size_t>(getVertexSize()) * vertexCount);
    checkData();
    // No bone palette is built on this path, so a bone packet that has none is drawn from memory
    // even if it gets a buffer.
    createVertexBuffer();
    if (vertexType == kPacketBasis && vertexBuffer == 0) {
        makePlainCopy(false);
    }
}

// Unlike freeMemory, this keeps type, counts and bone palette, so data can be loaded again under
// the same header.
void CRenderPacket::freeVertexBuffer() {
    if (ownsData) {
        std::free(vertices);
        std::free(faces);
    }
    vertices = nullptr;
    faces = nullptr;
    ownsData = true;
    std::free(plainVertices);
    plainVertices = nullptr;
    if (vertexBuffer != 0 && APIDLLfreeVertexBuffer != nullptr) {
        APIDLLfreeVertexBuffer(vertexBuffer);
    }
    vertexBuffer = 0;
}

bool CRenderPacket::isLoaded() const {
    // After freeVertexBuffer both are empty, so a packet with only its header counts as not
    // loaded.
    return vertices != nullptr || vertexBuffer != 0;
}

uint8_t* CRenderPacket::allocPacketMemory(const int32_t size) {
    // A negative size becomes a null block and ends in the same fatal error as a failed
    // allocation. The extra four bytes let a size of zero still yield a block.
    uint8_t* const block = size >= 0 ? static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size) + 4)) : nullptr;
    if (block == nullptr) {
        FATAL_ERROR("CRenderPacket::allocPacketMemory - Out of memory %d\n", size);
    }
    return block;
}

void CRenderPacket::freePacketMemory(uint8_t* const block) {
    std::free(block);
}

// Allocation, reading, upload and the position of the faces in a block all use this size, so it
// must agree with the vertex structs.
int32_t CRenderPacket::getVertexSize() const {
    switch (vertexType) {
    case kPacketPlain:
    case kPacketPrelit:
        return 32;
    case kPacketBone:
        // Must equal sizeof(SVertexBone), which is the stride used wherever bone vertices are
        // walked.
        return 128;
    case kPacketBasis:
        return kPacketBasisVertexSize;
    default:
        FATAL_ERROR("%s", "CRenderPacket::getVertexSize - Getting unknown or unsupported type");
    }
}

void CRenderPacket::setBoneMatrices(const SXform* const bones, const int32_t count) {
    gBoneMatrices = bones;
    gBoneMatrixCount = count;
}

void CRenderPacket::setReadingSimpleMesh(const int32_t raised) {
    gReadingSimpleMesh = raised;
}

int32_t CRenderPacket::drawFlags() const {
    return CMini3D::renderFlags | (CMini3D::alphaBlendEnabled != 0 ? kRenderBlended : 0) |
           (CMini3D::fogEnabled != 0 ? kRenderFog : 0);
}

void CRenderPacket::render() {
    renderTriangles(faces, faceCount);
}

void CRenderPacket::renderTriangles(uint16_t* const triangles, const int32_t triangleCount) {
    // A pending transform is flushed before either drawing path, so both draw with the current
    // one.
    if (CMini3D::transformDirty != 0) {
        CMini3D::flushTransform();
    }
    if (vertexType != kPacketPlain && vertexType != kPacketPrelit && vertexType != kPacketBone &&
        vertexType != kPacketBasis) {
        FATAL_ERROR("%s", "CRenderPacket::render - Rendering unknown or unsupported type");
    }
    const int32_t flags = drawFlags();
    if (vertexBuffer == 0 || hardwareActive == 0) {
        renderFromMemory(triangles, triangleCount);
        return;
    }
    switch (vertexType) {
    case kPacketPlain:
        if (APIDLLrenderVertexBuffer == nullptr) {
            // The back end may lack this call; the packet is then drawn from the vertices still
            // held in memory.
            return renderFromMemory(triangles, triangleCount);
        }
        APIDLLrenderVertexBuffer(vertexBuffer, vertexCount, triangles, triangleCount, flags);
        break;
    case kPacketPrelit:
        if (APIDLLrenderVertexBufferPrelit == nullptr) {
            return renderFromMemory(triangles, triangleCount);
        }
        APIDLLrenderVertexBufferPrelit(vertexBuffer, vertexCount, triangles, triangleCount, flags);
        break;
    case kPacketBasis:
        if (APIDLLrenderVertexBufferBasis == nullptr) {
            return renderFromMemory(triangles, triangleCount);
        }
        APIDLLrenderVertexBufferBasis(vertexBuffer, vertexCount, triangles, triangleCount, flags);
        break;
    // Only bone packets get here, since the test above has ruled out every other type.
    default: {
        if (APIDLLrenderVertexBufferBone == nullptr || bonePalette == nullptr) {
            return renderFromMemory(triangles, triangleCount);
        }
        // A palette bone the caller gave no matrix for would read past its array.
        for (int32_t slot = 0; slot < bonePalette->count; ++slot) {
            const int32_t bone = bonePalette->boneOfSlot[slot];
            // One missing matrix drops the whole packet: the return comes before the draw and
            // before the counters.
            if (gBoneMatrices == nullptr || bone >= gBoneMatrixCount) {
                debugPrintf("CRenderPacket::render - bone %d has no matrix (%d given)\n", bone, gBoneMatrixCount);
                return;
            }
            // Each slot takes 12 floats, so slot 2 starts at float 24. The matrices are gathered
            // in slot order to match the numbers written into the card's vertices. The block is
            // shared by all packets and so is filled again for each draw.
            std::memcpy(&gBoneBlock[slot * 12], &gBoneMatrices[bone], sizeof(SXform));
        }
        APIDLLrenderVertexBufferBone(vertexBuffer, vertexCount, triangles, triangleCount, gBoneBlock,
                                     bonePalette->count, flags);
        break;
    }
    }
    // Reached only after a draw from the card buffer; the memory path has returned before this
    // point.
    CMini3D::statVertices += vertexCount;
    CMini3D::statTriangles += triangleCount;
    CMini3D::statCalls += 1;
}

void CRenderPacket::renderFromMemory(uint16_t* const triangles, const int32_t triangleCount) {
    // An empty packet or triangle list is quietly skipped and is not an error.
    if (vertices == nullptr || vertexCount == 0 || triangles == nullptr || triangleCount <= 0) {
        return;
    }
    switch (vertexType) {
    case kPacketPlain:
        CMini3D::polyList(reinterpret_cast<SVertex*>(vertices), vertexCount, triangles, triangleCount);
        break;
    case kPacketPrelit:
        CMini3D::polyList(reinterpret_cast<SVertexD3DL*>(vertices), vertexCount, triangles, triangleCount);
        break;
    case kPacketBasis:
        // The list's basis vertices are narrower than the packet's: draw the plain copy.
        if (plainVertices == nullptr) {
            // Made on first need and kept, so later draws reuse it until the data is released or
            // reloaded.
            makePlainCopy(false);
        }
        CMini3D::polyList(reinterpret_cast<SVertex*>(plainVertices), vertexCount, triangles, triangleCount);
        break;
    default:
        // The vertices carry original bone numbers here, so testing the largest one in use covers
        // them all. With largestBone at 11, at least 12 matrices are needed.
        if (gBoneMatrices == nullptr || largestBone >= gBoneMatrixCount) {
            debugPrintf("CRenderPacket::render - bone %d has no matrix (%d given)\n", largestBone, gBoneMatrixCount);
            return;
        }
        CMini3D::polyListBone(reinterpret_cast<SVertexBone*>(vertices), vertexCount, triangles, triangleCount,
                              reinterpret_cast<const float*>(gBoneMatrices), gBoneMatrixCount);
        break;
    }
}

// The pointer stays the packet's property and is valid only until its data is freed, replaced or
// loaded again.
const SVertex* CRenderPacket::getPlainVertices() {
    if (vertices == nullptr) {
        return nullptr;
    }
    if (vertexType == kPacketPlain) {
        return reinterpret_cast<const SVertex*>(vertices);
    }
    if (vertexType == kPacketBasis) {
        // Not const because a basis packet may have to build its plain copy here.
        if (plainVertices == nullptr) {
            makePlainCopy(false);
        }
        return reinterpret_cast<const SVertex*>(plainVertices);
    }
    // Prelit and bone packets have no plain form, so callers must be ready for null even when the
    // packet is loaded.
    return nullptr;
}

float CRenderPacket::intersectSegment(const float* const start, const float* const end, float* const hit,
                                      const float largest) {
    (void)start;
    (void)end;
    (void)hit;
    (void)largest;
    FATAL_ERROR("%s", "Not implemented on this platform yet!");
}
