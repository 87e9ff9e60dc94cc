// One frame of 50 crawling daemites beside 50 characters' movement alone.
#include "BenchWorld.h"
#include "core/anim/skeleton.h"
#include "core/characters/character.h"
#include "core/creatures/daemite.h"
#include "core/game/game.h"
#include "core/world/portal.h"
#include "engine/texture.h"
#include "support/CInStreamMemory.h"
#include "tools/creatures/daemiterig.h"
#include "tools/level/levelwriter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

// One frame of 50 crawling daemites running their whole frame (each asks its allies before its
// crawl sound, then motion, wounds, goals and controls, gravity and the move with its pose) beside
// 50 characters running only the character's movement steps, on a generated level. The daemites
// stand on the daemite's stand-in rig and are put back into the forward crawl every frame.

namespace {

constexpr int32_t kPairs = 50;
constexpr float kStep = 1.0f / 30.0f;

void ensureWorld() {
    static const bool loaded = [] {
        readyBenchMovementWorld(16);
        initTextureCache(16);
        addBenchWhiteTexture();
        const creaturerig::SCreatureRigDesc rig = creaturerig::daemiteRig();
        const std::vector<uint8_t> skb = skeletonwriter::skeletonFile(creaturerig::creatureSkeleton(rig));
        CInStreamMemory skl(skb.data(), static_cast<int32_t>(skb.size()));
        packageHandler__skl(0x5F736B6C, "daemite.skl", &skl);
        const std::string bfm = deformablewriter::deformableFile(creaturerig::creatureModel(rig, "daemite.skl"));
        CInStreamMemory dfm(bfm.data(), static_cast<int32_t>(bfm.size()));
        packageHandler__dfm(0x5F64666D, "daemite.dfm", &dfm);
        return true;
    }();
    (void)loaded;
}

struct SCrowd {
    std::vector<std::unique_ptr<CDaemite>> creatures;
    std::vector<std::unique_ptr<CCharacter>> walkers;
};

SCrowd makeCrowd() {
    SCrowd crowd;
    levelwriter::SGridOptions options;
    options.rooms = 16;
    for (int32_t i = 0; i < kPairs; ++i) {
        const levelwriter::SBox box = levelwriter::gridRoomBox(options, i % options.rooms);
        const float x = box.min[0] + 6.0f + static_cast<float>(i / options.rooms) * 6.0f;
        const float y = box.min[1] + 1.0f;
        const float z = box.min[2] + 6.0f;
        auto c = std::make_unique<CDaemite>();
        c->setPositionAndOrientation(CVector{x, y, z}, CVector{0.0f, 0.0f, 0.0f});
        c->setup();
        crowd.creatures.push_back(std::move(c));
        auto w = std::make_unique<CCharacter>();
        w->height = 6.0f;
        w->setPositionAndOrientation(CVector{x, y, z + 10.0f}, CVector{0.0f, 0.0f, 0.0f});
        crowd.walkers.push_back(std::move(w));
    }
    return crowd;
}

void BM_CrawlingDaemitesBesideCharacterMoves(benchmark::State& state) {
    ensureWorld();
    gGame->frameStep = kStep;
    SCrowd crowd = makeCrowd();
    int64_t frames = 0;
    for (auto _ : state) {
        for (auto& c : crowd.creatures) {
            // Turning round every two seconds keeps them in their rooms.
            if (frames % 60 == 0) {
                c->setPositionAndOrientation(c->position, CVector{0.0f, c->angles.y + 3.14159265f, 0.0f});
            }
            if (c->currentState() != CDaemite::kStateCrawl) {
                c->motion.setMotion(CDaemite::kStateCrawl, 0.0f);
                c->motion.desiredState = CDaemite::kStateCrawl;
            }
            c->process(kStep);
        }
        for (auto& w : crowd.walkers) {
            w->updateTimers(kStep);
            w->applyGravity(kStep);
            CVector move = w->velocity * kStep;
            w->moveWithCollision(&move);
            w->applyPendingTurn();
        }
        ++frames;
    }
    state.SetItemsProcessed(state.iterations() * kPairs * 2);
}
BENCHMARK(BM_CrawlingDaemitesBesideCharacterMoves);

}  // namespace
