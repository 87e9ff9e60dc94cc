// Benchmarks of one blade sweep of the heroine among many actors.
#include "core/actors/damage.h"
#include "core/characters/character.h"
#include "core/characters/heroine/mainchar.h"
#include "core/game/sound.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "engine/scratch.h"
#include "support/CInStreamMemory.h"
#include "tools/level/levelwriter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

// One blade sweep of the heroine with 50 actors in reach (the sphere query, then per candidate
// the exact hit test and the damage record), beside the bare sphere query it starts with.

namespace {

constexpr int32_t kVictims = 50;

// A box that takes every hit without changing, so each sweep finds the same victims.
class StandingVictim : public CCharacter {
public:
    // The exact test is answered from the actor's box alone, so a victim needs no model or
    // skeleton, only the box and bounds that makeScene gives it.
    bool hitTest(CCollisionInfo& query) override { return hitTestBox(query); }
    // Reports the whole amount as dealt and touches nothing of the victim's own, which is what
    // keeps sweep after sweep comparable.
    void takeDamage(SDamageInfo& damage) override { damage.dealtAmount = damage.amount; }
};

// Answers sound requests with 0, false or nothing at all, so that a strike which asks for sounds
// costs only the virtual call.
class SilentSounds : public CSoundCallListener {
public:
    int32_t play(const void*, const char*, const CVector&, const CVector*, float) override { return 0; }
    void stopOwnerSounds(const void*) override {}
    void killSfx(int32_t) override {}
    bool isNearListener(const CVector&, float) override { return false; }
    void lock() override {}
    void unlock() override {}
};

struct SStrikeScene {
    SilentSounds sounds;
    std::unique_ptr<CMainCharacter> hero = std::make_unique<CMainCharacter>();
    std::vector<std::unique_ptr<StandingVictim>> victims;
    CVector centre = {0.0f, 0.0f, 0.0f};
    // The listener pointer refers to the sounds member, so it is cleared here, in the destructor
    // body, before the members are destroyed.
    ~SStrikeScene() { setSoundCallListener(nullptr); }
};

// Loads the level before any actor is linked into it. The scene is built on the heap because the
// registered listener is a pointer into it: returning the unique_ptr leaves that address
// unchanged.
std::unique_ptr<SStrikeScene> makeScene() {
    levelwriter::SGridOptions options;
    options.rooms = 1;
    const std::string bytes = levelwriter::levelBinary(levelwriter::generateGridLevel(options));
    CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
    gPortalSet.loadBinary(&in);
    initScratchMemory();
    auto scene = std::make_unique<SStrikeScene>();
    setSoundCallListener(&scene->sounds);
    // Uses the same options the level was generated from, so the box matches the room that was
    // loaded.
    const levelwriter::SBox room = levelwriter::gridRoomBox(options, 0);
    const CVector at = {room.min[0] + 32.0f, room.min[1], room.min[2] + 32.0f};
    scene->centre = at;
    CMainCharacter& hero = *scene->hero;
    hero.position = at;
    hero.trailEdgePoints[0].enabled = 1;
    hero.trailEdgePoints[1].enabled = 1;
    // The blade lies level, one unit above the floor point and two units long, and its tip has
    // moved one unit along z since the previous position. That height is the middle of the
    // victims' boxes, which reach from 0 to 2.
    hero.bladeSweeps[0].hilt = {at.x, at.y + 1.0f, at.z};
    hero.bladeSweeps[0].tip = {at.x + 2.0f, at.y + 1.0f, at.z};
    hero.bladeSweeps[0].tipPrev = {at.x + 2.0f, at.y + 1.0f, at.z + 1.0f};
    // A fixed seed gives the same layout on every run. The unsigned product wraps modulo 2^32, and
    // the top 24 bits divided by 2^24 give a value from 0 up to but not including 1, so 4 * next()
    // - 2 stays within two units of the centre.
    uint32_t seed = 5;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int32_t i = 0; i < kVictims; ++i) {
        auto victim = std::make_unique<StandingVictim>();
        victim->setPositionAndOrientation({at.x - 2.0f + 4.0f * next(), at.y, at.z - 2.0f + 4.0f * next()},
                                          CVector{0.0f, 0.0f, 0.0f});
        victim->box = {{-0.75f, 0.0f, -0.75f}, {0.75f, 2.0f, 0.75f}};
        // Comes after the position and the box are set and before the link, so the victim enters
        // the world with bounds that fit it.
        victim->updateBounds();
        victim->linkIntoWorld();
        scene->victims.push_back(std::move(victim));
    }
    return scene;
}

void BM_BladeStrike(benchmark::State& state) {
    const std::unique_ptr<SStrikeScene> scene = makeScene();
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene->hero->bladeStrike(0, 1, 7));
    }
    // A sweep that hits nothing would be quick and meaningless, so such a run is reported as an
    // error instead of a time.
    if (scene->hero->strikeLanded == 0) {
        state.SkipWithError("the sweep never reached a victim");
    }
}
BENCHMARK(BM_BladeStrike);

void BM_BladeStrikeSphereQueryOnly(benchmark::State& state) {
    const std::unique_ptr<SStrikeScene> scene = makeScene();
    CBraskActor* found[512];
    for (auto _ : state) {
        // Victims stand at most 2 units off on x and on z, about 2.83 in a straight line, so a
        // radius of 4 takes in all 50 positions.
        benchmark::DoNotOptimize(gSet->findActorsInSphere(scene->centre, 4.0f, found, 512));
    }
}
BENCHMARK(BM_BladeStrikeSphereQueryOnly);

}  // namespace
