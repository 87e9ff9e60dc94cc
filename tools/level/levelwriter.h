#pragma once
#include "tools/models/modelwriter.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Levels in the engine's ".bst" form and the BSP text form, built in memory from plain
// descriptions, and a generator of grid levels for tests, benchmarks, fuzz seeds and demo data.
// Counts are written from the data; tests damage files through the section offsets.
namespace levelwriter {

using Vec3 = std::array<float, 3>;

struct SBox {
    Vec3 min = {0.0f, 0.0f, 0.0f};
    Vec3 max = {0.0f, 0.0f, 0.0f};
};

struct SHeaderDesc {
    float ambient = 0.25f;
    Vec3 sunDirection = {-0.57735f, -0.57735f, -0.57735f};
    std::array<int32_t, 3> sunColour = {0, 0, 0};
    int32_t fogEnabled = 1;
    std::array<int32_t, 3> fogColour = {0, 0, 0};
    float fogNear = 0.0f;
    float fogFar = 255.0f;
    int32_t volumetricFog = 0;
    int32_t fogParticleCount = 1000;
    float fogParticleSize = 40.0f;
    float fogParticleDensity = 32.0f;
    Vec3 fogDrift = {0.0f, 0.0f, 0.0f};
    int32_t waterPresent = 0;
    float waterLevel = 0.0f;
    std::array<int32_t, 3> waterColour = {2, 136, 130};
    float waterOpacity = 0.75f;
};

struct SRenderPartDesc {
    int32_t material = -1;
    std::string name;
    uint32_t flags = 0;
    SBox box;  // relative to the room origin
    modelwriter::SPacketDesc packet;
};

struct SCollisionPartDesc {
    std::string name;
    // Coordinates in 1/16 units from the room origin.
    std::vector<std::array<int16_t, 3>> vertices;
    std::vector<std::array<uint16_t, 3>> triangles;
    int32_t groundType = 0;
    uint32_t flags = 0;
    SBox box;  // world box
};

struct SVisibilityEntryDesc {
    int32_t kind;
    int32_t index;
    int32_t parent;
};

struct SRoomDesc {
    std::string name;
    int32_t outdoors = 0;
    int32_t environment = 1;
    int32_t reserved = -1;
    std::string lightMap;
    std::string secondTexture;
    // The cache index word stored with both texture references.
    int32_t storedTextureIndex = 0;
    std::vector<SRenderPartDesc> renderParts;
    std::vector<SCollisionPartDesc> collisionParts;
    std::vector<SVisibilityEntryDesc> visibility;
    std::vector<int32_t> lights;
    std::vector<int32_t> adjacent;
    int32_t streamOffset = 0;
    int32_t streamSize = 0;
    Vec3 origin = {0.0f, 0.0f, 0.0f};
};

struct SLightDesc {
    std::string name;
    Vec3 position = {0.0f, 0.0f, 0.0f};
    Vec3 angles = {0.0f, 0.0f, 0.0f};
    float fieldOfView = 28.0f;
    int32_t lightsActors = 1;
    int32_t noShadows = 0;
    uint32_t colour = 0x00FFFFFFu;
    float range = 128.0f;
    int32_t lightsWorld = 1;
    int32_t auxFlag = 1;
    float intensity = 0.25f;
    std::vector<std::pair<int32_t, int32_t>> rooms;  // room index, room flag
};

struct SDoorwayDesc {
    int32_t roomA = 0;
    int32_t roomB = 0;
    std::vector<Vec3> polygon;  // at most 8 are stored
    int32_t vertexCount = -1;   // -1: the polygon's size
};

struct SBspNodeDesc {
    Vec3 normal = {0.0f, 0.0f, 0.0f};
    float distance = 0.0f;
    int32_t leafRoom = -1;
    int32_t front = -1;
    int32_t back = -1;
    int32_t nextLeaf = -1;
};

struct SPathCellDesc {
    Vec3 position = {0.0f, 0.0f, 0.0f};
    std::array<int32_t, 8> neighbours = {-1, -1, -1, -1, -1, -1, -1, -1};
    Vec3 normal = {0.0f, 1.0f, 0.0f};
    int32_t flags = 0x40;
    std::string name;
};

struct SLevelDesc {
    int32_t version = 17;
    SHeaderDesc header;
    std::vector<modelwriter::SMaterialDesc> materials;
    std::vector<SRoomDesc> rooms;
    std::vector<SLightDesc> lights;
    std::vector<SDoorwayDesc> doorways;
    int32_t bspRoot = -1;
    std::vector<SBspNodeDesc> bsp;
    std::vector<SPathCellDesc> cells;
};

// Where each section of a written level starts (its count word; the header has none).
struct SLevelLayout {
    size_t header = 0;
    size_t materials = 0;
    size_t rooms = 0;
    std::vector<size_t> roomRecords;
    size_t lights = 0;
    size_t doorways = 0;
    size_t bsp = 0;
    size_t cells = 0;
    size_t packetHeaders = 0;
    size_t packetData = 0;
    size_t end = 0;
};

std::string levelBinary(const SLevelDesc& level, SLevelLayout* layout = nullptr);
// The BSP section in its text form (a comment line, "count, root", then a line per node).
std::string bspText(const SLevelDesc& level, int32_t version);

// A light in its text form for a version from 1 up, each value after a comment line. Versions 12
// to 19 carry the no-room-list switch (noRoomList); below 9, or with the switch set, no room list
// is written. Without the switch, versions below 12 end with four line counts and those lines,
// versions 12 to 15 with two embedded model texts (a quad, then an empty model). Unused lines are filler.
std::string lightText(const SLightDesc& light, int32_t version, bool noRoomList = false);

struct SGridOptions {
    int32_t rooms = 4;            // 1 .. 300
    float roomSize = 64.0f;       // each room a cube of this side, laid on a grid in x and z
    float roomHeight = 32.0f;
    bool splitFirstRoom = false;  // room 0 under two leaves joined by nextLeaf
    int32_t bigPartTriangles = 0; // an extra collision part of room 0 with this many triangles
    bool renderParts = true;      // a floor packet in each room
};

// Box rooms on a grid: floor and ceiling collision parts (ground types by room), doorways
// between neighbours, visibility lists (doorway, then the room behind it), adjacency, one light
// per room, a BSP split between rooms (below the floor is outside), and a path cell per room.
SLevelDesc generateGridLevel(const SGridOptions& options);

// The world box of a grid room.
SBox gridRoomBox(const SGridOptions& options, int32_t room);

// A collision part of quads, each four corners in units (x, y, z in turn), as two triangles
// (corners 0 1 2 and 0 2 3), with the box over its vertices.
SCollisionPartDesc quadCollisionPart(const std::string& name, const std::vector<std::array<float, 12>>& quads,
                                     int32_t groundType);

// The navigation section of a level file: the count, then a 68-byte record per cell.
std::string pathGraphBinary(const std::vector<SPathCellDesc>& cells);

// The navigation graph in its text form: a comment line, the count, then a line per cell in the
// layout of the version family (below 9, 9, 10 to 15, 16 and 17, 18 and up). From version 18 a
// cell's name is a field of its own, so the reader needs a name on every cell.
std::string pathGraphText(const std::vector<SPathCellDesc>& cells, int32_t version);

// Puts the cells into the implicit k-d order the engine expects: the middle cell of a range,
// (first + last) / 2, splits it on x, then y, then z, each axis ordered lexicographically from
// it ((x, y, z), (y, z, x), (z, x, y)). Neighbour indices are renumbered; the answer maps each old
// index to its new one.
std::vector<int32_t> orderPathCells(std::vector<SPathCellDesc>& cells);

struct SPathLevelOptions {
    SGridOptions grid;              // rooms alternate indoor (even) and outdoor (odd)
    int32_t cellsPerSide = 4;       // an n x n lattice of cells in each room, 1.0 above the floor
    std::vector<int32_t> wallRooms; // rooms with a wall at mid x from the north side to 3/4 across
    bool order = true;              // put the cells into k-d order
};

// A grid level whose rooms carry a lattice of path cells joined to their eight neighbours and
// across doorways to the cells facing them; no edge crosses a wall. Cells are ground (0x40); the
// cell at lattice (0, 0) of each room is named "pt<room>" and also has kind 1 (0x01); the cell at
// (n-1, n-1) has kind 2 (0x02). Before ordering, cell r * n * n + row * n + column belongs to room
// r; with ordering, newIndex (when given) receives the old-to-new map.
SLevelDesc generatePathLevel(const SPathLevelOptions& options, std::vector<int32_t>* newIndex = nullptr);

}  // namespace levelwriter
