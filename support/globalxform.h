#pragma once
#include "support/CMatrix.h"
#include "support/CVector.h"

// One global transform: a rotation followed by a translation, with loaders and point operations.

// Start-up's entry for this module; nothing needs setting up.
void initMathModule();

// Rotation m, no translation.
void loadGlobalMatrix(const CMatrix& m);
void loadGlobalTransform(const CMatrix& m, const CVector& t);
// Rotation m^T, no translation.
void loadGlobalMatrixTransposed(const CMatrix& m);
// out = R p + t.
CVector& globalTransformPoint(CVector& out, const CVector& p);
// out = R v.
CVector& globalRotateVector(CVector& out, const CVector& v);
