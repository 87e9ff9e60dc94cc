#pragma once
#include "tools/models/modelwriter.h"

#include <cstdint>
#include <vector>

// Small solids for the keyframed models the game data draws: vector arithmetic, skin cells and
// flat faces wound as the model writer's boxes are.
namespace solidshapes {

struct SVec {
    float x, y, z;
};

SVec operator+(SVec a, SVec b);
SVec operator-(SVec a, SVec b);
SVec operator*(SVec a, float k);
SVec cross(SVec a, SVec b);
float dot(SVec a, SVec b);
SVec unit(SVec a);

// A rectangle of a skin picture: u across, v down.
struct SUvRect {
    float u0, v0, u1, v1;
};

// The rectangle of a cell of a skin divided into cells x cells, inset by inset on every side so
// that filtering never reaches the next cell.
SUvRect cellUv(int32_t cell, int32_t cells, float inset);

// One flat four-sided face: centre c, half-extent axes a (along u) and b (up the picture), facing
// n; wound clockwise seen from the side it faces. Along a the picture reads left to right as
// seen from outside.
void addQuad(std::vector<modelwriter::SVertexDesc>& vertices, std::vector<modelwriter::SFace>& faces, SVec c, SVec a,
             SVec b, SVec n, const SUvRect& uv);

}  // namespace solidshapes
