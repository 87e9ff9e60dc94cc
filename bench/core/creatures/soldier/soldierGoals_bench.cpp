// Benchmarks of the soldiers' think and their weapon search.
#include "BenchWorld.h"
#include "core/actors/actorType.h"
#include "core/anim/skeleton.h"
#include "core/characters/gun.h"
#include "core/creatures/soldier/soldier.h"
#include "core/game/game.h"
#include "core/world/set.h"
#include "engine/texture.h"
#include "support/CInStreamMemory.h"
#include "tools/creatures/soldierrig.h"
#include "tools/level/levelwriter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

// One frame of 20 soldiers that each list 15 allies and chase a character, in which the motion-state
// handler runs the goal, destination and steering, beside the same frame of the same soldiers with
// nothing to hunt (no think) and beside their asking only their allies what the think asks them; and
// the weapon search of a gunless soldier among 512 lying guns beside the sphere query alone. The
// soldiers stand on the soldier's stand-in rig in the first room of a generated level.

namespace {

constexpr int32_t kSoldiers = 20;
constexpr int32_t kGuns = 512;
constexpr float kStep = 1.0f / 30.0f;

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

struct SSquad {
    std::vector<std::unique_ptr<CSoldier>> soldiers;
    std::vector<CVector> posts;
    std::unique_ptr<CCharacter> victim;
};

SSquad makeSquad() {
    SSquad squad;
    squad.victim = std::make_unique<CCharacter>();
    squad.victim->setPositionAndOrientation(CVector{32.0f, 1.0f, 56.0f}, CVector{0.0f, 0.0f, 0.0f});
    squad.victim->linkIntoWorld();
    for (int32_t i = 0; i < kSoldiers; ++i) {
        auto s = std::make_unique<CSoldier>();
        const CVector post = {6.0f + static_cast<float>(i % 10) * 5.0f, 1.0f, 6.0f + static_cast<float>(i / 10) * 5.0f};
        s->setPositionAndOrientation(post, CVector{0.0f, 0.0f, 0.0f});
        s->setup();
        s->linkIntoWorld();
        squad.soldiers.push_back(std::move(s));
        squad.posts.push_back(post);
    }
    for (int32_t i = 0; i < kSoldiers; ++i) {
        int32_t listed = 0;
        for (int32_t j = 0; j < kSoldiers && listed < kMaxAllies; ++j) {
            if (j != i) {
                squad.soldiers[i]->allies[listed++] = squad.soldiers[j].get();
            }
        }
    }
    return squad;
}

// Each chasing the victim when there is one; with posts, also back at them standing, so that the
// frames' steps do not add up from one iteration to the next.
void muster(SSquad& squad, CCharacter* const victim, const bool toPosts) {
    for (int32_t i = 0; i < kSoldiers; ++i) {
        CSoldier& s = *squad.soldiers[static_cast<size_t>(i)];
        if (toPosts) {
            s.setPositionAndOrientation(squad.posts[static_cast<size_t>(i)], CVector{0.0f, 0.0f, 0.0f});
            s.velocity.zero();
            s.motion.setMotion(0, 0.0f);
        }
        s.victimInfo.victim = victim;
        s.victimInfo.sightState = victim != nullptr ? 1 : 0;
        s.goal = victim != nullptr ? kGoalChase : kGoalRelaxed;
        s.destination = nonePoint();
        s.stance = 2;
    }
}

enum EThinkArm : int64_t { kAllyChecksAlone, kFrameWithoutThink, kFrameWithThink };

void BM_SoldierThinkBesideAllyChecks(benchmark::State& state) {
    ensureWorld();
    gGame->frameStep = kStep;
    const int32_t letterbox = gGame->letterboxMode;
    const auto arm = static_cast<EThinkArm>(state.range(0));
    // Hunting is on outside the letterbox; without it and a victim the handler is not run.
    gGame->letterboxMode = arm == kFrameWithoutThink ? 1 : 0;
    SSquad squad = makeSquad();
    for (auto _ : state) {
        muster(squad, arm == kFrameWithoutThink ? nullptr : squad.victim.get(), arm != kAllyChecksAlone);
        for (auto& s : squad.soldiers) {
            if (arm == kAllyChecksAlone) {
                for (const int32_t purpose : {0, 2, 10, 15, 12, 13}) {
                    benchmark::DoNotOptimize(s->checkAllies(purpose, "CSoldier"));
                }
            } else {
                s->process(kStep);
            }
        }
    }
    gGame->letterboxMode = letterbox;
    state.SetItemsProcessed(state.iterations() * kSoldiers);
    state.SetLabel(arm == kFrameWithThink      ? "frame: goal, destination, steering"
                   : arm == kFrameWithoutThink ? "frame without a think"
                                               : "ally checks alone");
}
BENCHMARK(BM_SoldierThinkBesideAllyChecks)->Arg(kFrameWithThink)->Arg(kFrameWithoutThink)->Arg(kAllyChecksAlone);

bool isWeaponActor(const CBraskActor* const actor) {
    return actorIsA(actor, "CWeapon");
}

void BM_WeaponSearchBesideSphereQuery(benchmark::State& state) {
    ensureWorld();
    std::vector<std::unique_ptr<CGun>> guns;
    for (int32_t i = 0; i < kGuns; ++i) {
        auto g = std::make_unique<CGun>();
        // Mostly machine guns and launchers, which the search passes over, and a few small arms.
        g->gunType = i % 64 == 0 ? 2 : 6 + (i % 3) * 6;
        g->setPositionAndOrientation(CVector{20.0f + static_cast<float>(i % 24) * 1.0f, 1.0f,
                                             20.0f + static_cast<float>(i / 24) * 1.0f},
                                     CVector{0.0f, 0.0f, 0.0f});
        g->linkIntoWorld();
        guns.push_back(std::move(g));
    }
    auto s = std::make_unique<CSoldier>();
    s->setPositionAndOrientation(CVector{32.0f, 1.0f, 30.0f}, CVector{0.0f, 0.0f, 0.0f});
    s->setup();
    const bool searches = state.range(0) != 0;
    static CBraskActor* found[kGuns];
    for (auto _ : state) {
        if (searches) {
            s->targetObject = nullptr;
            benchmark::DoNotOptimize(s->seekWeapon("CWeapon"));
        } else {
            benchmark::DoNotOptimize(gSet->findActorsInSphere(s->position, 25.0f, found, kGuns, isWeaponActor));
        }
    }
    state.SetLabel(searches ? "weapon search" : "sphere query alone");
    for (auto& g : guns) {
        g->unlinkFromWorld();
    }
}
BENCHMARK(BM_WeaponSearchBesideSphereQuery)->Arg(1)->Arg(0);

}  // namespace
