// A room's floors, sides and walls as faces.
#include "tools/level/roomfaces.h"

#include <algorithm>
#include <cmath>

namespace levelbuilder {

namespace {

// A height that runs linearly from a (at the start of a span) to b (at its end).
struct SHeightLine {
    // Only the two end heights are kept. The span they belong to travels beside them as s0 and s1,
    // so whoever cuts a span must work out new end heights for each part, as addBandAbove does.
    float a = 0.0f;
    float b = 0.0f;
};

float dot(const Vec3& p, const Vec3& q) {
    return p[0] * q[0] + p[1] * q[1] + p[2] * q[2];
}

// The tolerance applies to each axis on its own, so corners that differ only by rounding count as
// one point.
bool samePoint(const Vec3& p, const Vec3& q) {
    return std::fabs(p[0] - q[0]) < 1.0e-5f && std::fabs(p[1] - q[1]) < 1.0e-5f && std::fabs(p[2] - q[2]) < 1.0e-5f;
}

// Collects the faces of one room. Bands end up in addPolygon like floors do: addBandAbove picks
// the lower line and calls addBand, which shapes the corners and passes them on. It holds
// references only, so the face vector and the room must outlive it.
class CFaceList {
public:
    CFaceList(std::vector<SBuiltFace>& faces_, const SRoomPlan& room_) : faces(faces_), room(room_) {}

    // Adds a convex polygon turned to face along normal; polygons without area are dropped.
    void addPolygon(const EFaceKind kind, const int32_t material, const int32_t groundType, std::vector<Vec3> corners,
                    const Vec3& normal) {
        // Neighbouring corners that coincide are merged first. A band whose height shrinks to
        // nothing at one end passes the same point twice there and so becomes a triangle.
        std::vector<Vec3> unique;
        for (const Vec3& p : corners) {
            if (unique.empty() || !samePoint(unique.back(), p)) {
                unique.push_back(p);
            }
        }
        // The polygon is closed, so the last corner must not repeat the first one either.
        while (unique.size() > 1 && samePoint(unique.front(), unique.back())) {
            unique.pop_back();
        }
        if (unique.size() < 3) {
            return;
        }
        // Newell's sum over the edges gives a vector along the polygon's normal with twice its
        // area as length. Unlike a cross product of two edges, it does not depend on which corner
        // comes first or on three corners lying in a line.
        Vec3 area = {0.0f, 0.0f, 0.0f};
        for (size_t i = 0; i < unique.size(); ++i) {
            const Vec3& p = unique[i];
            const Vec3& q = unique[(i + 1) % unique.size()];
            area[0] += (p[1] - q[1]) * (p[2] + q[2]);
            area[1] += (p[2] - q[2]) * (p[0] + q[0]);
            area[2] += (p[0] - q[0]) * (p[1] + q[1]);
        }
        // The sign tells whether the corners already wind around the wanted normal. A floor square
        // of side 1 listed as (0,0), (1,0), (1,1), (0,1) in x and z sums to -2 on y, so against an
        // upward normal it is reversed. Callers can therefore list corners in either direction.
        const float facing = dot(area, normal);
        // Near zero means a sliver, or a polygon standing edge-on to the given normal; neither has
        // a usable facing.
        if (std::fabs(facing) < 1.0e-6f) {
            return;
        }
        if (facing < 0.0f) {
            std::reverse(unique.begin(), unique.end());
        }
        SBuiltFace face;
        face.kind = kind;
        face.material = material;
        face.groundType = groundType;
        face.corners = std::move(unique);
        // The caller's normal is stored as given, not derived from the corners, so it has to be
        // perpendicular to them.
        face.normal = normal;
        faces.push_back(std::move(face));
    }

    // The upright band between two height lines over [s0, s1] along a plane of constant
    // coordinate on normalAxis; only where upper lies above lower.
    void addBand(const EFaceKind kind, const int32_t normalAxis, const float plane, const float s0, const float s1,
                 const SHeightLine& lower, const SHeightLine& upper, const Vec3& normal) {
        // Gaps between the lines at the start and the end of the span; a negative gap means upper
        // runs below lower there.
        const float d0 = upper.a - lower.a;
        const float d1 = upper.b - lower.b;
        if (d0 <= kGeometryEpsilon && d1 <= kGeometryEpsilon) {
            return;
        }
        // Builds a point on the plane: the constant coordinate goes to normalAxis, and the
        // position along the span to the other horizontal axis.
        const auto at = [&](const float along, const float y) {
            Vec3 p = {0.0f, y, 0.0f};
            p[normalAxis] = plane;
            p[normalAxis == 0 ? 2 : 0] = along;
            return p;
        };
        std::vector<Vec3> corners;
        // Neither end is inverted, so the band is a quad. The max keeps a gap that is negative
        // within the tolerance from putting the top corner under the bottom one.
        if (d0 >= -kGeometryEpsilon && d1 >= -kGeometryEpsilon) {
            corners = {at(s0, lower.a), at(s0, std::max(upper.a, lower.a)), at(s1, std::max(upper.b, lower.b)),
                       at(s1, lower.b)};
        } else {
            // The lines cross inside the span. One gap is above the tolerance and the other below
            // its negative, so the divisor cannot be zero. Gaps of 2 and -1 give t = 2/3: the band
            // is a triangle over the first two thirds, ending in a point at height y.
            const float t = d0 / (d0 - d1);
            const float middle = s0 + (s1 - s0) * t;
            const float y = lower.a + (lower.b - lower.a) * t;
            if (d0 > 0.0f) {
                corners = {at(s0, lower.a), at(s0, upper.a), at(middle, y)};
            } else {
                corners = {at(middle, y), at(s1, upper.b), at(s1, lower.b)};
            }
        }
        // Sides between floor heights take the wall material too, since they are built by this
        // same method.
        const int32_t material = room.wallMaterial;
        addPolygon(kind, material, room.groundType, std::move(corners), normal);
    }

    // The band above the higher of two lower lines.
    void addBandAbove(const EFaceKind kind, const int32_t normalAxis, const float plane, const float s0,
                      const float s1, const SHeightLine& lowerA, const SHeightLine& lowerB, const SHeightLine& upper,
                      const Vec3& normal) {
        const float d0 = lowerA.a - lowerB.a;
        const float d1 = lowerA.b - lowerB.b;
        // The lower lines swap places within the span, so no single line is the higher one
        // throughout. Differences of 1 and -3 cross at t = 0.25, and the span is cut there.
        if ((d0 > 0.0f && d1 < 0.0f) || (d0 < 0.0f && d1 > 0.0f)) {
            const float t = d0 / (d0 - d1);
            const float middle = s0 + (s1 - s0) * t;
            // Cuts a line down to the fractions u0 to u1 of its span, giving the heights at the
            // new ends.
            const auto part = [](const SHeightLine& line, const float u0, const float u1) {
                return SHeightLine{line.a + (line.b - line.a) * u0, line.a + (line.b - line.a) * u1};
            };
            // All three lines are cut at the same fraction, so that they still describe the same
            // wall over the shorter span.
            addBandAbove(kind, normalAxis, plane, s0, middle, part(lowerA, 0.0f, t), part(lowerB, 0.0f, t),
                         part(upper, 0.0f, t), normal);
            addBandAbove(kind, normalAxis, plane, middle, s1, part(lowerA, t, 1.0f), part(lowerB, t, 1.0f),
                         part(upper, t, 1.0f), normal);
            return;
        }
        // The differences no longer have opposite signs, and at most one end touches, so the sign
        // of their sum names the higher line even where one of them is zero.
        const bool aHigher = d0 + d1 >= 0.0f;
        addBand(kind, normalAxis, plane, s0, s1, aHigher ? lowerA : lowerB, upper, normal);
    }

private:
    std::vector<SBuiltFace>& faces;
    const SRoomPlan& room;
};

// Pieces become one face each, sloped or flat; what they leave uncovered is filled at the height
// of the box's bottom.
void addFloors(CFaceList& list, const SRoomPlan& room, const CRoomFloor& floor) {
    for (int32_t p = 0; p < static_cast<int32_t>(room.floor.size()); ++p) {
        const SFloorPiece& piece = room.floor[p];
        // A negative material or ground type on a piece means that the room's own value applies.
        const int32_t material = piece.material >= 0 ? piece.material : room.floorMaterial;
        const int32_t ground = piece.groundType >= 0 ? piece.groundType : room.groundType;
        list.addPolygon(EFaceKind::floor, material, ground,
                        {{piece.x0, piece.yAtZ0, piece.z0},
                         {piece.x1, piece.yAtZ0, piece.z0},
                         {piece.x1, piece.yAtZ1, piece.z1},
                         {piece.x0, piece.yAtZ1, piece.z1}},
                        floor.normalOf(p));
    }
    // The default floor covers the cells no piece owns, joined into as few rectangles as rows
    // of equal runs allow.
    const std::vector<float>& xs = floor.xLines();
    const std::vector<float>& zs = floor.zLines();
    const int32_t columns = static_cast<int32_t>(xs.size()) - 1;
    const int32_t rows = static_cast<int32_t>(zs.size()) - 1;
    // A rectangle still growing towards larger z: columns c0 up to but not including c1, begun at
    // row r0.
    struct SOpenRect {
        int32_t c0, c1, r0;
    };
    std::vector<SOpenRect> open;
    // The same height that heightOf gives for a cell without an owner, so sides and walls meet
    // this floor exactly.
    const float y = room.box.min[1];
    const auto close = [&](const SOpenRect& rect, const int32_t r1) {
        list.addPolygon(EFaceKind::floor, room.floorMaterial, room.groundType,
                        {{xs[rect.c0], y, zs[rect.r0]},
                         {xs[rect.c1], y, zs[rect.r0]},
                         {xs[rect.c1], y, zs[r1]},
                         {xs[rect.c0], y, zs[r1]}},
                        {0.0f, 1.0f, 0.0f});
    };
    // One row more than the grid has: it holds no runs, so each rectangle still open is closed at
    // the last z line. With a single piece in the middle of a 3 by 3 grid, the eight free cells
    // become four rectangles: the full first row, the two cells beside the piece, and the full
    // last row.
    for (int32_t row = 0; row <= rows; ++row) {
        std::vector<std::pair<int32_t, int32_t>> runs;
        if (row < rows) {
            for (int32_t c = 0; c < columns;) {
                if (floor.ownerOfCell(c, row) >= 0) {
                    ++c;
                    continue;
                }
                int32_t end = c;
                while (end < columns && floor.ownerOfCell(end, row) < 0) {
                    ++end;
                }
                runs.emplace_back(c, end);
                c = end;
            }
        }
        std::vector<SOpenRect> still;
        for (const SOpenRect& rect : open) {
            // A rectangle grows only when this row has a run over exactly the same columns. The
            // run is then removed, or it would also open a second rectangle over the same cells.
            const auto match = std::find(runs.begin(), runs.end(), std::make_pair(rect.c0, rect.c1));
            if (match != runs.end()) {
                still.push_back(rect);
                runs.erase(match);
            } else {
                close(rect, row);
            }
        }
        // The runs left over continue nothing above them and start new rectangles at this row.
        for (const auto& [c0, c1] : runs) {
            still.push_back({c0, c1, row});
        }
        open = std::move(still);
    }
}

// Upright faces where neighbouring grid cells lie at different heights, facing the lower side.
void addSides(CFaceList& list, const CRoomFloor& floor) {
    const std::vector<float>& xs = floor.xLines();
    const std::vector<float>& zs = floor.zLines();
    const int32_t columns = static_cast<int32_t>(xs.size()) - 1;
    const int32_t rows = static_cast<int32_t>(zs.size()) - 1;
    // Inner lines only; at the outer lines the walls rise from the floor's edge.
    for (int32_t c = 1; c < columns; ++c) {
        for (int32_t r = 0; r < rows; ++r) {
            const int32_t left = floor.ownerOfCell(c - 1, r);
            const int32_t right = floor.ownerOfCell(c, r);
            // Floors can slope along z, so along a line of constant x each cell's height is a line
            // from zs[r] to zs[r + 1].
            const SHeightLine l{floor.heightOf(left, zs[r]), floor.heightOf(left, zs[r + 1])};
            const SHeightLine h{floor.heightOf(right, zs[r]), floor.heightOf(right, zs[r + 1])};
            // Both directions are tried, and addBand keeps only the part where its upper line is
            // higher. A ramp that starts below its flat neighbour and ends above it thus gets two
            // triangles, facing opposite ways.
            list.addBand(EFaceKind::side, 0, xs[c], zs[r], zs[r + 1], h, l, {1.0f, 0.0f, 0.0f});
            list.addBand(EFaceKind::side, 0, xs[c], zs[r], zs[r + 1], l, h, {-1.0f, 0.0f, 0.0f});
        }
    }
    for (int32_t r = 1; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            // Heights do not change along x within a cell, so one value per cell is enough here.
            // Cells of the same piece give equal heights at the shared line and yield no face.
            const float south = floor.heightOf(floor.ownerOfCell(c, r - 1), zs[r]);
            const float north = floor.heightOf(floor.ownerOfCell(c, r), zs[r]);
            list.addBand(EFaceKind::side, 2, zs[r], xs[c], xs[c + 1], {north, north}, {south, south},
                         {0.0f, 0.0f, 1.0f});
            list.addBand(EFaceKind::side, 2, zs[r], xs[c], xs[c + 1], {south, south}, {north, north},
                         {0.0f, 0.0f, -1.0f});
        }
    }
}

void addWall(CFaceList& list, const SRoomPlan& room, const CRoomFloor& floor, const EWall wall,
             const std::vector<SWallHole>& holes) {
    // West and east walls run along z at a constant x, the other two along x at a constant z.
    const bool alongZ = wall == EWall::west || wall == EWall::east;
    const int32_t normalAxis = alongZ ? 0 : 2;
    const int32_t alongAxis = alongZ ? 2 : 0;
    const float plane = wall == EWall::west    ? room.box.min[0]
                        : wall == EWall::east  ? room.box.max[0]
                        : wall == EWall::south ? room.box.min[2]
                                               : room.box.max[2];
    // Each normal points into the room.
    const Vec3 normal = wall == EWall::west    ? Vec3{1.0f, 0.0f, 0.0f}
                        : wall == EWall::east  ? Vec3{-1.0f, 0.0f, 0.0f}
                        : wall == EWall::south ? Vec3{0.0f, 0.0f, 1.0f}
                                               : Vec3{0.0f, 0.0f, -1.0f};
    const float first = room.box.min[alongAxis];
    const float last = room.box.max[alongAxis];
    std::vector<SWallHole> mine;
    // The wall is cut at the floor's grid lines and at the edges of its holes. Each strip then
    // stands on one floor cell, and a hole spans it completely or not at all. Clamping keeps a
    // hole that reaches past the corner from adding strips outside the wall.
    std::vector<float> lines = alongZ ? floor.zLines() : floor.xLines();
    for (const SWallHole& hole : holes) {
        if (hole.wall == wall) {
            mine.push_back(hole);
            lines.push_back(std::clamp(hole.from, first, last));
            lines.push_back(std::clamp(hole.to, first, last));
        }
    }
    // The strips are filled from the bottom up, which needs the holes in rising order.
    std::sort(mine.begin(), mine.end(), [](const SWallHole& a, const SWallHole& b) { return a.bottom < b.bottom; });
    std::sort(lines.begin(), lines.end());
    // There is one cell fewer than lines, so the last cell's index is the line count minus 2.
    const int32_t lastColumn = static_cast<int32_t>(floor.xLines().size()) - 2;
    const int32_t lastRow = static_cast<int32_t>(floor.zLines().size()) - 2;
    const float ceiling = room.box.max[1];
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        const float s0 = lines[i];
        const float s1 = lines[i + 1];
        // Equal or nearly equal lines, such as a hole edge lying on a grid line, leave no strip.
        if (s1 - s0 <= kGeometryEpsilon) {
            continue;
        }
        // The cell is looked up at the strip's middle, because a position on a line would be
        // counted to the cell after it. The heights are then taken at the strip's exact ends with
        // that owner.
        const float middle = (s0 + s1) * 0.5f;
        SHeightLine ground;
        if (alongZ) {
            const int32_t owner = floor.ownerOfCell(wall == EWall::west ? 0 : lastColumn, floor.rowAt(middle));
            ground = {floor.heightOf(owner, s0), floor.heightOf(owner, s1)};
        } else {
            const int32_t owner = floor.ownerOfCell(floor.columnAt(middle), wall == EWall::south ? 0 : lastRow);
            const float y = floor.heightOf(owner, plane);
            ground = {y, y};
        }
        // From the floor to the first hole, between holes, and from the last hole to the top.
        SHeightLine lower = ground;
        // With the floor at 0, the ceiling at 8 and a hole from 2 to 5, this yields a band from 0
        // to 2 and, after the loop, one from 5 to 8. A hole that starts at the floor leaves no
        // height below it, and addBand drops that band.
        for (const SWallHole& hole : mine) {
            if (hole.from > s0 + kGeometryEpsilon || hole.to < s1 - kGeometryEpsilon) {
                continue;
            }
            // The floor line is passed along with the top of the previous hole, so that no wall is
            // built beneath a floor that rises above that top.
            list.addBandAbove(EFaceKind::wall, normalAxis, plane, s0, s1, ground, lower, {hole.bottom, hole.bottom},
                              normal);
            lower = {hole.top, hole.top};
        }
        list.addBandAbove(EFaceKind::wall, normalAxis, plane, s0, s1, ground, lower, {ceiling, ceiling}, normal);
    }
}

}  // namespace

std::vector<SBuiltFace> buildRoomFaces(const SRoomPlan& room, const CRoomFloor& floor,
                                       const std::vector<SWallHole>& holes) {
    std::vector<SBuiltFace> faces;
    CFaceList list(faces, room);
    addFloors(list, room, floor);
    addSides(list, floor);
    for (const EWall wall : {EWall::west, EWall::east, EWall::south, EWall::north}) {
        addWall(list, room, floor, wall, holes);
    }
    // Outdoor rooms stay open at the top, though their walls still reach the box's upper edge.
    if (!room.outdoors) {
        const levelwriter::SBox& box = room.box;
        const std::vector<Vec3> top = {{box.min[0], box.max[1], box.min[2]},
                                       {box.max[0], box.max[1], box.min[2]},
                                       {box.max[0], box.max[1], box.max[2]},
                                       {box.min[0], box.max[1], box.max[2]}};
        // Ceiling and roof share the same corners; addPolygon reverses one of them to suit its
        // normal.
        list.addPolygon(EFaceKind::ceiling, room.ceilingMaterial, room.groundType, top, {0.0f, -1.0f, 0.0f});
        list.addPolygon(EFaceKind::roof, room.ceilingMaterial, room.groundType, top, {0.0f, 1.0f, 0.0f});
    }
    return faces;
}

}  // namespace levelbuilder
