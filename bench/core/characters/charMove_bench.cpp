// One movement frame of 100 characters on a generated level beside one capsule query each.
#include "BenchWorld.h"
#include "core/characters/character.h"
#include "core/game/game.h"
#include "core/world/collision.h"
#include "core/world/portal.h"
#include "support/CInStreamMemory.h"
#include "tools/level/levelwriter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

// One frame of movement for 100 characters walking over a generated level (upkeep, gravity and
// the move with its sweeps and ground queries), beside one plain moving-capsule world query per
// character. The frame counts the heap allocations it makes: there must be none.

namespace {

std::atomic<int64_t> heapAllocations{0};

}  // namespace

// The replacements pair malloc with free themselves; the compiler takes free here for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(const std::size_t size) {
    heapAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* const p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

void operator delete(void* const p) noexcept {
    std::free(p);
}

void operator delete(void* const p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

constexpr int32_t kCharacters = 100;
constexpr float kStep = 1.0f / 30.0f;

// Loads a 16-room grid level once and readies the scratch stack and the sound lock.
void ensureLevel() {
    static const bool loaded = [] {
        readyBenchMovementWorld(16);
        return true;
    }();
    (void)loaded;
}

struct SWalkers {
    std::vector<std::unique_ptr<CCharacter>> characters;
    std::vector<CVector> walks;
};

// Characters standing in the rooms, each walking its own way at up to 10 units a second.
SWalkers makeWalkers() {
    SWalkers w;
    uint32_t seed = 4242;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    levelwriter::SGridOptions options;
    options.rooms = 16;
    for (int32_t i = 0; i < kCharacters; ++i) {
        const levelwriter::SBox box = levelwriter::gridRoomBox(options, i % options.rooms);
        auto c = std::make_unique<CCharacter>();
        c->height = 6.0f;
        const CVector at{box.min[0] + 4.0f + (box.max[0] - box.min[0] - 8.0f) * next(), box.min[1] + 1.0f,
                         box.min[2] + 4.0f + (box.max[2] - box.min[2] - 8.0f) * next()};
        c->setPositionAndOrientation(at, CVector{0.0f, 0.0f, 0.0f});
        w.walks.push_back(CVector{(next() * 2.0f - 1.0f) * 10.0f * kStep, 0.0f, (next() * 2.0f - 1.0f) * 10.0f * kStep});
        w.characters.push_back(std::move(c));
    }
    return w;
}

void BM_CharacterMovementFrame(benchmark::State& state) {
    ensureLevel();
    gGame->frameStep = kStep;
    SWalkers w = makeWalkers();
    int64_t allocations = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        // Back and forth so the walkers stay in their rooms.
        const float direction = (frames / 60) % 2 == 0 ? 1.0f : -1.0f;
        const int64_t before = heapAllocations.load(std::memory_order_relaxed);
        for (size_t i = 0; i < w.characters.size(); ++i) {
            CCharacter& c = *w.characters[i];
            c.updateTimers(kStep);
            c.applyGravity(kStep);
            CVector move = c.velocity * kStep + w.walks[i] * direction;
            CVector local;
            c.rotation.transformTransposed(local, move);
            c.moveWithCollision(&local);
        }
        allocations += heapAllocations.load(std::memory_order_relaxed) - before;
        ++frames;
    }
    state.counters["heapAllocations"] = static_cast<double>(allocations);
    if (allocations != 0) {
        state.SkipWithError("a move allocated from the heap");
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_CharacterMovementFrame);

// The reference: one sweep capsule query per character through the same world.
void BM_MovingCapsuleQueryPerCharacter(benchmark::State& state) {
    ensureLevel();
    SWalkers w = makeWalkers();
    for (auto _ : state) {
        for (size_t i = 0; i < w.characters.size(); ++i) {
            const CCharacter& c = *w.characters[i];
            CCollisionInfo query;
            query.ignoreActor(w.characters[i].get());
            CVector lower;
            CVector upper;
            float radius = 0.0f;
            c.getCollisionCapsule(&lower, &upper, &radius);
            query.setMovingCapsule(lower, upper, radius, w.walks[i]);
            benchmark::DoNotOptimize(gPortalSet.collide(query));
        }
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_MovingCapsuleQueryPerCharacter);

}  // namespace
