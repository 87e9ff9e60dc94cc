// One character's shadow through the OpenGL back end beside a plain draw of the same character.
#include "BenchOpenGL.h"
#include "core/actors/actor.h"
#include "core/characters/character.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "engine/CMini3D.h"
#include "engine/scratch.h"
#include "engine/texture.h"
#include "engine/vertexFormats.h"
#include "support/CInStreamMemory.h"
#include "tools/level/levelwriter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

// One character's shadow (its silhouette into a render texture and the projection onto the room)
// beside a plain draw of the same character, through the OpenGL back end.

namespace {

// Times a shadow pass for one sphere-shaped character against an ordinary draw of it, in a
// generated one-room level. openWorld() brings up the back end, the texture cache, scratch memory,
// the level and the camera, in that order, and closeWorld() takes them down. A benchmark calls
// closeWorld() only after openWorld() returned true, because a failed open has already closed the
// back end. The sphere draws itself through gSet, so it can be rendered only while the world is
// open.
constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
constexpr int32_t kRings = 8;
constexpr int32_t kSegments = 16;
const CVector kStand{64.0f, 6.0f, 64.0f};

// A lit sphere of radius 2 drawn through the set, 256 triangles.
class SphereCharacter : public CCharacter {
public:
    // The grid has 9 rings of 17 vertices, 153 in all. The last vertex of a ring repeats the
    // position of the first to close the seam, and each pole is a whole ring of vertices at
    // practically one point.
    SphereCharacter() {
        for (int32_t ring = 0; ring <= kRings; ++ring) {
            const float pitch = 3.14159265f * static_cast<float>(ring) / kRings;
            for (int32_t segment = 0; segment <= kSegments; ++segment) {
                const float yaw = 6.2831853f * static_cast<float>(segment) / kSegments;
                SVertex v{};
                // Sines and cosines give a unit vector, which serves as the normal; twice that
                // vector is the position. Ring 4 has a pitch of half pi, so its ny is about 0 and
                // it forms the equator.
                v.nx = std::sin(pitch) * std::cos(yaw);
                v.ny = std::cos(pitch);
                v.nz = std::sin(pitch) * std::sin(yaw);
                v.x = 2.0f * v.nx;
                v.y = 2.0f * v.ny;
                v.z = 2.0f * v.nz;
                vertices.push_back(v);
            }
        }
        const auto at = [](const int32_t ring, const int32_t segment) {
            // A ring takes kSegments + 1 = 17 indices, so ring 1 starts at 17 and the largest
            // index is 8 * 17 + 16 = 152, well within 16 bits.
            return static_cast<uint16_t>(ring * (kSegments + 1) + segment);
        };
        for (int32_t ring = 0; ring < kRings; ++ring) {
            for (int32_t segment = 0; segment < kSegments; ++segment) {
                // Each cell is split along the diagonal from (ring, segment) to (ring + 1, segment
                // + 1). In the first and last bands one of the two triangles shrinks to almost
                // nothing, as two of its corners meet at the pole.
                faces.insert(faces.end(), {at(ring, segment), at(ring + 1, segment), at(ring + 1, segment + 1),
                                           at(ring, segment), at(ring + 1, segment + 1), at(ring, segment + 1)});
            }
        }
        position = kStand;
        // The box is relative to the character and matches the radius of 2. Both it and the
        // position are filled in before updateBounds() is called.
        box = {{-2.0f, -2.0f, -2.0f}, {2.0f, 2.0f, 2.0f}};
        updateBounds();
    }
    int32_t render() override {
        // The vertices are centred on the origin, so the model position has to be set before the
        // mesh is sent.
        CMini3D::setModelPosition(position);
        gSet->renderMesh(nullptr, vertices.data(), static_cast<int32_t>(vertices.size()), faces.data(),
                         static_cast<int32_t>(faces.size() / 3));
        return 1;
    }
    std::vector<SVertex> vertices;
    std::vector<uint16_t> faces;
};

// One 128-unit room without textures; the camera stands 20 units from the character.
bool openWorld() {
    if (!openOpenGLBackEnd(kWidth, kHeight)) {
        closeOpenGLBackEnd();
        return false;
    }
    initTextureCache(64);
    initScratchMemory();
    static const std::string bytes = [] {
        levelwriter::SGridOptions options;
        options.rooms = 1;
        options.roomSize = 128.0f;
        levelwriter::SLevelDesc level = levelwriter::generateGridLevel(options);
        level.materials[0].baseTexture.clear();
        return levelwriter::levelBinary(level);
    }();
    CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
    gPortalSet.loadBinary(&in);
    addWhiteBenchTexture("BBWHITE.RAW");
    gSet->setViewRect(0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight));
    // The camera ends up at (64, 12, 44), 6 above and 20 behind the character. The slope down to
    // it is atan(6 / 20), about 0.29, so the tilt of 0.3 puts the sphere near the middle of the
    // view.
    gSet->setCamera(kStand + CVector{0.0f, 6.0f, -20.0f}, CMatrix().setAngles(CVector{0.3f, 0.0f, 0.0f}), 18.0f,
                    nullptr);
    // This and the next call read the set, so they come after setCamera().
    applyFrameView(*gSet);
    gPortalSet.setViewpoint(&gSet->listenerPoint);
    return true;
}

void closeWorld() {
    gPortalSet.free();
    freeScratchMemory();
    killTextureCache();
    closeOpenGLBackEnd();
}

void BM_CharacterShadow(benchmark::State& state) {
    if (!openWorld()) {
        state.SkipWithError("no OpenGL back end");
        return;
    }
    SphereCharacter hero;
    CPortalLight lamp;
    std::strncpy(lamp.name, "lamp", sizeof(lamp.name) - 1);
    lamp.range = 100.0f;
    for (auto _ : state) {
        // The lamp hangs at (68, 18, 64), about 12.6 units from the character and well inside its
        // range of 100. The position is written again before every shadow, so each pass starts
        // from the same light.
        lamp.position = kStand + CVector{4.0f, 12.0f, 0.0f};
        gSet->renderShadow(&hero, &lamp);
        CMini3D::present();
    }
    closeWorld();
}
BENCHMARK(BM_CharacterShadow)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_CharacterPlain(benchmark::State& state) {
    if (!openWorld()) {
        state.SkipWithError("no OpenGL back end");
        return;
    }
    SphereCharacter hero;
    for (auto _ : state) {
        CMini3D::beginScene();
        // The view is applied again inside every frame, so its cost is part of the plain draw's
        // time.
        applyFrameView(*gSet);
        hero.render();
        CMini3D::endScene();
        CMini3D::present();
    }
    closeWorld();
}
BENCHMARK(BM_CharacterPlain)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
