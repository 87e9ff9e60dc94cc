#pragma once
#include "core/world/collision.h"
#include "engine/C3DModel.h"
#include "engine/CRenderPacket.h"
#include "engine/SMaterial.h"
#include "engine/texture.h"
#include "support/CBoundingBox3D.h"
#include "support/CMatrix.h"
#include "support/CRemoteHeap.h"
#include "support/CVector.h"

#include <cstddef>
#include <cstdint>

class CInStream;
class COutStream;
class CBraskActor;
class CSimpleModel;
struct SDamageInfo;
struct SVertex;
struct SVertexD3DL;

constexpr int32_t kBstVersion = 17;
constexpr int32_t kMaxRooms = 300;
constexpr int32_t kMaxMaterials = 290;
constexpr int32_t kMaxBspNodes = 3600;
constexpr int32_t kLevelHeaderSize = 104;
constexpr int32_t kMaxRoomDoorways = 24;
constexpr int32_t kMaxAdjacentRooms = 32;
constexpr int32_t kMaxVisibilityEntries = 200;
constexpr int32_t kMaxRoomLights = 64;
constexpr int32_t kMaxLightRooms = 64;
constexpr int32_t kMaxDoorwayVertices = 8;
constexpr int32_t kDoorwayRecordSize = 188;
constexpr int32_t kBspNodeRecordSize = 32;
constexpr int32_t kLightRecordSize = 92;
constexpr int32_t kCollisionCacheFaces = 10000;
constexpr int32_t kRoomNameSize = 64;
// kPartNameSize (32) comes with the model header, whose parts share the name field.
constexpr int32_t kLightNameSize = 32;
constexpr int32_t kMaxVisibleLights = 32;
constexpr int32_t kMaxActiveLights = 256;
constexpr int32_t kMaxVisibleActors = 2000;
constexpr int32_t kMaxDamagedActors = 512;
// Limits the file form has no field for; a level beyond them is refused as corrupt.
constexpr int32_t kMaxRoomParts = 4096;
constexpr int32_t kMaxPartVertices = 65536;
constexpr int32_t kMaxPartTriangles = 1000000;
constexpr int32_t kMaxLevelLights = 65536;
constexpr int32_t kMaxLevelDoorways = 65536;

// Part flags.
constexpr uint32_t kPartDisabled = 0x1000;
constexpr uint32_t kPartNoLightMap = 0x2000;

// A flat polygon between two rooms, with the working storage of the view tests.
struct SDoorway {
    int32_t roomA;
    int32_t roomB;
    int32_t vertexCount;
    CVector polygon[kMaxDoorwayVertices];
    float screenRect[4];
    CVector planeNormal[4];
    float planeDistance[4];

    int32_t getOtherRoom(int32_t room) const;
    // Whether the doorway shows inside the parent's screen rectangle (or the viewport); fills
    // screenRect and the side planes.
    bool clipToView(const SDoorway* parent);
    bool isSphereInside(const CVector& centre, float radius) const;
    bool isBoxInside(const CVector& minimum, const CVector& maximum) const;
    // Debug: the polygon's box, or with a matrix the fitted oriented box.
    void getBounds(CBoundingBox3D* box, CMatrix* matrix) const;
    void drawBox() const;
    void drawVertices(uint32_t colour) const;
};
static_assert(sizeof(SDoorway) == kDoorwayRecordSize);
static_assert(offsetof(SDoorway, polygon) == 12 && offsetof(SDoorway, screenRect) == 108 &&
              offsetof(SDoorway, planeNormal) == 124 && offsetof(SDoorway, planeDistance) == 172);

// A static light of the level: a projector that also lights points with a linear falloff.
class CPortalLight {
public:
    CVector position;
    CVector angles;
    float fieldOfView;
    float range;
    float nearLimit;
    int32_t lightsActors;
    int32_t enabled;
    int32_t noShadows;
    int32_t lightsWorld;
    int32_t auxFlag;
    CMatrix orientation;
    float projection[4][4];
    char name[kLightNameSize];
    uint32_t colour;
    float intensity;
    int32_t roomCount;
    int32_t rooms[kMaxLightRooms];
    int32_t roomFlags[kMaxLightRooms];

    CPortalLight();
    void reset();
    // Reset, one record, then the matrices.
    void loadBinary(CInStream* in);
    void updateMatrix();
    void updateProjection();

    // Lights: text form, frustum tests, point colour and drawing passes (core/world/portlight.cpp).
    // Reset, then the text form of any version; every failure is fatal.
    void load(CInStream* in);
    bool reachesRoom(int32_t room) const;
    // Unless all eight corners lie outside one plane of the frustum.
    bool isBoxLit(const CVector& a, const CVector& b) const;
    bool isSphereLit(const CVector& centre, float radius) const;
    // Adds the point-light colour at a surface point (normal zero: no facing term).
    void addLightAt(const SVertex& point, float& red, float& green, float& blue) const;
    // Hands the projector and the light's axis to the 3D layer for the current model transform.
    void setupRender();
    // Extra passes over the visible rooms or models the light reaches; every state is restored.
    void renderRooms();
    void renderModel(CSimpleModel* model);
    void renderModels(CSimpleModel** models, int32_t count);
    void renderModelList(C3DModel* list);
};

// A camera as the world set keeps it for drawing from a light's point of view.
struct SCameraView {
    CVector position;
    CVector angles;
    float zoom;
};
// Camera position, zoom and angles of the 3D layer, with the perspective projection.
void setCameraFromView(const SCameraView& view);

// A visibility list entry: kind 0 doorway, 1 room, other nothing; parent -1 for none.
struct SVisibilityEntry {
    int32_t kind;
    int32_t index;
    int32_t parent;
};

// One cell of a level.
class CRoom {
public:
    class CRenderPart {
    public:
        int32_t material = -1;  // -1: no material
        char name[kPartNameSize] = {};
        CBoundingBox3D worldBox = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
        CBoundingBox3D box = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
        uint32_t flags = 0;
        float fade = 1.0f;
        float opacity = 1.0f;
        CRenderPacket packet;

        void loadBinary(CInStream* in);
    };

    class CCollisionPart {
    public:
        int32_t triangleCount = 0;
        SCollisionTriangle* cachedFaces = nullptr;
        int32_t vertexCount = 0;
        int16_t* vertices = nullptr;    // 3 per vertex, 1/16 units from the room origin
        uint16_t* triangles = nullptr;  // 3 per triangle
        int32_t cacheGeneration = 0;
        int32_t groundType = 0;
        char name[kPartNameSize] = {};
        CBoundingBox3D box = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
        uint32_t flags = 0;

        CCollisionPart() = default;
        ~CCollisionPart();
        CCollisionPart(const CCollisionPart&) = delete;
        CCollisionPart& operator=(const CCollisionPart&) = delete;

        void loadBinary(CInStream* in);
        // Makes the triangles available as collision faces in the shared cache.
        void unpack(const CVector& origin);
        // The box of the unpacked faces.
        void computeBounds();
        // Debug drawing of the faces already unpacked, see-through and untextured.
        void render();
    };

    char name[kRoomNameSize];
    STextureRef lightMap;
    STextureRef secondTexture;
    uint8_t outdoors;
    int32_t environment;
    int32_t renderPartCount;
    CRenderPart* renderParts;
    int32_t reserved;
    int32_t collisionPartCount;
    CCollisionPart* collisionParts;
    CBoundingBox3D box;
    CVector origin;
    float portalDistance;
    int32_t doorwayCount;
    int32_t doorwayList[kMaxRoomDoorways];
    int32_t adjacentRoomCount;
    int32_t adjacentRooms[kMaxAdjacentRooms];
    int32_t visibilityCount;
    SVisibilityEntry visibility[kMaxVisibilityEntries];
    int32_t roomLightCount;
    int32_t roomLights[kMaxRoomLights];
    int32_t clipDoorway;
    int32_t streamOffset;
    int32_t streamSize;
    // Block of the geometry heap holding streamed data; 0 none.
    uintptr_t streamBlock;
    int32_t holdFrames;

    CRoom();
    ~CRoom();
    CRoom(const CRoom&) = delete;
    CRoom& operator=(const CRoom&) = delete;

    void free();
    void allocParts(int32_t renderCount, int32_t collisionCount);
    void loadBinary(CInStream* in);
    void computeBounds();
    // Switches parts on (1) or off (0) by a wildcard pattern; the number of parts that matched.
    int32_t enablePartsByName(const char* pattern, int32_t mode);
    void enableAllParts();
    void cacheTextures();
    void getMemoryUsage(int32_t* streamed, int32_t* fixed) const;
    // Gives back the packets' buffers and the streamed block; holdFrames 0.
    void releaseStreamedData();
    // The doorway's position in the list, appended when new; a 25th doorway is fatal.
    int32_t addDoorway(int32_t doorway);
    // Tests a query against the collision parts.
    bool collide(CCollisionInfo& query);
    // Whether the room's box is at least partly in the view.
    bool isVisible() const;
    // Debug drawing of every enabled collision part.
    void renderCollision();
};

// The shared cache that collision parts unpack into.
struct SCollisionFaceCache {
    SCollisionTriangle faces[kCollisionCacheFaces];
    int32_t fill = 0;
    int32_t generation = 0;
};
extern SCollisionFaceCache collisionFaceCache;

// The room and collision part under test, which the triangle tests report.
extern int32_t gCollisionRoomUnderTest;
extern int32_t gCollisionPartUnderTest;

// A BSP node; leaves name rooms and hold the actors linked there.
struct SBspNode {
    CVector normal;
    float distance;
    int32_t leafRoom;  // -1 interior
    int32_t front;
    int32_t back;
    int32_t nextLeaf;
    CBraskActor* actors;
    uint8_t visible;
};

extern SBspNode gBspNodes[kMaxBspNodes];
extern int32_t gBspNodeCount;
extern int32_t gBspRoot;
extern uint8_t roomVisible[kMaxRooms];
extern uint8_t roomTested[kMaxRooms];

// Module state of the portal set.
extern CRemoteHeap geometryHeap;
extern STextureRef gSkyTextures[5];
extern STextureRef gMoonTexture;
extern STextureRef gFogParticleTexture;
extern STextureRef gAuraTextures[16];
extern int32_t gStarsEnabled;
extern float gBumpStrength;

// Level environment state made by CPortalSet::cache (core/world/portenv.cpp).
constexpr int32_t kStarCount = 200;
constexpr int32_t kStarVertexCount = kStarCount * 4;
constexpr int32_t kStarIndexCount = kStarCount * 6;
// Fog particle positions (fogParticleCount of them) and their unread per-particle values; null
// while the level is not cached or has no volumetric fog.
extern CVector* gFogParticles;
extern float* gFogParticleValues;
extern SVertexD3DL gStarVertices[kStarVertexCount];
extern uint16_t gStarIndices[kStarIndexCount];

// The level geometry: rooms joined by doorways, lights, materials, the BSP and the level-wide
// environment. One instance.
class CPortalSet {
public:
    int32_t roomCount = 0;
    CRoom* rooms[kMaxRooms] = {};
    int32_t doorwayCount = 0;
    SDoorway* doorways = nullptr;
    int32_t lightCount = 0;
    CPortalLight* lights = nullptr;
    int32_t materialCount = 0;
    SMaterial materials[kMaxMaterials];
    CBoundingBox3D bounds;
    int32_t currentRoom = -1;
    int32_t visibleRoomCount = 0;
    int32_t visibleRooms[kMaxRooms] = {};
    uint8_t roomSeen[kMaxRooms] = {};
    int32_t wantedRoomCount = 0;
    int32_t wantedRooms[kMaxRooms] = {};
    int32_t activeLightCount = 0;
    int32_t activeLights[kMaxActiveLights] = {};
    uint8_t entryVisible[kMaxVisibilityEntries] = {};
    int32_t visibleLightCount = 0;
    CPortalLight* visibleLights[kMaxVisibleLights] = {};
    int32_t statTriangles = 0;
    int32_t statVertices = 0;
    int32_t statPartsDrawn = 0;
    int32_t volumetricFogOff = 0;

    // Environment block.
    float ambient = 0.25f;
    float ambientTarget = 0.25f;
    float ambientRamp = 0.0f;
    CVector sunDirection;
    int32_t sunColour[3] = {0, 0, 0};
    int32_t fogEnabled = 1;
    int32_t fogColour[3] = {0, 0, 0};
    float fogNear = 0.0f;
    float fogFar = 255.0f;
    int32_t volumetricFog = 0;
    int32_t fogParticleCount = 1000;
    float fogParticleSize = 40.0f;
    float fogParticleDensity = 32.0f;
    CVector fogDrift = {0.0f, 0.0f, 0.0f};
    int32_t fogTargetColour[3] = {0, 0, 0};
    float fogTargetNear = 0.0f;
    float fogTargetFar = 255.0f;
    float fogRamp = 0.0f;
    int32_t waterPresent = 0;
    float waterLevel = 0.0f;
    int32_t waterColour[3] = {2, 136, 130};
    float waterOpacity = 0.75f;
    // The level water's height at a point; -999.9 without level water.
    float getWaterHeight(const CVector& point) const;

    // Set by cache, cleared by uncache.
    bool cached = false;

    CPortalSet();
    ~CPortalSet();
    CPortalSet(const CPortalSet&) = delete;
    CPortalSet& operator=(const CPortalSet&) = delete;

    // Loads "<name>.bst" from "models"; every failure is fatal.
    void load(const char* name);
    void loadBinary(CInStream* in);
    void loadBody(CInStream* in);
    void allocMemory(int32_t count);
    void allocLightMemory(int32_t count);
    void allocDoorwayMemory(int32_t count);
    void free();
    void release();
    void freeRooms();
    void resetRoomState();
    void cache();
    void uncache();
    void cacheTextures();
    void computeBounds();
    void buildAdjacency();
    int32_t findRoomByName(const char* name) const;
    int32_t findLightByName(const char* name) const;

    // Visibility of the current view: rooms, their clip doorways and the visible lights.
    // point null: the camera position of the 3D layer.
    void setViewpoint(const CVector* point);
    void findVisibleRooms(const CVector* point);
    void collectVisibleLights();
    bool isPointInVisibleRoom(const CVector& point) const;
    const char* getCurrentRoomName() const;
    bool isActorVisible(const CBraskActor* actor) const;
    // Wanted rooms and active lights from six axis views around each hero.
    void updateStreaming(int32_t heroCount, const CVector* heroPositions, bool firstFrame);
    // Room streaming is never switched on: both calls leave it off.
    void setStreaming(bool on);
    bool isPointInWantedRoom(const CVector& point) const;
    // "%d rooms, %s streamed, %s static".
    void getMemoryStats(char* out, size_t outSize) const;
    void dumpRoomMemory(COutStream* out) const;
    int32_t streamingOn = 0;

    // Portal distance: the reset once a frame, then a spread from each hero.
    void resetRoomDistances();
    void spreadRoomDistances(const CVector& point);

    // Visibility read by the queries.
    bool isRoomVisible(int32_t room) const;
    bool canSeeRoom(int32_t from, int32_t to) const;
    bool isRoomAdjacent(int32_t room, int32_t other) const;
    // Whether the room and collision part exist and the part is switched off.
    bool isPartHidden(int32_t room, int32_t part) const;

    // BSP and queries.
    int32_t findRoom(const CVector& point) const;
    bool isPointOutdoors(const CVector& point) const;
    void linkActor(CBraskActor* actor);
    bool collide(CCollisionInfo& query);
    bool collideBox(const CBoundingBox3D& box, const CVector& position, const CMatrix& rotation,
                    CCollisionInfo& query);
    int32_t findActorsInSphere(const CVector& centre, float radius, CBraskActor** out, int32_t maximum,
                               bool (*classFilter)(const CBraskActor*) = nullptr);
    void alertActorsInSphere(const CVector& centre, float radius);
    int32_t damageActors(CCollisionInfo& query, SDamageInfo& damage);
    void markVisibleNodes();
    int32_t getVisibleActors(CBraskActor** out);

    // Navigation graph.
    void clearPathGraph();
    // Enables every cell, zeroes the stamps and empties the closest-cell cache.
    void resetPathSearch();
    // The position of the closest usable cell at a distance in [minimum, maximum), or null.
    // The two int32 arguments are passed by callers and not used.
    const CVector* findClosestPathPoint(const CVector& point, int32_t kind, int32_t mask, int32_t unused1,
                                        int32_t unused2, float minimum, float maximum);
    // Positions of the cells whose names match the pattern, sorted by name; at most maximum
    // (no more than 100) are written.
    void getPatrolPoints(CVector* out, const char* pattern, int32_t maximum, int32_t mask);
    int32_t findPathCell(const char* name) const;
    void enablePathCell(int32_t index, bool enable);

    // Static lighting (core/world/portlight.cpp).
    // Ambient, sun and the lights of the point's room, each channel 0..255.
    void getLightAtPoint(const SVertex& point, float& red, float& green, float& blue) const;
    // Without the sun; a light counts only when nothing lies between it and the point.
    void getShadowedLightAtPoint(const SVertex& point, float& red, float& green, float& blue);
    void prelightVertex(SVertexD3DL& out, const SVertex& vertex) const;

    // Level environment (core/world/portenv.cpp).
    void setAmbient(float level, float ramp);
    // A negative argument keeps that part of the target.
    void setFog(int32_t red, int32_t green, int32_t blue, float nearDistance, float farDistance, float ramp);
    void getFog(int32_t& red, int32_t& green, int32_t& blue, float& nearDistance, float& farDistance) const;
    // Ambient and fog ramps, fog particle drift and the level water, once a frame.
    void updateFades();
    // Hands the fog (with the per-level overrides) to the 3D layer.
    void applyFog();
    // "<base>0.tif" .. "<base>4.tif", loaded at once; an empty name: no sky.
    void setSky(const char* baseName);
    void setWaterLevel(float level, float ramp);
    // Hands the level file's water height, opacity and colour to the level-wide water and sets it up.
    void setupWater();
    // Cache steps: the fog particles (with volumetric fog) and the star quads.
    void createFogParticles();
    void createStars();
    void freeFogParticles();

    // ---- Level drawing passes (core/world/portrender.cpp) ----
    // The visible rooms' render parts with materials, room textures and the bump pass.
    void renderRooms();
    // The visible rooms' enabled parts in view, without texture or material changes.
    void renderVisibleRooms();
    // The sky box and moon while an outdoor room is visible; without a sky, a fog backdrop.
    void renderSky();
    void renderMoon(STextureRef* texture, float size, float uMin, float vMin, float uMax, float vMax,
                    uint32_t colour);
    // The current aura frame on stage 0.
    void selectAuraTexture();
    // Stars, the moon and the fog particles.
    void renderVolumetricFog();
    // An additive light sphere over the room parts; colour 0x00RRGGBB.
    void renderGlow(const CVector& centre, float radius, uint32_t colour);
    void renderWater();
    // ---- end of the level drawing passes ----

private:
    void freeLevel(bool fullRoomCleanUp);
    void validateLevel();
};

extern CPortalSet gPortalSet;

// The byte-order hook for words of records read raw; words are already read little-endian.
void fixupLoadedWord(int32_t* word);

// BSP sections.
void loadBspBinary(CPortalSet* set, CInStream* in);
void loadBspText(CPortalSet* set, CInStream* in, int32_t version);
void freeBsp(CPortalSet* set);

// Refusals of a damaged level; both name the file and the section.
[[noreturn]] void corruptLevel(const char* section);
[[noreturn]] void truncatedLevel(const char* section);
// Reads a name that must end in its zero within the field: a name without it is a corrupt level.
void readTerminatedLevelName(CInStream* in, char* name, int32_t size, const char* section);
// The file being read, for those messages.
void setLevelFileName(const char* name);

// Module routines.
float snapToGrid(float x);
CVector& snapVectorToGrid(CVector& v);
class CSimpleModel;
void snapModelToGrid(CSimpleModel* model);
void snapModelListToGrid(CSimpleModel** models, int32_t count);
const char* roomEnvironmentName(int32_t environment);
// Debug: the box with the lowest score over 12 x 12 yaw and pitch steps of 15 degrees.
void fitOrientedBox(int32_t count, const CVector* points, CBoundingBox3D* box, CMatrix* matrix);
// Debug: a one-pixel screen-space quad centred on (x, y).
void drawScreenDot(float x, float y, float z, float invW, uint32_t colour);
