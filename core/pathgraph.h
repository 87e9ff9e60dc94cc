#pragma once
#include "support/CBoundingBox3D.h"
#include "support/CVector.h"

#include <cstddef>
#include <cstdint>

class CInStream;

constexpr int32_t kMaxPathCells = 2000;
constexpr int32_t kPathCellNeighbours = 8;
constexpr int32_t kPathCellRecordSize = 68;
constexpr int32_t kPathCellNameSize = 8;
constexpr uint32_t kPathCellDisabled = 0x20;

// One cell of the navigation graph: the 68-byte file record, then what is computed at load.
struct SPathCell {
    CVector position;
    int32_t neighbours[kPathCellNeighbours];  // ends at the first negative entry
    CVector normal;
    int32_t flags;
    char name[kPathCellNameSize];
    float edgeLengths[kPathCellNeighbours];
    int32_t searchStamp;
    int32_t parent;
};
static_assert(offsetof(SPathCell, neighbours) == 12 && offsetof(SPathCell, normal) == 44 &&
              offsetof(SPathCell, flags) == 56 && offsetof(SPathCell, name) == 60 &&
              offsetof(SPathCell, edgeLengths) == kPathCellRecordSize);

extern int32_t pathCellCount;
extern SPathCell pathCells[kMaxPathCells];
extern CBoundingBox3D pathGraphBounds;
extern int32_t pathSearchStamp;
extern int32_t pathExclusionStamp;

// The level file's navigation section: cell count, then the records. A count or neighbour index
// out of range stops with a corrupt-level error.
void loadPathGraphBinary(CInStream* in);
