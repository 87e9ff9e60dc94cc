#pragma once
#include "engine/CSimpleModel.h"
#include "support/CBoundingBox3D.h"

#include <cstdint>

class CInStream;
struct SXform;

constexpr int32_t kPartNameSize = 32;
// Parts a model file may give.
constexpr int32_t kMaxModelParts = 4096;
constexpr float kDefaultLodSize = 50.0f;

// A static model of named parts, each a mesh with a visibility flag, read from ".smb" or its text
// form. Parts named "OPAQUEL", "OPAQUE", "TRANSPL" and "TRANSP" switch by projected size.
class C3DModel {
public:
    int32_t partCount = 0;
    CSimpleModel** parts = nullptr;
    char** partNames = nullptr;
    uint8_t* partVisible = nullptr;
    float boundsMin[3] = {};
    float boundsMax[3] = {};
    int32_t lodEnabled = 0;
    float lodSize = kDefaultLodSize;
    int32_t opaqueLowPart = -1;
    int32_t opaquePart = -1;
    int32_t transparentLowPart = -1;
    int32_t transparentPart = -1;
    // The part of the last hit of intersectSegment.
    int32_t lastHitPart = -1;

    C3DModel() = default;
    ~C3DModel();
    C3DModel(const C3DModel&) = delete;
    C3DModel& operator=(const C3DModel& other);

    // ".smb" from "models" when it exists, else the text form there; fatal when neither opens.
    void load(const char* name);
    void loadBinary(CInStream* in);
    void loadText(CInStream* in);
    void allocMemory(int32_t count);
    void freeMemory();
    int32_t addPart(const char* name);
    int32_t findPart(const char* name) const;
    int32_t findPartByMaterial(const SMaterial& material) const;
    void setPartName(int32_t index, const char* name);
    void swapParts(int32_t i, int32_t j);
    void findRenderClasses();
    void markCollisionParts();
    void computeBounds();
    void renderWithLod();
    int32_t isBoxVisible() const;
    void cacheTextures();
    void getBounds(float* min, float* max) const;
    CBoundingBox3D getBoundingBox() const {
        return {{boundsMin[0], boundsMin[1], boundsMin[2]}, {boundsMax[0], boundsMax[1], boundsMax[2]}};
    }
    CVector getSize() const;
    int32_t getMemoryUsed() const;
    void findNearestVertex(const CVector& point, CVector& position) const;
    float intersectSegment(const CVector& start, const CVector& end, float frame, SVertex* hit, float largest);

    // One mesh operation on every visible part.
    void envMap();
    void glossMap();
    void renderBlended();
    void glossHighlight();
    void glossProject(float scale);
    void renderIfBlended();
    void renderShadowVolume();
    // One mesh operation on every part.
    void setMaterialValues(float constant1, float constant2, float constant3, int32_t transparentPass,
                           int32_t alphaBlend);
    void setBaseTextureName(const char* name);
    void setBumpTextureName(const char* name);
    void setShadingMode(int32_t mode);
    STextureRef* getBaseTexture();
    STextureRef* getBumpTexture();
    void removeBackFaces();
    void computeBasis();
    void scale(float factor);
    void scaleBy(const CVector& factors);
    void translate(const CVector& offset);
    void transform(const SXform& xform);
    void recentre();

private:
    char* nameBlock = nullptr;

    void growArrays(int32_t count);
    void pointNames();
    void afterGeometryChange();
    template <typename Operation>
    void forVisibleParts(const Operation& operation);
    template <typename Operation>
    void forAllParts(const Operation& operation);
};
