// Drawing the rooms: materials, the sky, the moon, fog, glow and water.
#include "core/world/portrender.h"

#include "core/game/game.h"
#include "core/world/portal.h"
#include "core/world/water.h"
#include "core/world/weather.h"
#include "engine/CMini3D.h"
#include "engine/drawSettings.h"
#include "engine/texture.h"
#include "engine/vertexFormats.h"
#include "support/fatal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

// Draws the visible part of a level: room geometry, the sky box or a plain backdrop, moon, stars,
// fog particles, a light's glow and water. The room passes walk visibleRooms through visibleRoom,
// set the model position to the room's origin and then draw its packets in room coordinates.
// renderRooms also advances the aura clock, from which it sets the frame that selectAuraTexture
// reads. Blending, clamping, fog and model position are shared renderer state, so the order of the
// calls matters, and several passes note the fog state first and put it back at the end.
float gAuraAnimation = 0.0f;
// Index into gAuraTextures, recomputed by renderRooms from gAuraAnimation and masked to 0..15.
int32_t gCurrentAuraFrame = 0;
// Zero draws the rooms normally; any other value makes renderRooms draw collision parts instead,
// and 2 also tints them by room.
int32_t gDebugRoomView = 0;
// While nonzero, renderSky leaves out the plain fog backdrop; the textured sky box does not look
// at it.
int32_t gSpecialPassDrawing = 0;

namespace {

const CVector kWorldOrigin{0.0f, 0.0f, 0.0f};
// Stands for "no material selected yet": every part's material, -1 included, differs from it.
constexpr int32_t kNoCurrentMaterial = INT32_MIN;
// The sky box's faces and the backdrop in their corner order, and the moon in its own, run
// clockwise on the screen seen from the camera inside the box: the default cull mode keeps them,
// and the mirror passes' reversed mode keeps them seen mirrored.
constexpr uint16_t kSkyIndices[6] = {0, 1, 2, 0, 2, 3};
constexpr uint16_t kMoonIndices[6] = {0, 2, 1, 0, 3, 2};
constexpr float kSkyYaw = -0.51352954f;
// Quads gathered before one draw call. It sizes the arrays on the stack: 400 vertices and 600
// indices.
constexpr int32_t kFogParticleBatch = 100;

bool inAuraVision() {
    return gGameView.mode == kViewModeAura;
}

// Without a game the step is 0, so the aura animation stands still.
float frameStep() {
    return gGame != nullptr ? gGame->frameStep : 0.0f;
}

// The level's material, or null for "no material" (-1) and any index the level does not have.
SMaterial* materialOf(CPortalSet& set, const int32_t index) {
    // The index must pass both the level's own count and kMaxMaterials, so a count above that
    // limit still cannot select an entry past it.
    if (index < 0 || index >= set.materialCount || index >= kMaxMaterials) {
        return nullptr;
    }
    return &set.materials[index];
}

void applyMaterialClamp(const SMaterial& material) {
    // Bit 0 clamps the first texture direction and bit 1 the second; flags of 2 clamp only the
    // second.
    setTextureClamp((material.clampFlags & 1) != 0 ? 1 : 0, (material.clampFlags & 2) != 0 ? 1 : 0, 0);
}

bool boxesOverlap(const CBoundingBox3D& a, const CVector& minimum, const CVector& maximum) {
    // Boxes that merely touch count as overlapping, because the comparisons include equality.
    return a.min.x <= maximum.x && a.max.x >= minimum.x && a.min.y <= maximum.y && a.max.y >= minimum.y &&
           a.min.z <= maximum.z && a.max.z >= minimum.z;
}

// A colour component as a byte: clamped to 0..255, NaN as 0.
uint32_t clampedByte(const float value) {
    // Written as a negation because any comparison with NaN is false: NaN fails the test and lands
    // here together with zero and negatives.
    if (!(value > 0.0f)) {
        return 0;
    }
    return value >= 255.0f ? 255u : static_cast<uint32_t>(value);
}

// The right and up axes of the camera's angles with roll 0.
void cameraAxes(CVector& right, CVector& up) {
    CVector angles;
    CMini3D::getCameraAngles(angles);
    // Dropping the roll keeps quads built on these axes upright when the camera tilts sideways.
    angles.z = 0.0f;
    CMatrix m;
    m.setAngles(angles);
    // The axes are the columns of the matrix: the first is right, the second up.
    // renderVolumetricFog takes the third as forward.
    right = CVector{m.m[0], m.m[3], m.m[6]};
    up = CVector{m.m[1], m.m[4], m.m[7]};
}

CVector cameraPosition() {
    CVector position;
    CMini3D::getCameraPosition(position);
    return position;
}

SVertexD3DL prelit(const CVector& p, const uint32_t colour, const float u, const float v) {
    return SVertexD3DL{p.x, p.y, p.z, 0u, colour, 0u, u, v};
}

bool roomPacketsLoaded(const CRoom& room) {
    // The first part's packet answers for the whole room, and a room with no parts counts as
    // loaded.
    return room.renderPartCount <= 0 || room.renderParts[0].packet.isLoaded();
}

// Resolves the i-th visible entry to its room. Null comes back for an index outside the level's
// rooms, so callers test the result before using it; i itself must already be within the visible
// count.
CRoom* visibleRoom(CPortalSet& set, const int32_t i) {
    const int32_t index = set.visibleRooms[i];
    if (index < 0 || index >= set.roomCount) {
        return nullptr;
    }
    return set.rooms[index];
}

// Debug view of one room: its collision parts, tinted per room in mode 2.
void renderRoomCollision(const CRoom& room, const int32_t index) {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    if (gDebugRoomView == 2) {
        // The light colour is shared state, so it is saved here and put back after the room is
        // drawn.
        CMini3D::getLightColor(&red, &green, &blue, 0);
        // The mask keeps each component at or below 127/255, about half brightness. Room 1 gets
        // 35, 90 and 165 & 127 = 37, each over 255.
        CMini3D::setLightColor(static_cast<float>((35 * index) & 127) / 255.0f,
                               static_cast<float>((45 * (index + 1)) & 127) / 255.0f,
                               static_cast<float>((55 * (index + 2)) & 127) / 255.0f, 0);
    }
    const_cast<CRoom&>(room).renderCollision();
    if (gDebugRoomView == 2) {
        CMini3D::setLightColor(red, green, blue, 0);
    }
}

}  // namespace

void CPortalSet::selectAuraTexture() {
    selectTexture(&gAuraTextures[gCurrentAuraFrame & 15], 0);
}

void CPortalSet::renderRooms() {
    CMini3D::setModelPosition(kWorldOrigin);
    // CMini3D's counters keep running across passes, so their values are noted here and only the
    // difference is added to the set's statistics at the end.
    const int32_t trianglesBefore = CMini3D::statTriangles;
    const int32_t verticesBefore = CMini3D::statVertices;
    statPartsDrawn = 0;

    gAuraAnimation += frameStep() * 10.0f;
    // One wrap is taken off per call. After a very long step the clock can still be above 15, and
    // the mask below keeps the frame inside the table: 29.9 becomes 29 & 15 = 13.
    if (gAuraAnimation >= 15.0f) {
        gAuraAnimation -= 15.0f;
    }
    gCurrentAuraFrame = static_cast<int32_t>(gAuraAnimation) & 15;

    const int32_t count = std::clamp(visibleRoomCount, 0, kMaxRooms);
    for (int32_t i = 0; i < count; ++i) {
        if (visibleRoom(*this, i) != nullptr) {
            // Rooms are marked as seen before any drawing, so one whose packets are not loaded
            // yet, or whose parts are all culled, is marked too. Indexing with visibleRooms[i]
            // relies on visibleRoom having just checked it.
            roomSeen[visibleRooms[i]] = 1;
        }
    }
    setTextureClamp(0, 0, 0);
    const bool aura = inAuraVision();

    for (int32_t i = 0; i < count; ++i) {
        CRoom* const room = visibleRoom(*this, i);
        if (room == nullptr) {
            continue;
        }
        // A clipDoorway outside the doorway list, such as a negative one, means that the room's
        // parts are not tested against a doorway.
        const SDoorway* const clip =
            room->clipDoorway >= 0 && room->clipDoorway < doorwayCount ? &doorways[room->clipDoorway] : nullptr;
        if (gDebugRoomView != 0) {
            renderRoomCollision(*room, visibleRooms[i]);
            continue;
        }
        if (roomPacketsLoaded(*room)) {
            // This must come before the part loop: clipBox is given part.box in room coordinates,
            // while the doorway test uses worldBox.
            CMini3D::setModelPosition(room->origin);
            // Material and light map tracking start afresh for each room, so the first part drawn
            // always selects its own textures.
            int32_t current = kNoCurrentMaterial;
            bool bumpActive = false;
            bool roomTextureSet = false;
            for (int32_t p = 0; p < room->renderPartCount; ++p) {
                CRoom::CRenderPart& part = room->renderParts[p];
                // Parts with opacity below 1 are left out of this pass, as are disabled ones and
                // those outside the view or the doorway.
                if ((part.flags & kPartDisabled) != 0 || CMini3D::clipBox(part.box.min, part.box.max) == 0 ||
                    part.opacity < 1.0f ||
                    (clip != nullptr && !clip->isBoxInside(part.worldBox.min, part.worldBox.max))) {
                    continue;
                }
                ++statPartsDrawn;
                // Set only once a part has passed every test, so a room culled entirely does not
                // renew its hold.
                room->holdFrames = 3;
                // Consecutive parts with the same material share one texture selection; the
                // selection is repeated only when the material index changes.
                if (part.material != current) {
                    SMaterial* const material = materialOf(*this, part.material);
                    // In aura vision the animated texture takes the place of every base texture,
                    // and the material's clamp flags are ignored.
                    if (aura) {
                        selectAuraTexture();
                        setTextureClamp(0, 0, 0);
                    } else if (material != nullptr) {
                        selectTexture(&material->baseTexture, 0);
                        applyMaterialClamp(*material);
                    } else {
                        deselectTexture(0);
                        setTextureClamp(0, 0, 0);
                    }
                    // Kept across the following parts of the same material, because it chooses
                    // their blend mode further down.
                    bumpActive = bumpMapFlag != 0 && material != nullptr && material->bumpTexture.name[0] != '\0';
                    if (bumpActive) {
                        selectTexture(&material->bumpTexture, 1);
                        deselectTexture(4);
                        CMini3D::setAlpha(gBumpStrength);
                    }
                    current = part.material;
                }
                // These parts draw with blend 0 and leave before the light map is chosen, so a
                // later part of the room can still select it.
                if ((part.flags & kPartNoLightMap) != 0) {
                    setMultiTextureBlend(0);
                    part.packet.render();
                    continue;
                }
                // The light map belongs to the room, so it is selected once, by the first part
                // that needs it.
                if (!roomTextureSet) {
                    // A room without a light map takes white, not the last room's.
                    if (aura || room->lightMap.name[0] == '\0') {
                        deselectTexture(3);
                    } else {
                        selectTexture(&room->lightMap, 3);
                    }
                    roomTextureSet = true;
                }
                if (bumpMapFlag != 0) {
                    setMultiTextureBlend(bumpActive ? 17 : 9);
                    part.packet.render();
                } else {
                    // Without bump mapping the light-mapped part is drawn with lighting off; it
                    // goes back on at once for whatever follows.
                    CMini3D::enableLighting(0);
                    setMultiTextureBlend(9);
                    part.packet.render();
                    CMini3D::enableLighting(1);
                }
            }
        }
        // Returns to blend 0 after each room, so the next room or pass does not inherit a light
        // map or bump mode.
        setMultiTextureBlend(0);
    }

    setTextureClamp(0, 0, 0);
    CMini3D::setModelPosition(kWorldOrigin);
    statTriangles += CMini3D::statTriangles - trianglesBefore;
    statVertices += CMini3D::statVertices - verticesBefore;
}

// Draws geometry alone: no texture, material or blend is set, so the state in force when it is
// called applies to every packet. Opacity and doorways are not tested, and the model position is
// left at the last drawn room's origin.
void CPortalSet::renderVisibleRooms() {
    const int32_t count = std::clamp(visibleRoomCount, 0, kMaxRooms);
    for (int32_t i = 0; i < count; ++i) {
        CRoom* const room = visibleRoom(*this, i);
        if (room == nullptr || !roomPacketsLoaded(*room)) {
            continue;
        }
        CMini3D::setModelPosition(room->origin);
        for (int32_t p = 0; p < room->renderPartCount; ++p) {
            CRoom::CRenderPart& part = room->renderParts[p];
            if ((part.flags & kPartDisabled) == 0 && CMini3D::clipBox(part.box.min, part.box.max) != 0) {
                part.packet.render();
            }
        }
    }
}

// Takes one of two ways. If the first sky texture has a name, the textured box and the moon are
// drawn, provided an outdoor room is visible. Otherwise a plain quad serves as backdrop, only with
// fog enabled and outside a special pass.
void CPortalSet::renderSky() {
    if (gSkyTextures[0].name[0] != '\0') {
        bool outdoorSeen = false;
        const int32_t count = std::clamp(visibleRoomCount, 0, kMaxRooms);
        for (int32_t i = 0; i < count && !outdoorSeen; ++i) {
            const CRoom* const room = visibleRoom(*this, i);
            // One outdoor room is enough, and the loop stops at the first.
            outdoorSeen = room != nullptr && room->outdoors != 0;
        }
        if (!outdoorSeen) {
            return;
        }
        const int32_t fogWas = CMini3D::fogEnabled;
        CMini3D::disableFog();
        CMini3D::enableClipping();
        setTextureClamp(1, 1, 0);
        // Centring the box on the camera keeps its faces at a constant distance however far the
        // camera moves.
        CMini3D::setModelPosition(cameraPosition());
        CMini3D::pushTransformAngles(CVector{0.0f, kSkyYaw, 0.0f}, kWorldOrigin);
        // Four sides and the top at y = 1000; there is no bottom face. Each face lists its corners
        // in the order of kUV, so the upper edge of a side gets v = 0.
        static const float kFaces[5][4][3] = {
            {{-1000, 1000, 1000}, {1000, 1000, 1000}, {1000, -1000, 1000}, {-1000, -1000, 1000}},
            {{1000, 1000, 1000}, {1000, 1000, -1000}, {1000, -1000, -1000}, {1000, -1000, 1000}},
            {{1000, 1000, -1000}, {-1000, 1000, -1000}, {-1000, -1000, -1000}, {1000, -1000, -1000}},
            {{-1000, 1000, -1000}, {-1000, 1000, 1000}, {-1000, -1000, 1000}, {-1000, -1000, -1000}},
            {{-1000, 1000, -1000}, {1000, 1000, -1000}, {1000, 1000, 1000}, {-1000, 1000, 1000}},
        };
        static const float kUV[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int32_t face = 0; face < 5; ++face) {
            selectTexture(&gSkyTextures[face], 0);
            SVertexD3DL quad[4];
            for (int32_t c = 0; c < 4; ++c) {
                quad[c] = prelit(CVector{kFaces[face][c][0], kFaces[face][c][1], kFaces[face][c][2]}, 0xFF3F3F3Fu,
                                 kUV[c][0], kUV[c][1]);
            }
            uint16_t indices[6];
            std::memcpy(indices, kSkyIndices, sizeof(indices));
            CMini3D::polyList(quad, 4, indices, 2);
        }
        // The yaw must be popped before the moon is drawn, or the moon would be turned along with
        // the box.
        CMini3D::popMatrix();
        renderMoon(&gMoonTexture, 16.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0x7FFFFFFFu);
        // fogWas was read before fog was switched off for the box, so this restores the state the
        // caller had. renderMoon, which runs in between, has already switched clipping off.
        fogWas != 0 ? CMini3D::enableFog() : CMini3D::disableFog();
        setTextureClamp(0, 0, 0);
        return;
    }
    // This fogEnabled is separate from CMini3D::fogEnabled, which holds the renderer's current fog
    // state.
    if (fogEnabled == 0 || gSpecialPassDrawing != 0) {
        return;
    }
    CVector angles;
    CMini3D::getCameraAngles(angles);
    CMini3D::setModelPosition(cameraPosition());
    // Turning the quad by the camera's own angles keeps it straight ahead. Reaching 2000 to each
    // side at depth 1000, it covers about 63 degrees either way from the view axis.
    CMini3D::pushTransformAngles(angles, kWorldOrigin);
    CMini3D::enableClipping();
    setTextureClamp(1, 1, 0);
    deselectTexture(0);
    CMini3D::disableAlphaBlend();
    SVertexD3DL quad[4] = {
        prelit(CVector{-2000.0f, 2000.0f, 1000.0f}, 0xFFFFFFFFu, 0.0f, 0.0f),
        prelit(CVector{2000.0f, 2000.0f, 1000.0f}, 0xFFFFFFFFu, 1.0f, 0.0f),
        prelit(CVector{2000.0f, -2000.0f, 1000.0f}, 0xFFFFFFFFu, 1.0f, 1.0f),
        prelit(CVector{-2000.0f, -2000.0f, 1000.0f}, 0xFFFFFFFFu, 0.0f, 1.0f),
    };
    uint16_t indices[6];
    std::memcpy(indices, kSkyIndices, sizeof(indices));
    CMini3D::polyList(quad, 4, indices, 2);
    CMini3D::disableClipping();
    CMini3D::popMatrix();
}

// Draws a quad facing the camera on the side of the sky opposite to sunDirection, centred on the
// camera like the sky box. It ends with clipping and blending off, clamping off and the default
// render flags, so callers must set their own state after it, not before.
void CPortalSet::renderMoon(STextureRef* const texture, const float size, const float uMin, const float vMin,
                            const float uMax, const float vMax, const uint32_t colour) {
    selectTexture(texture, 0);
    CMini3D::setModelPosition(cameraPosition());
    // The height is scaled by 0.45, which brings the moon nearer the horizon: a sunDirection of
    // (0, -1, 0) puts it at (0, 450, 0).
    const CVector centre{-1000.0f * sunDirection.x, -1000.0f * 0.45f * sunDirection.y, -1000.0f * sunDirection.z};
    // Half the side of the quad: size 16 gives 62.5, so the moon is 125 units wide.
    const float h = size * 1000.0f / 256.0f;
    CVector right;
    CVector up;
    cameraAxes(right, up);
    SVertexD3DL quad[4] = {
        prelit(centre + (right + up) * h, colour, uMax, vMin),
        prelit(centre + (up - right) * h, colour, uMin, vMin),
        prelit(centre - (right + up) * h, colour, uMin, vMax),
        prelit(centre + (right - up) * h, colour, uMax, vMax),
    };
    const int32_t fogWas = CMini3D::fogEnabled;
    CMini3D::disableFog();
    CMini3D::enableAlphaBlend();
    CMini3D::setDestBlend(1);
    setTextureClamp(0, 0, 0);
    CMini3D::enableClipping();
    uint16_t indices[6];
    std::memcpy(indices, kMoonIndices, sizeof(indices));
    CMini3D::polyList(quad, 4, indices, 2);
    CMini3D::disableClipping();
    CMini3D::setDestBlend(0);
    CMini3D::disableAlphaBlend();
    CMini3D::setRenderFlags(kDefaultRenderFlags);
    fogWas != 0 ? CMini3D::enableFog() : CMini3D::disableFog();
}

void CPortalSet::renderVolumetricFog() {
    if (volumetricFog == 0 || fogEnabled == 0 || volumetricFogOff != 0) {
        return;
    }
    // Moon and stars need clear conditions: no weather object or weather type 0, and gStarsEnabled
    // equal to exactly 1.
    if ((gWeather == nullptr || gWeather->type == 0) && gStarsEnabled == 1) {
        renderMoon(&gMoonTexture, 16.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0x7FFFFFFFu);
        {
            // renderMoon has just switched clipping and blending off, so the stars need the state
            // set up again.
            CMini3D::enableClipping();
            CMini3D::setModelPosition(cameraPosition());
            deselectTexture(0);
            CMini3D::enableAlphaBlend();
            CMini3D::setDestBlend(1);
            CMini3D::disableFog();
            CMini3D::polyList(gStarVertices, kStarVertexCount, gStarIndices, kStarIndexCount / 3);
            CMini3D::enableFog();
            CMini3D::setDestBlend(0);
            CMini3D::disableAlphaBlend();
        }
    }

    CVector right;
    CVector up;
    cameraAxes(right, up);
    // The axes are scaled by the full particle size, so a quad is twice that size across and its
    // corners lie 1.414 times the size from its centre.
    right = right * fogParticleSize;
    up = up * fogParticleSize;
    selectTexture(&gFogParticleTexture, 0);
    setTextureClamp(1, 1, 0);
    CMini3D::enableAlphaBlend();
    // Has to follow the moon, because renderMoon resets the render flags to their default.
    CMini3D::setRenderFlags(64);
    CMini3D::setDestBlend(1);
    CMini3D::disableFog();
    CMini3D::setModelPosition(kWorldOrigin);

    if (gFogParticles != nullptr && fogParticleCount > 0) {
        const float far = CMini3D::fogEnd;
        const CVector camera = cameraPosition();
        CVector angles;
        CMini3D::getCameraAngles(angles);
        CMatrix view;
        view.setAngles(angles);
        const CVector forward{view.m[2], view.m[5], view.m[8]};
        // Bound for a cheap test on each axis that spares distant particles the square root below.
        // It is wider than the fog range, so a particle may pass it and still be dropped by t.
        const float reach = far + 1.414f * fogParticleSize;
        SVertexD3DL vertices[kFogParticleBatch * 4];
        uint16_t indices[kFogParticleBatch * 6];
        int32_t quads = 0;
        // Draws the quads gathered so far and starts the batch again. It runs when the batch is
        // full and once after the loop for the remainder; with nothing gathered it does nothing.
        const auto flush = [&] {
            if (quads > 0) {
                CMini3D::polyList(vertices, quads * 4, indices, quads * 2);
                quads = 0;
            }
        };
        for (int32_t i = 0; i < fogParticleCount; ++i) {
            const CVector p = gFogParticles[i];
            const CVector d = p - camera;
            if (std::fabs(d.x) > reach || std::fabs(d.y) > reach || std::fabs(d.z) > reach) {
                continue;
            }
            const float t = d.length() / far;
            // Keeps particles strictly inside the fog range and at least 1 unit in front of the
            // camera plane. The negated form also rejects a NaN from 0 / 0.
            if (!(t > 0.0f && t < 1.0f) || dot(d, forward) < 1.0f) {
                continue;
            }
            // Opacity rises from zero at the camera to the full density halfway to the fog's end
            // and falls to zero there: t = 0.25 gives half the density, 0.5 all of it and 0.9 a
            // fifth. The density is therefore on the 0..255 scale of the alpha byte.
            const float alpha = (t > 0.5f ? 1.0f - t : t) * 2.0f * fogParticleDensity;
            const uint32_t colour = clampedByte(alpha) << 24 | 0x00FFFFFFu;
            SVertexD3DL* const q = vertices + quads * 4;
            q[0] = prelit(p + right + up, colour, 0.0f, 0.0f);
            q[1] = prelit(p - right + up, colour, 1.0f, 0.0f);
            q[2] = prelit(p - right - up, colour, 1.0f, 1.0f);
            q[3] = prelit(p + right - up, colour, 0.0f, 1.0f);
            // Indices count from the start of the batch, so the highest is 399 and fits in 16
            // bits.
            const uint16_t base = static_cast<uint16_t>(quads * 4);
            // The corners run in the same order as the moon's, and these are the same two
            // triangles, so both kinds of quad face the same way.
            const uint16_t order[6] = {0, 3, 2, 0, 2, 1};
            for (int32_t k = 0; k < 6; ++k) {
                indices[quads * 6 + k] = static_cast<uint16_t>(base + order[k]);
            }
            if (++quads == kFogParticleBatch) {
                flush();
            }
        }
        flush();
    }

    // Fog is switched on without a saved state, because the function has already returned if
    // fogEnabled was zero.
    CMini3D::enableFog();
    CMini3D::disableAlphaBlend();
    CMini3D::setDestBlend(0);
    CMini3D::setRenderFlags(kDefaultRenderFlags);
}

// Lights the rooms around a world-space point. A first pass draws each opaque part the sphere's
// box touches with its base texture; a second, run only with bump mapping on, draws again those
// whose material has a bump texture.
void CPortalSet::renderGlow(const CVector& centre, const float radius, const uint32_t colour) {
    const CVector extent{radius, radius, radius};
    const CVector sphereMin = centre - extent;
    const CVector sphereMax = centre + extent;
    CMini3D::setModelPosition(kWorldOrigin);
    // The sphere's box is in world coordinates, so the model position must be the world origin for
    // this test.
    if (CMini3D::clipBox(sphereMin, sphereMax) == 0) {
        return;
    }
    CMini3D::enableClipping();
    CMini3D::enableAlphaBlend();
    CMini3D::setDestBlend(1);
    setTextureClamp(0, 0, 0);
    const int32_t fogWas = CMini3D::fogEnabled;
    CMini3D::disableFog();

    const int32_t count = std::clamp(visibleRoomCount, 0, kMaxRooms);
    std::vector<SVertexD3DL> glowVertices;
    const auto setLight = [&](const CRoom& room) {
        // The light is given in room coordinates to match the packets, so it has to be set again
        // for each room: a centre at x = 110 in a room with origin x = 100 becomes 10.
        const CVector at = centre - room.origin;
        const SOmniLight light{{at.x, at.y, at.z}, radius, colour & 0x00FFFFFFu};
        CMini3D::setOmniLight(&light, 0, 0);
    };
    // Shared by both passes so that they choose parts by the same rule. The second adds its own
    // test for light-mapped parts.
    const auto overlaps = [&](const CRoom::CRenderPart& part) {
        return (part.flags & kPartDisabled) == 0 && part.opacity >= 1.0f &&
               boxesOverlap(part.worldBox, sphereMin, sphereMax);
    };
    for (int32_t i = 0; i < count; ++i) {
        CRoom* const room = visibleRoom(*this, i);
        if (room == nullptr || !roomPacketsLoaded(*room) || !boxesOverlap(room->box, sphereMin, sphereMax)) {
            continue;
        }
        CMini3D::setModelPosition(room->origin);
        setLight(*room);
        for (int32_t p = 0; p < room->renderPartCount; ++p) {
            CRoom::CRenderPart& part = room->renderParts[p];
            if (!overlaps(part) || CMini3D::clipBox(part.box.min, part.box.max) == 0) {
                continue;
            }
            room->holdFrames = 3;
            if (SMaterial* const material = materialOf(*this, part.material)) {
                selectTexture(&material->baseTexture, 0);
                applyMaterialClamp(*material);
            } else {
                deselectTexture(0);
                setTextureClamp(0, 0, 0);
            }
            CRenderPacket& packet = part.packet;
            // With shader support, or when the packet has no vertices to read here, the packet
            // draws itself under the omni light. Otherwise the falloff is worked out per vertex
            // below.
            if (shaderSupport != 0 || packet.vertices == nullptr) {
                setMultiTextureBlend(10);
                packet.render();
                continue;
            }
            if (packet.vertexType != kPacketPrelit && packet.vertexType != kPacketBasis) {
                continue;
            }
            const int32_t stride = packet.getVertexSize();
            // The loop reads three floats at byte 0 and two at byte 24, so a vertex must be at
            // least 32 bytes long.
            if (packet.vertexCount <= 0 || stride < 32 || packet.faces == nullptr) {
                continue;
            }
            try {
                // The buffer lives outside the loops, so later parts reuse its storage and it
                // grows only for a larger packet.
                glowVertices.resize(static_cast<size_t>(packet.vertexCount));
            } catch (const std::bad_alloc&) {
                FATAL_ERROR("Out of memory rendering glow");
            }
            for (int32_t v = 0; v < packet.vertexCount; ++v) {
                const uint8_t* const source = packet.vertices + static_cast<size_t>(v) * stride;
                float xyz[3];
                float uv[2];
                std::memcpy(xyz, source, sizeof(xyz));
                std::memcpy(uv, source + 24, sizeof(uv));
                // Only the distance is measured in world coordinates; the vertex written out keeps
                // its room coordinates, because the model position adds the origin when drawing.
                const CVector world = CVector{xyz[0], xyz[1], xyz[2]} + room->origin;
                const float d = (world - centre).length();
                // Alpha falls linearly from 255 at the centre to 0 at the radius and stays 0
                // beyond: radius 10 and distance 4 give 153. A radius of zero yields 0 rather than
                // a division by zero.
                const float a = radius > 0.0f ? (radius - std::min(d, radius)) / radius * 255.0f : 0.0f;
                glowVertices[static_cast<size_t>(v)] =
                    SVertexD3DL{xyz[0], xyz[1], xyz[2], 0u, clampedByte(a) << 24 | (colour & 0x00FFFFFFu), 0u, uv[0], uv[1]};
            }
            CMini3D::polyList(glowVertices.data(), packet.vertexCount, packet.faces, packet.faceCount);
        }
    }

    if (bumpMapFlag != 0) {
        for (int32_t i = 0; i < count; ++i) {
            CRoom* const room = visibleRoom(*this, i);
            if (room == nullptr || !roomPacketsLoaded(*room) || !boxesOverlap(room->box, sphereMin, sphereMax)) {
                continue;
            }
            CMini3D::setModelPosition(room->origin);
            setLight(*room);
            CMini3D::enableAlphaBlend();
            CMini3D::setDestBlend(1);
            setMultiTextureBlend(14);
            deselectTexture(4);
            int32_t current = kNoCurrentMaterial;
            for (int32_t p = 0; p < room->renderPartCount; ++p) {
                CRoom::CRenderPart& part = room->renderParts[p];
                if ((part.flags & kPartNoLightMap) != 0 || !overlaps(part)) {
                    continue;
                }
                SMaterial* const material = materialOf(*this, part.material);
                // A material without a bump texture leaves the previous one selected, which does
                // no harm because the test before the draw skips its parts.
                if (part.material != current) {
                    if (material != nullptr) {
                        applyMaterialClamp(*material);
                        if (material->bumpTexture.name[0] != '\0') {
                            selectTexture(&material->bumpTexture, 1);
                            CMini3D::setAlpha(0.5f * material->lightConstants[1]);
                        }
                    }
                    current = part.material;
                }
                if (material != nullptr && material->bumpTexture.name[0] != '\0') {
                    part.packet.render();
                }
            }
        }
    }

    // Removes the light, which would otherwise stay set for whatever is drawn after the glow.
    CMini3D::setOmniLight(nullptr, 0, 0);
    setMultiTextureBlend(0);
    setTextureClamp(0, 0, 0);
    CMini3D::setDestBlend(0);
    CMini3D::disableAlphaBlend();
    fogWas != 0 ? CMini3D::enableFog() : CMini3D::disableFog();
    CMini3D::setModelPosition(kWorldOrigin);
}

void CPortalSet::renderWater() {
    // Both are needed: the level must have water and the water object must exist.
    if (waterPresent != 0 && gWater != nullptr) {
        gWater->draw();
    }
}
