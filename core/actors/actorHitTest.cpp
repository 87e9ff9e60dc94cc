// The actors' hit tests against their boxes, models, skinned models and hulls.
#include "core/actors/actor.h"
#include "core/anim/CDeformableModelInstance.h"
#include "core/anim/CKeyFramedModelInstance.h"
#include "core/world/setcolid.h"

#include <cmath>

namespace {

// Corner triples of a box's twelve triangles (corner bits: 1 max x, 2 max y, 4 max z).
constexpr int32_t kBoxTriangles[12][3] = {{0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}, {0, 1, 5}, {0, 5, 4},
                                          {2, 6, 7}, {2, 7, 3}, {0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}};

void putCorner(float* const out, const CVector& p) {
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}

}  // namespace

// The pattern shared by the model tests below: the query is moved into the actor's own space,
// tested there on a copy, and the result carried back by toWorldSpace after a hit. A miss skips
// that last step.
bool CBraskActor::hitTestBox(CCollisionInfo& query) {
    CCollisionInfo local;
    query.toLocalSpace(position, rotation, local);
    if (!local.collideBox(box)) {
        return false;
    }
    query.toWorldSpace(position, rotation, local);
    return true;
}

bool CBraskActor::hitTestKeyFramedModel(CCollisionInfo& query, CKeyFramedModelInstance* const instance) {
    CCollisionInfo local;
    query.toLocalSpace(position, rotation, local);
    // An instance that is null, or has no model, counts as a miss and not as an error.
    C3DModel* const model = instance != nullptr ? instance->getModelPtr() : nullptr;
    if (model == nullptr || !local.collideModel(*model)) {
        return false;
    }
    query.toWorldSpace(position, rotation, local);
    return true;
}

bool CBraskActor::hitTestSimpleModel(CCollisionInfo& query, CSimpleModel* const model) {
    CCollisionInfo local;
    query.toLocalSpace(position, rotation, local);
    if (model == nullptr || !local.collideSimpleModel(*model)) {
        return false;
    }
    query.toWorldSpace(position, rotation, local);
    return true;
}

// Segments and spheres are tested in the actor's space and share the ending that copies from
// gModelHit. Other shapes are tested in world space on the query itself and return on their own.
// The instance must not be null here, unlike in the key-framed test.
bool CBraskActor::hitTestSkinnedModel(CCollisionInfo& query, CDeformableModelInstance* const instance) {
    CCollisionInfo local;
    query.toLocalSpace(position, rotation, local);
    if (local.rejectBox(*instance->getBoundingBox())) {
        return false;
    }
    if (local.shape == kShapeSegment) {
        const float t = instance->hitTestParts(local.segStart, local.segDelta);
        // t is a fraction of the segment and must not lie beyond the nearest hit so far. With
        // local.fraction at 0.6, a t of 0.4 is taken and 0.7 is a miss.
        if (t < 0.0f || t > 1.0f || t > local.fraction) {
            return false;
        }
        local.resetResults(t);
    } else if (local.shape == kShapeSphere) {
        CVector nearest;
        nearest.set(0.0f, 0.0f, 0.0f);
        // Dividing by the radius puts the result on the same 0 to 1 scale as the segment's
        // fraction. A part 1 unit away from a sphere of radius 2 gives 0.5; one 3 units away gives
        // 1.5 and is out of reach.
        const float d = instance->getNearestPart(local.sphereCentre, &nearest) / local.sphereRadius;
        if (d >= local.fraction || d > 1.0f) {
            return false;
        }
        local.resetResults(d);
        local.hitPoint = nearest;
        // The part search leaves no normal of its own: point from the part to the centre.
        const CVector away = {local.sphereCentre.x - nearest.x, local.sphereCentre.y - nearest.y,
                              local.sphereCentre.z - nearest.z};
        const float length = std::sqrt(away.x * away.x + away.y * away.y + away.z * away.z);
        // The normal goes through gModelHit because the shared ending reads it from there. It
        // stays zero when the centre lies exactly on the nearest point, where the division would
        // be by zero.
        gModelHit.normal.set(0.0f, 0.0f, 0.0f);
        if (length > 0.0f) {
            gModelHit.normal.set(away.x / length, away.y / length, away.z / length);
        }
    } else {
        // For the remaining shapes each usable part stands in as its bounding box, cut into twelve
        // triangles. These are built in world space, so the query needs no conversion afterwards.
        CDeformableModel* const model = instance->getModelPtr();
        SXform toWorld;
        transformFromMatrix(toWorld, position, rotation);
        bool hit = false;
        for (int32_t i = 0; i < model->partCount; ++i) {
            const CDeformableModel::SPart& part = model->parts[i];
            // Skips parts that are switched off and parts with no bone, whose index can't be used
            // to fetch a matrix.
            if (!instance->getPartStatus(i) || part.bone < 0) {
                continue;
            }
            const SXform m = concatTransforms(*instance->getBoneMatrix(part.bone), toWorld);
            CVector corners[8];
            for (int32_t k = 0; k < 8; ++k) {
                CVector c;
                part.bounds.getCorner(c, k);
                transformPoint(corners[k], c, m);
            }
            for (const auto& triple : kBoxTriangles) {
                SCollisionTriangle triangle{};
                putCorner(triangle.a, corners[triple[0]]);
                putCorner(triangle.b, corners[triple[1]]);
                putCorner(triangle.c, corners[triple[2]]);
                computeTriangleNormal(triangle);
                // The search goes on after a hit, so hitModelPart ends up as the last part with a
                // triangle the query accepted.
                if (query.testTriangleRecord(triangle)) {
                    query.hitModelPart = i;
                    hit = true;
                }
            }
        }
        return hit;
    }
    // Named fields only: the record's words do not line up with the query's.
    local.hitModelPart = gModelHit.part;
    local.hitNormal = gModelHit.normal;
    local.hitTriangle = gModelHit.index2;
    query.toWorldSpace(position, rotation, local);
    return true;
}

// Neither the actor's position nor its rotation is applied, so the hull's vertices must already be
// in the same space as the query.
bool CBraskActor::hitTestFaceList(CCollisionInfo& query, const CCollisionInfo& hull) {
    if (query.rejectBox(hull.bounds)) {
        return false;
    }
    const int32_t vertexCount = hull.vertexCount < kMaxQueryVertices ? hull.vertexCount : kMaxQueryVertices;
    const int32_t faceCount = hull.faceCount < kMaxQueryFaces ? hull.faceCount : kMaxQueryFaces;
    CVector vertices[kMaxQueryVertices];
    for (int32_t i = 0; i < vertexCount; ++i) {
        vertices[i] = hull.vertices[i];
    }
    bool hit = false;
    for (int32_t f = 0; f < faceCount; ++f) {
        const int32_t* const index = hull.faces[f].index;
        // An index outside the copied vertices drops the whole face. With 8 vertices, a face that
        // uses index 8 is skipped. This also covers faces whose vertices were cut off by the limit
        // above.
        if (index[0] < 0 || index[0] >= vertexCount || index[1] < 0 || index[1] >= vertexCount || index[2] < 0 ||
            index[2] >= vertexCount) {
            continue;
        }
        if (query.testTriangle(vertices[index[0]], vertices[index[1]], vertices[index[2]])) {
            // f is the face's place in the hull's own list, since skipped faces still count.
            query.hitTriangle = f;
            hit = true;
        }
    }
    return hit;
}
