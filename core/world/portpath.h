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
constexpr int32_t kClosestCellCacheSlots = 64;
// Each cell is queued at most once per search, so the queue holds every cell.
constexpr int32_t kPathQueueCapacity = kMaxPathCells;
// The patrol collection.
constexpr int32_t kMaxPatrolPoints = 100;

// Cell flags.
constexpr int32_t kPathCellKind1 = 0x01;
constexpr int32_t kPathCellKind2 = 0x02;
constexpr int32_t kPathCellKind3 = 0x04;
constexpr int32_t kPathCellKind4 = 0x08;
constexpr int32_t kPathCellKind5 = 0x200;
constexpr int32_t kPathCellDisabled = 0x20;
constexpr int32_t kPathCellGround = 0x40;
constexpr int32_t kPathCellClass80 = 0x80;
constexpr int32_t kPathCellClass100 = 0x100;
constexpr int32_t kDefaultPathCellMask = kPathCellGround;

constexpr float kPathWalkLimitIndoor = 30.0f;
constexpr float kPathWalkLimit = 100.0f;

// Stamps are 64-bit so that they never wrap in a session; this one marks no exclusion.
constexpr uint64_t kNoPathStamp = ~static_cast<uint64_t>(0);

// One cell of the navigation graph: the 68-byte file record, then what is computed at load.
struct SPathCell {
    CVector position;
    int32_t neighbours[kPathCellNeighbours];  // ends at the first negative entry
    CVector normal;
    int32_t flags;
    char name[kPathCellNameSize];
    float edgeLengths[kPathCellNeighbours];
    uint64_t searchStamp;
    int32_t parent;
};
static_assert(offsetof(SPathCell, neighbours) == 12 && offsetof(SPathCell, normal) == 44 &&
              offsetof(SPathCell, flags) == 56 && offsetof(SPathCell, name) == 60 &&
              offsetof(SPathCell, edgeLengths) == kPathCellRecordSize);

// A remembered closest usable cell; fromPoint is 1 when the walk was tested from the point to
// the cell.
struct SClosestCellCacheSlot {
    CVector point;
    int32_t mask;
    int32_t cell;
    uint8_t fromPoint;
};

struct SPathQueueEntry {
    int32_t cell;
    float cost;
};

// One agent's path query. init is the one set-up; its values are also the member defaults, so a
// request embedded in a character is ready when the character is built.
struct SPathRequest {
    CVector start = {0.0f, 0.0f, 0.0f};
    CVector destination = {0.0f, 0.0f, 0.0f};
    CVector nextWaypoint = {0.0f, 0.0f, 0.0f};
    int32_t nextCellFlags = 0;
    int32_t cellMask = kDefaultPathCellMask;
    CVector lastStart = {-1e30f, 0.0f, 0.0f};
    CVector lastDestination = {-1e30f, 0.0f, 0.0f};
    CVector lastAnswer = {0.0f, 0.0f, 0.0f};
    int32_t lastResult = 0;
    int32_t startCell = -1;
    int32_t destinationCell = -1;
    int32_t nextCell = -1;
    int32_t reachedCell = -1;

    void init();
    int32_t getCellMask() const { return cellMask; }
    void setCellMask(const int32_t mask) { cellMask = mask; }
    // 1: already within 0.5 of the destination; 0: nextWaypoint set, straight or through the
    // graph; -1: no path, nextWaypoint is the destination.
    int32_t getNextWaypoint();
    // Whether an agent can walk from one point to the other without the graph.
    bool canWalkStraight(const CVector& from, const CVector& to) const;
    // Records the query just answered; -1 also forgets the cells.
    void remember(int32_t code);
};

extern int32_t gPathCellCount;
extern SPathCell gPathCells[kMaxPathCells];
extern CBoundingBox3D gPathGraphBounds;
extern uint64_t gPathSearchStamp;
extern uint64_t gPathExclusionStamp;
extern SClosestCellCacheSlot gClosestCellCache[kClosestCellCacheSlots];
extern int32_t gPathQueueCount;
extern SPathQueueEntry gPathQueue[kPathQueueCapacity];

// The level tool's orders of the implicit k-d tree: (x, y, z), (y, z, x) and (z, x, y); negative,
// zero or positive as for qsort.
int comparePathCellsX(const SPathCell* a, const SPathCell* b);
int comparePathCellsY(const SPathCell* a, const SPathCell* b);
int comparePathCellsZ(const SPathCell* a, const SPathCell* b);
using PathCellComparator = int (*)(const SPathCell*, const SPathCell*);
extern const PathCellComparator pathCellComparators[3];

// The level file's navigation section: cell count, then the records. A count or neighbour index
// out of range stops with a corrupt-level error.
void loadPathGraphBinary(CInStream* in);
// The text form of the graph in the layout of the given version.
void loadPathGraph(CInStream* in, int32_t version);
// Empties the closest-cell cache.
void clearClosestCellCache();

// Closest cell over the index range [first, last] split on axis (0 x, 1 y, 2 z): a usable cell
// (kind 1..5 asks for its flag, mask must share a bit) whose squared distance is below best and
// at least minimumSquared, and not stamped with the exclusion stamp.
void findClosestCell(int32_t first, int32_t last, int32_t axis, const CVector& point, float minimumSquared,
                     float& bestSquared, int32_t& cell, int32_t kind, int32_t mask);
// The closest cell the request can walk to from the point (fromPoint) or from which it can walk
// to the point; -1 when none of the four nearest passes.
int32_t findClosestUsableCell(const SPathRequest& request, const CVector& point, bool fromPoint);
// Searches from origin until goal turns up as a neighbour: the cell it was reached from, whose
// flags go to outFlags; the origin itself when it is the goal; -1 when not reachable.
int32_t searchPathGraph(const SPathRequest& request, int32_t goal, int32_t origin, int32_t& outFlags);
void queuePush(int32_t cell, float cost, uint64_t stamp);
// False when the queue is empty.
bool queuePop(int32_t& cell, float& cost);

// The swept rectangle of the straight walk test: 1.8 wide and 3.5 high, square to the travel,
// its lower edge 2.0 above the start, moved by to - from.
class CCollisionInfo;
void buildWalkSweep(CCollisionInfo& query, const CVector& from, const CVector& to);

// Debug accessors.
const char* getPathCellName(int32_t index);
void getPathCellPosition(CVector& out, int32_t index);
void getPathCellMarkerBox(CBoundingBox3D& out);
uint32_t getPathCellDebugColour(const SPathCell& cell, int32_t alpha);
