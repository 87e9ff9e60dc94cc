// Model collision: every query kind against meshes, model parts and boxes.
#include "TestModels.h"
#include "TestRenderers.h"
#include "core/world/modelCollision.h"
#include "core/world/setcolid.h"
#include "engine/C3DModel.h"
#include "engine/CMini3D.h"
#include "engine/texture.h"
#include "support/CInStreamMemory.h"
#include "tools/models/modelwriter.h"
#include "wincore/rendererBinding.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using modelwriter::SMeshDesc;
using modelwriter::SModelDesc;

// Writes small models with the model writer, reads them back through the binary loader and runs
// collision queries of each shape kind against a single mesh, a whole model and a box. Most
// targets lie in the plane z = kDepth and face -z, so one helper can aim a query at (x, y) and the
// expected answers stay the same from kind to kind. The query object carries the results as well
// as the shape: its fraction is the limit that a later contact has to beat, so a fresh query is
// built wherever an earlier hit would get in the way.
constexpr float kDepth = 5.0f;
// Queries here travel towards +z, so the normal expected of a hit points back against them.
const CVector kFacing{0.0f, 0.0f, -1.0f};

// The tolerance applies to each axis by itself, not to the distance between the two vectors.
void expectVector(const CVector& got, const CVector& want, const std::string& what, const float eps = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, eps) << what << " x";
    EXPECT_NEAR(got.y, want.y, eps) << what << " y";
    EXPECT_NEAR(got.z, want.z, eps) << what << " z";
}

// The writer's square in z = kDepth facing -z, moved along x, kept as vertex lists.
SMeshDesc square(const float half, const float x, const int32_t frames = 1) {
    SMeshDesc mesh = modelwriter::quadMesh(half, kDepth, "white");
    // A mesh without this flag loads with null vertices and cannot be hit, as the test of drawing
    // meshes below shows.
    mesh.isCollision = 1;
    for (auto& v : mesh.frames[0]) {
        v.x += x;
    }
    for (int32_t f = 1; f < frames; ++f) {
        // Each frame is copied from frame 0 and not from the one before, so the shifts do not add
        // up: frame 1 lies at +100, frame 2 at +200.
        mesh.frames.push_back(mesh.frames[0]);
        for (auto& v : mesh.frames.back()) {
            v.x += 100.0f * static_cast<float>(f);
        }
    }
    return mesh;
}

// cells x cells squares of the same winding: 2 cells^2 triangles over -half..half.
SMeshDesc grid(const int32_t cells, const float half) {
    SMeshDesc mesh;
    mesh.isCollision = 1;
    mesh.material.baseTexture = "white";
    std::vector<modelwriter::SVertexDesc> vertices;
    // For 50 cells over a half size of 10 the step is 20 / 50 = 0.4.
    const float step = 2.0f * half / static_cast<float>(cells);
    for (int32_t i = 0; i <= cells; ++i) {
        for (int32_t j = 0; j <= cells; ++j) {
            vertices.push_back({-half + step * static_cast<float>(i), -half + step * static_cast<float>(j), kDepth, 0,
                                0, -1, 0, 0});
        }
    }
    mesh.frames.push_back(vertices);
    // Vertices were pushed with j running fastest, cells + 1 to a column, so with 50 cells at(1,
    // 0) is 51. Changing the loop order above means changing this too.
    const auto at = [&](const int32_t i, const int32_t j) { return i * (cells + 1) + j; };
    for (int32_t i = 0; i < cells; ++i) {
        for (int32_t j = 0; j < cells; ++j) {
            // Both triangles share the diagonal from (i, j) to (i + 1, j + 1). The corner order
            // gives a normal along -z: the edges (0, 1, 0) and (1, 0, 0) have the cross product
            // (0, 0, -1). Swapping two corners would turn the face away from the queries.
            mesh.faces.push_back({at(i, j), at(i, j + 1), at(i + 1, j + 1)});
            mesh.faces.push_back({at(i, j), at(i + 1, j + 1), at(i + 1, j)});
        }
    }
    return mesh;
}

// A query of each kind aimed at (x, y) on the plane z = kDepth from its front; all but the static
// face list reach it halfway.
CCollisionInfo aimedQuery(const int32_t kind, const float x, const float y) {
    const float z = kDepth;
    CCollisionInfo query;
    switch (kind) {
        case kShapeSegment:
            // Four units long with the plane in its middle, hence the fraction 0.5.
            query.setSegment(CVector{x, y, z - 2}, CVector{x, y, z + 2});
            break;
        case kShapeSphere:
            // Nothing moves here: the centre stands 0.5 from the plane with radius 1, and the
            // reported fraction is 0.5.
            query.setSphere(CVector{x, y, z - 0.5f}, 1.0f);
            break;
        case kShapeFaceList:
            // This kind is filled in by hand: one triangle, 2 in front of the plane, moving 4
            // along z. prepareFaces comes last, once the vertices, the face and the motion are all
            // in place.
            query.shape = kShapeFaceList;
            query.vertexCount = 3;
            query.vertices[0] = {x, y, z - 2};
            query.vertices[1] = {x + 0.2f, y, z - 2};
            query.vertices[2] = {x, y + 0.2f, z - 2};
            query.faceCount = 1;
            query.faces[0].index[0] = 0, query.faces[0].index[1] = 1, query.faces[0].index[2] = 2;
            query.faceMotion = {0, 0, 4};
            query.prepareFaces();
            break;
        case kShapeMovingSphere:
            // The radius counts towards the reach: the front of the sphere starts at z - 2, so 2
            // of the 4 units of travel bring it to the plane.
            query.setMovingSphere(CVector{x, y, z - 3}, 1.0f, CVector{0, 0, 4});
            break;
        case kShapeArc:
            query.setArc(CVector{x, y, z - 2}, CVector{0, 0, 4}, CVector{0, 0, 0}, 1.0f);
            break;
        case kShapeCapsule:
            // The axis starts 2 away with radius 0.5, leaving a gap of 1.5, which is half of the 3
            // units of travel.
            query.setMovingCapsule(CVector{x - 0.3f, y, z - 2}, CVector{x + 0.3f, y, z - 2}, 0.5f, CVector{0, 0, 3});
            break;
        case kShapeStaticFaceList:
            // The triangle already cuts through the plane, with one corner before it and two
            // behind, so there is a hit but no moment of contact to check.
            query.setTriangle(CVector{x, y, z - 1}, CVector{x + 0.2f, y, z + 1}, CVector{x, y + 0.2f, z + 1});
            break;
        default:
            break;
    }
    return query;
}

// The contact point each kind reports at (x, y); kinds 3 and 7 report none.
bool reportsPoint(const int32_t kind) {
    return kind != kShapeFaceList && kind != kShapeStaticFaceList;
}

CVector expectedPoint(const int32_t kind, const float x, const float y) {
    // The capsule's axis is parallel to the plane, so its whole length touches at once; the point
    // expected is the one at its first end, 0.3 to the left of the aim.
    return kind == kShapeCapsule ? CVector{x - 0.3f, y, kDepth} : CVector{x, y, kDepth};
}

// Gives each test a bound null renderer and a texture cache holding "white", the texture that the
// meshes name. TearDown goes the other way round, so the textures are dropped while the renderer
// is still bound.
class ModelCollision : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(bindNullRenderer(), 1);
        hardwareActive = 1;
        initTextureCache(16);
        addColourTexture("white", 0xFFFFFFFF);
        CMini3D::resetState();
    }
    void TearDown() override {
        killTextureCache();
        hardwareActive = 0;
        resetRendererBinding();
    }

    static std::unique_ptr<C3DModel> load(const SModelDesc& desc) {
        const std::string bytes = modelwriter::smbBinary(desc);
        // The stream is given a pointer into bytes, which stays alive as a local until loading is
        // done.
        CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
        auto model = std::make_unique<C3DModel>();
        model->loadBinary(&in);
        // What C3DModel::load does after reading.
        model->computeBounds();
        return model;
    }
    static SModelDesc parts(const std::vector<SMeshDesc>& meshes) {
        SModelDesc desc;
        for (size_t i = 0; i < meshes.size(); ++i) {
            // Parts keep the order of the list, which lets tests compare hitModelPart with a
            // position in it.
            desc.parts.push_back({"part" + std::to_string(i), 1, meshes[i]});
        }
        return desc;
    }
};

TEST_F(ModelCollision, EveryKindHitsAMeshAModelPartAndABox) {
    const auto mesh = load(parts({square(2.0f, 0.0f)}));
    const auto threeParts = load(parts({square(2.0f, -6.0f), square(2.0f, 0.0f), square(2.0f, 6.0f)}));
    ASSERT_EQ(threeParts->partCount, 3);
    const CBoundingBox3D box{{5, -1, kDepth}, {7, 1, kDepth + 2}};
    // The loop counts through the kinds by value, so it relies on their being consecutive; a kind
    // added between these two also needs a case in aimedQuery.
    for (int32_t kind = kShapeSegment; kind <= kShapeStaticFaceList; ++kind) {
        const std::string what = "kind " + std::to_string(kind);
        // -1 stands for no fraction to check, as the static face list has no motion to measure
        // along.
        const float wantFraction = kind == kShapeStaticFaceList ? -1.0f : 0.5f;
        const auto common = [&](const CCollisionInfo& query, const std::string& target, const CVector& at) {
            if (wantFraction >= 0.0f) {
                EXPECT_NEAR(query.fraction, wantFraction, 1e-4f) << what << target;
            }
            // A resting sphere gets a normal from a mesh or model, but a zero one from a box.
            const bool staticSphereOnBox = kind == kShapeSphere && target == " box";
            expectVector(query.hitNormal, staticSphereOnBox ? CVector{0, 0, 0} : kFacing, what + target + " normal");
            if (reportsPoint(kind)) {
                expectVector(query.hitPoint, expectedPoint(kind, at.x, at.y), what + target + " point");
            }
            // hitFace is an index into the query's own faces. The two face list kinds carry a
            // single face, so it is 0; the others have none and report -1.
            EXPECT_EQ(query.hitFace, kind == kShapeFaceList || kind == kShapeStaticFaceList ? 0 : -1) << what << target;
        };

        CCollisionInfo onMesh = aimedQuery(kind, 0.5f, -0.8f);
        ASSERT_TRUE(onMesh.collideSimpleModel(*mesh->parts[0])) << what;
        common(onMesh, " mesh", CVector{0.5f, -0.8f, 0});
        EXPECT_GE(onMesh.hitTriangle, 0) << what;
        EXPECT_LE(onMesh.hitTriangle, 1) << what;
        EXPECT_NEAR(onMesh.hitTriangleVerts[0].z, kDepth, 1e-5f) << what;

        // x = 6.5 falls only in the third square, which spans 4 to 8; the others end at -4 and 2.
        CCollisionInfo onModel = aimedQuery(kind, 6.5f, -0.8f);
        ASSERT_TRUE(onModel.collideModel(*threeParts)) << what;
        common(onModel, " model", CVector{6.5f, -0.8f, 0});
        EXPECT_EQ(onModel.hitModelPart, 2) << what << ": the third part";
        EXPECT_GE(onModel.hitTriangle, 0) << what;
        EXPECT_LE(onModel.hitTriangle, 1) << what << ": the index within the part";
        EXPECT_GE(onModel.hitTriangleVerts[0].x, 4.0f) << what;

        CCollisionInfo onBox = aimedQuery(kind, 6.5f, -0.8f);
        // A marker value that no target contains: if it is still there after the hit, the box was
        // answered without writing a triangle.
        const CVector untouched{-9, -9, -9};
        onBox.hitTriangleVerts[0] = untouched;
        ASSERT_TRUE(onBox.collideBox(box)) << what;
        common(onBox, " box", CVector{6.5f, -0.8f, 0});
        // Even the kinds that go through the box's triangles report no triangle index for a box.
        EXPECT_EQ(onBox.hitTriangle, -1) << what;
        if (kind == kShapeSegment || kind == kShapeSphere) {
            expectVector(onBox.hitTriangleVerts[0], untouched, what + ": answered without triangles");
        } else {
            EXPECT_NEAR(onBox.hitTriangleVerts[0].z, kDepth, 1e-5f) << what << ": a z-minimum triangle";
        }

        // Beside every target.
        CCollisionInfo beside = aimedQuery(kind, 0.5f, 9.0f);
        // y = 9 is far above the squares, which end at 2, and the box, which ends at 1.
        EXPECT_FALSE(beside.collideSimpleModel(*mesh->parts[0])) << what;
        EXPECT_FALSE(beside.collideModel(*threeParts)) << what;
        EXPECT_FALSE(beside.collideBox(box)) << what;
    }
}

TEST_F(ModelCollision, TheEarliestPartOrTheFirstHitWithStopAtFirstHit) {
    // Parts at depths 5, 4 and 6 (all squares around x = 0): the second is met first.
    SMeshDesc nearer = square(2.0f, 0.0f);
    for (auto& v : nearer.frames[0]) {
        v.z -= 1.0f;
    }
    SMeshDesc farther = square(2.0f, 0.0f);
    for (auto& v : farther.frames[0]) {
        v.z += 1.0f;
    }
    const auto model = load(parts({square(2.0f, 0.0f), nearer, farther}));
    CCollisionInfo earliest;
    // Over a length of 10 the planes at 5, 4 and 6 are met at fractions 0.5, 0.4 and 0.6.
    earliest.setSegment(CVector{0.5f, 0.5f, 0}, CVector{0.5f, 0.5f, 10});
    ASSERT_TRUE(earliest.collideModel(*model));
    EXPECT_EQ(earliest.hitModelPart, 1);
    EXPECT_NEAR(earliest.fraction, 0.4f, 1e-5f);

    CCollisionInfo first;
    first.stopAtFirstHit = true;
    first.setSegment(CVector{0.5f, 0.5f, 0}, CVector{0.5f, 0.5f, 10});
    ASSERT_TRUE(first.collideModel(*model));
    EXPECT_EQ(first.hitModelPart, 0) << "the first hit, not the earliest";
    EXPECT_NEAR(first.fraction, 0.5f, 1e-5f);

    // Within one mesh: the list's first hit triangle.
    SMeshDesc stacked = square(2.0f, 0.0f);
    // The nearer square's vertices follow the first four, so its faces use numbers 4 to 7 and
    // become triangles 2 and 3.
    for (const auto& v : nearer.frames[0]) {
        stacked.frames[0].push_back(v);
    }
    stacked.faces.push_back({4, 7, 6});
    stacked.faces.push_back({4, 6, 5});
    const auto two = load(parts({stacked}));
    CCollisionInfo firstOfMesh;
    firstOfMesh.stopAtFirstHit = true;
    firstOfMesh.setSegment(CVector{-0.5f, 0.5f, 0}, CVector{-0.5f, 0.5f, 10});
    ASSERT_TRUE(firstOfMesh.collideSimpleModel(*two->parts[0]));
    // Triangles 0 and 1 make up the square at depth 5; either half will do, as long as the nearer
    // square listed after it is not reached.
    EXPECT_LE(firstOfMesh.hitTriangle, 1);
    CCollisionInfo earliestOfMesh;
    earliestOfMesh.setSegment(CVector{-0.5f, 0.5f, 0}, CVector{-0.5f, 0.5f, 10});
    ASSERT_TRUE(earliestOfMesh.collideSimpleModel(*two->parts[0]));
    EXPECT_GE(earliestOfMesh.hitTriangle, 2);
    EXPECT_NEAR(earliestOfMesh.fraction, 0.4f, 1e-5f);
}

TEST_F(ModelCollision, OnlyFrameZeroAndOnlyMeshesWithVertexLists) {
    // Frame 1 lies 100 further along x; only frame 0 is ever tested.
    const auto moving = load(parts({square(2.0f, 0.0f, 2)}));
    ASSERT_EQ(moving->parts[0]->frameCount, 2);
    // Frame 1 covers x from 98 to 102, so this segment would hit if that frame were tested.
    CCollisionInfo atFrameOne = aimedQuery(kShapeSegment, 100.5f, 0.5f);
    EXPECT_FALSE(atFrameOne.collideSimpleModel(*moving->parts[0]));
    CCollisionInfo atFrameZero = aimedQuery(kShapeSegment, 0.5f, 0.5f);
    EXPECT_TRUE(atFrameZero.collideSimpleModel(*moving->parts[0]));

    // A drawing mesh keeps a render packet in place of its vertices: nothing to hit.
    SMeshDesc packet = square(2.0f, 0.0f);
    packet.isCollision = 0;
    const auto drawn = load(parts({packet}));
    ASSERT_EQ(drawn->parts[0]->vertices, nullptr);
    CCollisionInfo query = aimedQuery(kShapeSegment, 0.5f, 0.5f);
    EXPECT_FALSE(query.collideSimpleModel(*drawn->parts[0]));
    EXPECT_FALSE(query.collideModel(*drawn));
    C3DModel empty;
    EXPECT_FALSE(query.collideModel(empty));
}

TEST_F(ModelCollision, BoxAnswers) {
    const CBoundingBox3D box{{-1, -1, -1}, {1, 1, 1}};
    // A segment starting inside hits at 0 against its direction.
    CCollisionInfo inside;
    inside.setSegment(CVector{0, 0, 0}, CVector{0, 4, 0});
    ASSERT_TRUE(inside.collideBox(box));
    EXPECT_EQ(inside.fraction, 0.0f);
    expectVector(inside.hitNormal, CVector{0, -1, 0}, "against the direction");
    // A segment entering through x max.
    CCollisionInfo side;
    // From x = 3 to -1 is 4 units, and the face at x = 1 is 2 along: 2 / 4 = 0.5.
    side.setSegment(CVector{3, 0.5f, 0}, CVector{-1, 0.5f, 0});
    ASSERT_TRUE(side.collideBox(box));
    EXPECT_NEAR(side.fraction, 0.5f, 1e-6f);
    expectVector(side.hitNormal, CVector{1, 0, 0}, "x max");
    expectVector(side.hitPoint, CVector{1, 0.5f, 0}, "entry point");
    CCollisionInfo tooShort;
    // Ends at x = 1.5, half a unit short of the face.
    tooShort.setSegment(CVector{3, 0.5f, 0}, CVector{1.5f, 0.5f, 0});
    EXPECT_FALSE(tooShort.collideBox(box));

    // A static sphere touching at exactly the current fraction does not replace the hit.
    CCollisionInfo sphere;
    sphere.setSphere(CVector{0, 1.5f, 0}, 1.0f);
    // Sets the limit to beat. The sphere is 0.5 from the box's top, which equals the limit and so
    // is refused; the limit of 0.6 further down lets the same contact through.
    sphere.resetResults(0.5f);
    // A marker showing that a refused contact leaves the earlier results alone.
    sphere.hitTriangle = 4;
    EXPECT_FALSE(sphere.collideBox(box));
    EXPECT_EQ(sphere.hitTriangle, 4);
    sphere.resetResults(0.6f);
    ASSERT_TRUE(sphere.collideBox(box));
    EXPECT_NEAR(sphere.fraction, 0.5f, 1e-6f);
    expectVector(sphere.hitNormal, CVector{0, 0, 0}, "no normal");
    expectVector(sphere.hitPoint, CVector{0, 1, 0}, "the clamped centre");
    // Radius 0 inside the box: the plain distance, 0.
    CCollisionInfo point;
    point.setSphere(CVector{0.5f, 0, 0}, 0.0f);
    ASSERT_TRUE(point.collideBox(box));
    EXPECT_EQ(point.fraction, 0.0f);

    // The twelve triangles are all tried whatever stopAtFirstHit says: a moving sphere meeting
    // the box's edge between the x max and y max faces ends at its earliest contact.
    for (const bool stop : {false, true}) {
        CCollisionInfo moving;
        moving.stopAtFirstHit = stop;
        // The path runs down the diagonal, so the sphere meets the edge before either face and the
        // normal lies halfway between the two. At the expected t, about 0.41, the centre is near
        // (1.35, 1.35).
        moving.setMovingSphere(CVector{3, 3, 0}, 0.5f, CVector{-4, -4, 0});
        ASSERT_TRUE(moving.collideBox(box)) << stop;
        // The centre reaches distance 0.5 from the edge (1, 1, z) at t = (2 - 0.5 / sqrt 2) / 4.
        EXPECT_NEAR(moving.fraction, (2.0f - 0.5f / std::sqrt(2.0f)) / 4.0f, 1e-4f) << stop;
        expectVector(moving.hitNormal, CVector{std::sqrt(0.5f), std::sqrt(0.5f), 0}, "diagonal");
        EXPECT_EQ(moving.hitTriangle, -1);
    }
    // Kinds outside the table hit nothing.
    CCollisionInfo none;
    // A query that was given no shape is such a kind.
    EXPECT_FALSE(none.collideBox(box));
}

TEST(BoxTriangles, WoundOutwardInTheirOrder) {
    const CBoundingBox3D box{{-1, -2, -3}, {1, 2, 3}};
    // Two triangles share each entry, picked by i / 2: triangles 0 and 1 belong to x min, 8 and 9
    // to z min.
    const CVector outward[6] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    for (int32_t i = 0; i < 12; ++i) {
        CVector c[3];
        for (int32_t k = 0; k < 3; ++k) {
            box.getCorner(c[k], kBoxTriangleCorners[i][k]);
        }
        SCollisionTriangle t{{c[0].x, c[0].y, c[0].z, 0}, {c[1].x, c[1].y, c[1].z, 0}, {c[2].x, c[2].y, c[2].z, 0}};
        // The fourth component of each corner starts at 0 and is where the normal goes, one axis
        // per corner.
        computeTriangleNormal(t);
        expectVector(triangleNormal(t), outward[i / 2], "triangle " + std::to_string(i));
    }
}

TEST_F(ModelCollision, AFiveThousandTriangleMeshAgreesWithItsTriangles) {
    const auto model = load(parts({grid(50, 10.0f)}));
    ASSERT_EQ(model->parts[0]->faceCount, 5000);
    for (int32_t kind = kShapeSegment; kind <= kShapeStaticFaceList; ++kind) {
        // The aim falls in cell (33, 7), x from 3.2 to 3.6 and y from -7.2 to -6.8, which holds
        // triangles 3314 and 3315. Shapes with a width can touch neighbouring ones too.
        CCollisionInfo query = aimedQuery(kind, 3.3f, -7.1f);
        ASSERT_TRUE(query.collideModel(*model)) << kind;
        // The same query walked over every triangle without the box rejects ends alike.
        CCollisionInfo plain = aimedQuery(kind, 3.3f, -7.1f);
        const CSimpleModel& mesh = *model->parts[0];
        int32_t hitIndex = -1;
        for (int32_t i = 0; i < mesh.faceCount; ++i) {
            const SVertex* v = mesh.vertices;
            const uint16_t* f = mesh.faces + 3 * i;
            if (plain.testTriangle(CVector{v[f[0]].x, v[f[0]].y, v[f[0]].z}, CVector{v[f[1]].x, v[f[1]].y, v[f[1]].z},
                                   CVector{v[f[2]].x, v[f[2]].y, v[f[2]].z})) {
                // plain keeps its best fraction between calls and testTriangle answers true when a
                // triangle takes the hit over, so the last true answer is the final one.
                hitIndex = i;
            }
        }
        // Compared exactly: both walks must do the same arithmetic and settle ties the same way.
        EXPECT_EQ(query.fraction, plain.fraction) << kind;
        EXPECT_EQ(query.hitTriangle, hitIndex) << kind;
        EXPECT_EQ(query.hitModelPart, 0) << kind;
    }
}

}  // namespace
