#pragma once
#include "tools/creatures/creaturelook.h"
#include "tools/models/modelwriter.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The pieces the game looks are built of: closed, smooth surfaces in model space at the rest pose,
// each vertex skinned to up to four bones and textured from one cell of the look's skin picture.
namespace creaturerig::look {

using SVec = std::array<float, 3>;

SVec add(const SVec& a, const SVec& b);
SVec sub(const SVec& a, const SVec& b);
SVec scale(const SVec& a, float s);
SVec cross(const SVec& a, const SVec& b);
float dot(const SVec& a, const SVec& b);
SVec unit(const SVec& v);
SVec lerp(const SVec& a, const SVec& b, float t);

// Bone indices and their weights; the weights sum to 1.
using SSkin = std::vector<std::pair<int32_t, float>>;
// The two skins mixed: (1 - t) of a and t of b, at most four influences, weights summing to 1.
SSkin mixSkins(const SSkin& a, const SSkin& b, float t);

struct SLookVertex {
    SVec p;
    SVec n;
    float u;
    float v;
    SSkin skin;
};

struct SLookMesh {
    std::vector<SLookVertex> vertices;
    std::vector<modelwriter::SFace> faces;
};

// A section of a lathe: its centre, its half widths across the two sides of the axis (the second
// toward the piece's front), how far down the cell it is (0..1) and its skin.
struct SRing {
    SVec c;
    float side;
    float front;
    float v;
    SSkin skin;
};

enum class ECap { flat, round };

// The part of a cell a piece uses (fractions across and down).
struct SCellRect {
    ELookCell cell;
    float u0 = 0.0f;
    float v0 = 0.0f;
    float u1 = 1.0f;
    float v1 = 1.0f;
};

// A closed surface through the sections in order, ended at each end by a flat or rounded cap.
// The sections are turned about the line from the first centre to the last; the cell's middle
// faces the front (+z for an upright piece), its left and right edges meet at the back.
void lathe(SLookMesh& mesh, const std::vector<SRing>& rings, const SCellRect& rect, ECap startCap, ECap endCap,
           int32_t segments = 10);
// A tube from a to b, its half widths going from ra to rb (the front ones scaled by flat), with
// the skins at its ends blended along it.
void tube(SLookMesh& mesh, const SVec& a, const SVec& b, float ra, float rb, const SSkin& skinA, const SSkin& skinB,
          const SCellRect& rect, ECap capA = ECap::round, ECap capB = ECap::round, float flat = 1.0f,
          int32_t segments = 10);
// An ellipsoid, upright, one skin.
void blob(SLookMesh& mesh, const SVec& centre, const SVec& radii, const SSkin& skin, const SCellRect& rect,
          int32_t segments = 10, int32_t rings = 7);
// A box about its centre along the three axes (unit, at right angles) with the half sizes.
void box(SLookMesh& mesh, const SVec& centre, const std::array<SVec, 3>& axes, const SVec& half, const SSkin& skin,
         const SCellRect& rect);
// An upright box.
void box(SLookMesh& mesh, const SVec& centre, const SVec& half, const SSkin& skin, const SCellRect& rect);

// The texture coordinates of a point (fractions across and down) of a cell.
std::array<float, 2> cellPoint(ELookCell cell, float s, float t);

// The packet of a mesh: bone vertices, each influence holding the point in its bone's space.
modelwriter::SPacketDesc meshPacket(const SLookMesh& mesh, const std::vector<SVec>& restPoints);

}  // namespace creaturerig::look

namespace creaturerig::look {

// A ring about the axis through the centre: its radius and the thickness of its band.
void torus(SLookMesh& mesh, const SVec& centre, const SVec& axis, float radius, float thickness, const SSkin& skin,
           const SCellRect& rect, int32_t segments = 10, int32_t sides = 6);
// A thin closed slab over the triangle, thick both ways along its normal, each corner on its skin.
void prism(SLookMesh& mesh, const std::array<SVec, 3>& corners, float thickness, const std::array<SSkin, 3>& skins,
           const SCellRect& rect);

}  // namespace creaturerig::look
