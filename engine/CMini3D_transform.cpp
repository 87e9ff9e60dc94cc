// The transform half of the 3D layer: camera, viewport, depth range and the matrix stack.

#include "engine/2d.h"
#include "engine/CMini3D.h"
#include "engine/texture.h"
#include "support/convert.h"
#include "support/fatal.h"
#include "wincore/rendererBinding.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Builds the view transform of the 3D layer and hands it to the active back end. The state is
// shared by the whole of CMini3D: camera, viewport, projection factors and a stack whose entry at
// matrixDepth is the current one. Viewport and projection scale have to be set before the camera
// matrix, because that step turns them into projX and projY and scales the entry's rotation with
// them. Pushes derive a new entry from an existing one and pops go back; flushTransform sends the
// current entry when something has marked it dirty. Object-to-world and object-to-light matrices
// are worked out from the same entry on request.
constexpr float kOneEighteenth = 0.055555556f;
constexpr float kOneThird = 0.33333334f;
constexpr float kFourThirds = 1.3333334f;

// Zero gives zero instead of infinity, so a zero projection factor makes the matching unscaled
// column zero.
float reciprocalOf(const float value) {
    return value != 0.0f ? 1.0f / value : 0.0f;
}

// The inverse of a 3 x 3 matrix: adjugate over determinant.
CMatrix inverseOf(const CMatrix& m) {
    const float* const a = m.m;
    CMatrix adjugate;
    adjugate.m[0] = a[4] * a[8] - a[5] * a[7];
    adjugate.m[1] = a[2] * a[7] - a[1] * a[8];
    adjugate.m[2] = a[1] * a[5] - a[2] * a[4];
    adjugate.m[3] = a[5] * a[6] - a[3] * a[8];
    adjugate.m[4] = a[0] * a[8] - a[2] * a[6];
    adjugate.m[5] = a[2] * a[3] - a[0] * a[5];
    adjugate.m[6] = a[3] * a[7] - a[4] * a[6];
    adjugate.m[7] = a[1] * a[6] - a[0] * a[7];
    adjugate.m[8] = a[0] * a[4] - a[1] * a[3];
    // Expands along the first row of the source; elements 0, 3 and 6 of the adjugate are the
    // cofactors of that row, so they are reused here. The division has to wait until this sum is
    // taken.
    const float determinant = a[0] * adjugate.m[0] + a[1] * adjugate.m[3] + a[2] * adjugate.m[6];
    for (float& element : adjugate.m) {
        element /= determinant;
    }
    return adjugate;
}

// The 3 x 3 rotation of an entry (its scaled view rotation).
CMatrix rotationOf(const SMatrixStackEntry& entry) {
    CMatrix rotation;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            rotation.m[row * 3 + column] = entry.rotation(row, column);
        }
    }
    return rotation;
}

// A row vector times a 3 x 3 row-major matrix.
void rowTimes(float* const out, const float* const v, const float* const m) {
    // The result is gathered apart from out, so out may be the same array as v.
    float result[3];
    for (int j = 0; j < 3; ++j) {
        result[j] = v[0] * m[j] + v[1] * m[3 + j] + v[2] * m[6 + j];
    }
    std::memcpy(out, result, sizeof(result));
}

SMatrixStackEntry& currentEntry() {
    return CMini3D::matrixStack[CMini3D::matrixDepth];
}

// The next slot of the stack becomes current.
SMatrixStackEntry& pushEntry() {
    // matrixDepth is an index, not a count: the deepest entry is kMaxMatrixDepth itself. The new
    // slot still holds whatever an earlier push left there, so the caller must fill it.
    if (CMini3D::matrixDepth + 1 > kMaxMatrixDepth) {
        FATAL_ERROR("Matrix overflow");
    }
    ++CMini3D::matrixDepth;
    return currentEntry();
}

}  // namespace

void CMini3D::setCameraPosition(const CVector& position) {
    cameraPosition = position;
}

void CMini3D::getCameraPosition(CVector& position) {
    position = cameraPosition;
}

// The camera ends up with the angles getAngles reads back from the matrix, not with the ones
// passed in here, because setCameraMatrix stores them anew.
void CMini3D::setCameraAngles(const CVector& angles) {
    CMatrix camera;
    camera.setAngles(angles);
    setCameraMatrix(camera);
}

// Writes the camera rotation into the current entry, whatever its depth, and multiplies the
// projection into it. Later changes of viewport or projection scale do not reach projX and projY
// until this runs again.
void CMini3D::setCameraMatrix(const CMatrix& camera) {
    camera.getAngles(cameraAngles);
    SMatrixStackEntry& entry = currentEntry();
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            entry.rotation(row, column) = camera.m[row * 3 + column];
        }
    }
    const float width = viewportRight - viewportLeft;
    const float height = viewportBottom - viewportTop;
    const float s = projectionScale;
    // A wide viewport takes its horizontal factor from the shape of the screen, not its own. On a
    // 640 x 480 screen the aspect is 0.75, so projX is s and projY 1.333 s; on 1280 x 720 projX
    // falls to 0.75 s. A square or tall viewport uses its own shape: 100 x 200 gives projX s and
    // projY 0.5 s.
    if (width > height) {
        const float aspect = static_cast<float>(screenHeight) / static_cast<float>(screenWidth);
        projX = s * (aspect * kOneThird * 4.0f);
        projY = s * kFourThirds;
    } else {
        projX = s;
        // A viewport without height keeps square factors.
        projY = height != 0.0f ? s * width / height : s;
    }
    // Columns 0 and 1 are view x and y, so scaling them here builds the projection into each
    // transformed point. Depth in column 2 stays unscaled.
    for (int row = 0; row < 3; ++row) {
        entry.rotation(row, 0) *= projX;
        entry.rotation(row, 1) *= projY;
    }
    projXInverse = reciprocalOf(projX);
    projYInverse = reciprocalOf(projY);
    // Taken after the scaling, so the inverse undoes the projection factors too.
    // updateObjectToWorld relies on this to get a pure model rotation back.
    cameraInverse = inverseOf(rotationOf(entry));
    computeMatrixEntry(entry);
}

void CMini3D::getCameraAngles(CVector& angles) {
    angles = cameraAngles;
}

void CMini3D::setProjectionScale(const float scale) {
    projectionScale = scale;
}

void CMini3D::setProjectionMode(const int32_t mode) {
    projectionMode = mode;
}

int32_t CMini3D::getProjectionMode() {
    return projectionMode;
}

// A zoom of 18 gives a projection scale of about 1. It takes effect at the next setCameraMatrix.
void CMini3D::setZoom(const float zoom) {
    projectionScale = zoom * kOneEighteenth;
}

// Divides the scale by 18 once more, so it does not undo setZoom: after a zoom of 18 it answers
// about 0.0556.
float CMini3D::getProjectionScaleOver18() {
    return projectionScale * kOneEighteenth;
}

// Kept for setViewport, which passes both depths to the back end; a new range reaches it with the
// next viewport.
void CMini3D::setDepthRange(const float newNearDepth, const float newFarDepth) {
    nearDepth = newNearDepth;
    farDepth = newFarDepth;
}

void CMini3D::setViewport(float left, float top, float right, float bottom) {
    // With bufferMode 0 the caller's coordinates are multiplied up to screen pixels; in other
    // modes they are taken as pixels already.
    if (bufferMode == 0) {
        left *= screenScale;
        top *= screenScale;
        right *= screenScale;
        bottom *= screenScale;
    }
    clipLeft = truncateToInt32(left);
    clipTop = truncateToInt32(top);
    // The clip rectangle includes its last column and row, hence the minus one. At a screenScale
    // of 2, a viewport of 0, 0, 320, 240 becomes 640 x 480 and clips to 0..639 and 0..479.
    clipRight = truncateToInt32(right) - 1;
    clipBottom = truncateToInt32(bottom) - 1;
    if (bufferMode == 0) {
        // The 2D layer draws through the frame rows: its clip rectangle stays on the frame.
        clipLeft = std::max(clipLeft, 0);
        clipTop = std::max(clipTop, 0);
        clipRight = std::min(clipRight, screenWidth - 1);
        clipBottom = std::min(clipBottom, std::min(screenHeight, frameRowCapacity) - 1);
    } else {
        // A buffer taller than the row tables is drawn in its top rows only.
        clipBottom = std::min(clipBottom, frameRowCapacity - 1);
    }
    // The viewport keeps the uncut edges. If it took the clamped ones, a viewport partly off the
    // frame would have its centre and scale moved.
    viewportLeft = left;
    viewportTop = top;
    viewportRight = right;
    viewportBottom = bottom;
    viewportHalfWidth = (right - left) * 0.5f;
    const float halfHeight = (bottom - top) * 0.5f;
    // Negative because screen y grows downwards while view y grows upwards.
    viewportNegHalfHeight = -halfHeight;
    viewportCentreX = left + viewportHalfWidth;
    viewportCentreY = top + halfHeight;
    if (bufferMode == 0 && isActive(APIDLLsetViewport)) {
        APIDLLsetViewport(left, top, right, bottom, nearDepth, farDepth);
    }
}

void CMini3D::getViewport(float* const left, float* const top, float* const right, float* const bottom) {
    // Undoes the scaling of setViewport, so the caller gets its own units back as long as
    // bufferMode and screenScale are the same as then. Null pointers are skipped.
    const float scale = bufferMode == 0 ? screenScale : 1.0f;
    if (left != nullptr) {
        *left = viewportLeft / scale;
    }
    if (top != nullptr) {
        *top = viewportTop / scale;
    }
    if (right != nullptr) {
        *right = viewportRight / scale;
    }
    if (bottom != nullptr) {
        *bottom = viewportBottom / scale;
    }
}

void CMini3D::setOrthographic(const int32_t flag) {
    orthographic = flag;
}

// The eye is the camera as seen from the model, still along world axes: camera (10, 0, 0) and
// model (4, 0, 0) give (6, 0, 0). A new camera position has no effect on the entry until this is
// called again.
void CMini3D::setModelPosition(const CVector& position) {
    SMatrixStackEntry& entry = currentEntry();
    entry.eye[0] = cameraPosition.x - position.x;
    entry.eye[1] = cameraPosition.y - position.y;
    entry.eye[2] = cameraPosition.z - position.z;
    computeMatrixEntry(entry);
}

void CMini3D::setModelPositionAt(const CVector& position) {
    setModelPosition(position);
}

void CMini3D::getEyeOffset(CVector& eye) {
    const SMatrixStackEntry& entry = currentEntry();
    eye.set(entry.eye[0], entry.eye[1], entry.eye[2]);
}

// Leaves the dirty flag alone: the new top equals the old one, so what the back end holds is as
// valid as before.
void CMini3D::pushMatrix() {
    const SMatrixStackEntry copy = currentEntry();
    pushEntry() = copy;
}

void CMini3D::pushMatrixCopy(const SMatrixStackEntry& entry) {
    // Copied first because entry may refer to the very slot the push is about to reuse.
    const SMatrixStackEntry copy = entry;
    SMatrixStackEntry& pushed = pushEntry();
    pushed = copy;
    computeMatrixEntry(pushed);
}

// Enters a model's space from the current one. The eye and the lights are multiplied by model, the
// rotation by its transpose. The transpose stands in for the inverse, so model must be a pure
// rotation without scale.
void CMini3D::pushTransform(const CMatrix& model, const CVector& position) {
    const SMatrixStackEntry& from = currentEntry();
    const float d[3] = {from.eye[0] - position.x, from.eye[1] - position.y, from.eye[2] - position.z};
    SMatrixStackEntry composed = from;
    // With the parent's eye at (5, 0, 0) and the model at (3, 0, 0), d is (2, 0, 0); a model
    // matrix whose first row is (0, 1, 0) turns that into an eye of (0, 2, 0).
    rowTimes(composed.eye, d, model.m);
    for (int light = 0; light < 3; ++light) {
        rowTimes(composed.lights[light], from.lights[light], model.m);
    }
    for (int j = 0; j < 3; ++j) {
        for (int k = 0; k < 3; ++k) {
            composed.rotation(j, k) = model.m[j] * from.rotation(0, k) + model.m[3 + j] * from.rotation(1, k) +
                                      model.m[6 + j] * from.rotation(2, k);
        }
    }
    // The push comes after the composition, since from must still be the parent while it is read.
    SMatrixStackEntry& pushed = pushEntry();
    pushed = composed;
    computeMatrixEntry(pushed);
}

void CMini3D::pushTransformAngles(const CVector& angles, const CVector& position) {
    CMatrix model;
    model.setAngles(angles);
    pushTransform(model, position);
}

// The offset is subtracted along the axes of the current entry, so rotation and lights carry over
// unchanged.
void CMini3D::pushTranslation(const CVector& position) {
    const SMatrixStackEntry copy = currentEntry();
    SMatrixStackEntry& pushed = pushEntry();
    pushed = copy;
    pushed.eye[0] -= position.x;
    pushed.eye[1] -= position.y;
    pushed.eye[2] -= position.z;
    computeMatrixEntry(pushed);
}

void CMini3D::popMatrix() {
    if (matrixDepth - 1 < 0) {
        FATAL_ERROR("Matrix underflow");
    }
    --matrixDepth;
    // The entry below was computed when it was set, so it needs no new computation, but the back
    // end may still hold the one just left.
    transformDirty = 1;
}

void CMini3D::popTranslation() {
    popMatrix();
}

// For callers that changed the entry through getMatrixEntry: rebuilds the translation rows and the
// unscaled matrix and marks the transform dirty.
void CMini3D::updateMatrix() {
    computeMatrixEntry(currentEntry());
}

// Points into the stack itself; after a push or pop it no longer refers to the current entry.
SMatrixStackEntry* CMini3D::getMatrixEntry() {
    return &currentEntry();
}

// Several matrix changes before one draw cost a single call to the back end, because they just set
// the flag.
void CMini3D::flushTransform() {
    if (transformDirty == 0) {
        return;
    }
    transformDirty = 0;
    if (isActive(APIDLLsetTransform)) {
        APIDLLsetTransform(&currentEntry(), projX, projY);
    }
}

void CMini3D::setLightVector(const CVector& direction, const float intensity, const int32_t light) {
    const float lengthSquared = direction.x * direction.x + direction.y * direction.y + direction.z * direction.z;
    const float k = lengthSquared > 0.0f ? intensity / std::sqrt(lengthSquared) : 0.0f;
    const float scaled[3] = {direction.x * k, direction.y * k, direction.z * k};
    if (isActive(APIDLLsetLightVector)) {
        APIDLLsetLightVector(scaled, intensity, light);
    }
    float* const slot = currentEntry().lights[lightSlot(light)];
    std::memcpy(slot, scaled, sizeof(scaled));
    transformDirty = 1;
}

// Splits the stored vector again: (0, 0.3, 0.4) gives direction (0, 0.6, 0.8) and intensity 0.5. A
// negative intensity comes back positive with the direction reversed. Either pointer may be null.
void CMini3D::getLightVector(CVector* const direction, float* const intensity, const int32_t light) {
    const float* const slot = currentEntry().lights[lightSlot(light)];
    const CVector stored{slot[0], slot[1], slot[2]};
    const float length = stored.length();
    if (direction != nullptr) {
        *direction = length != 0.0f ? stored * (1.0f / length) : stored;
    }
    if (intensity != nullptr) {
        *intensity = length;
    }
}

void CMini3D::updateObjectToWorld(const int32_t force) {
    // Without force the matrix is worked out for these three blend modes alone; in the others
    // objectToWorld keeps its last value.
    if (force == 0 && gMultiTextureBlendMode != 3 && gMultiTextureBlendMode != 4 && gMultiTextureBlendMode != 7) {
        return;
    }
    const SMatrixStackEntry& entry = currentEntry();
    float rotation[9];
    float translation[3];
    if (matrixDepth == 0) {
        const CMatrix identity = CMatrix{}.setIdentity();
        std::memcpy(rotation, identity.m, sizeof(rotation));
        // The eye is camera minus model position, so this subtraction gives the model position
        // back. The bottom entry counts as unrotated.
        translation[0] = cameraPosition.x - entry.eye[0];
        translation[1] = cameraPosition.y - entry.eye[1];
        translation[2] = cameraPosition.z - entry.eye[2];
    } else {
        CMatrix product;
        // An entry's rotation is the model part times the scaled camera rotation, so the camera's
        // inverse leaves the model part. The view translation goes back the same way and then
        // needs the camera position added.
        CMatrix::multiply(product, rotationOf(entry), cameraInverse);
        std::memcpy(rotation, product.m, sizeof(rotation));
        const float viewTranslation[3] = {entry.scaled[12], entry.scaled[13], entry.scaled[14]};
        rowTimes(translation, viewTranslation, cameraInverse.m);
        translation[0] += cameraPosition.x;
        translation[1] += cameraPosition.y;
        translation[2] += cameraPosition.z;
    }
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            objectToWorld[row * 4 + column] = rotation[row * 3 + column];
        }
        objectToWorld[row * 4 + 3] = 0.0f;
        // Row vectors are used throughout, so the translation sits in the last row, elements 12 to
        // 14.
        objectToWorld[12 + row] = translation[row];
    }
    objectToWorld[15] = 1.0f;
    if (APIDLLsetTransformO2W != nullptr) {
        APIDLLsetTransformO2W(objectToWorld);
    }
}

void CMini3D::setTransformW2L(const float* const worldToLight, const float a, const float b) {
    flushTransform();
    // Forced, because the product below needs the matrix of the current entry in whatever blend
    // mode is set.
    updateObjectToWorld(1);
    // Object to world comes first, as points multiply from the left. The result is kept for
    // getObjectToLight even when the back end has no such call.
    multiplyMatrix4(objectToLight, objectToWorld, worldToLight);
    if (APIDLLsetTransformW2L != nullptr) {
        APIDLLsetTransformW2L(objectToLight, a, b);
    }
}

const float* CMini3D::getObjectToLight() {
    return objectToLight;
}

// Derives everything that depends on eye and rotation, so it has to follow each change to them.
// The rotation must already carry the projection factors.
void CMini3D::computeMatrixEntry(SMatrixStackEntry& entry) {
    // Row 3 of the scaled matrix: T = -e R.
    for (int j = 0; j < 3; ++j) {
        entry.scaled[12 + j] =
            -(entry.eye[0] * entry.rotation(0, j) + entry.eye[1] * entry.rotation(1, j) + entry.eye[2] * entry.rotation(2, j));
    }
    entry.scaled[15] = 1.0f;
    for (int row = 0; row < 3; ++row) {
        // Takes the projection factors out again: with projY at 1.333 an element of 1.333 in
        // column 1 returns to 1.
        entry.unscaled[row * 4 + 0] = entry.rotation(row, 0) * projXInverse;
        entry.unscaled[row * 4 + 1] = entry.rotation(row, 1) * projYInverse;
        entry.unscaled[row * 4 + 2] = entry.rotation(row, 2);
        entry.unscaled[row * 4 + 3] = 0.0f;
    }
    for (int j = 0; j < 3; ++j) {
        // Reads the unscaled rows written just above, so it must come after them.
        entry.unscaled[12 + j] = -(entry.eye[0] * entry.unscaled[j] + entry.eye[1] * entry.unscaled[4 + j] +
                                   entry.eye[2] * entry.unscaled[8 + j]);
    }
    entry.unscaled[15] = 1.0f;
    transformDirty = 1;
}

void CMini3D::multiplyMatrix4(float* const out, const float* const a, const float* const b) {
    // Multiplied into a local array so that out may be a or b.
    float product[16];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            product[i * 4 + j] =
                a[i * 4] * b[j] + a[i * 4 + 1] * b[4 + j] + a[i * 4 + 2] * b[8 + j] + a[i * 4 + 3] * b[12 + j];
        }
    }
    std::memcpy(out, product, sizeof(product));
}

// Inverts by cofactors over the determinant. The matrix needs a non-zero determinant. All of m is
// read before out is written, so both may be the same array.
void CMini3D::invertMatrix4(float* const out, const float* const m) {
    float inverse[16];
    inverse[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
                 m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inverse[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
                 m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inverse[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
                 m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inverse[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
                  m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inverse[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
                 m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inverse[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
                 m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inverse[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
                 m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inverse[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
                  m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inverse[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
                 m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inverse[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
                 m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inverse[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
                  m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inverse[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
                  m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inverse[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
                 m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inverse[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
                 m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inverse[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
                  m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inverse[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
                  m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // Row 0 of m times the first column of the cofactors gives the determinant.
    const float determinant = m[0] * inverse[0] + m[1] * inverse[4] + m[2] * inverse[8] + m[3] * inverse[12];
    for (int i = 0; i < 16; ++i) {
        out[i] = inverse[i] / determinant;
    }
}
