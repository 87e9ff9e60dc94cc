#pragma once
#include "core/actors/actor.h"

#include <algorithm>
#include <cstdint>

class CKeyFramedModelInstance;
class CSimpleModel;

// The model's first mesh; null for a model without meshes. The model must be fetched.
CSimpleModel* firstModelMesh(CKeyFramedModelInstance& model);
// The actor's box from the whole model's bounds; an empty box for a model without meshes.
void setBoxFromModel(CBraskActor& actor, CKeyFramedModelInstance& model);
// The actor's box from the mesh's bounds; an empty box when there is no mesh.
void setBoxFromMesh(CBraskActor& actor, const CSimpleModel* mesh);
// The actor's box around the points pointAt(0) .. pointAt(count - 1), each taken into the actor's
// frame first so that a turned actor still gets a box with its corners in order; an empty box at
// the origin when there are no points.
template <typename FPoint>
void setBoxFromPoints(CBraskActor& actor, const int32_t count, const FPoint& pointAt) {
    CVector low = {0.0f, 0.0f, 0.0f};
    CVector high = {0.0f, 0.0f, 0.0f};
    for (int32_t i = 0; i < count; ++i) {
        CVector local;
        actor.rotation.transformTransposed(local, pointAt(i) - actor.position);
        if (i == 0) {
            low = local;
            high = local;
            continue;
        }
        low = CVector{std::min(low.x, local.x), std::min(low.y, local.y), std::min(low.z, local.z)};
        high = CVector{std::max(high.x, local.x), std::max(high.y, local.y), std::max(high.z, local.z)};
    }
    actor.setBoundingBox(low, high);
}
