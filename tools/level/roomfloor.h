#pragma once
#include "tools/level/levelbuilder.h"

#include <cstdint>
#include <vector>

// The floor of one planned room as a grid over the edges of its floor pieces: every grid cell
// belongs to one piece or to the room's default flat floor, so the height anywhere is that of
// one plane and the places where the height jumps lie on grid lines.
namespace levelbuilder {

// Faces closer than this to each other, or steps lower than it, count as one.
constexpr float kGeometryEpsilon = 1.0e-4f;

class CRoomFloor {
public:
    explicit CRoomFloor(const SRoomPlan& room);

    // The grid lines: the room's walls and the edges of every piece, sorted, without repeats.
    const std::vector<float>& xLines() const { return xs; }
    const std::vector<float>& zLines() const { return zs; }
    // The piece owning grid cell (column, row); -1 for the default floor.
    int32_t ownerOfCell(int32_t column, int32_t row) const;
    // The grid column (row) whose span holds x (z); positions outside take the nearest one.
    int32_t columnAt(float x) const;
    int32_t rowAt(float z) const;
    // The height of an owner's surface at z (pieces climb along z).
    float heightOf(int32_t owner, float z) const;
    // The height of the floor at a point of the room.
    float heightAt(float x, float z) const;
    // The upward unit normal of an owner's surface.
    Vec3 normalOf(int32_t owner) const;
    // The lowest point of the floor.
    float lowest() const;
    // Whether walking straight between two points of the room meets no height step higher than
    // step (a basin's side, a raised floor's front).
    bool isContinuous(float x0, float z0, float x1, float z1, float step) const;

private:
    const SRoomPlan& plan;
    std::vector<float> xs;
    std::vector<float> zs;
    std::vector<int32_t> owners;  // row by row
};

// The box a room's geometry fills: its plan box lowered to its lowest floor piece.
levelwriter::SBox roomExtent(const SRoomPlan& room);
// The room's region: its extent reaching regionBelow further down.
levelwriter::SBox roomRegion(const SRoomPlan& room);

}  // namespace levelbuilder
