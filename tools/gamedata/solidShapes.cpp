// Small solids for the game data's keyframed models: vector arithmetic, skin cells and faces.
#include "tools/gamedata/solidShapes.h"

#include <cmath>

namespace solidshapes {

// Builds flat four-sided faces in a caller's vertex and face lists. addQuad places the corners
// with the vector operators and settles the winding with cross and dot, while cellUv works out the
// picture rectangle a caller can pass to it. No state is kept between calls.
SVec operator+(const SVec a, const SVec b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

SVec operator-(const SVec a, const SVec b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

SVec operator*(const SVec a, const float k) {
    return {a.x * k, a.y * k, a.z * k};
}

SVec cross(const SVec a, const SVec b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float dot(const SVec a, const SVec b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A zero vector comes back unchanged, which avoids dividing by zero.
SVec unit(const SVec a) {
    const float length = std::sqrt(dot(a, a));
    return length > 0.0f ? a * (1.0f / length) : a;
}

SUvRect cellUv(const int32_t cell, const int32_t cells, const float inset) {
    // Cells count row by row: with cells = 4, cell 6 is column 2, row 1, so u is 0.5 and v 0.25
    // before the inset. cells must not be zero.
    const float size = 1.0f / static_cast<float>(cells);
    const float u = static_cast<float>(cell % cells) * size;
    const float v = static_cast<float>(cell / cells) * size;
    return {u + inset, v + inset, u + size - inset, v + size - inset};
}

void addQuad(std::vector<modelwriter::SVertexDesc>& vertices, std::vector<modelwriter::SFace>& faces, const SVec c,
             SVec a, const SVec b, const SVec n, const SUvRect& uv) {
    // The index order below is fixed, so a is turned round whenever a, b and n would wind the face
    // the other way; the picture's left edge turns with it.
    if (dot(cross(a, b), n) > 0.0f) {
        a = a * -1.0f;
    }
    const SVec normal = unit(n);
    const auto base = static_cast<int32_t>(vertices.size());
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& k : corners) {
        const SVec p = c + a * k[0] + b * k[1];
        const float u = k[0] < 0 ? uv.u0 : uv.u1;
        const float v = k[1] < 0 ? uv.v1 : uv.v0;
        vertices.push_back(modelwriter::SVertexDesc{p.x, p.y, p.z, normal.x, normal.y, normal.z, u, v});
    }
    faces.push_back({base, base + 3, base + 2});
    faces.push_back({base, base + 2, base + 1});
}

}  // namespace solidshapes
