// One frame of 50 bats' whole creature frame and AI beside 50 characters' movement alone.
#include "BenchWorld.h"
#include "core/anim/skeleton.h"
#include "core/characters/character.h"
#include "core/creatures/batCreature.h"
#include "core/game/game.h"
#include "core/world/portal.h"
#include "engine/texture.h"
#include "support/CInStreamMemory.h"
#include "tools/creatures/batrig.h"
#include "tools/level/levelwriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// One frame of 50 bats running the whole creature frame and their AI (upkeep, motion, victim
// upkeep, follow, goals and controls, head look, gravity and the move with its pose) beside 50
// characters running only the character's movement steps, on a generated level. The bats stand on
// the bat's stand-in rig, its idle given a stride.

namespace {

constexpr int32_t kPairs = 50;
constexpr float kStep = 1.0f / 30.0f;

// The level, the scratch stack, the sound lock, the texture and the rig, once.
void ensureWorld() {
    static const bool loaded = [] {
        readyBenchMovementWorld(16);
        initTextureCache(16);
        addBenchWhiteTexture();

        creaturerig::SCreatureRigDesc rig = creaturerig::batRig();
        creaturerig::SStateMotion walk;
        walk.state = 0;
        walk.stride = 2.0f;
        walk.events = {{3, 1}, {8, 2}};
        rig.motions.push_back(walk);
        const std::vector<uint8_t> skb = skeletonwriter::skeletonFile(creaturerig::creatureSkeleton(rig));
        CInStreamMemory skl(skb.data(), static_cast<int32_t>(skb.size()));
        packageHandler__skl(0x5F736B6C, "bigbat.skl", &skl);
        const std::string bfm = deformablewriter::deformableFile(creaturerig::creatureModel(rig, "bigbat.skl"));
        CInStreamMemory dfm(bfm.data(), static_cast<int32_t>(bfm.size()));
        packageHandler__dfm(0x5F64666D, "bigbat.dfm", &dfm);
        return true;
    }();
    (void)loaded;
}

struct SCrowd {
    std::vector<std::unique_ptr<CBatCreature>> creatures;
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
        auto c = std::make_unique<CBatCreature>();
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

void BM_BatsBesideCharacterMoves(benchmark::State& state) {
    ensureWorld();
    gGame->frameStep = kStep;
    SCrowd crowd = makeCrowd();
    int64_t frames = 0;
    for (auto _ : state) {
        // The creatures walk their idle's root motion; turning round every two seconds keeps them in their rooms.
        if (frames % 60 == 0) {
            for (auto& c : crowd.creatures) {
                c->setPositionAndOrientation(c->position, CVector{0.0f, c->angles.y + 3.14159265f, 0.0f});
            }
        }
        for (auto& c : crowd.creatures) {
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
BENCHMARK(BM_BatsBesideCharacterMoves);

}  // namespace
