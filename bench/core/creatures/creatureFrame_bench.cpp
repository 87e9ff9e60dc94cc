/*
 * Times a crowd of modelled creatures and an equal crowd of plain characters together, one
 * simulated frame of both per benchmark iteration. The world is prepared once: a grid level is
 * loaded, then a skeleton and a model are built in memory and handed to the package handlers under
 * the names the creature class asks for. That has to happen before the crowd is made, since
 * setting up a creature relies on that rig. The bone and part tables feed both the class record
 * and the rig, which keeps the two in agreement.
 */
#include "BenchWorld.h"
#include "core/anim/skeleton.h"
#include "core/characters/character.h"
#include "core/creatures/creatureFrame.h"
#include "core/game/game.h"
#include "core/world/portal.h"
#include "engine/scratch.h"
#include "engine/texture.h"
#include "sound/sndmain.h"
#include "support/CInStreamMemory.h"
#include "tools/creatures/creaturerig.h"
#include "tools/level/levelwriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// One frame of 50 creatures running the whole creature frame (upkeep, motion, victim upkeep,
// follow, head look, gravity and the move with its pose) beside 50 characters running only the
// character's movement steps, on a generated level. The creatures stand on a stand-in rig of the
// bat's bone and part names.

namespace {

constexpr int32_t kPairs = 50;
constexpr float kStep = 1.0f / 30.0f;

// The order matters as well as the names: the rig is filled from this table in sequence, and the
// class record takes the same array with its length.
const char* const kBones[] = {"Bip01 Head",     "Bip01 L ForeArm", "Bip01 R ForeArm", "Bip01 L UpperArm",
                              "Bip01 R UpperArm", "Bip01 L Foot",  "Bip01 R Foot",    "Bip01 L Hand",
                              "Bip01 R Hand",   "Bip01 Spine",     "Bip01 Spine1",    "Bip01 Spine2"};
const char* const kParts[] = {"lshin",     "rfinger",     "rhand",     "r4arm",     "rarm",      "lfinger",
                              "lhand",     "l4arm",       "larm",      "head1",     "head2",     "torso1",
                              "torso2",    "tail",        "waist",     "rthigh",    "rshin",     "lthigh",
                              "rfingerwing", "rhandwing", "r4armwing", "rarmwing",  "larmwing",  "l4armwing",
                              "lhandwing", "lfingerwing"};

// The type record below stores this variable's address, so it has to live as long as the record
// does.
int32_t loadedVersion = 1;
SActorType benchCreatureType = {"BenchCreature", nullptr, nullptr, &loadedVersion, 1, 0, 0};

// Filled by position, so the entries must follow the field order of SCreatureClass. The two counts
// come from std::size and follow the tables when a name is added or removed.
const SCreatureClass kClass = {
    &benchCreatureType, kBones,  static_cast<int32_t>(std::size(kBones)), kParts,  static_cast<int32_t>(std::size(kParts)),
    0,                  9,       0x48,                                     {{22, 27}, {}}, {{28, 32}, {}},
    nullptr,            0,       nullptr,                                  0,       nullptr,
    0,                  nullptr, 0,                                        3.14159265f, "stand",
    true,
};

class BenchCreature : public CCreatureFrame {
public:
    // The name must match the one the model is registered under in ensureWorld.
    BenchCreature() : CCreatureFrame(kClass) { motion.setModelName("benchcreature.dfm"); }
    const SActorType* getActorType() const override { return &benchCreatureType; }
};

// The level, the scratch stack, the sound lock, the texture and the rig, once.
void ensureWorld() {
    // The initialiser of a static local runs on the first call only. The benchmark library may
    // enter the benchmark function several times while it settles the iteration count, and the
    // later entries reuse the loaded world.
    static const bool loaded = [] {
        loadBenchGridLevel(16);
        initScratchMemory();
        lockSound();
        unlockSound();
        // Drops sound log lines, so that no printing is timed with the frames.
        setSoundLogSink([](const char*) {});
        initTextureCache(16);
        addBenchWhiteTexture();

        creaturerig::SCreatureRigDesc rig;
        rig.bones.assign(std::begin(kBones), std::end(kBones));
        rig.parts.assign(std::begin(kParts), std::end(kParts));
        rig.stateCount = 49;
        // Gives state 0 a stride, so the creatures really travel and the collision move has work
        // to do.
        creaturerig::SStateMotion walk;
        walk.state = 0;
        walk.stride = 2.0f;
        walk.events = {{3, 1}, {8, 2}};
        rig.motions.push_back(walk);
        // The skeleton is registered before the model, which refers to it by the name
        // benchcreature.skl. The stream is given a pointer into skb, so the vector must stay alive
        // and unchanged until the handler returns.
        const std::vector<uint8_t> skb = skeletonwriter::skeletonFile(creaturerig::creatureSkeleton(rig));
        CInStreamMemory skl(skb.data(), static_cast<int32_t>(skb.size()));
        packageHandler__skl(0x5F736B6C, "benchcreature.skl", &skl);
        const std::string bfm = deformablewriter::deformableFile(creaturerig::creatureModel(rig, "benchcreature.skl"));
        CInStreamMemory dfm(bfm.data(), static_cast<int32_t>(bfm.size()));
        packageHandler__dfm(0x5F64666D, "benchcreature.dfm", &dfm);
        return true;
    }();
    (void)loaded;
}

// Owning through pointers keeps each actor at a fixed address while the vectors grow and the crowd
// is returned.
struct SCrowd {
    std::vector<std::unique_ptr<BenchCreature>> creatures;
    std::vector<std::unique_ptr<CCharacter>> walkers;
};

SCrowd makeCrowd() {
    SCrowd crowd;
    levelwriter::SGridOptions options;
    options.rooms = 16;
    for (int32_t i = 0; i < kPairs; ++i) {
        const levelwriter::SBox box = levelwriter::gridRoomBox(options, i % options.rooms);
        // Pairs go round the 16 rooms, and each full round shifts 6 units along x. Pair 49, for
        // example, lands in room 1 (49 % 16) in column 3 (49 / 16), so x is 24 units from the
        // room's edge. Its walker stands 10 units further along z.
        const float x = box.min[0] + 6.0f + static_cast<float>(i / options.rooms) * 6.0f;
        const float y = box.min[1] + 1.0f;
        const float z = box.min[2] + 6.0f;
        auto c = std::make_unique<BenchCreature>();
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

void BM_CreatureFrameBesideCharacterMoves(benchmark::State& state) {
    ensureWorld();
    // Set to the same step that process receives, so code reading the global and code using the
    // argument agree on the frame's length.
    gGame->frameStep = kStep;
    SCrowd crowd = makeCrowd();
    int64_t frames = 0;
    for (auto _ : state) {
        // The creatures walk their idle's root motion; turning round every two seconds keeps them in their rooms.
        if (frames % 60 == 0) {
            for (auto& c : crowd.creatures) {
                // Half a turn is added to the present yaw and the position is kept. It also
                // happens on frame 0, before the first step.
                c->setPositionAndOrientation(c->position, CVector{0.0f, c->angles.y + 3.14159265f, 0.0f});
            }
        }
        for (auto& c : crowd.creatures) {
            c->process(kStep);
        }
        for (auto& w : crowd.walkers) {
            w->updateTimers(kStep);
            // Gravity comes before the move is worked out, so this frame's change of velocity is
            // already in it. The move is a local copy because moveWithCollision takes it by
            // pointer.
            w->applyGravity(kStep);
            CVector move = w->velocity * kStep;
            w->moveWithCollision(&move);
            w->applyPendingTurn();
        }
        ++frames;
    }
    // Each iteration counts 50 creatures and 50 walkers, 100 items, so the item rate is a mean
    // over both kinds and not the cost of one creature.
    state.SetItemsProcessed(state.iterations() * kPairs * 2);
}
BENCHMARK(BM_CreatureFrameBesideCharacterMoves);

}  // namespace
