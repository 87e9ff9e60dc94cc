// A full heads-up display frame beside the same number of plain screen quads.
#include "BenchOpenGL.h"
#include "core/actors/mission.h"
#include "core/anim/dmodel.h"
#include "core/characters/character.h"
#include "core/characters/gun.h"
#include "core/characters/heroine/mainchar.h"
#include "core/game/game.h"
#include "core/game/overlay.h"
#include "core/world/set.h"
#include "engine/2d.h"
#include "engine/C3DModel.h"
#include "engine/CMini3D.h"
#include "engine/texture.h"
#include "platform/library.h"
#include "renderers/null/vyxnull.h"
#include "tools/models/modelwriter.h"
#include "wincore/rendererBinding.h"

#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// A full heads-up display frame (four health bars, five objective icons, the heroine's panel, the
// compass with sixteen targets, ten pick-up lines and the weapon panel with eight gun models) drawn
// through the display-less back end, beside the same number of plain screen quads sent
// straight to the 3D layer in the same run: items are quads, so the rates compare directly. The
// back end's call record is emptied outside the timing.

namespace {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;

class BenchCharacter : public CCharacter {};

// The 3D layer on the null back end at 640 x 480, with the display's pictures as white textures.
class BenchScreen {
public:
    BenchScreen() {
        CMini3D::init();
        initTextureCache(64);
        vyxnull::reset();
        plat::library::registerBuiltin(kDefaultRendererDLLPath, vyxnull::lookup);
        std::snprintf(rendererDLLPath, sizeof rendererDLLPath, "%s", kDefaultRendererDLLPath);
        useDirect3D = 1;
        ready = bindRenderer(nullptr) == 1 && setRendererVideoMode(kWidth, kHeight, 32, nullptr) == 1;
        screenWidth = kWidth;
        screenHeight = kHeight;
        for (const STextureRef* ref : {&hud::gWhiteTexture, &hud::gFixedTexture, &hud::gVisionsTexture,
                                       &hud::gObjectiveTexture, &hud::gFaceTexture, &hud::gDustTexture,
                                       &hud::gCompassTexture, &hud::gArrowTexture}) {
            addWhiteBenchTexture(ref->name);
        }
        addWhiteBenchTexture("hud_face_queen.tif");
    }
    ~BenchScreen() {
        unbindRenderer();
        plat::library::unregisterBuiltin(kDefaultRendererDLLPath);
        killTextureCache();
        CMini3D::kill();
    }
    BenchScreen(const BenchScreen&) = delete;
    BenchScreen& operator=(const BenchScreen&) = delete;
    bool ready = false;
};

// The heroine with eight guns on the weapon panel.
class BenchHeroine : public CMainCharacter {
public:
    void getWeaponHudInfo(SWeaponHudInfo* const out) override { *out = info; }
    SWeaponHudInfo info;
};

// A box gun model written to a scratch folder and loaded from there into the keyframed model table,
// where the guns find it by name; the table is released at the end.
class BenchGunModel {
public:
    BenchGunModel() {
        char pattern[] = "/tmp/overlaybenchXXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            return;
        }
        folder = pattern;
        const std::string models = folder + "/models";
        if (::mkdir(models.c_str(), 0700) != 0) {
            return;
        }
        modelwriter::SModelDesc desc;
        desc.parts.push_back({"body", 1, modelwriter::boxMesh(1.0f, "BBWHITE.RAW")});
        const std::string bytes = modelwriter::smbBinary(desc);
        std::ofstream(models + "/benchgun.smb", std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        char here[4096];
        if (::getcwd(here, sizeof here) == nullptr || ::chdir(folder.c_str()) != 0) {
            return;
        }
        model = getKeyFramedModel(kModelName);
        loaded = true;
        if (::chdir(here) != 0) {
            loaded = false;
        }
    }
    ~BenchGunModel() {
        if (model != nullptr) {
            releaseKeyFramedModels();
        }
        if (!folder.empty()) {
            std::remove((folder + "/models/benchgun.smb").c_str());
            ::rmdir((folder + "/models").c_str());
            ::rmdir(folder.c_str());
        }
    }
    BenchGunModel(const BenchGunModel&) = delete;
    BenchGunModel& operator=(const BenchGunModel&) = delete;
    static constexpr const char* kModelName = "benchgun";
    std::string folder;
    C3DModel* model = nullptr;
    bool loaded = false;
};

// Four bars (the heroine's first), all five objectives, sixteen compass targets around the heroine,
// ten pick-up lines and the open weapon panel with eight guns.
class FullDisplay {
public:
    explicit FullDisplay(const BenchGunModel& gunModel) {
        savedHero = gHeroes[0];
        savedList = gMission.actorList;
        gHeroes[0] = &heroine;
        gMission.actorList = &heroine;
        heroine.position = {0.0f, 0.0f, 0.0f};
        heroine.bloodlustMeter = 0.5f;
        gOverlay->resetForMission();
        for (BenchCharacter& actor : actors) {
            gOverlay->addHealthBar(&actor, 0);
            actor.hitPoints = 40.0f;
        }
        for (int32_t i = 0; i < COverlay::kObjectives; ++i) {
            gOverlay->objectiveState[i] = i % 2;
        }
        gOverlay->barFlash[1] = 0.5f;
        for (int32_t i = 0; i < kMaxObjectiveActors; ++i) {
            const float angle = static_cast<float>(i) * 0.39f;
            targets[i].position = {100.0f * std::cos(angle), static_cast<float>(i * 8 - 60), 100.0f * std::sin(angle)};
            gSet->addObjectiveActor(&targets[i], nullptr, 0);
        }
        for (int32_t i = 0; i < hud::kPickupLines; ++i) {
            char line[32];
            std::snprintf(line, sizeof line, "Picked up gun %d", i);
            gOverlay->addPickupLine(line);
        }
        heroine.info.gunCount = kGuns;
        for (int32_t i = 0; i < kGuns; ++i) {
            guns[i].gunType = i;
            guns[i].ammoCount = 12;
            if (gunModel.loaded) {
                guns[i].model.setName(BenchGunModel::kModelName);
                guns[i].model.preCache();
            }
            heroine.info.guns[i].gun = &guns[i];
            heroine.info.guns[i].place = i;
        }
        hud::weaponPanelOn = 1;
        hud::weaponPanelTime = 1.0f;
        hud::modeBannerTime = 1.0f;
    }
    ~FullDisplay() {
        for (BenchCharacter& target : targets) {
            gSet->removeObjectiveActor(&target);
        }
        for (CGun& gun : guns) {
            gun.model.modelPtr = nullptr;
        }
        hud::weaponPanelOn = 0;
        hud::weaponPanelTime = 0.0f;
        hud::modeBannerTime = 0.0f;
        gHeroes[0] = savedHero;
        gMission.actorList = savedList;
        gOverlay->resetForMission();
    }
    FullDisplay(const FullDisplay&) = delete;
    FullDisplay& operator=(const FullDisplay&) = delete;
    static constexpr int32_t kGuns = 8;
    BenchHeroine heroine;
    BenchCharacter actors[COverlay::kMaxBars - 1];
    BenchCharacter targets[kMaxObjectiveActors];
    CGun guns[kGuns];
    CBraskActor* savedHero = nullptr;
    CBraskActor* savedList = nullptr;
};

int64_t quadsOfOneDraw() {
    vyxnull::clearCalls();
    gOverlay->draw();
    const int64_t quads = static_cast<int64_t>(vyxnull::lists().size());
    vyxnull::clearCalls();
    return quads;
}

void BM_PlainScreenQuads(benchmark::State& state) {
    const BenchScreen screen;
    BenchGunModel gunModel;
    const FullDisplay display(gunModel);
    if (!screen.ready || !gunModel.loaded) {
        state.SkipWithError("the null back end did not bind or the gun model did not load");
        return;
    }
    const int64_t quads = quadsOfOneDraw();
    const float depth = CMini3D::next2DDepth();
    SVertexD3DTL vertices[4] = {{10.0f, 10.0f, depth, 1.0f / depth, 0xFFFFFFFFu, 0u, 0.0f, 0.0f},
                                {50.0f, 10.0f, depth, 1.0f / depth, 0xFFFFFFFFu, 0u, 1.0f, 0.0f},
                                {10.0f, 50.0f, depth, 1.0f / depth, 0xFFFFFFFFu, 0u, 0.0f, 1.0f},
                                {50.0f, 50.0f, depth, 1.0f / depth, 0xFFFFFFFFu, 0u, 1.0f, 1.0f}};
    uint16_t indices[6] = {2, 0, 1, 2, 1, 3};
    for (auto _ : state) {
        for (int64_t i = 0; i < quads; ++i) {
            selectTexture(&hud::gFixedTexture, 0);
            CMini3D::polyList(vertices, 4, indices, 2);
        }
        state.PauseTiming();
        vyxnull::clearCalls();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * quads);
}

void BM_OverlayDraw(benchmark::State& state) {
    const BenchScreen screen;
    BenchGunModel gunModel;
    const FullDisplay display(gunModel);
    if (!screen.ready || !gunModel.loaded) {
        state.SkipWithError("the null back end did not bind or the gun model did not load");
        return;
    }
    const int64_t quads = quadsOfOneDraw();
    for (auto _ : state) {
        gOverlay->draw();
        state.PauseTiming();
        vyxnull::clearCalls();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * quads);
}

BENCHMARK(BM_PlainScreenQuads);
BENCHMARK(BM_OverlayDraw);

}  // namespace
