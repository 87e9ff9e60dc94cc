#pragma once
#include "TestModels.h"
#include "core/actors/actor.h"
#include "core/actors/actorType.h"
#include "core/props/glass.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "engine/CMini3D.h"
#include "engine/drawSettings.h"
#include "engine/texture.h"
#include "engine/vertexFormats.h"
#include "tools/level/levelwriter.h"

#include <cstdint>
#include <string>
#include <vector>

// One closed room (x, z 0..64, y 0..32) with a floor and a wall at each end, a mirror pane and
// a flat coloured actor, for the mirror and water reflection tests.
namespace mirrorscene {

constexpr uint32_t kFloorColour = 0xFF808080u;
constexpr uint32_t kWestColour = 0xFF00C000u;
constexpr uint32_t kEastColour = 0xFF0000C0u;
constexpr uint32_t kActorColour = 0xFFFF0000u;

inline const SActorType glassType = {"CGlass", &CBraskActor::actorType, nullptr, nullptr, 0,
                                     hashActorTypeName("CGlass"), 0};
inline const SActorType boardType = {"TestBoard", &CBraskActor::actorType, nullptr, nullptr, 0,
                                     hashActorTypeName("TestBoard"), 0};

// A wall across the room at x, drawn from inside the room (a clockwise quad on screen).
inline levelwriter::SRenderPartDesc wallAt(const int32_t material, const float x, const bool facesEast) {
    const float n = facesEast ? 1.0f : -1.0f;
    const float zA = facesEast ? 0.0f : 64.0f;
    const float zB = 64.0f - zA;
    levelwriter::SRenderPartDesc part;
    part.material = material;
    part.name = "wall";
    part.box = {{x, 0.0f, 0.0f}, {x, 32.0f, 64.0f}};
    part.packet.vertexBytes = modelwriter::plainVertexBytes({{x, 32.0f, zA, n, 0.0f, 0.0f, 0.0f, 0.0f},
                                                            {x, 32.0f, zB, n, 0.0f, 0.0f, 1.0f, 0.0f},
                                                            {x, 0.0f, zB, n, 0.0f, 0.0f, 1.0f, 1.0f},
                                                            {x, 0.0f, zA, n, 0.0f, 0.0f, 0.0f, 1.0f}});
    part.packet.faces = {{0, 1, 2}, {0, 2, 3}};
    return part;
}

inline levelwriter::SLevelDesc room() {
    levelwriter::SGridOptions options;
    options.rooms = 1;
    levelwriter::SLevelDesc level = levelwriter::generateGridLevel(options);
    level.header.fogEnabled = 0;
    level.header.waterPresent = 1;
    level.header.waterLevel = 4.0f;
    modelwriter::SMaterialDesc west;
    west.baseTexture = "west.tga";
    modelwriter::SMaterialDesc east;
    east.baseTexture = "east.tga";
    level.materials.push_back(west);
    level.materials.push_back(east);
    level.rooms[0].renderParts.push_back(wallAt(1, 0.0f, true));
    level.rooms[0].renderParts.push_back(wallAt(2, 64.0f, false));
    level.rooms[0].lightMap = "white.tga";
    return level;
}

// A glass under the game's class name; its local z (the mirror's front) points along -x, so it
// faces the room's west end.
class TestMirror : public CGlass {
public:
    TestMirror() {
        position = CVector{56.0f, 8.0f, 32.0f};
        angles = CVector{0.0f, -1.5707964f, 0.0f};
        rotation.setAngles(angles);
        glassSize = CVector{16.0f, 16.0f, 0.1f};
        box = {{-8.0f, 0.0f, -0.05f}, {8.0f, 16.0f, 0.05f}};
        mirrorFlag = 1;
        // The pane drawn over the reflection leaves its colours as they are.
        opacity = 0.0f;
    }
    const SActorType* getActorType() const override { return &glassType; }
};

// A square facing along x, drawn pre-lit in one colour from both sides; it notes what the 3D
// layer and the set were like when it was drawn.
class TestBoard : public CBraskActor {
public:
    explicit TestBoard(const CVector& at, const float half = 5.0f) : half(half) {
        position = at;
        box = {{-1.0f, -half, -half}, {1.0f, half, half}};
        updateBounds();
        room = gPortalSet.findRoom(at);
        linkIntoWorld();
    }
    ~TestBoard() override { unlinkFromWorld(); }
    const SActorType* getActorType() const override { return &boardType; }
    int32_t render() override {
        ++drawn;
        seenMirror = gSet->mirror;
        seenCamera = CMini3D::cameraPosition;
        seenCull = CMini3D::cullMode;
        seenBump = bumpMapFlag;
        deselectTexture(0);
        CMini3D::setModelPosition(position);
        SVertexD3DL quad[4] = {{0.0f, half, -half, 0u, kActorColour, 0u, 0.0f, 0.0f},
                               {0.0f, half, half, 0u, kActorColour, 0u, 0.0f, 0.0f},
                               {0.0f, -half, half, 0u, kActorColour, 0u, 0.0f, 0.0f},
                               {0.0f, -half, -half, 0u, kActorColour, 0u, 0.0f, 0.0f}};
        uint16_t faces[12] = {0, 1, 2, 0, 2, 3, 2, 1, 0, 3, 2, 0};
        CMini3D::polyList(quad, 4, faces, 4);
        return 1;
    }

    float half;
    int32_t drawn = 0;
    CBraskActor* seenMirror = nullptr;
    CVector seenCamera = {0.0f, 0.0f, 0.0f};
    int32_t seenCull = -1;
    int32_t seenBump = -1;
};

// After the level load, which empties the texture cache.
inline void addTextures() {
    addColourTexture("floor.tga", kFloorColour);
    addColourTexture("west.tga", kWestColour);
    addColourTexture("east.tga", kEastColour);
    addColourTexture("white.tga", 0xFFFFFFFFu);
    addColourTexture("BBWHITE.RAW", 0xFFFFFFFFu);
    addColourTexture("HEADLITE.RAW", 0xFFFFFFFFu);
}

// The set's camera at a point looking along a heading (radians about y; 1.5708 is +x), and the
// 3D layer made ready as the world pass leaves it before its mirrors.
inline void beginView(const CVector& at, const float yaw, const int32_t width, const int32_t height) {
    gSet->setViewRect(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
    gSet->setCamera(at, CMatrix().setAngles(CVector{0.0f, yaw, 0.0f}), 18.0f, nullptr);
    applyFrameView(*gSet);
    CMini3D::setCullMode(kCullCounterClockwise);
    CMini3D::beginScene();
    gPortalSet.applyFog();
    gPortalSet.setViewpoint(&gSet->listenerPoint);
}

}  // namespace mirrorscene
