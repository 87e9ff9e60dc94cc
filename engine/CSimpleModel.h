#pragma once
#include "engine/CMini3D.h"
#include "engine/CRenderPacket.h"
#include "engine/SMaterial.h"
#include "support/CBoundingBox3D.h"

#include <cstdint>

class CInStream;
struct SXform;

constexpr int32_t kSimpleModelVersion = 1;
// Vertices the surface effects' scratch list holds.
constexpr int32_t kMeshScratchVertices = 5000;
// Vertices logVertex may hold.
constexpr int32_t kMaxLoggedVertices = 20000;

// One static mesh: frames of vertices, a triangle list, a material and a box; meshes read from the
// binary form in one frame keep a render packet in place of the vertex arrays.
class CSimpleModel {
public:
    int32_t isCollision = 0;
    int32_t vertexCount = 0;
    int32_t vertexCapacity = 0;
    int32_t frameCount = 0;
    // frameCount x vertexCapacity vertices, frame after frame, in a block of the 3D layer.
    SVertex* vertices = nullptr;
    int32_t faceCount = 0;
    int32_t faceCapacity = 0;
    uint16_t* faces = nullptr;
    int32_t optimizedMesh = 0;
    int32_t optimizedState = 0;
    SMaterial material;
    CRenderPacket* renderPacket = nullptr;
    float boundsMin[3] = {};
    float boundsMax[3] = {};
    // frameCount x vertexCapacity entries while the material names a bump texture.
    SBasis* basis = nullptr;

    CSimpleModel() = default;
    ~CSimpleModel();
    CSimpleModel(const CSimpleModel&) = delete;
    CSimpleModel& operator=(const CSimpleModel& other);

    void freeArrays();
    void allocMemory(int32_t vertexCapacity, int32_t faceCapacity);
    void reallocate();
    // A negative count keeps the current one; contents are lost.
    void resize(int32_t vertices, int32_t frames, int32_t faces);

    SVertex* getVertexList(int32_t frame);
    int32_t findVertex(const SVertex& vertex) const;
    int32_t addVertex(const SVertex& vertex);
    int32_t findOrAddVertex(const SVertex& vertex);
    void addFace(int32_t a, int32_t b, int32_t c);
    int32_t logVertex(const SVertex& vertex);
    void removeBackFaces();

    void load(CInStream* in);
    void loadBinary(CInStream* in);

    void computeBounds();
    void expandBounds(float* min, float* max) const;
    CBoundingBox3D getBoundingBox() const {
        return {{boundsMin[0], boundsMin[1], boundsMin[2]}, {boundsMax[0], boundsMax[1], boundsMax[2]}};
    }
    void recentre(const float* min, const float* max);
    void scale(float factor);
    void scaleBy(const CVector& factors);
    void translate(const CVector& offset);
    void transform(const SXform& xform);
    void computeBasis();
    void findNearestVertex(const CVector& point, CVector& position, float& bestDistanceSquared) const;
    float intersectSegment(const CVector& start, const CVector& end, float frame, SVertex* hit, float largest);
    void cacheTextures();
    int32_t getMemoryUsed() const;
    void clearOptimizedState() { optimizedState = 0; }
    bool hasBumpTexture() const { return material.bumpTexture.name[0] != '\0'; }

    void setMaterialValues(float constant1, float constant2, float constant3, int32_t transparentPass,
                           int32_t alphaBlend);
    void setBaseTextureName(const char* name);
    void setBumpTextureName(const char* name);
    STextureRef* getBaseTexture() { return &material.baseTexture; }
    STextureRef* getBumpTexture() { return &material.bumpTexture; }
    void setShadingMode(int32_t mode);

    // Drawing.
    void render();
    void renderFaces(uint16_t* triangles, int32_t count);
    void setupMaterial();
    void renderWithMaterial();
    void renderBlended();
    void renderIfBlended();
    void renderShadowVolume();
    // 0 wholly outside one plane, 1 crossing a plane, 2 wholly inside.
    int32_t classifyBox() const;
    // The surface effects, for meshes whose material blends.
    void envMap();
    void glossMap();
    void glossHighlight();
    void glossProject(float scale);

private:
    SVertex& vertexAt(int32_t frame, int32_t index) { return vertices[frame * vertexCapacity + index]; }
    void releaseOptimizedMesh();
    void resetBounds();
    void afterGeometryChange();
    void freeBasis();
    struct SEffectSource {
        const SVertex* vertices;
        int32_t vertexCount;
        uint16_t* faces;
        int32_t faceCount;
    };
    bool effectSource(const char* tooMany, SEffectSource& source);
};

// Resizes the blocks to the counts and sets the capacities to them.
void shrinkLists(CSimpleModel* mesh);

// The surface effects' shared vertex list, made at start-up and freed at shutdown.
void initMeshScratch();
void killMeshScratch();
// The list itself, for tests and tools; null outside start-up and shutdown.
void* getMeshScratch();
