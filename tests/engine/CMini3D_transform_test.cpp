// The 3D layer's transforms: viewports, clip rectangles, depth range, camera and model matrices.
#include "TestFolder.h"
#include "TestFrame.h"
#include "TestRenderers.h"
#include "engine/2d.h"
#include "engine/CMini3D.h"
#include "engine/texture.h"
#include "renderers/null/vyxnull.h"
#include "wincore/rendererBinding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Allows for float rounding; the cosine of a float quarter turn, for one, is not exactly zero.
constexpr float kTolerance = 1e-5f;

struct SPoint {
    // w is carried along so that expectPoint can verify that the matrix's last column leaves it at
    // exactly 1.
    float x, y, z, w;
};

// A model point through the entry's scaled view matrix (row vector times matrix).
SPoint toView(const SMatrixStackEntry& entry, const CVector& p) {
    // The matrix is stored row by row, with the translation in elements 12 to 14. The scaled
    // version already contains projX and projY, so callers must not apply them again.
    const float* const m = entry.scaled;
    return SPoint{p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
                  p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14], p.x * m[3] + p.y * m[7] + p.z * m[11] + m[15]};
}

// Screen position of a view point, as the viewport projects it.
void toScreen(const SPoint& v, float& sx, float& sy) {
    // Needs a point with z other than 0. The half height is negative because screen rows count
    // downwards: a view point with y = z lands on the top edge.
    sx = CMini3D::viewportCentreX + CMini3D::viewportHalfWidth * v.x / v.z;
    sy = CMini3D::viewportCentreY + CMini3D::viewportNegHalfHeight * v.y / v.z;
}

void expectPoint(const SPoint& actual, const float x, const float y, const float z) {
    EXPECT_NEAR(actual.x, x, kTolerance);
    EXPECT_NEAR(actual.y, y, kTolerance);
    EXPECT_NEAR(actual.z, z, kTolerance);
    EXPECT_EQ(actual.w, 1.0f);
}

// A 640 x 480 screen, the camera at the origin looking along +z, the back end drawing.
class CameraTest : public ::testing::Test {
protected:
    // The statics are set one by one because other tests may have changed them. The depth range
    // and zoom come before the viewport, which uses them, and the camera matrix comes after it to
    // take up the new projection factors. The final flush leaves transformDirty at 0, which
    // several tests rely on.
    void SetUp() override {
        ASSERT_EQ(bindNullRenderer(), 1);
        ASSERT_EQ(setRendererVideoMode(640, 480, 32, nullptr), 1);
        CMini3D::matrixDepth = 0;
        CMini3D::setCameraPosition(CVector{0.0f, 0.0f, 0.0f});
        CMini3D::setModelPosition(CVector{0.0f, 0.0f, 0.0f});
        CMini3D::setDepthRange(1.0f, 1600.0f);
        CMini3D::setZoom(18.0f);
        CMini3D::setViewport(0.0f, 0.0f, 640.0f, 480.0f);
        CMini3D::setCameraMatrix(CMatrix{}.setIdentity());
        gMultiTextureBlendMode = 0;
        CMini3D::flushTransform();
        vyxnull::clearCalls();
    }
    void TearDown() override {
        resetRendererBinding();
        // Covers a test that stopped between a push and its pop; the next one would otherwise
        // start on a deeper entry.
        CMini3D::matrixDepth = 0;
    }

    TestFrame frame{640, 480, 32};
};

TEST_F(CameraTest, FullScreenViewportProjectsTheAxisToTheCentre) {
    EXPECT_EQ(CMini3D::projectionScale, 1.0f) << "zoom 18 is scale 1";
    EXPECT_EQ(CMini3D::getProjectionScaleOver18(), 0.055555556f);
    EXPECT_EQ(CMini3D::projX, 1.0f);
    EXPECT_EQ(CMini3D::projY, 1.3333334f);
    float sx = 0.0f;
    float sy = 0.0f;
    toScreen(toView(*CMini3D::getMatrixEntry(), CVector{0.0f, 0.0f, 10.0f}), sx, sy);
    EXPECT_FLOAT_EQ(sx, 320.0f);
    EXPECT_FLOAT_EQ(sy, 240.0f);
    // Right and up in the world are right and up on the screen; the frustum's sides are x = +-z.
    toScreen(toView(*CMini3D::getMatrixEntry(), CVector{10.0f, 7.5f, 10.0f}), sx, sy);
    EXPECT_FLOAT_EQ(sx, 640.0f);
    EXPECT_NEAR(sy, 0.0f, 1e-3f);
}

// One viewport and projection scale, with the factors they should lead to. The edges are in
// pixels, right and bottom exclusive.
struct ViewportCase {
    const char* name;
    float left, top, right, bottom;
    float scale;
    float projX, projY;
};

class ProjectionFactorTest : public CameraTest, public ::testing::WithParamInterface<ViewportCase> {};

TEST_P(ProjectionFactorTest, FollowTheViewportShape) {
    const ViewportCase c = GetParam();
    CMini3D::setProjectionScale(c.scale);
    CMini3D::setViewport(c.left, c.top, c.right, c.bottom);
    // The stack entry takes up the new factors when the camera matrix is set again, so this has to
    // follow setViewport.
    CMini3D::setCameraMatrix(CMatrix{}.setIdentity());
    EXPECT_FLOAT_EQ(CMini3D::projX, c.projX);
    EXPECT_FLOAT_EQ(CMini3D::projY, c.projY);
    EXPECT_FLOAT_EQ(CMini3D::projXInverse, 1.0f / c.projX);
    const SMatrixStackEntry& entry = *CMini3D::getMatrixEntry();
    EXPECT_FLOAT_EQ(entry.rotation(0, 0), c.projX);
    EXPECT_FLOAT_EQ(entry.rotation(1, 1), c.projY);
    EXPECT_FLOAT_EQ(entry.unscaled[0], 1.0f) << "the unscaled matrix is the camera's own";
    EXPECT_FLOAT_EQ(entry.unscaled[5], 1.0f);
}

// For the tall viewport projY is 2 * 300 / 400 = 1.5, and for the square one both factors equal
// the scale. The letterbox has the same factors as the full screen although it is 360 rows high:
// 640 / 360 would give 1.78 and stretch the picture.
INSTANTIATE_TEST_SUITE_P(Viewports, ProjectionFactorTest,
                         ::testing::Values(ViewportCase{"FullScreen", 0, 0, 640, 480, 1.0f, 1.0f, 1.3333334f},
                                           ViewportCase{"Letterbox", 0, 60, 640, 420, 1.0f, 1.0f, 1.3333334f},
                                           ViewportCase{"TallerThanWide", 0, 0, 300, 400, 2.0f, 2.0f, 1.5f},
                                           ViewportCase{"Square", 10, 10, 110, 110, 0.5f, 0.5f, 0.5f}),
                         [](const ::testing::TestParamInfo<ViewportCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(CameraTest, ViewportSetsTheClipRectangleAndTheCentre) {
    CMini3D::setViewport(0.0f, 0.0f, 640.0f, 480.0f);
    EXPECT_EQ(clipLeft, 0);
    EXPECT_EQ(clipTop, 0);
    EXPECT_EQ(clipRight, 639);
    EXPECT_EQ(clipBottom, 479);
    // The clip rectangle is in whole pixels with inclusive ends, so 100.9 is cut to 100 and
    // becomes 99. The projection keeps the fractions: half the width is (100.9 - 10.7) / 2 = 45.1
    // and the centre is (10.7 + 100.9) / 2 = 55.8.
    CMini3D::setViewport(10.7f, 20.2f, 100.9f, 60.5f);
    EXPECT_EQ(clipLeft, 10);
    EXPECT_EQ(clipTop, 20);
    EXPECT_EQ(clipRight, 99);
    EXPECT_EQ(clipBottom, 59);
    EXPECT_FLOAT_EQ(CMini3D::viewportHalfWidth, 45.1f);
    EXPECT_FLOAT_EQ(CMini3D::viewportNegHalfHeight, -20.15f);
    EXPECT_FLOAT_EQ(CMini3D::viewportCentreX, 55.8f);
    EXPECT_FLOAT_EQ(CMini3D::viewportCentreY, 40.35f);
    float left = 0.0f;
    float bottom = 0.0f;
    // Null pointers are accepted for the edges a caller does not need.
    CMini3D::getViewport(&left, nullptr, nullptr, &bottom);
    EXPECT_EQ(left, 10.7f);
    EXPECT_EQ(bottom, 60.5f);
}

TEST_F(CameraTest, ClipRectangleNeverLeavesTheFrame) {
    // 1e20 does not fit an int, and converting such a float is undefined in C++, so the limits
    // have to be applied before the conversion.
    CMini3D::setViewport(-50.0f, -1e20f, 5000.0f, 1e20f);
    EXPECT_EQ(clipLeft, 0);
    EXPECT_EQ(clipTop, 0);
    EXPECT_EQ(clipRight, 639);
    EXPECT_EQ(clipBottom, 479);
}

TEST_F(CameraTest, DepthRangeReachesTheBackEndWithTheNextViewport) {
    // Only stored here; the back end learns the range as the last two values of the next
    // setViewport call.
    CMini3D::setDepthRange(0.25f, 2550.0f);
    EXPECT_THAT(vyxnull::calls(), ::testing::IsEmpty());
    CMini3D::setViewport(0.0f, 0.0f, 320.0f, 240.0f);
    EXPECT_THAT(vyxnull::calls(), ElementsAre("setViewport 0 0 320 240 0.25 2550"));
    CMini3D::bufferMode = 1;
    CMini3D::setViewport(0.0f, 0.0f, 63.0f, 63.0f);
    // Cleared by hand before the check, because the fixture does not reset it.
    CMini3D::bufferMode = 0;
    EXPECT_EQ(vyxnull::calls().size(), 1u) << "nothing goes to the back end in buffer mode";
}

// The angles read back after a round trip through the layer, hence the tolerance.
TEST_F(CameraTest, CameraMatrixKeepsItsAnglesAndInverse) {
    const CVector angles{0.3f, -1.2f, 0.1f};
    CMini3D::setCameraAngles(angles);
    CVector stored;
    CMini3D::getCameraAngles(stored);
    EXPECT_NEAR(stored.x, angles.x, kTolerance);
    EXPECT_NEAR(stored.y, angles.y, kTolerance);
    EXPECT_NEAR(stored.z, angles.z, kTolerance);
    // The inverse turns scaled view vectors back: R times its inverse is the identity.
    CMatrix scaled;
    for (int i = 0; i < 9; ++i) {
        // Copies the 3 x 3 part row by row. Its columns carry the projection factors, with projY
        // at 1.333 here, so a plain transpose would not be its inverse.
        scaled.m[i] = CMini3D::getMatrixEntry()->rotation(i / 3, i % 3);
    }
    CMatrix product;
    CMatrix::multiply(product, scaled, CMini3D::cameraInverse);
    for (int i = 0; i < 9; ++i) {
        // Indices 0, 4 and 8 are the diagonal of a 3 x 3 matrix.
        EXPECT_NEAR(product.m[i], i % 4 == 0 ? 1.0f : 0.0f, kTolerance) << i;
    }
}

// The eye offset is camera minus model: 1 - 5 = -4 across, 2 - 2 = 0 up and -10 - 0 = -10 in
// depth. The matrices hold its negative as their translation.
TEST_F(CameraTest, ModelPositionMovesTheEye) {
    CMini3D::setCameraPosition(CVector{1.0f, 2.0f, -10.0f});
    CMini3D::setModelPosition(CVector{5.0f, 2.0f, 0.0f});
    CVector eye;
    CMini3D::getEyeOffset(eye);
    EXPECT_EQ(eye.x, -4.0f);
    EXPECT_EQ(eye.z, -10.0f);
    // The model's origin sits 4 right of and 10 in front of the camera.
    expectPoint(toView(*CMini3D::getMatrixEntry(), CVector{0.0f, 0.0f, 0.0f}), 4.0f, 0.0f, 10.0f);
    const float* const unscaled = CMini3D::getMatrixEntry()->unscaled;
    EXPECT_FLOAT_EQ(unscaled[12], 4.0f);
    EXPECT_FLOAT_EQ(unscaled[14], 10.0f);
    EXPECT_EQ(unscaled[15], 1.0f);
}

TEST_F(CameraTest, PushedTransformPlacesTheModelInTheWorld) {
    CMini3D::setCameraPosition(CVector{0.0f, 0.0f, -10.0f});
    CMini3D::setModelPosition(CVector{0.0f, 0.0f, 0.0f});
    // Set before the push, which turns the lights into the model's coordinates along with the eye.
    // The length of the stored vector stays at the intensity, 0.5.
    CMini3D::setLightVector(CVector{0.0f, 0.0f, 1.0f}, 0.5f, 1);
    // Turned a quarter to the right: the model's x axis points along world -z, its z axis along +x.
    CMini3D::pushTransformAngles(CVector{0.0f, std::numbers::pi_v<float> / 2.0f, 0.0f}, CVector{5.0f, 0.0f, 0.0f});
    EXPECT_EQ(CMini3D::matrixDepth, 1);
    const SMatrixStackEntry& entry = *CMini3D::getMatrixEntry();
    // Model (1, 0, 0) is world (5, 0, -1): 5 right of and 9 in front of the camera.
    expectPoint(toView(entry, CVector{1.0f, 0.0f, 0.0f}), 5.0f, 0.0f, 9.0f * 1.0f);
    // Model (0, 2, 3) is world (8, 2, 0); y is scaled by projY.
    expectPoint(toView(entry, CVector{0.0f, 2.0f, 3.0f}), 8.0f, 2.0f * 1.3333334f, 10.0f);
    // The light along world +z runs along the model's -x.
    EXPECT_NEAR(entry.lights[1][0], -0.5f, kTolerance);
    EXPECT_NEAR(entry.lights[1][2], 0.0f, kTolerance);
    // The eye in model coordinates: world (0, 0, -10) is model (10, 0, -5).
    EXPECT_NEAR(entry.eye[0], 10.0f, kTolerance);
    EXPECT_NEAR(entry.eye[2], -5.0f, kTolerance);
    CMini3D::popMatrix();
}

TEST_F(CameraTest, PushedTranslationAndCopyKeepTheRotation) {
    CMini3D::setCameraPosition(CVector{0.0f, 0.0f, -10.0f});
    CMini3D::setModelPosition(CVector{0.0f, 0.0f, 0.0f});
    CMini3D::pushTranslation(CVector{1.0f, 2.0f, 3.0f});
    // Depth is 3 from the translation plus 10 from the camera standing at z = -10.
    expectPoint(toView(*CMini3D::getMatrixEntry(), CVector{0.0f, 0.0f, 0.0f}), 1.0f, 2.0f * 1.3333334f, 13.0f);
    // Copied by value, because the entry stops being the current one once the translation is
    // popped.
    const SMatrixStackEntry translated = *CMini3D::getMatrixEntry();
    CMini3D::popTranslation();
    CMini3D::pushMatrixCopy(translated);
    EXPECT_EQ(std::memcmp(CMini3D::getMatrixEntry(), &translated, sizeof(translated)), 0);
    CMini3D::popMatrix();
}

TEST_F(CameraTest, FourPushesFitAndFourPopsReturnToTheBase) {
    // Must exist before the EXPECT_EXIT checks below, which run code that ends the process.
    const DeathTestFolder inFolder;
    const SMatrixStackEntry base = *CMini3D::getMatrixEntry();
    for (int i = 0; i < kMaxMatrixDepth; ++i) {
        CMini3D::pushTranslation(CVector{1.0f, 0.0f, 0.0f});
    }
    EXPECT_EQ(CMini3D::matrixDepth, 4);
    // The fifth push ends a child process, so the depth here is still 4 and the pops that follow
    // balance the pushes.
    EXPECT_EXIT(CMini3D::pushMatrix(), ::testing::ExitedWithCode(1), HasSubstr("Matrix overflow"));
    for (int i = 0; i < kMaxMatrixDepth; ++i) {
        CMini3D::popMatrix();
    }
    // Byte for byte: pushing and popping must not alter the entry below.
    EXPECT_EQ(std::memcmp(CMini3D::getMatrixEntry(), &base, sizeof(base)), 0);
    EXPECT_EXIT(CMini3D::popMatrix(), ::testing::ExitedWithCode(1), HasSubstr("Matrix underflow"));
}

// A pushed entry starts as a copy of the one below, so there is nothing new to send. A pop brings
// back a different entry, which the back end has to be given again.
TEST_F(CameraTest, PushKeepsTheDirtyFlagAndPopSetsIt) {
    CMini3D::pushMatrix();
    EXPECT_EQ(CMini3D::transformDirty, 0);
    CMini3D::popMatrix();
    EXPECT_EQ(CMini3D::transformDirty, 1);
}

TEST_F(CameraTest, TransformIsSentOncePerChange) {
    // Moving the model marks the transform as changed; the fixture had left it flushed.
    CMini3D::setModelPosition(CVector{0.0f, 0.0f, 5.0f});
    CMini3D::flushTransform();
    CMini3D::flushTransform();
    EXPECT_THAT(vyxnull::calls(), ElementsAre("setTransform 1 1.33333"));
    const vyxnull::SRenderState& sent = vyxnull::renderState();
    EXPECT_EQ(std::memcmp(&sent.transform, CMini3D::getMatrixEntry(), sizeof(SMatrixStackEntry)), 0)
        << "the whole entry reaches the back end";
    hardwareActive = 0;
    // Marks a change while the back end is not drawing, to show that the flush still clears the
    // mark but adds no call.
    CMini3D::updateMatrix();
    CMini3D::flushTransform();
    EXPECT_EQ(CMini3D::transformDirty, 0) << "cleared even when nothing is sent";
    EXPECT_EQ(vyxnull::calls().size(), 1u);
}

TEST_F(CameraTest, LightVectorsAreStoredScaledByIntensity) {
    // (0, 3, 4) has length 5, so it is stored as (0, 0.6, 0.8) * 2 = (0, 1.2, 1.6). getLightVector
    // separates the two again: the length is the intensity and the rest the direction.
    CMini3D::setLightVector(CVector{0.0f, 3.0f, 4.0f}, 2.0f, 0);
    const float* const light = CMini3D::getMatrixEntry()->lights[0];
    EXPECT_FLOAT_EQ(light[1], 1.2f);
    EXPECT_FLOAT_EQ(light[2], 1.6f);
    CVector direction;
    float intensity = 0.0f;
    CMini3D::getLightVector(&direction, &intensity, 0);
    EXPECT_FLOAT_EQ(direction.y, 0.6f);
    EXPECT_FLOAT_EQ(intensity, 2.0f);
    // The lights are part of the matrix entry, so changing one means the entry has to be sent
    // again.
    EXPECT_EQ(CMini3D::transformDirty, 1);

    // Light 5 lands in slot 2, as for the light colours. A direction of length 0 must not be
    // divided by its length; it is stored as zeros, and so the intensity reads back as 0 and not
    // as the 1 passed in.
    CMini3D::setLightVector(CVector{0.0f, 0.0f, 0.0f}, 1.0f, 5);
    const float* const zero = CMini3D::getMatrixEntry()->lights[2];
    EXPECT_EQ(zero[0], 0.0f);
    EXPECT_EQ(zero[2], 0.0f);
    CMini3D::getLightVector(&direction, &intensity, 2);
    EXPECT_EQ(intensity, 0.0f);
}

TEST_F(CameraTest, ObjectToWorldOnlyForProjectedBlendModesUnlessForced) {
    CMini3D::updateObjectToWorld(0);
    EXPECT_THAT(vyxnull::calls(), ::testing::IsEmpty());
    gMultiTextureBlendMode = 7;
    CMini3D::updateObjectToWorld(0);
    EXPECT_THAT(vyxnull::calls(), ElementsAre("setTransformO2W"));
    // A global that the next test's checks depend on, so it goes back to 0.
    gMultiTextureBlendMode = 0;
}

TEST_F(CameraTest, ObjectToWorldMapsModelPointsToTheWorld) {
    CMini3D::setCameraPosition(CVector{1.0f, 0.0f, -10.0f});
    CMini3D::setModelPosition(CVector{2.0f, 3.0f, 4.0f});
    CMini3D::updateObjectToWorld(1);
    const float* const base = vyxnull::renderState().objectToWorld;
    EXPECT_EQ(base[0], 1.0f);
    // Elements 12 to 14 are the model's world position. The camera at (1, 0, -10) must not show up
    // in them.
    EXPECT_EQ(base[12], 2.0f);
    EXPECT_EQ(base[13], 3.0f);
    EXPECT_EQ(base[14], 4.0f);

    CMini3D::setModelPosition(CVector{0.0f, 0.0f, 0.0f});
    CMini3D::pushTransformAngles(CVector{0.0f, std::numbers::pi_v<float> / 2.0f, 0.0f}, CVector{5.0f, 0.0f, 0.0f});
    CMini3D::updateObjectToWorld(1);
    const float* const m = vyxnull::renderState().objectToWorld;
    // Model (1, 0, 0) is world (5, 0, -1).
    EXPECT_NEAR(m[0] + m[12], 5.0f, kTolerance);
    EXPECT_NEAR(m[1] + m[13], 0.0f, kTolerance);
    EXPECT_NEAR(m[2] + m[14], -1.0f, kTolerance);
    EXPECT_EQ(m[3], 0.0f);
    EXPECT_EQ(m[15], 1.0f);
    CMini3D::popMatrix();
}

// The product is object to world times world to light. The model's x = 2 is doubled to 4, and y is
// 0 * 2 + 7 = 7. The log shows that the pending transform and the object matrix go out before the
// light's matrix.
TEST_F(CameraTest, ObjectToLightComposesWithTheWorldToLightMatrix) {
    CMini3D::setModelPosition(CVector{2.0f, 0.0f, 0.0f});
    float worldToLight[16] = {};
    worldToLight[0] = 2.0f;
    worldToLight[5] = 2.0f;
    worldToLight[10] = 2.0f;
    worldToLight[13] = 7.0f;
    worldToLight[15] = 1.0f;
    vyxnull::clearCalls();
    CMini3D::setTransformW2L(worldToLight, 0.5f, 9.0f);
    EXPECT_THAT(vyxnull::calls(), ElementsAre("setTransform 1 1.33333", "setTransformO2W", "setTransformW2L 0.5 9"));
    const float* const objectToLight = CMini3D::getObjectToLight();
    EXPECT_EQ(objectToLight[0], 2.0f);
    EXPECT_EQ(objectToLight[12], 4.0f) << "the model at x = 2, doubled";
    EXPECT_EQ(objectToLight[13], 7.0f);
    EXPECT_EQ(vyxnull::renderState().objectToLight[12], 4.0f);
}

TEST(Matrix4Test, ProductAndInverse) {
    // Scales by 2, 3 and 4 and then moves by (1, 2, 3). The inverse therefore starts with 1 / 2,
    // and its x translation is -1 * 0.5 = -0.5.
    const float a[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1};
    float inverse[16];
    CMini3D::invertMatrix4(inverse, a);
    float product[16];
    CMini3D::multiplyMatrix4(product, a, inverse);
    for (int i = 0; i < 16; ++i) {
        // Indices 0, 5, 10 and 15 are the diagonal.
        EXPECT_NEAR(product[i], i % 5 == 0 ? 1.0f : 0.0f, kTolerance) << i;
    }
    EXPECT_FLOAT_EQ(inverse[0], 0.5f);
    EXPECT_FLOAT_EQ(inverse[12], -0.5f);
    const float b[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float inPlace[16];
    std::memcpy(inPlace, b, sizeof(b));
    // The result overwrites the first operand, so multiplyMatrix4 must not read elements it has
    // already replaced. Row 1 of b is -1 times row 0 of a, which gives -2 at index 4.
    CMini3D::multiplyMatrix4(inPlace, inPlace, a);
    EXPECT_FLOAT_EQ(inPlace[1], 3.0f) << "row 0 of b picks row 1 of a";
    EXPECT_FLOAT_EQ(inPlace[4], -2.0f);
}

}  // namespace
