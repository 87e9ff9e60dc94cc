// Path queries on a generated 2000-cell graph beside a Dijkstra search and a linear cell scan.
#include "core/world/portal.h"
#include "core/world/portpath.h"
#include "support/CInStreamMemory.h"
#include "tools/level/levelwriter.h"

#include <benchmark/benchmark.h>

#include <queue>
#include <string>
#include <utility>
#include <vector>

// Path queries on a generated graph of 2000 cells (125 rooms of 4 x 4 cells, a wall in every
// third room), each beside the plain way: a Dijkstra search and a linear scan of the cells.

namespace {

// Loads the level into gPortalSet; each benchmark loads it again, since other benchmarks of this
// program load their own levels.
void loadPathLevel() {
    // The bytes are generated once and kept, so loading again costs only the parsing.
    static const std::string bytes = [] {
        levelwriter::SPathLevelOptions options;
        options.grid.rooms = 125;
        options.cellsPerSide = 4;
        // Walls go into rooms 0, 3, 6 and on to 123, 42 of the 125.
        for (int32_t r = 0; r < 125; r += 3) {
            options.wallRooms.push_back(r);
        }
        return levelwriter::levelBinary(levelwriter::generatePathLevel(options));
    }();
    CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
    gPortalSet.loadBinary(&in);
}

// Advances the seed and returns its upper 24 bits, 0 to 16777215, since the low bits of such a
// generator repeat after short cycles. Callers reduce the value by modulo or divide it by 2^24.
uint32_t nextSeed(uint32_t& seed) {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
}

// Pairs of points near cells of rooms far apart.
std::vector<std::pair<CVector, CVector>> farGoals(const size_t count) {
    std::vector<std::pair<CVector, CVector>> pairs;
    uint32_t seed = 99;
    // A rejected pair still advances the seed, so the next try differs. The loop ends only if the
    // graph has enough pairs of cells at least 300 apart.
    while (pairs.size() < count) {
        const SPathCell& a = gPathCells[nextSeed(seed) % gPathCellCount];
        const SPathCell& b = gPathCells[nextSeed(seed) % gPathCellCount];
        if ((a.position - b.position).length() < 300.0f) {
            continue;
        }
        // Moves both ends off the cell positions, by about 0.8 and 0.7, so a query does not start
        // exactly on a cell.
        pairs.emplace_back(a.position + CVector{0.7f, 0.0f, 0.4f}, b.position + CVector{-0.3f, 0.0f, 0.6f});
    }
    return pairs;
}

// The cheapest chain between two cells over usable cells (the goal accepted whatever its flags).
float dijkstra(const int32_t from, const int32_t to, const int32_t mask) {
    // 1e30 marks a cell not reached yet; any real chain is cheaper.
    std::vector<float> cost(static_cast<size_t>(gPathCellCount), 1e30f);
    using Entry = std::pair<float, int32_t>;
    // std::greater turns the queue into a min-heap, and pairs compare by cost first, so the
    // cheapest open cell is on top.
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    cost[from] = 0.0f;
    open.emplace(0.0f, from);
    while (!open.empty()) {
        const auto [c, cell] = open.top();
        open.pop();
        // Checked when the goal is taken out, not when it is first seen: only then is no cheaper
        // chain left, given that edge lengths are not negative.
        if (cell == to) {
            return c;
        }
        // An improved cell is queued again and its old entry stays behind. If a cell was queued at
        // 9 and later at 7, the 7 is handled first and the 9 is dropped here.
        if (c > cost[cell]) {
            continue;
        }
        const SPathCell& here = gPathCells[cell];
        // The neighbour list ends at the first negative index or when all slots are used.
        for (int32_t k = 0; k < kPathCellNeighbours && here.neighbours[k] >= 0; ++k) {
            const int32_t n = here.neighbours[k];
            // Flags are tested on entering a cell, so the start is not checked either.
            if (n != to && (gPathCells[n].flags & mask) == 0) {
                continue;
            }
            const float next = c + here.edgeLengths[k];
            if (next < cost[n]) {
                cost[n] = next;
                open.emplace(next, n);
            }
        }
    }
    // Negative for unreachable, which the caller can tell from the 0 of a chain that starts at its
    // goal.
    return -1.0f;
}

// The chain the last search chose: start cell, next cell, then parents to the destination cell.
float chosenChainCost(const SPathRequest& request) {
    // The first leg is added by hand, because the parent links are followed from the next cell
    // onward. With a first leg of 4 and one further leg of 5 the result is 9. The parents live in
    // gPathCells, so this must run before another search or a reset changes them.
    float cost = (gPathCells[request.nextCell].position - gPathCells[request.startCell].position).length();
    int32_t cell = request.nextCell;
    // The step limit ends the walk even if the parents form a ring.
    for (int32_t steps = 0; cell != request.destinationCell && steps < kMaxPathCells; ++steps) {
        const int32_t parent = gPathCells[cell].parent;
        // A chain that stops short of the destination yields the cost of the legs walked so far.
        if (parent < 0) {
            break;
        }
        cost += (gPathCells[parent].position - gPathCells[cell].position).length();
        cell = parent;
    }
    return cost;
}

// Times getNextWaypoint alone, with the search state reset before every query, and reports how the
// chosen chains compare with the cheapest ones. Everything else in the loop runs with the clock
// paused.
void BM_NextWaypointFarGoalColdCaches(benchmark::State& state) {
    loadPathLevel();
    const auto goals = farGoals(64);
    double ratioSum = 0.0;
    int64_t measured = 0;
    for (auto _ : state) {
        for (const auto& [start, destination] : goals) {
            state.PauseTiming();
            gPortalSet.resetPathSearch();
            SPathRequest request;
            request.init();
            request.start = start;
            request.destination = destination;
            state.ResumeTiming();
            benchmark::DoNotOptimize(request.getNextWaypoint());
            state.PauseTiming();
            // Leaves out queries that found no cell and those whose ends share one cell, where the
            // cheapest cost would be 0 and no ratio exists.
            if (request.startCell >= 0 && request.nextCell >= 0 && request.startCell != request.destinationCell) {
                // dijkstra only reads gPathCells, so the parents that chosenChainCost follows
                // afterwards are still those of the timed search.
                const float best = dijkstra(request.startCell, request.destinationCell, request.cellMask);
                if (best > 0.0f) {
                    // 1.0 means as cheap as possible; a chain of 110 against a best of 100 adds
                    // 1.1.
                    ratioSum += chosenChainCost(request) / best;
                    ++measured;
                }
            }
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(goals.size()));
    state.counters["path_cost_vs_cheapest"] = measured > 0 ? ratioSum / static_cast<double>(measured) : 0.0;
}
BENCHMARK(BM_NextWaypointFarGoalColdCaches);

void BM_DijkstraFarGoal(benchmark::State& state) {
    loadPathLevel();
    const auto goals = farGoals(64);
    std::vector<std::pair<int32_t, int32_t>> cells;
    for (const auto& [start, destination] : goals) {
        // Both ends are turned into cells before timing, so the loop below measures the search
        // alone.
        const CVector* const a = gPortalSet.findClosestPathPoint(start, 0, 0x40, 0, 0, 0.0f, 1000.0f);
        const CVector* const b = gPortalSet.findClosestPathPoint(destination, 0, 0x40, 0, 0, 0.0f, 1000.0f);
        // A pair with an end that has no cell is dropped, which is why the item count comes from
        // cells and not from goals.
        if (a == nullptr || b == nullptr) {
            continue;
        }
        // The position is the cell's first field.
        cells.emplace_back(static_cast<int32_t>(reinterpret_cast<const SPathCell*>(a) - gPathCells),
                           static_cast<int32_t>(reinterpret_cast<const SPathCell*>(b) - gPathCells));
    }
    for (auto _ : state) {
        for (const auto& [from, to] : cells) {
            benchmark::DoNotOptimize(dijkstra(from, to, 0x40));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(cells.size()));
}
BENCHMARK(BM_DijkstraFarGoal);

std::vector<CVector> probePoints(const size_t count) {
    std::vector<CVector> points(count);
    uint32_t seed = 4242;
    const CBoundingBox3D& b = gPathGraphBounds;
    for (CVector& p : points) {
        const float u = static_cast<float>(nextSeed(seed)) / static_cast<float>(1u << 24);
        const float v = static_cast<float>(nextSeed(seed)) / static_cast<float>(1u << 24);
        // Keeps 100 away from each side in x and z: bounds from 0 to 800 with u = 0.5 give 100 +
        // 600 * 0.5 = 400. The graph must be wider than 200 for this to hold.
        p.set(b.min.x + 100.0f + (b.max.x - b.min.x - 200.0f) * u, 1.5f, b.min.z + 100.0f + (b.max.z - b.min.z - 200.0f) * v);
    }
    return points;
}

void BM_FindClosestCellKd(benchmark::State& state) {
    loadPathLevel();
    const auto points = probePoints(1024);
    // findClosestCell is called directly here, so the global stamp is set by hand; an earlier
    // query may have left another value.
    gPathExclusionStamp = kNoPathStamp;
    for (auto _ : state) {
        for (const CVector& p : points) {
            // Both start afresh for each point, or the best distance of one point would rule out
            // cells for the next.
            float best = 1e30f;
            int32_t cell = -1;
            // The range is inclusive and covers the whole graph.
            findClosestCell(0, gPathCellCount - 1, 0, p, -1e30f, best, cell, 0, 0x40);
            benchmark::DoNotOptimize(cell);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}
BENCHMARK(BM_FindClosestCellKd);

void BM_FindClosestCellLinearScan(benchmark::State& state) {
    loadPathLevel();
    const auto points = probePoints(1024);
    for (auto _ : state) {
        for (const CVector& p : points) {
            float best = 1e30f;
            int32_t cell = -1;
            for (int32_t i = 0; i < gPathCellCount; ++i) {
                const SPathCell& c = gPathCells[i];
                // Applies the same 0x40 mask as the tree search, so both look for the same kind of
                // cell.
                if ((c.flags & kPathCellDisabled) != 0 || (c.flags & 0x40) == 0) {
                    continue;
                }
                const CVector d = c.position - p;
                const float dd = d.x * d.x + d.y * d.y + d.z * d.z;
                // With a strict comparison the lowest index wins among cells at equal distance.
                if (dd < best) {
                    best = dd;
                    cell = i;
                }
            }
            benchmark::DoNotOptimize(cell);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}
BENCHMARK(BM_FindClosestCellLinearScan);

}  // namespace
