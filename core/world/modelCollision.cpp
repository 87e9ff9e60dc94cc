// Collision queries against models, meshes and boxes.
#include "core/world/modelCollision.h"

#include "engine/C3DModel.h"
#include "engine/CSimpleModel.h"
#include "engine/vertexFormats.h"

#include <cmath>

const int32_t kBoxTriangleCorners[12][3] = {{0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}, {0, 1, 5}, {0, 5, 4},
                                            {2, 6, 7}, {2, 7, 3}, {0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}};

namespace {

void setCorner(float* const corner, const CVector& p) {
    corner[0] = p.x;
    corner[1] = p.y;
    corner[2] = p.z;
}

SCollisionTriangle makeTriangle(const CVector& p0, const CVector& p1, const CVector& p2) {
    SCollisionTriangle triangle;
    setCorner(triangle.a, p0);
    setCorner(triangle.b, p1);
    setCorner(triangle.c, p2);
    // The normal is worked out from the corners, so all three must be filled in first.
    computeTriangleNormal(triangle);
    return triangle;
}

// Runs the query's shape test on every triangle of a mesh's frame 0. Answers whether any hit;
// stopped tells that the walk ended at its first hit.
bool walkMesh(CCollisionInfo& query, CSimpleModel& mesh, bool& stopped) {
    stopped = false;
    // A mesh without faces, vertices or frames counts as a miss, and its vertex list is never
    // fetched.
    if (mesh.faces == nullptr || mesh.faceCount <= 0 || mesh.vertices == nullptr || mesh.frameCount <= 0 ||
        mesh.vertexCount <= 0) {
        return false;
    }
    const SVertex* const vertices = mesh.getVertexList(0);
    bool hit = false;
    for (int32_t i = 0; i < mesh.faceCount; ++i) {
        // Three indices per face: face 5 starts at index 15.
        const uint16_t* const index = mesh.faces + 3 * i;
        // The loaders check indices; a mesh built in memory is held to the same rule.
        if (index[0] >= mesh.vertexCount || index[1] >= mesh.vertexCount || index[2] >= mesh.vertexCount) {
            continue;
        }
        const SVertex& v0 = vertices[index[0]];
        const SVertex& v1 = vertices[index[1]];
        const SVertex& v2 = vertices[index[2]];
        const CVector p0{v0.x, v0.y, v0.z};
        const CVector p1{v1.x, v1.y, v1.z};
        const CVector p2{v2.x, v2.y, v2.z};
        if (!query.testShapeTriangle(makeTriangle(p0, p1, p2))) {
            continue;
        }
        // Kept as plain corners beside the query's own result. A later face that is accepted
        // overwrites them, so after the walk they belong to the last accepted face, as hitTriangle
        // does.
        query.hitTriangleVerts[0] = p0;
        query.hitTriangleVerts[1] = p1;
        query.hitTriangleVerts[2] = p2;
        query.hitTriangle = i;
        hit = true;
        if (query.stopAtFirstHit) {
            stopped = true;
            return true;
        }
    }
    return hit;
}

}  // namespace

bool CCollisionInfo::collideSimpleModel(CSimpleModel& model) {
    // One box test spares the walk over all faces when the query cannot reach the mesh.
    if (rejectBox(model.getBoundingBox())) {
        return false;
    }
    bool stopped = false;
    return walkMesh(*this, model, stopped);
}

bool CCollisionInfo::collideModel(C3DModel& model) {
    CBoundingBox3D box;
    float min[3];
    float max[3];
    model.getBounds(min, max);
    box.min = {min[0], min[1], min[2]};
    box.max = {max[0], max[1], max[2]};
    if (rejectBox(box)) {
        return false;
    }
    bool hit = false;
    for (int32_t p = 0; p < model.partCount; ++p) {
        CSimpleModel* const part = model.parts[p];
        // A model may have empty part slots. Each part's own box is tried before its faces, since
        // the model's box can be hit where this part is not.
        if (part == nullptr || rejectBox(part->getBoundingBox())) {
            continue;
        }
        bool stopped = false;
        if (walkMesh(*this, *part, stopped)) {
            // Only a part that improved the hit gets here, so the last one is the earliest hit's.
            hitModelPart = p;
            hit = true;
            // In this mode any hit will do, so the remaining parts are not searched for an earlier
            // one.
            if (stopAtFirstHit) {
                return true;
            }
        }
    }
    return hit;
}

bool CCollisionInfo::collideBox(const CBoundingBox3D& box) {
    if (shape == kShapeSegment) {
        CVector normal{0.0f, 0.0f, 0.0f};
        const float t = box.intersectRay(segStart, segDelta, &normal);
        // Stated as what is accepted and then negated, so that a NaN t is refused too. With
        // fraction at 0.4, a t of 0.6 is a miss because the nearer hit stands.
        if (!(t < fraction && t >= 0.0f && t <= 1.0f)) {
            return false;
        }
        resetResults(t);
        hitNormal = normal;
        return true;
    }
    if (shape == kShapeSphere) {
        CVector q;
        box.clampPoint(sphereCentre, q);
        // q is the box point nearest the centre. With the centre inside the box the gap is zero
        // and f becomes 0, which no later hit can beat.
        const CVector gap = q - sphereCentre;
        const float gap2 = gap.x * gap.x + gap.y * gap.y + gap.z * gap.z;
        if (!(gap2 <= sphereRadiusSq)) {
            return false;
        }
        // A sphere of radius 0 is measured by its plain distance, as against a triangle.
        const float distance = std::sqrt(gap2);
        // Distance 3 with radius 4 gives 0.75: a value of 1 is a bare touch and smaller values are
        // deeper overlaps. The test on the radius also avoids dividing by zero.
        const float f = sphereRadius > 0.0f ? distance / sphereRadius : distance;
        if (!(f < fraction)) {
            return false;
        }
        resetResults(f);
        hitPoint = q;
        return true;
    }
    // Shapes other than the segment and the sphere are tested against the box's triangles, after a
    // cheap check of the box as a whole.
    if (rejectBox(box)) {
        return false;
    }
    CVector corners[8];
    for (int32_t i = 0; i < 8; ++i) {
        box.getCorner(corners[i], i);
    }
    bool hit = false;
    // The loop goes on after a hit, because a later triangle may improve on it; the corners kept
    // are those of the last one accepted.
    for (const auto& triangle : kBoxTriangleCorners) {
        const CVector& p0 = corners[triangle[0]];
        const CVector& p1 = corners[triangle[1]];
        const CVector& p2 = corners[triangle[2]];
        if (testShapeTriangle(makeTriangle(p0, p1, p2))) {
            hitTriangleVerts[0] = p0;
            hitTriangleVerts[1] = p1;
            hitTriangleVerts[2] = p2;
            hit = true;
        }
    }
    return hit;
}
