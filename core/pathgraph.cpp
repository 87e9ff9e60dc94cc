/*
 * Fills a fixed array of navigation cells from a level stream and derives edge lengths, padded
 * bounds and fresh search marks from it. Counts and links are checked before they are used as
 * indexes, and pathCellCount stays 0 until the records and edges are done, so a load that stops
 * early leaves no cells counted.
 */
#include "core/pathgraph.h"

#include "core/portal.h"
#include "support/binaryRead.h"

int32_t pathCellCount = 0;
SPathCell pathCells[kMaxPathCells];
CBoundingBox3D pathGraphBounds = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
int32_t pathSearchStamp = 1;
int32_t pathExclusionStamp = -1;

namespace {

constexpr const char* kSection = "navigation";

int32_t readCellInt(CInStream* in) {
    int32_t value = 0;
    if (!readInt32(*in, value)) {
        truncatedLevel(kSection);
    }
    return value;
}

float readCellFloat(CInStream* in) {
    float value = 0.0f;
    if (!readFloat(*in, value)) {
        truncatedLevel(kSection);
    }
    return value;
}

}  // namespace

void loadPathGraphBinary(CInStream* const in) {
    pathCellCount = 0;
    const int32_t count = readCellInt(in);
    if (count < 0 || count > kMaxPathCells) {
        corruptLevel(kSection);
    }
    for (int32_t i = 0; i < count; ++i) {
        SPathCell& cell = pathCells[i];
        cell.position.x = readCellFloat(in);
        cell.position.y = readCellFloat(in);
        cell.position.z = readCellFloat(in);
        for (int32_t& n : cell.neighbours) {
            n = readCellInt(in);
        }
        cell.normal.x = readCellFloat(in);
        cell.normal.y = readCellFloat(in);
        cell.normal.z = readCellFloat(in);
        cell.flags = readCellInt(in);
        if (!readName(*in, cell.name, kPathCellNameSize)) {
            truncatedLevel(kSection);
        }
        cell.searchStamp = 0;
        cell.parent = -1;
    }
    // A second pass, since a link may name a cell with a higher index, whose position the first
    // pass has not read yet.
    for (int32_t i = 0; i < count; ++i) {
        SPathCell& cell = pathCells[i];
        for (int32_t k = 0; k < kPathCellNeighbours && cell.neighbours[k] >= 0; ++k) {
            if (cell.neighbours[k] >= count) {
                corruptLevel(kSection);
            }
            cell.edgeLengths[k] = (pathCells[cell.neighbours[k]].position - cell.position).length();
        }
    }
    pathCellCount = count;
    pathGraphBounds.clear();
    for (int32_t i = 0; i < count; ++i) {
        pathGraphBounds.addPoint(pathCells[i].position);
    }
    // A lone cell at x 50 gives bounds from -50 to 150.
    const CVector margin{100.0f, 100.0f, 100.0f};
    pathGraphBounds.min = pathGraphBounds.min - margin;
    pathGraphBounds.max = pathGraphBounds.max + margin;
    for (int32_t i = 0; i < count; ++i) {
        // A disabled bit in the file is dropped, so the cells start out enabled.
        pathCells[i].flags &= ~static_cast<int32_t>(kPathCellDisabled);
        pathCells[i].searchStamp = 0;
    }
    // The cells carry 0, so none of them matches the current stamp.
    pathSearchStamp = 1;
    pathExclusionStamp = -1;
}
