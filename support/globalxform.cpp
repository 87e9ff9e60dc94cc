// The global transform: a rotation and a translation, loaded and applied to points.
#include "support/globalxform.h"

namespace {

// Holds one rotation and translation that stay in force for every later point or vector call until
// the next load replaces both.
struct SGlobalTransform {
    CMatrix rotation;
    CVector translation;
};

// Starts as the identity, so points pass through unchanged before the first load.
SGlobalTransform gGlobalTransform = {{{1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f}}, {0.0f, 0.0f, 0.0f}};

}  // namespace

void initMathModule() {
}

void loadGlobalMatrix(const CMatrix& m) {
    // The zero translation clears whatever an earlier load left.
    loadGlobalTransform(m, CVector{0.0f, 0.0f, 0.0f});
}

void loadGlobalTransform(const CMatrix& m, const CVector& t) {
    gGlobalTransform.rotation = m;
    gGlobalTransform.translation = t;
}

void loadGlobalMatrixTransposed(const CMatrix& m) {
    // Transposes a copy, as the caller's matrix is const; for a pure rotation the result is its
    // inverse.
    CMatrix transposed = m;
    transposed.transpose();
    loadGlobalMatrix(transposed);
}

CVector& globalTransformPoint(CVector& out, const CVector& p) {
    gGlobalTransform.rotation.transform(out, p);
    // Added after the rotation, so the translation itself is not rotated.
    out = out + gGlobalTransform.translation;
    return out;
}

CVector& globalRotateVector(CVector& out, const CVector& v) {
    return gGlobalTransform.rotation.transform(out, v);
}
