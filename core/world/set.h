#pragma once
#include "core/world/groundType.h"
#include "core/world/portal.h"
#include "support/CBoundingBox3D.h"
#include "support/CMatrix.h"
#include "support/CVector.h"

#include <cstddef>
#include <cstdint>

class CBraskActor;
class CCollisionInfo;
struct SDamageInfo;
struct STextureRef;
class C3DModel;
struct SMaterial;
struct SXform;
class CBonePacket;
struct SVertex;
struct SLightCacheEntry;

// Settings of the world set kept in the main settings file.
extern int32_t gameWideScreenFlag;
extern int32_t gameRenderShadows;
extern float gameBrightness;
// ---- collision-geometry display (the cheats page) ----
// The world's collision-geometry display: 0 off, 1 simple, 2 room colours.
extern int32_t gCollisionGeometryMode;
// ---- end of collision-geometry display ----

constexpr int32_t kSetNameSize = 64;
constexpr int32_t kMaxSetActors = 2000;
constexpr int32_t kMaxSetWaterActors = 800;
constexpr int32_t kMaxObjectiveActors = 16;
constexpr int32_t kMaxShadowProjections = 13;
constexpr int32_t kMaxLightListEntries = 256;
constexpr int32_t kMaxLightSetEntries = 32;
constexpr int32_t kMaxDynamicLights = 10;
constexpr int32_t kMaxSpotLights = 10;
constexpr int32_t kLightCacheSize = 500;
// A water height below this means the water query found no surface.
constexpr float kNoWaterBelow = -999.0f;
constexpr int32_t kMaxActorLights = 3;

// The render statistics, in the order of the debug text.
enum ESetStatistic : int32_t {
    kStatMirror = 0,
    kStatGlow,
    kStatShadows,
    kStatDynamicLights,
    kStatActors,
    kStatLightHalo,
    kSetStatisticCount
};

struct SRenderStatistic {
    int32_t primitives;
    int32_t vertices;
};
// What the gore pools drew in the world pass, for the debug page; the frame drawing zeroes it.
// The fire pools keep their own counts (CFire::polygonCount, vertexCount).
extern SRenderStatistic gGoreStatistic;

// The world as the game loop sees it: the portal set plus the mission's actors of the set sorted
// by kind, the frame's camera and view rectangle, and the per-frame bookkeeping. One instance.
class CBraskSet {
public:
    // The level file's base name; empty when no set is loaded.
    char name[kSetNameSize];
    // name + ".pst", handed to the level loader.
    char fileName[kSetNameSize];
    // The mission's actors of this set, filled by the mission.
    int32_t actorCount;
    CBraskActor* actors[kMaxSetActors];
    int32_t characterCount;
    CBraskActor* characters[kMaxSetActors];
    int32_t waterActorCount;
    CBraskActor* waterActors[kMaxSetWaterActors];
    int32_t enemyCount;
    CBraskActor* enemies[kMaxSetActors];
    int32_t objectiveActorCount;
    CBraskActor* objectiveActors[kMaxObjectiveActors];
    int32_t wayPointCount;
    CBraskActor* wayPoints[kMaxSetActors];
    SRenderStatistic statistics[kSetStatisticCount];
    // This frame's actors to draw, nearest first.
    int32_t visibleActorCount;
    CBraskActor* visibleActors[kMaxSetActors];
    // This frame's actors whose process runs, in update order.
    int32_t activeActorCount;
    CBraskActor* activeActors[kMaxSetActors];
    // The mirror whose reflection is being drawn, null otherwise.
    CBraskActor* mirror;
    // 1 while a pass draws into a render texture.
    int32_t renderingToTexture;
    CVector cameraPosition;
    CMatrix cameraOrientation;
    CVector listenerPoint;
    float zoom;
    // x, y, width, height in screen pixels.
    float viewRect[4];
    // Shadow projections made this frame.
    int32_t shadowCount;

    CBraskSet();
    ~CBraskSet();
    CBraskSet(const CBraskSet&) = delete;
    CBraskSet& operator=(const CBraskSet&) = delete;

    // Clears both names and releases the portal set.
    void free();
    // Makes the level of the path's base name current.
    void load(const char* path);
    void reset();
    void cache();
    void uncache();
    void cacheTextures();
    // Once a frame, before the effects add their lights.
    void update();
    // Rebuilds the character, enemy, way point and water actor lists from the actor list.
    void sortActors();
    // listener null: the listener is at the camera.
    void setCamera(const CVector& position, const CMatrix& orientation, float newZoom, const CVector* listener);
    void setViewRect(float x, float y, float right, float bottom);
    int32_t isRenderingToTexture() const;
    // Retired: any call is fatal.
    [[noreturn]] void setSunlight(...);

    // The objective actors: an actor is listed once. False with the message in error (which may
    // be null) when the list is full.
    bool addObjectiveActor(CBraskActor* actor, char* error, size_t errorSize);
    void removeObjectiveActor(CBraskActor* actor);

    void clearStatistics();
    // The debug line of a statistic; index kSetStatisticCount gives the portal set's line.
    void getStatisticLine(int32_t index, char* out, size_t outSize) const;

    // Runs the process of every actor near a hero or in a view's room, in update order.
    void updateActors();
    int32_t findActorsInSphere(const CVector& centre, float radius, CBraskActor** out, int32_t maximum,
                               bool (*classFilter)(const CBraskActor*) = nullptr);
    const CVector* findClosestPathPoint(const CVector& point, int32_t kind, int32_t mask, int32_t unused1,
                                        int32_t unused2, float minimum, float maximum);
    void getPatrolPoints(CVector* out, const char* pattern, int32_t maximum, int32_t mask);
    // Whether the box is at least partly in view; the 3D layer then clips against the planes it
    // crosses.
    bool isBoxVisible(const CBoundingBox3D& box) const;
    // The box's height on screen in pixels, at its centre.
    float getProjectedBoxSize(const CBoundingBox3D& box) const;
    // Draws a deformable model's listed packets with its model-space bone matrices.
    void renderSkinnedMesh(SMaterial* material, const SXform* bones, int32_t boneCount, CBonePacket* const* packets,
                           int32_t packetCount);
    // The static light at a surface point as 0xAARRGGBB, alpha from the 2D layer's colour.
    uint32_t getLightColourAt(const SVertex& point) const;
    // The same three channels as floats for a point with no normal.
    void getLightAt(CVector& out, const CVector& point) const;
    void getVisibleActors();

    // ---- World collision entry points (core/world/setcolid.cpp) ----
    // What a ground probe reports for a surface without a ground type of its own.
    int32_t defaultGroundType = GROUND_CONCRETE;
    // The query against the level and its actors; true on a hit, the results in the query.
    bool collide(CCollisionInfo& query);
    // Damages the actors the query's shape touches; how many took damage.
    int32_t damageActors(CCollisionInfo& query, SDamageInfo& damage);
    // The ground under a point: a segment probe, or with a positive half size a square of that
    // half size, from 2.0 above the point down 100.0. A given query lends its ignore list, filter,
    // purpose, stop flag and fraction and receives the probe with its result.
    float getGroundHeight(const CVector& point, float halfSize, CCollisionInfo* query);
    // The water surface governing a point; -999.9 when none.
    float getWaterHeight(const CVector& point);
    bool isUnderWater(const CVector& point);
    // Barriers, doors and the mission report changes here; nothing needs them yet.
    void actorMoved(CBraskActor* actor);
    void actorChanged(CBraskActor* actor);
    void actorListChanged();
    // ---- end of the world collision entry points ----

    // ---- World rendering and actor lighting (core/world/setrender.cpp) ----
    // One frame of the world for the game loop, after setViewRect and setCamera.
    void render();
    // The ordinary world pass and the full-screen brightness pass the view modes build on.
    void renderWorldPass();
    void renderBrightnessPass();
    // Visible actors from the farthest to the nearest, each with its lighting.
    void renderVisibleActors();
    // Dropped when 10 are held, the radius is below 0.01 or the point is in no wanted room.
    void addDynamicLight(const CVector& position, float radius, uint32_t colour, uint8_t flagA, uint8_t flagB);
    void addSpotLight(const CVector& position, const CVector& angles, float fieldOfView, STextureRef* texture,
                      int32_t word, CBraskActor* owner);
    // The three strongest level lights reaching a sphere in a room, into the record's count,
    // lights and strengths.
    void findLightsNear(SLightCacheEntry& out, const CVector& point, float radius, int32_t room);
    void applyLights(const SLightCacheEntry& record, const CVector& point);
    void renderMeshUnlit(SVertex* vertices, int32_t vertexCount, uint16_t* faces, int32_t faceCount);
    void collectCharacterLights(CBraskActor* actor, bool shadowsWanted, int32_t maximum);
    void addLightForActor(CPortalLight* light, CBraskActor* actor, bool lineOfSight);
    // actor null: the lighting of the effects passes.
    void setupActorLighting(CBraskActor* actor);
    // ---- end of world rendering ----

    // ---- Meshes through the set (core/world/setmesh.cpp) ----
    // A model vertex list with its texture (selected on stage 0 when not null).
    void renderMesh(STextureRef* texture, SVertex* vertices, int32_t vertexCount, uint16_t* faces, int32_t faceCount);
    void renderMesh(CSimpleModel* model);
    void renderMesh(CSimpleModel** models, int32_t count);
    // The enabled models of a model list.
    void renderMesh(C3DModel* list);
    // ---- Shadows (core/world/setshadow.cpp) ----
    void renderShadow(CBraskActor* actor, CPortalLight* light);
    // ---- Mirrors and water (core/world/setmirror.cpp) ----
    // The global water's reflection texture, left selected on stage 0.
    void renderWaterReflection();
    // The camera's view into a render texture, left selected on stage 0 (the water actor's
    // refraction layer).
    void renderSceneToTexture();
    void setProjectorFromCamera(float scale);

    // ---- Mirrors, shadows and view modes (core/world/setmirror.cpp, setshadow.cpp, setviews.cpp) ----
    // Draws the reflection in the glass; true when one was drawn.
    bool renderMirror(CBraskActor* glass);
    void renderShadows();
    void renderSpotLights();
    // The view modes' frames (core/world/setviews.cpp); each draws the world pass. Aura vision and zoom
    // end with the brightness pass; for slow motion and Dorid Ored the caller draws it.
    void renderAuraView();
    void renderZoomView();
    void renderBlurView(bool doridOred);
    void renderDoridOredTint();
    void setupAuraLighting(CBraskActor* character);
    // ---- end of mirrors, shadows and view modes ----

private:
    void resetSteps();
};

extern CBraskSet* gSet;
// While set, every mesh drawn through the set goes into this light's projected pass.
extern CPortalLight* gProjectingLight;

// Module state beside the set. The light lists are filled by the world drawing and cleared by
// the set's reset steps.
struct SLightListEntry {
    float distance;
    float strength;
    CPortalLight* light;
    uint8_t lineOfSight;
};

// The lights chosen for one actor at one position.
struct SLightCacheEntry {
    CBraskActor* owner;
    int32_t lightCount;
    CPortalLight* lights[kMaxActorLights];
    float strengths[kMaxActorLights];
    CVector position;
};

extern int32_t gSetIsCached;
extern int32_t gLightListCount;
extern SLightListEntry gLightList[kMaxLightListEntries];
// The spot lights touching the actor being drawn.
extern int32_t gLightSetCount;
extern CPortalLight* gLightSetLights[kMaxLightSetEntries];
extern STextureRef* gLightSetTextures[kMaxLightSetEntries];
extern int32_t gLightSetWords[kMaxLightSetEntries];
// Lights the effects add each frame.
extern int32_t gDynamicLightCount;
extern CPortalLight gDynamicLights[kMaxDynamicLights];
extern uint8_t gDynamicLightFlags[kMaxDynamicLights][2];
extern int32_t gSpotLightCount;
extern CPortalLight gSpotLights[kMaxSpotLights];
extern STextureRef* gSpotLightTextures[kMaxSpotLights];
extern int32_t gSpotLightWords[kMaxSpotLights];
extern CBraskActor* gSpotLightOwners[kMaxSpotLights];
// Survives frames; the cursor hands entries out round robin.
extern SLightCacheEntry gLightCache[kLightCacheSize];
extern int32_t gLightCacheCursor;
extern CBraskActor* gLastLitActor;
// The aura trail's newest render texture, 1..6; 0 before the first aura frame.
extern int32_t gAuraTrailIndex;
// Stands for the sun among a character's lights.
extern CPortalLight gSunLight;
// The light the shadow pass projects from.
extern CPortalLight* gShadowLight;

// Small helpers of the set's drawing.
// Camera position, zoom and orientation from the set.
void applySetCamera(const CBraskSet& set);
// Depth range 0.25..2550, the set's viewport (256 x 256 while a cube map is drawn), its camera and
// the level's fog switch.
void applyFrameView(const CBraskSet& set);
bool vectorsDiffer(const CVector& a, const CVector& b);
void clearDepthBuffer();
void enableSetLighting();
float getLevelAmbient();
const CVector& getLevelSunDirection();
const int32_t* getLevelSunColour();
int32_t getLevelFogEnabled();

// A CGlass with its mirror flag set (core/world/setmirror.cpp).
bool isMirrorGlass(const CBraskActor* glass);
