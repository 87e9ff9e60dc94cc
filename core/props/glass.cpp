// Glass panes: shattering, shards and reflections.
#include "core/props/glass.h"

#include "core/actors/actorProperty.h"
#include "core/actors/event.h"
#include "core/effects/fire.h"
#include "core/props/propProperties.h"
#include "core/world/set.h"
#include "core/world/setcolid.h"
#include "engine/CMini3D.h"
#include "support/random.h"

#include <cmath>
#include <memory>
#include <strings.h>

// Draws a translucent pane and replaces it with shards once it breaks. A hit that meets
// breakableCondition, breakEvent coming true in process, or a grenade found while drawing each
// lead to shatter, which acts only once: it fills a block of shards, copies a few from the rim
// into keptShards and starts shardTimer. From then on process moves the block until the timer runs
// out, and renderSecondPass draws shards instead of the pane. The kept copies belong to the pane
// itself, so they stay after the block is no longer used.
SActorType CGlass::actorType;
int32_t CGlass::loadedVersion = CGlass::kVersion;
STextureRef reflectionTexture = {0, 0, "reflect.tif"};

namespace {

const SActorTypeRegistrar registerGlass(CGlass::actorType, "CGlass", newActorOfClass<CGlass>, &CGlass::loadedVersion,
                                        CGlass::kVersion, &CBraskActor::actorType, sizeof(CGlass));

constexpr float kShardSeconds = 2.0f;
// The floor is looked for this far either side of the pane, down to this depth.
constexpr float kFloorProbeSide = 2.0f;
constexpr float kFloorProbeDepth = 10.0f;
// Eight cells a side with two triangles each make the 128 shards of one block, and kCellStep is
// one eighth of the pane, so these two and the block size must change together.
constexpr int32_t kGridCells = 8;
constexpr float kCellStep = 0.125f;
constexpr int32_t kKeepDraw = 3;
constexpr int32_t kKeepCooldown = 2;
constexpr float kBoxMargin = 0.1f;
// A grenade this far in front of or behind the plane is inside the pane.
constexpr float kGrenadeDepth = 0.5f;
constexpr float kShardDrawDistance = 50.0f;
constexpr float kShardRadius = 0.5f;
constexpr float kReflectionRange = 100.0f;
// Gives the reflection alpha 0.5 at depth 0, 0.25 at depth 50 and nothing at kReflectionRange.
constexpr float kReflectionFade = 0.005f;
constexpr float kProjectorNear = 1.0f;
constexpr float kProjectorFar = 1024.0f;
constexpr int32_t kProjectedRenderFlags = 1216;
constexpr int32_t kPaneVertices = 8;
constexpr int32_t kPaneTriangles = 4;
constexpr int32_t kGlowVertices = 4;
constexpr int32_t kGlowTriangles = 2;
constexpr int32_t kShardTriangles = 2;
constexpr int32_t kBrokenTextureSize = 64;

const CVector kOrigin = {0.0f, 0.0f, 0.0f};
uint16_t gShardIndices[kGlassShardVertices] = {0, 1, 2, 3, 4, 5};

// Column j of a rotation is its local axis j in world space; j must be 0, 1 or 2.
CVector columnOf(const CMatrix& m, const int32_t j) {
    return CVector{m.m[j], m.m[3 + j], m.m[6 + j]};
}

SVertex shardVertex(const CVector& at, const float s, const float t) {
    return SVertex{at.x, at.y, at.z, 0.0f, 0.0f, 0.0f, s, t};
}

// Front face a, b, c then the back face c, b, a.
void shardFaces(SVertex* const out, const SVertex& a, const SVertex& b, const SVertex& c) {
    out[0] = a;
    out[1] = b;
    out[2] = c;
    // The same corners in the opposite winding, so that one of the two triangles faces the viewer
    // from either side.
    out[3] = c;
    out[4] = b;
    out[5] = a;
}

}  // namespace

void CGlass::setup() {
    CBraskActor::setup();
    selectTexture(&glassTexture, 0);
    if (glowTexture.name[0] != '\0') {
        selectTexture(&glowTexture, 0);
    }
    selectTexture(&reflectionTexture, 0);
    renderMain = 0;
    renderSecond = 1;
    if (strcasecmp(breakEvent, "none") == 0) {
        breakEvent[0] = '\0';
    }
    // With no event to poll, the pane needs no process calls until shatter turns them back on.
    // "none" was emptied just above so that it counts as no event here.
    processOff = breakEvent[0] == '\0' ? 1 : 0;
    // The default size of 4 by 4 by 0.1 gives x from -2 to 2, y from -0.1 to 4.1 and z from -0.05
    // to 0.05.
    setBoundingBox(CVector{-0.5f * glassSize.x, -kBoxMargin, -0.5f * glassSize.z},
                   CVector{0.5f * glassSize.x, glassSize.y + kBoxMargin, 0.5f * glassSize.z});
}

void CGlass::process(const float step) {
    if (shattered == 0) {
        if (gEventList->testCondition(breakEvent)) {
            shatter();
        }
        return;
    }
    if (shardTimer <= 0.0f) {
        // Once the timer has run out, neither process nor drawShards touches the block again. A
        // pane loaded broken starts with the timer at 0, so it also stops here without ever having
        // had a block.
        processOff = 1;
        return;
    }
    shardTimer -= step;
    if (shardBlock == nullptr) {
        return;
    }
    for (int32_t i = 0; i < kGlassShardBlockSize; ++i) {
        shardBlock[i].update(step);
    }
}

// The amount of damage plays no part: canBreak alone decides, and it is asked again at each hit.
void CGlass::takeDamage(SDamageInfo&) {
    if (canBreak()) {
        shatter();
    }
}

bool CGlass::canBreak() {
    return gEventList->testCondition(breakableCondition);
}

bool CGlass::hitTest(CCollisionInfo& query) {
    if (shattered != 0 && mirrorFlag == 0) {
        // Set at the first test after the break, which also covers a pane that was loaded broken.
        // A broken mirror does not come this way and goes on blocking like a whole one.
        noCollision = 1;
        return false;
    }
    // Sight lines and the camera pass through even an unbroken pane.
    if (query.purpose == kPurposeLineOfSight || query.purpose == kPurposeCamera) {
        return false;
    }
    if (!hitTestBox(query)) {
        return false;
    }
    query.hitGroundType = GROUND_GLASS;
    return true;
}

// Probes down from 2 units in front of and 2 units behind the base of the pane, against the world
// without actors. Floors at 0 and -3 give -3; a miss on one side counts as kParticleNoGround,
// which is lower still and wins.
float CGlass::findFloorHeight() {
    const CVector side = columnOf(rotation, 2) * kFloorProbeSide;
    float floor = 0.0f;
    for (int32_t k = 0; k < 2; ++k) {
        const CVector start = k == 0 ? position + side : position - side;
        CCollisionInfo query;
        query.ignoreAllActors();
        query.setSegment(start, start - CVector{0.0f, kFloorProbeDepth, 0.0f});
        const float height = gSet->collide(query) ? query.hitPoint.y : kParticleNoGround;
        floor = k == 0 ? height : std::fmin(floor, height);
    }
    return floor;
}

// The caller must make sure that keptCount is below kGlassKeptShards, as mayKeep does, because the
// slot is taken without a check.
void CGlass::keepShard(const CGlassShard& shard, const CVector& offset) {
    CGlassShard& kept = keptShards[keptCount];
    // The slot already holds a constructed shard, so that one is ended before the copy is built in
    // its place.
    std::destroy_at(&kept);
    std::construct_at(&kept, shard);
    kept.position = kept.position + offset;
    ++keptCount;
}

// The first call does all the work and later ones return at once, so the three ways to break a
// pane may meet in one frame. Shards are built in world space from the pane's flat middle plane;
// its thickness is not used.
void CGlass::shatter() {
    if (shattered != 0) {
        return;
    }
    const float floor = findFloorHeight();
    shattered = 1;
    shardBlock = takeGlassShardBlock();
    // Wakes a pane whose process was turned off in setup for want of a break event.
    processOff = 0;
    shardTimer = kShardSeconds;

    const float w = glassSize.x;
    const float h = glassSize.y;
    // Top right, top left, bottom left, bottom right, seen with local x to the right; the position
    // is the middle of the bottom edge.
    const CVector local[4] = {{0.5f * w, h, 0.0f}, {-0.5f * w, h, 0.0f}, {-0.5f * w, 0.0f, 0.0f}, {0.5f * w, 0.0f, 0.0f}};
    CVector corner[4];
    for (int32_t k = 0; k < 4; ++k) {
        rotation.transform(corner[k], local[k]);
        corner[k] = corner[k] + position;
    }
    // One cell along the width and one cell up the height. A pane 4 units wide has cells 0.5 wide.
    const CVector u = (corner[3] - corner[2]) * kCellStep;
    const CVector v = (corner[1] - corner[2]) * kCellStep;

    int32_t cooldown = 0;
    int32_t next = 0;
    // A shard at the rim stays behind now and then, never two in neighbouring cells.
    const auto mayKeep = [&](const bool atRim) {
        // The draw comes before the cooldown and the room left, so each rim triangle uses up a
        // random number even when it cannot be kept. Cells are scanned from the bottom row up, so
        // the lower rim has first claim on the 8 places.
        return atRim && randomInt(0, 5) == kKeepDraw && cooldown == 0 && keptCount < kGlassKeptShards;
    };
    for (int32_t j = 0; j < kGridCells; ++j) {
        for (int32_t i = 0; i < kGridCells; ++i) {
            const CVector p = corner[2] + u * static_cast<float>(i) + v * static_cast<float>(j);
            const float s = kCellStep * static_cast<float>(i);
            const float t = kCellStep * static_cast<float>(j);
            const float s2 = s + kCellStep;
            const float t2 = t + kCellStep;
            const SVertex a = shardVertex(p, s, t);
            const SVertex b = shardVertex(p + u, s2, t);
            const SVertex c = shardVertex(p + u + v, s2, t2);
            const SVertex d = shardVertex(p + v, s, t2);
            SVertex faces[kGlassShardVertices];

            // This triangle holds the cell's bottom and right edges, the second one its left and
            // top edges. That is why the two rim tests name different borders.
            shardFaces(faces, a, b, c);
            CGlassShard& first = shardBlock[next++];
            CGlassShard::launch(&first, faces, position.y, floor);
            if (mayKeep(j == 0 || i == kGridCells - 1)) {
                CVector offset = kOrigin;
                // Moves the copy outwards by up to one cell, past the border it touches; the
                // bottom right corner cell moves both ways.
                if (j == 0) {
                    offset = offset - v * randomFloat(0.0f, 1.0f);
                }
                if (i == kGridCells - 1) {
                    offset = offset + u * randomFloat(0.0f, 1.0f);
                }
                // Copied after the launch, so the copy starts from the launched state. process
                // never updates copies, so it hangs still while the original flies off.
                keepShard(first, offset);
                // The end of this cell lowers it to 1, which bars the next cell in scan order, and
                // the end of that one to 0, so the cell after may keep a shard again.
                cooldown = kKeepCooldown;
            }

            shardFaces(faces, a, c, d);
            CGlassShard& second = shardBlock[next++];
            CGlassShard::launch(&second, faces, position.y, floor);
            if (mayKeep(i == 0 || j == kGridCells - 1)) {
                CVector offset = kOrigin;
                if (j == kGridCells - 1) {
                    offset = offset + v * randomFloat(0.0f, 1.0f);
                }
                if (i == 0) {
                    offset = offset - u * randomFloat(0.0f, 1.0f);
                }
                keepShard(second, offset);
                cooldown = kKeepCooldown;
            }

            if (cooldown > 0) {
                --cooldown;
            }
        }
    }
    breakSoundHandle = playSoundFollow(breakWavName);
}

bool CGlass::grenadeInPane() const {
    for (int32_t k = 0; k < CFire::liveGrenadeCount; ++k) {
        CVector local;
        // The transposed rotation undoes the pane's turn, so the limits can be tested along its
        // own axes. For a pane 4 by 4, a grenade at local (1.9, 1, 0.4) is inside and one at z 0.6
        // is not.
        rotation.transformTransposed(local, CFire::liveGrenades[k] - position);
        if (local.y >= 0.0f && local.y <= glassSize.y && local.x >= -0.5f * glassSize.x &&
            local.x <= 0.5f * glassSize.x && local.z >= -kGrenadeDepth && local.z <= kGrenadeDepth) {
            return true;
        }
    }
    return false;
}

int32_t CGlass::renderSecondPass() {
    // Tested while drawing, so it also works for a pane whose process is off. The shards are then
    // drawn in this same call.
    if (shattered == 0 && grenadeInPane()) {
        shatter();
    }
    if (shattered == 0) {
        if (renderingToTexture != 0 || mirrorFlag != 0) {
            return 0;
        }
        return drawPane() ? 1 : 0;
    }
    selectTexture(&glassTexture, 0);
    CMini3D::setDestBlend(0);
    CMini3D::setAlpha(opacity);
    CMini3D::enableAlphaBlend();
    // The glass layer of all shards goes first: drawReflection leaves alpha at 1, so glass drawn
    // after it would lose the opacity set above.
    drawShards(false);
    selectTexture(&reflectionTexture, 0);
    CMini3D::setDestBlend(kAdditiveBlend);
    setTextureClamp(0, 0, 0);
    drawShards(true);
    CMini3D::setDestBlend(0);
    CMini3D::disableAlphaBlend();
    return 1;
}

void CGlass::drawShards(const bool reflection) {
    CVector camera;
    CMini3D::getCameraPosition(camera);
    // A pane loaded broken has no block: it has no flying shards.
    if (shardTimer > 0.0f && shardBlock != nullptr) {
        for (int32_t i = 0; i < kGlassShardBlockSize; ++i) {
            drawShard(shardBlock[i], camera, true, reflection);
        }
    }
    for (int32_t i = 0; i < keptCount; ++i) {
        drawShard(keptShards[i], camera, false, reflection);
    }
}

void CGlass::drawShard(CGlassShard& shard, const CVector& camera, const bool rotated, const bool reflection) {
    // Written as a negated test so that a NaN distance is skipped too.
    if (!((shard.position - camera).length() <= kShardDrawDistance)) {
        return;
    }
    CMini3D::setModelPosition(shard.position);
    if (rotated) {
        // Tested in the model frame set just above, and before the push, so that leaving here
        // keeps the matrix stack balanced.
        if (CMini3D::isSphereVisible(kOrigin, kShardRadius) == 0) {
            return;
        }
        CMini3D::pushTransformAngles(shard.rotation, kOrigin);
    }
    if (reflection) {
        // Whatever the projected draw does to its vertices stays in this copy and cannot reach the
        // shard's stored faces.
        SVertex copy[kGlassShardVertices];
        for (int32_t k = 0; k < kGlassShardVertices; ++k) {
            copy[k] = shard.faces[k];
        }
        drawReflection(copy, kGlassShardVertices, gShardIndices, kShardTriangles);
    } else {
        CMini3D::polyList(shard.faces, kGlassShardVertices, gShardIndices, kShardTriangles);
    }
    if (rotated) {
        CMini3D::popMatrix();
    }
}

bool CGlass::drawPane() {
    const float w = glassSize.x;
    const float h = glassSize.y;
    CVector lift;
    // The position lies on the bottom edge, so the model frame is raised half the height along the
    // pane's own up axis to make the quad centred.
    rotation.transform(lift, CVector{0.0f, 0.5f * h, 0.0f});
    const CVector centre = position + lift;
    CMini3D::setModelPosition(centre);
    CMini3D::pushTransform(rotation, kOrigin);
    const CBoundingBox3D paneBox = {{-0.5f * w, -0.5f * h, 0.0f}, {0.5f * w, 0.5f * h, 0.0f}};
    if (!gSet->isBoxVisible(paneBox)) {
        CMini3D::popMatrix();
        return false;
    }

    selectTexture(&glassTexture, 0);
    SVertex vertices[kPaneVertices] = {
        {0.5f * w, 0.5f * h, 0.0f, 0.0f, 0.0f, -1.0f, 1.0f, 0.0f},
        {-0.5f * w, 0.5f * h, 0.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f},
        {-0.5f * w, -0.5f * h, 0.0f, 0.0f, 0.0f, -1.0f, 0.0f, 1.0f},
        {0.5f * w, -0.5f * h, 0.0f, 0.0f, 0.0f, -1.0f, 1.0f, 1.0f},
        {0.5f * w, 0.5f * h, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f},
        {-0.5f * w, 0.5f * h, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f},
        {-0.5f * w, -0.5f * h, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f},
        {0.5f * w, -0.5f * h, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f},
    };
    // Vertices 0 to 3 form the side with normal -z and 4 to 7 the side with normal +z, wound the
    // opposite way. The glow below relies on the first two triangles using only the first four
    // vertices.
    uint16_t indices[kPaneTriangles * 3] = {2, 1, 0, 2, 0, 3, 7, 4, 6, 4, 5, 6};

    CMini3D::setDestBlend(0);
    CMini3D::setAlpha(opacity);
    CMini3D::enableAlphaBlend();
    setTextureClamp(1, 1, 0);
    gSet->renderMeshUnlit(vertices, kPaneVertices, indices, kPaneTriangles);

    if (mirrorFlag == 0) {
        selectTexture(&reflectionTexture, 0);
        CMini3D::setDestBlend(kAdditiveBlend);
        setTextureClamp(0, 0, 0);
        drawReflection(vertices, kPaneVertices, indices, kPaneTriangles);
        CMini3D::setDestBlend(0);
    }

    if (glowTexture.name[0] != '\0') {
        CVector camera;
        CMini3D::getCameraPosition(camera);
        const CVector toCamera = camera - centre;
        const float distance = toCamera.length();
        // With the camera exactly at the centre the direction becomes zero, which avoids a
        // division by zero and gives the glow alpha 0.
        const CVector d = distance > 0.0f ? toCamera * (1.0f / distance) : kOrigin;
        CVector l;
        rotation.transformTransposed(l, d);
        // Is 1 seen face on and 0 seen edge on. A local z of 0.25 gives 0.5, which the default
        // glowOpacity halves to 0.25.
        const float a = std::sqrt(std::fabs(l.z));
        const CVector o = l * glowBias;
        for (int32_t k = 0; k < kGlowVertices; ++k) {
            // Overwrites the pane's own vertices, so the glow has to come after the glass and the
            // reflection. At scale 1.25 a corner at x 2 moves to 2.5, before the shift towards the
            // viewer.
            vertices[k].x = vertices[k].x * glowScale + o.x;
            vertices[k].y = vertices[k].y * glowScaleY + o.y;
            vertices[k].z = vertices[k].z + o.z;
        }
        CMini3D::setAlpha(a * glowOpacity);
        selectTexture(&glowTexture, 0);
        gSet->renderMeshUnlit(vertices, kGlowVertices, indices, kGlowTriangles);
    }

    CMini3D::disableAlphaBlend();
    CMini3D::setAlpha(1.0f);
    CMini3D::popMatrix();
    CMini3D::enableClipping();
    return true;
}

void CGlass::drawReflection(SVertex* const vertices, const int32_t vertexCount, uint16_t* const indices,
                            const int32_t triangles) {
    float depth = CMini3D::getViewDepth(kOrigin);
    // An origin behind the camera counts as depth 0, which keeps alpha from rising above 0.5.
    if (depth < 0.0f) {
        depth = 0.0f;
    }
    if (depth > kReflectionRange) {
        return;
    }
    CMini3D::setAlpha((kReflectionRange - depth) * kReflectionFade);

    CVector cameraAngles;
    CMini3D::getCameraAngles(cameraAngles);
    CVector camera;
    CMini3D::getCameraPosition(camera);
    CMatrix r;
    r.setAngles(cameraAngles);
    float projector[16] = {r.m[0], r.m[1], r.m[2], 0.0f, r.m[3], r.m[4], r.m[5], 0.0f,
                           r.m[6], r.m[7], r.m[8], 0.0f, 0.0f,   0.0f,   0.0f,   1.0f};
    for (int32_t j = 0; j < 3; ++j) {
        // Moves the camera to the origin of the projector's frame. With no rotation and the camera
        // at (10, 2, 5) the last row starts -10, -2, -5.
        projector[12 + j] = -(camera.x * r.m[j] + camera.y * r.m[3 + j] + camera.z * r.m[6 + j]);
    }
    CMini3D::setTransformW2L(projector, kProjectorNear, kProjectorFar);

    CMini3D::setRenderFlags(kProjectedRenderFlags);
    CMini3D::polyList(vertices, vertexCount, indices, triangles);
    CMini3D::setRenderFlags(kDefaultRenderFlags);
    CMini3D::setAlpha(1.0f);
}

void CGlass::exchangeProperties() {
    const int32_t version = loadedVersion;
    if (version < 1 || version > kVersion) {
        reportPropertyError("CGlass class version", "CGlass");
    }
    CBraskActor::exchangeProperties();
    propertyVector(&glassSize, "glassSize");
    propertyTextureName(&glassTexture, "glassTexture");
    // Versions 2 to 7 hold an integer here, which is read to stay in step with the file and then
    // dropped, so opacity keeps its default.
    if (version == 1 || version >= 8) {
        propertyFloat(&opacity, "opacity");
        if (propertyLoading() && opacity > 1.0f) {
            opacity = 1.0f;
        }
    } else {
        int32_t oldOpacity = 0;
        propertyInt(&oldOpacity, "opacity");
    }
    if (version >= 3) {
        propertyInt(&shattered, "shattered");
        propertyString(breakEvent, sizeof(breakEvent), "breakEvent");
    }
    if (version >= 4) {
        propertyInt(&mirrorFlag, "mirrorFlag");
    }
    if (version >= 5) {
        propertyString(breakableCondition, sizeof(breakableCondition), "breakableCondition");
    }
    // Fields that only some versions have are read into locals, as skipping them would shift every
    // later field. Fields newer than the file keep their defaults: version 10 sets glowScale but
    // leaves glowScaleY at 1.25.
    if (version >= 6 && version <= 8) {
        int32_t backgroundFlag = 0;
        char brokenTexture[kBrokenTextureSize] = {};
        propertyInt(&backgroundFlag, "backgroundFlag");
        propertyString(brokenTexture, sizeof(brokenTexture), "brokenTexture");
    }
    if (version >= 7) {
        propertyString(breakWavName, sizeof(breakWavName), "breakWavName");
    }
    if (version >= 8) {
        propertyFloat(&glowBias, "glowBias");
        propertyFloat(&glowScale, "glowScale");
        propertyTextureName(&glowTexture, "glowTexture");
    }
    if (version == 9) {
        int32_t selfLit = 0;
        propertyInt(&selfLit, "selfLit");
    }
    if (version >= 11) {
        propertyFloat(&glowScaleY, "glowScaleY");
    }
    if (version >= 12) {
        propertyFloat(&glowOpacity, "glowOpacity");
    }
    if (propertyLoading()) {
        requireSizeVector(glassSize, "glassSize");
        requireFiniteFloat(opacity, "opacity");
        requireFiniteFloat(glowBias, "glowBias");
        requireFiniteFloat(glowScale, "glowScale");
        requireFiniteFloat(glowScaleY, "glowScaleY");
        requireFiniteFloat(glowOpacity, "glowOpacity");
    }
}
