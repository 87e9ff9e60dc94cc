// Rigid boxes and a worn cloth stepped for a second beside plain point masses and a Verlet sheet.
#include "BenchWorld.h"
#include "core/anim/CDeformableModelInstance.h"
#include "core/anim/cloth.h"
#include "core/anim/simbox.h"
#include "core/anim/skeleton.h"
#include "core/world/setcolid.h"
#include "engine/scratch.h"
#include "engine/texture.h"
#include "support/CInStreamMemory.h"
#include "tools/deformable/deformablewriter.h"
#include "tools/physics/clothwriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// 100 boxes stepped for one simulated second, beside plain point masses falling as long; an
// 800-vertex cloth with 50 bones worn by the test rig stepped for one simulated second, beside a
// plain Verlet sheet with the same ties, steps and passes; and the cloth's constraint passes over
// an 800-vertex sheet with the bit-pattern roots beside the same passes with exact roots.

namespace {

constexpr int32_t kBoxes = 100;
constexpr int32_t kSteps = 60;

void BM_SimBoxSecond(benchmark::State& state) {
    CCollisionInfo query;
    for (auto _ : state) {
        std::vector<CSimBox> boxes(kBoxes);
        for (int32_t i = 0; i < kBoxes; ++i) {
            boxes[i].init(CVector{static_cast<float>(i), 200.0f, 0.0f}, CVector{0.1f * i, 0.2f, 0.3f},
                          CVector{2.0f, 1.0f, 3.0f}, 40.0f);
            const CVector spin{1.0f, 2.0f, 0.5f};
            boxes[i].setVelocities(nullptr, &spin);
        }
        for (int32_t s = 0; s < kSteps; ++s) {
            for (CSimBox& box : boxes) {
                box.simulate(1.0f / 60.0f, query);
            }
        }
        benchmark::DoNotOptimize(boxes[7].position);
    }
}
BENCHMARK(BM_SimBoxSecond);

void BM_PlainPointsSecond(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<CVector> p(kBoxes, CVector{0.0f, 200.0f, 0.0f});
        std::vector<CVector> v(kBoxes, CVector{0.0f, 0.0f, 0.0f});
        for (int32_t s = 0; s < kSteps; ++s) {
            for (int32_t i = 0; i < kBoxes; ++i) {
                v[i].y -= 32.0f / 60.0f;
                p[i] = p[i] + v[i] * (1.0f / 60.0f);
            }
        }
        benchmark::DoNotOptimize(p[7]);
    }
}
BENCHMARK(BM_PlainPointsSecond);

// A 40 x 20 sheet tied to its right and upper neighbours, every vertex a little off its rest.
struct SSheet {
    static constexpr int32_t kColumns = 40;
    static constexpr int32_t kRows = 20;
    std::vector<CVector> position;
    std::vector<std::array<int32_t, 2>> ties;
    SSheet() {
        for (int32_t r = 0; r < kRows; ++r) {
            for (int32_t c = 0; c < kColumns; ++c) {
                position.push_back(CVector{c * 0.5f + 0.01f * (r % 3), -r * 0.52f, 0.0f});
                ties.push_back({c + 1 < kColumns ? r * kColumns + c + 1 : -1, r > 0 ? (r - 1) * kColumns + c : -1});
            }
        }
    }
};

template <float (*Root)(float)>
void constrainPasses(SSheet& sheet) {
    for (int32_t pass = 0; pass < 6; ++pass) {
        for (size_t i = 0; i < sheet.position.size(); ++i) {
            for (const int32_t n : sheet.ties[i]) {
                if (n < 0) {
                    continue;
                }
                const CVector d = sheet.position[i] - sheet.position[static_cast<size_t>(n)];
                const float dist = Root(d.x * d.x + d.y * d.y + d.z * d.z);
                if (dist > 0.5f) {
                    sheet.position[i] = sheet.position[i] - d * ((dist - 0.5f) / dist);
                }
            }
        }
    }
}

float exactRoot(const float x) {
    return std::sqrt(x);
}

void BM_ClothPassesBitPatternRoots(benchmark::State& state) {
    for (auto _ : state) {
        SSheet sheet;
        constrainPasses<approxSqrt>(sheet);
        benchmark::DoNotOptimize(sheet.position[100]);
    }
}
BENCHMARK(BM_ClothPassesBitPatternRoots);

void BM_ClothPassesExactRoots(benchmark::State& state) {
    for (auto _ : state) {
        SSheet sheet;
        constrainPasses<exactRoot>(sheet);
        benchmark::DoNotOptimize(sheet.position[100]);
    }
}
BENCHMARK(BM_ClothPassesExactRoots);

constexpr int32_t kClothColumns = 20;
constexpr int32_t kClothRows = 40;
constexpr float kClothStep = 0.25f;
constexpr int32_t kClothBones = 50;

// The rig wearing a 20 x 40 cape hung behind it from its top row, with 50 cloth bones spread over
// the rig's two bones that have a child. The rig plays "bend" (state 1) so no vertex is skipped as
// resting. Each benchmark makes its own and the destructor puts the scratch stack and texture cache
// back.
struct SClothRig {
    CSkeleton skeleton;
    CDeformableModel model;
    CDeformableModelInstance instance;
    std::unique_ptr<CCloth> cloth = std::make_unique<CCloth>();

    SClothRig() {
        initScratchMemory();
        initTextureCache(16);
        // The cape's texture.
        addBenchWhiteTexture();
        const std::vector<uint8_t> skb = skeletonwriter::skeletonFile(deformablewriter::rigSkeleton());
        CInStreamMemory skIn(skb.data(), static_cast<int32_t>(skb.size()));
        skeleton.loadStreamBinary(&skIn, "rig.skb");
        const std::string bfm = deformablewriter::deformableFile(deformablewriter::rigModel());
        CInStreamMemory in(bfm.data(), static_cast<int32_t>(bfm.size()));
        model.loadStreamBinary(&in, "rig");
        model.setSkeletonPtr(&skeleton);
        instance.setModelPtr(&model);
        instance.setBindPose(-1);
        instance.curMotion = 1;

        clothwriter::SClothDesc d = clothwriter::sheet(kClothColumns, kClothRows, kClothStep, 5.0f);
        d.params = {1.0f, 32.0f, 0.98f, 0.5f, 0.5f, 0.2f, 0.5f, 0.5f};
        for (auto& v : d.mesh.frames[0]) {
            v.x -= 0.5f * kClothStep * (kClothColumns - 1);
            v.z = -2.2f;
        }
        for (int32_t b = 0; b < kClothBones; ++b) {
            clothwriter::SClothBoneDesc bone;
            bone.name = b % 2 == 0 ? "Upper" : "Root";
            bone.radiusA = 2.0f + 0.02f * static_cast<float>(b);
            bone.radiusB = 2.0f + 0.02f * static_cast<float>(b);
            bone.position = {0.1f * static_cast<float>(b % 5 - 2), 0.0f, 0.0f};
            d.bones.push_back(bone);
        }
        const std::string text = clothwriter::clothFile(d);
        CInStreamMemory clothIn(text.data(), static_cast<int32_t>(text.size()));
        cloth->loadStream(&clothIn, "cape.cl");
        for (int32_t b = 0; b < cloth->boneCount; ++b) {
            cloth->bindBone(b, &instance);
        }
    }
    ~SClothRig() {
        cloth.reset();
        killTextureCache();
        freeScratchMemory();
    }
    SClothRig(const SClothRig&) = delete;
    SClothRig& operator=(const SClothRig&) = delete;

    void restart() {
        for (int32_t i = 0; i < cloth->vertexCount; ++i) {
            cloth->clothVertices[i].position = cloth->clothVertices[i].restPosition;
            cloth->clothVertices[i].velocity.zero();
        }
        cloth->lastPosition.zero();
        cloth->lastAngles.zero();
    }
};

// The wearer walks along z at 10 units a second and sways its heading.
void wearerAt(const int32_t step, CVector& position, CVector& orientation) {
    position = CVector{0.0f, 0.0f, 10.0f * static_cast<float>(step) / kSteps};
    orientation = CVector{0.0f, 0.3f * std::sin(0.2f * static_cast<float>(step)), 0.0f};
}

void BM_ClothSecond(benchmark::State& state) {
    SClothRig rig;
    for (auto _ : state) {
        state.PauseTiming();
        rig.restart();
        state.ResumeTiming();
        for (int32_t s = 0; s < kSteps; ++s) {
            CVector position;
            CVector orientation;
            wearerAt(s, position, orientation);
            rig.cloth->simulate(position, orientation, 1.0f / 60.0f, -1.0f, &rig.instance);
        }
        benchmark::DoNotOptimize(rig.cloth->clothVertices[700].position);
    }
    state.counters["vertices"] = static_cast<double>(rig.cloth->vertexCount);
    state.counters["bones"] = static_cast<double>(rig.cloth->boneCount);
    // Vertex steps pushed out of a bone over one more (untimed) second, to show the bones are in play.
    rig.restart();
    int32_t touched = 0;
    for (int32_t s = 0; s < kSteps; ++s) {
        CVector position;
        CVector orientation;
        wearerAt(s, position, orientation);
        rig.cloth->simulate(position, orientation, 1.0f / 60.0f, -1.0f, &rig.instance);
        for (int32_t i = 0; i < rig.cloth->vertexCount; ++i) {
            touched += rig.cloth->clothVertices[i].touchedBone;
        }
    }
    state.counters["touched"] = static_cast<double>(touched);
}
BENCHMARK(BM_ClothSecond);

// The plain reference: the same 20 x 40 points with the cloth's ties (left, right, up and the
// upper diagonal), Verlet steps under gravity, then six passes of exact-root distance constraints
// and the ground, the top row fixed.
void BM_PlainVerletSheetSecond(benchmark::State& state) {
    constexpr int32_t n = kClothColumns * kClothRows;
    std::vector<CVector> rest(n);
    std::vector<std::array<int32_t, 4>> ties(n);
    std::vector<std::array<float, 4>> lengths(n);
    for (int32_t r = 0; r < kClothRows; ++r) {
        for (int32_t c = 0; c < kClothColumns; ++c) {
            const int32_t i = r * kClothColumns + c;
            rest[i] = CVector{c * kClothStep, 5.0f - r * kClothStep, -2.2f};
            ties[i] = {c > 0 ? i - 1 : -1, c + 1 < kClothColumns ? i + 1 : -1, r > 0 ? i - kClothColumns : -1,
                       r > 0 && c + 1 < kClothColumns ? i - kClothColumns + 1 : -1};
        }
    }
    for (int32_t i = 0; i < n; ++i) {
        for (size_t k = 0; k < 4; ++k) {
            lengths[i][k] = ties[i][k] < 0 ? 0.0f : (rest[i] - rest[ties[i][k]]).length();
        }
    }
    const float dt = 1.0f / 60.0f;
    for (auto _ : state) {
        std::vector<CVector> p = rest;
        std::vector<CVector> previous = rest;
        for (int32_t s = 0; s < kSteps; ++s) {
            for (int32_t i = kClothColumns; i < n; ++i) {
                const CVector now = p[i];
                p[i] = p[i] + (p[i] - previous[i]) * 0.98f + CVector{0.0f, -32.0f * dt * dt, 0.0f};
                previous[i] = now;
            }
            for (int32_t pass = 0; pass < 6; ++pass) {
                for (int32_t i = kClothColumns; i < n; ++i) {
                    if (p[i].y < -1.0f) {
                        p[i].y = -1.0f;
                    }
                    for (size_t k = 0; k < 4; ++k) {
                        const int32_t t = ties[i][k];
                        if (t < 0) {
                            continue;
                        }
                        const CVector d = p[i] - p[t];
                        const float dist = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
                        const float length = lengths[i][k];
                        if (dist > 0.0f) {
                            p[i] = p[i] - d * ((dist - length) / dist);
                        }
                    }
                }
            }
        }
        benchmark::DoNotOptimize(p[700]);
    }
}
BENCHMARK(BM_PlainVerletSheetSecond);

}  // namespace
