// The navigation cells of a built level: walking and flying lattices and their links.
#include "tools/level/roompaths.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace levelbuilder {

namespace {

using levelwriter::SPathCellDesc;

// A flier's cell joins its four neighbours along the axes and two on one diagonal.
constexpr std::pair<int32_t, int32_t> kFlierSteps[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {1, -1}, {-1, 1}};

// A room's lattice: columns along x, rows along z, cells centred in equal steps.
struct SLattice {
    // Index of the cell at row 0, column 0 in the array all rooms share; a walking cell sits at
    // first + row * columns + column. These indices hold only until the cells are put in their
    // final order.
    int32_t first = 0;
    int32_t columns = 1;
    int32_t rows = 1;
    float stepX = 0.0f;
    float stepZ = 0.0f;
    // The flier's cells over every other walking cell in both directions; none when count is 0.
    int32_t flyFirst = 0;
    // Half the walking counts, rounded up: 5 walking columns give 3 flying ones, over columns 0, 2
    // and 4.
    int32_t flyColumns = 0;
    int32_t flyRows = 0;
    // True for a walking cell that has a flier's cell above it. The row comes first in the
    // arguments.
    bool under(const int32_t row, const int32_t column) const {
        return flyColumns > 0 && row % 2 == 0 && column % 2 == 0;
    }
};

// Rounds to the nearest whole number of steps, but at least one: a length of 10 at spacing 4 gives
// 3, a length of 1 gives 1. The spacing must not be zero.
int32_t stepsOver(const float length, const float spacing) {
    return std::max(1, static_cast<int32_t>(std::lround(length / spacing)));
}

// A negative neighbour marks an empty slot; -1 comes back when all eight are taken.
int32_t freeSlot(const SPathCellDesc& cell) {
    for (int32_t k = 0; k < 8; ++k) {
        if (cell.neighbours[k] < 0) {
            return k;
        }
    }
    return -1;
}

// Looking at one side is enough, because link() writes both.
bool linked(const SPathCellDesc& cell, const int32_t other) {
    return std::find(cell.neighbours.begin(), cell.neighbours.end(), other) != cell.neighbours.end();
}

// Joins two cells both ways when each has a slot left.
void link(std::vector<SPathCellDesc>& cells, const int32_t a, const int32_t b) {
    // The walking pass meets each pair from both ends; without this test the second visit would
    // use up another slot on each side.
    if (a == b || linked(cells[a], b)) {
        return;
    }
    // Both slots are found before either is written, so a link is never one-way. If one cell is
    // full, the link is dropped without an error.
    const int32_t slotA = freeSlot(cells[a]);
    const int32_t slotB = freeSlot(cells[b]);
    if (slotA < 0 || slotB < 0) {
        return;
    }
    cells[a].neighbours[slotA] = b;
    cells[b].neighbours[slotB] = a;
}

// The cells of a room along one of its walls.
std::vector<int32_t> cellsAlong(const SLattice& lattice, const EWall wall) {
    std::vector<int32_t> out;
    if (wall == EWall::west || wall == EWall::east) {
        // Column 0 lies at the room's lowest x and row 0 at its lowest z, so west and south take
        // the first column or row, east and north the last.
        const int32_t column = wall == EWall::west ? 0 : lattice.columns - 1;
        for (int32_t row = 0; row < lattice.rows; ++row) {
            out.push_back(lattice.first + row * lattice.columns + column);
        }
    } else {
        const int32_t row = wall == EWall::south ? 0 : lattice.rows - 1;
        for (int32_t column = 0; column < lattice.columns; ++column) {
            out.push_back(lattice.first + row * lattice.columns + column);
        }
    }
    return out;
}

// A point just inside a room from its wall.
float insideOf(const EWall wall, const float plane) {
    // The offset puts the point on the room's own side of the plane: for a plane at 10, a west
    // wall gives 10.001 and an east wall 9.999.
    constexpr float kInside = 1.0e-3f;
    return wall == EWall::west || wall == EWall::south ? plane + kInside : plane - kInside;
}

void linkAcross(const std::vector<CRoomFloor>& floors, const std::vector<SLattice>& lattices,
                const SOpening& opening, const SOpeningPlace& place, std::vector<SPathCellDesc>& cells) {
    // w is the axis through the wall and s the horizontal one along it (0 is x, 2 is z).
    const int32_t w = place.normalAxis;
    const int32_t s = w == 0 ? 2 : 0;
    const SLattice& a = lattices[opening.roomA];
    const SLattice& b = lattices[opening.roomB];
    // The wider of the two rooms' steps along the wall, with one percent of slack for rounding:
    // steps of 4 and 3 give 4.04.
    const float reach = 1.01f * std::max({s == 0 ? a.stepX : a.stepZ, s == 0 ? b.stepX : b.stepZ});
    // An opening narrower than 2 gives up a quarter of its width on each side instead of the full
    // clearance, so its middle half stays usable: at width 1.2 the clearance is 0.3.
    const float clearance = std::min(kOpeningClearance, (opening.to - opening.from) * 0.25f);
    const CRoomFloor& floorA = floors[opening.roomA];
    const CRoomFloor& floorB = floors[opening.roomB];
    std::vector<std::tuple<float, int32_t, int32_t>> pairs;
    for (const int32_t ca : cellsAlong(a, place.wallOfA)) {
        for (const int32_t cb : cellsAlong(b, place.wallOfB)) {
            const levelwriter::Vec3& pa = cells[ca].position;
            const levelwriter::Vec3& pb = cells[cb].position;
            if (std::fabs(pa[s] - pb[s]) > reach) {
                continue;
            }
            // Finds where the straight line between the cells meets the wall. With the plane at
            // 10, cells at 8 and 11 along w and at 4 and 7 along s, t is 2/3 and the crossing is
            // at 6. The cells must differ along w.
            const float t = (place.plane - pa[w]) / (pb[w] - pa[w]);
            const float crossing = pa[s] + (pb[s] - pa[s]) * t;
            if (crossing < opening.from + clearance || crossing > opening.to - clearance) {
                continue;
            }
            levelwriter::Vec3 inA = {0.0f, 0.0f, 0.0f};
            levelwriter::Vec3 inB = {0.0f, 0.0f, 0.0f};
            inA[w] = insideOf(place.wallOfA, place.plane);
            inB[w] = insideOf(place.wallOfB, place.plane);
            inA[s] = crossing;
            inB[s] = crossing;
            const float heightA = floorA.heightAt(inA[0], inA[2]);
            const float heightB = floorB.heightAt(inB[0], inB[2]);
            const float floorTop = std::max(heightA, heightB);
            // The two floors must nearly meet, the opening must start no more than a step above
            // the higher one and must end more than a step above it. With floors at 0 and 1, the
            // bottom may be at most 2.5 and the top must be above 2.5.
            if (std::fabs(heightA - heightB) > kWalkableStep || opening.bottom > floorTop + kWalkableStep ||
                opening.top <= floorTop + kWalkableStep) {
                continue;
            }
            // Each floor knows only its own room, so the walk is tested in two halves, from each
            // cell to its side of the wall; the step between the rooms was tested just above.
            if (!floorA.isContinuous(pa[0], pa[2], inA[0], inA[2], kWalkableStep) ||
                !floorB.isContinuous(inB[0], inB[2], pb[0], pb[2], kWalkableStep)) {
                continue;
            }
            const float dx = pa[0] - pb[0];
            const float dy = pa[1] - pb[1];
            const float dz = pa[2] - pb[2];
            pairs.emplace_back(dx * dx + dy * dy + dz * dz, ca, cb);
        }
    }
    // The nearest pairs link first and so get the slots when these run short. Equal distances fall
    // back to the cell indices, which keeps the result repeatable.
    std::sort(pairs.begin(), pairs.end());
    for (const auto& [distance, ca, cb] : pairs) {
        link(cells, ca, cb);
    }
}

}  // namespace

// Gives every room its index range, then places and links the cells room by room, then joins rooms
// through the openings. floors must run parallel to plan.rooms, and places to plan.openings. On
// failure cells is left empty.
bool buildPathCells(const SLevelPlan& plan, const std::vector<CRoomFloor>& floors,
                    const std::vector<SOpeningPlace>& places, std::vector<SPathCellDesc>& cells, std::string& error) {
    cells.clear();
    std::vector<SLattice> lattices;
    int32_t total = 0;
    for (const SRoomPlan& room : plan.rooms) {
        SLattice lattice;
        lattice.first = total;
        lattice.columns = stepsOver(room.box.max[0] - room.box.min[0], plan.cellSpacing);
        lattice.rows = stepsOver(room.box.max[2] - room.box.min[2], plan.cellSpacing);
        // The step is stretched or shrunk so that whole cells fill the room: a length of 10 in 3
        // columns gives steps of 3.33 with centres at 1.67, 5 and 8.33.
        lattice.stepX = (room.box.max[0] - room.box.min[0]) / static_cast<float>(lattice.columns);
        lattice.stepZ = (room.box.max[2] - room.box.min[2]) / static_cast<float>(lattice.rows);
        total += lattice.columns * lattice.rows;
        // The flier's cells follow directly after the room's walking cells.
        if (room.flightHeight > 0.0f) {
            lattice.flyFirst = total;
            lattice.flyColumns = (lattice.columns + 1) / 2;
            lattice.flyRows = (lattice.rows + 1) / 2;
            total += lattice.flyColumns * lattice.flyRows;
        }
        lattices.push_back(lattice);
    }
    if (total > kMaxLevelPathCells) {
        error = "the navigation graph needs " + std::to_string(total) + " cells, more than " +
                std::to_string(kMaxLevelPathCells) + ": use a larger cell spacing";
        return false;
    }
    // All cells exist before any linking starts, so the array does not grow while references into
    // it are in use.
    cells.resize(static_cast<size_t>(total));
    for (size_t r = 0; r < plan.rooms.size(); ++r) {
        const SRoomPlan& room = plan.rooms[r];
        const SLattice& lattice = lattices[r];
        const CRoomFloor& floor = floors[r];
        for (int32_t row = 0; row < lattice.rows; ++row) {
            for (int32_t column = 0; column < lattice.columns; ++column) {
                const float x = room.box.min[0] + (static_cast<float>(column) + 0.5f) * lattice.stepX;
                const float z = room.box.min[2] + (static_cast<float>(row) + 0.5f) * lattice.stepZ;
                // Height and normal come from the same owner, so they agree even beside a jump in
                // the floor.
                const int32_t owner = floor.ownerOfCell(floor.columnAt(x), floor.rowAt(z));
                SPathCellDesc& cell = cells[lattice.first + row * lattice.columns + column];
                cell.position = {x, floor.heightOf(owner, z), z};
                cell.normal = floor.normalOf(owner);
            }
        }
        // The flier's cells first take a slot of the walking cells under them, which then give
        // up their diagonal toward +x +z.
        for (int32_t row = 0; row < lattice.flyRows; ++row) {
            for (int32_t column = 0; column < lattice.flyColumns; ++column) {
                const int32_t index = lattice.flyFirst + row * lattice.flyColumns + column;
                // Flying cell (1, 2) stands over walking cell (2, 4), whose position must already
                // be filled in.
                const int32_t below = lattice.first + 2 * row * lattice.columns + 2 * column;
                SPathCellDesc& cell = cells[index];
                cell.position = cells[below].position;
                cell.position[1] += room.flightHeight;
                cell.normal = {0.0f, 1.0f, 0.0f};
                cell.flags = kFlyingCell;
                // An inner walking cell could have eight walking neighbours besides this one, nine
                // for eight slots, so this link has to come before the walking ones.
                link(cells, index, below);
            }
        }
        for (int32_t row = 0; row < lattice.flyRows; ++row) {
            for (int32_t column = 0; column < lattice.flyColumns; ++column) {
                const int32_t index = lattice.flyFirst + row * lattice.flyColumns + column;
                // With the link down, a flier's cell uses at most seven of its eight slots.
                for (const auto& [dr, dc] : kFlierSteps) {
                    const int32_t rr = row + dr;
                    const int32_t cc = column + dc;
                    if (rr >= 0 && rr < lattice.flyRows && cc >= 0 && cc < lattice.flyColumns) {
                        link(cells, index, lattice.flyFirst + rr * lattice.flyColumns + cc);
                    }
                }
            }
        }
        for (int32_t row = 0; row < lattice.rows; ++row) {
            for (int32_t column = 0; column < lattice.columns; ++column) {
                const int32_t index = lattice.first + row * lattice.columns + column;
                for (int32_t dr = -1; dr <= 1; ++dr) {
                    for (int32_t dc = -1; dc <= 1; ++dc) {
                        const int32_t rr = row + dr;
                        const int32_t cc = column + dc;
                        if ((dr == 0 && dc == 0) || rr < 0 || rr >= lattice.rows || cc < 0 || cc >= lattice.columns) {
                            continue;
                        }
                        // dr == dc picks out the diagonal toward +x +z and its reverse. Taking the
                        // lower corner of the pair gives the same answer from both ends: (2, 2) to
                        // (3, 3) and back both test (2, 2). A cell under a flier thus keeps at
                        // most seven walking links.
                        if (dr == dc && lattice.under(std::min(row, rr), std::min(column, cc))) {
                            continue;
                        }
                        const int32_t other = lattice.first + rr * lattice.columns + cc;
                        const levelwriter::Vec3& p = cells[index].position;
                        const levelwriter::Vec3& q = cells[other].position;
                        if (floor.isContinuous(p[0], p[2], q[0], q[2], kWalkableStep)) {
                            link(cells, index, other);
                        }
                    }
                }
            }
        }
    }
    // Openings come after the links inside the rooms. A cell along a wall has at most five walking
    // neighbours and one flier there, which leaves at least two slots before the first opening
    // takes any.
    for (size_t o = 0; o < plan.openings.size(); ++o) {
        linkAcross(floors, lattices, plan.openings[o], places[o], cells);
    }
    // This must stay last, since the lattices address the cells by their unsorted indices.
    levelwriter::orderPathCells(cells);
    return true;
}

}  // namespace levelbuilder
