// Benchmarks of the grenade arc check and soldiers' motion in combat.
#include "BenchWorld.h"
#include "core/characters/character.h"
#include "core/creatures/soldier/soldier.h"
#include "core/game/game.h"
#include "core/world/set.h"
#include "core/world/setcolid.h"
#include "engine/texture.h"
#include "support/CInStreamMemory.h"
#include "tools/creatures/soldierrig.h"
#include "tools/level/levelwriter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

// The grenade arc check (a ballistic solution and its arc query against the level) beside one
// segment query of the same length; and one frame of 30 soldiers in combat (their motion-state
// handler striking, guarding and selecting each frame, their foe beside them) beside the same
// soldiers idling with nothing to hunt. The soldiers stand on the soldier's stand-in rig in a
// generated level.

namespace {

constexpr int32_t kSoldiers = 30;
constexpr float kStep = 1.0f / 30.0f;
const char* const kBoneNames[CSoldier::kBoneCount] = {
    "Bip01 Head",  "Bip01 Pelvis", "Bip01 L ForeArm", "Bip01 R ForeArm", "Bip01 L UpperArm", "Bip01 R UpperArm",
    "Bip01 L Foot", "Bip01 R Foot", "Bip01 L Hand",   "Bip01 R Hand",    "Bip01 Spine",      "Bip01 Spine1",
    "Bip01 Spine2", "Bip01 R Thigh", "Bip01 R Calf",  "Bip01 L Thigh",   "Bip01 L Calf"};

void ensureWorld() {
    static const bool loaded = [] {
        readyBenchMovementWorld(16);
        initTextureCache(16);
        addBenchWhiteTexture();
        const creaturerig::SCreatureRigDesc rig = creaturerig::soldierRig();
        const std::vector<uint8_t> skb = skeletonwriter::skeletonFile(creaturerig::creatureSkeleton(rig));
        CInStreamMemory skl(skb.data(), static_cast<int32_t>(skb.size()));
        packageHandler__skl(0x5F736B6C, "soldier.skl", &skl);
        const std::string bfm = deformablewriter::deformableFile(creaturerig::creatureModel(rig, "soldier.skl"));
        CInStreamMemory dfm(bfm.data(), static_cast<int32_t>(bfm.size()));
        packageHandler__dfm(0x5F64666D, "soldier.dfm", &dfm);
        return true;
    }();
    (void)loaded;
}

// A character the soldiers fight: it takes the blows and does nothing else.
class Foe : public CCharacter {
public:
    void takeDamage(SDamageInfo&) override {}
};

struct SSquad {
    std::vector<std::unique_ptr<CSoldier>> soldiers;
    std::vector<std::unique_ptr<Foe>> foes;
};

SSquad makeSquad(const bool fighting) {
    SSquad squad;
    levelwriter::SGridOptions options;
    options.rooms = 16;
    for (int32_t i = 0; i < kSoldiers; ++i) {
        const levelwriter::SBox box = levelwriter::gridRoomBox(options, i % options.rooms);
        const float x = box.min[0] + 6.0f + static_cast<float>(i / options.rooms) * 6.0f;
        const CVector at = {x, box.min[1] + 1.0f, box.min[2] + 6.0f};
        auto s = std::make_unique<CSoldier>();
        s->setPositionAndOrientation(at, CVector{0.0f, 0.0f, 0.0f});
        s->setup();
        const CSkeleton* const skeleton = s->motion.getSkeletonPtr();
        for (int32_t b = 0; b < CSoldier::kBoneCount; ++b) {
            s->soldierBones[b] = skeleton->findBone(kBoneNames[b], 1);
        }
        s->linkIntoWorld();
        auto foe = std::make_unique<Foe>();
        foe->setPositionAndOrientation(at + CVector{0.0f, 0.0f, 1.5f}, CVector{0.0f, 0.0f, 0.0f});
        foe->linkIntoWorld();
        if (fighting) {
            s->victimInfo.victim = foe.get();
            s->victimInfo.sightState = 1;
            // Elites in guard and strike states, the others striking.
            s->soldierType = i % 2 == 0 ? 3 : 1;
        }
        squad.soldiers.push_back(std::move(s));
        squad.foes.push_back(std::move(foe));
    }
    return squad;
}

void BM_SoldiersInCombat(benchmark::State& state) {
    ensureWorld();
    gGame->frameStep = kStep;
    gGame->letterboxMode = 0;
    SSquad squad = makeSquad(true);
    int64_t frame = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < squad.soldiers.size(); ++i) {
            CSoldier& s = *squad.soldiers[i];
            // Each keeps fighting: a strike in its window, or a blow to guard against.
            if (frame % 30 == 0) {
                s.motion.setMotion(i % 2 == 0 ? 137 : 130, 3.0f);
                s.attackSerial = newDamageSerial();
            }
            if (i % 2 == 0 && frame % 30 == 15) {
                s.guard(2, 0);
            }
            buttonStatePress(s.controls.buttons[CSoldier::kButtonStrike]);
            s.process(kStep);
        }
        ++frame;
    }
    gGame->letterboxMode = 0;
    state.SetItemsProcessed(state.iterations() * kSoldiers);
}
BENCHMARK(BM_SoldiersInCombat);

void BM_SoldiersIdling(benchmark::State& state) {
    ensureWorld();
    gGame->frameStep = kStep;
    // No hunting: the think stands them idle without their handler.
    gGame->letterboxMode = 1;
    SSquad squad = makeSquad(false);
    for (auto _ : state) {
        for (auto& s : squad.soldiers) {
            s->process(kStep);
        }
    }
    gGame->letterboxMode = 0;
    state.SetItemsProcessed(state.iterations() * kSoldiers);
}
BENCHMARK(BM_SoldiersIdling);

void BM_SoldierGrenadeArc(benchmark::State& state) {
    ensureWorld();
    gGame->gravity = 32.0f;
    SSquad squad = makeSquad(true);
    CSoldier& s = *squad.soldiers[0];
    Foe& foe = *squad.foes[0];
    foe.setPositionAndOrientation(s.position + CVector{0.0f, 0.0f, 20.0f}, CVector{0.0f, 0.0f, 0.0f});
    int64_t clear = 0;
    for (auto _ : state) {
        clear += s.checkGrenadeArc() ? 1 : 0;
    }
    benchmark::DoNotOptimize(clear);
}
BENCHMARK(BM_SoldierGrenadeArc);

void BM_SegmentQueryOfTheThrow(benchmark::State& state) {
    ensureWorld();
    SSquad squad = makeSquad(true);
    const CSoldier& s = *squad.soldiers[0];
    const CVector from = s.position + CVector{0.0f, 4.0f, 0.0f};
    const CVector to = s.position + CVector{0.0f, 0.0f, 20.0f};
    for (auto _ : state) {
        CCollisionInfo query;
        query.setSegment(from, to);
        query.ignoreAllActors();
        benchmark::DoNotOptimize(gSet->collide(query));
    }
}
BENCHMARK(BM_SegmentQueryOfTheThrow);

}  // namespace
