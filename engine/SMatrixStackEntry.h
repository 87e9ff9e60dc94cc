#pragma once
#include <cstddef>

// One entry of the 3D layer's matrix stack: the model-to-view transform of what is drawn, with the
// eye and the three directional lights in the entry's model coordinates. The whole entry is handed
// to the rendering back end, so its layout is fixed: 256 bytes of floats. Matrices are 4 x 4,
// row-major, for row vectors: a model point p reaches view space as p times the matrix.
struct SMatrixStackEntry {
    // The scaled view matrix: rows 0..2 hold the model-to-view rotation R with column 0 multiplied by
    // projX and column 1 by projY; column 3 of rows 0..2 is left alone; row 3 is the view
    // translation -e R and element 15 is 1.
    float scaled[16];
    // e: the camera position in the entry's model coordinates.
    float eye[3];
    float unused0;
    // Each light's unit direction times its intensity; the fourth float of each is unused.
    float lights[3][4];
    // The unscaled view matrix: R itself, a zero column 3, row 3 = -e times it, element 15 = 1.
    float unscaled[16];
    float unused1[16];

    float& rotation(const int row, const int column) { return scaled[row * 4 + column]; }
    float rotation(const int row, const int column) const { return scaled[row * 4 + column]; }
};
static_assert(sizeof(SMatrixStackEntry) == 256);
static_assert(offsetof(SMatrixStackEntry, eye) == 0x40);
static_assert(offsetof(SMatrixStackEntry, lights) == 0x50);
static_assert(offsetof(SMatrixStackEntry, unscaled) == 0x80);
static_assert(offsetof(SMatrixStackEntry, unused1) == 0xC0);
