#pragma once
#include "core/actors/actor.h"
#include "engine/texture.h"
#include "engine/vertexFormats.h"

#include <cstdint>

constexpr int32_t kCurtainEventSize = 100;
// The grid shrinks (its patch size doubles) until it has at most this many vertices.
constexpr int32_t kMaxCurtainGridVertices = 1000;
// Room past the grid for the copies that tears make.
constexpr int32_t kCurtainSpareVertices = 10;
constexpr int32_t kCurtainNeighbourSlots = 4;
constexpr int32_t kMaxCurtainCharacters = 100;

// out = a x b; out may be a or b.
inline CVector& crossProduct(const CVector& a, CVector& out, const CVector& b) {
    const float x = a.y * b.z - a.z * b.y;
    const float y = a.z * b.x - a.x * b.z;
    const float z = a.x * b.y - a.y * b.x;
    return out.set(x, y, z);
}

// One point mass of the sheet.
struct SCurtainVertex {
    // In the actor's frame.
    CVector position;
    CVector restPosition;
    float u;
    float v;
    CVector worldPosition;
    // World units per second.
    CVector velocity;
    CVector previousWorldPosition;
    int32_t neighbourCount;
    // Left, right and above, in that order, as present.
    int32_t neighbours[kCurtainNeighbourSlots];
    float restLengths[kCurtainNeighbourSlots];
    int32_t pinned;
    // Touched the floor or a character in this step.
    int32_t contact;
    int32_t corner;
    int32_t torn;
};

// A character near a curtain in this step: its feet, and the upright cylinder above them.
struct SCurtainCharacter {
    CVector position;
    float height;
    float radius;
};
extern SCurtainCharacter curtainCharacters[kMaxCurtainCharacters];
// Entries of curtainCharacters filled by the last step.
extern int32_t gCurtainCharacterCount;

// A hanging sheet of cloth (or a pane with a glass texture): a grid of point masses joined to
// their left, right and upper neighbours. Edges can be pinned, characters push it aside or carry
// it, it can lie on the floor, hits tear slits into it and a condition lets it go. It only moves
// while seen, disturbed or released.
class CCurtain : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    static constexpr int32_t kVersion = 10;
    const SActorType* getActorType() const override { return &actorType; }

    // Width, height and depth of the sheet.
    CVector curtainSize = {4.0f, 4.0f, 0.1f};
    STextureRef texture = {kTextureRefTag, 0, "SGLASS.RAW"};
    // Used with transp.
    float opacity = 1.0f;
    // Drawn in the second pass, blended with opacity.
    int32_t transp = 0;
    // Pin that edge of the grid.
    int32_t cinchedTop = 1;
    int32_t cinchedLeft = 0;
    int32_t cinchedRight = 0;
    int32_t cinchedBottom = 0;
    // Released: stepped every frame.
    int32_t falling = 0;
    // Sets falling when true; while it is not "none" the sheet hangs unmoved until then.
    char letGoEvent[kCurtainEventSize] = "none";
    // 0 stops the simulation for good.
    int32_t simulateMe = 1;
    // The grid spacing wanted.
    float patchSize = 1.0f;
    // Halves the u coordinates.
    int32_t twoSided = 0;
    // Pleats the sheet in depth.
    int32_t zigZag = 0;
    // Stored only.
    float specFlag = 0.0f;
    // Grid points in use; tears add to it.
    int32_t vertexCount = 0;
    SCurtainVertex* vertices = nullptr;
    float inverseStep = 0.0f;
    // Patches across and down.
    int32_t columns = 0;
    int32_t rows = 0;
    // From CMini3D::alloc32, as many as vertices.
    SVertex* renderVertices = nullptr;
    // Two per patch.
    int32_t triangleCount = 0;
    uint16_t* frontIndices = nullptr;
    uint16_t* backIndices = nullptr;
    float weight = 1.0f;
    // Velocity factor per step; its square root is applied.
    float dampen = 0.99f;
    // Stiffness against compression.
    float spring = 0.0f;
    // Velocity factor of vertices in contact.
    float friction = 0.5f;
    // Stored only.
    float gravity = 32.0f;
    // The ground under the actor + 0.1.
    float floorHeight = 0.0f;
    // Vertices stop at the floor height; all of them there ends the simulation.
    int32_t hitFloor = 0;
    // Set by each draw, cleared by the step.
    int32_t woken = 0;
    // The step ran this frame.
    int32_t active = 0;
    // Set to 2.0 by each draw; once it runs out unseen, the sheet snaps back to rest.
    float resetCountdown = 0.0f;
    // Grid + kCurtainSpareVertices.
    int32_t vertexCapacity = 0;
    // Seconds without tears; also keeps the curtain awake.
    float tearDelay = 0.0f;
    // The fastest a vertex neither pinned nor torn moved over the last step. The velocities
    // themselves keep the pull of the links below even when the sheet hangs still.
    float lastStepSpeed = 0.0f;

    CCurtain();
    ~CCurtain() override;

    void setup() override;
    void process(float step) override;
    int32_t render() override;
    int32_t renderSecondPass() override;
    bool hitTest(CCollisionInfo& query) override;
    void takeDamage(SDamageInfo& damage) override;
    void exchangeProperties() override;

    // World positions from the positions in the actor's frame; the previous ones the same.
    void placeVertices();
    // Positions in the actor's frame from the world positions, and the actor's box around them.
    void updateBoundingBox();
    // Both faces with the actor's transform; the visibility.
    int32_t draw();
    // Positions, normals of the list's triangles and texture coordinates into the render
    // vertices, then the list through the set.
    void drawMesh(uint16_t* indices);

private:
    void freeGrid();
    void buildGrid();
    void snapBack();
    void collectCharacters();
    bool isDisturbed() const;
    void stepVertices(float h);
    void pushByCharacters(SCurtainVertex& vertex);
    void pullTowardNeighbours(SCurtainVertex& vertex);
};
