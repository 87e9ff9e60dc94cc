// Setting an actor's box from its model or a mesh.
#include "core/props/modelBox.h"

#include "core/actors/actor.h"
#include "core/anim/CKeyFramedModelInstance.h"
#include "engine/C3DModel.h"
#include "engine/CSimpleModel.h"

namespace {

// Gives an actor its bounding box from a loaded model or from a single mesh, falling back to a box
// of no size when there is no mesh to measure.
const CVector kNoExtent = {0.0f, 0.0f, 0.0f};

}  // namespace

CSimpleModel* firstModelMesh(CKeyFramedModelInstance& model) {
    C3DModel* const loaded = model.getModelPtr();
    // The tests run from left to right, so parts[0] is read only once the model, its count and its
    // array are known to exist.
    return loaded != nullptr && loaded->partCount > 0 && loaded->parts != nullptr ? loaded->parts[0] : nullptr;
}

void setBoxFromModel(CBraskActor& actor, CKeyFramedModelInstance& model) {
    // The first mesh only shows that there is something to measure; the bounds used are those of
    // the whole model.
    if (firstModelMesh(model) == nullptr) {
        actor.setBoundingBox(kNoExtent, kNoExtent);
        return;
    }
    actor.setBoundingBox(CVector{model.boundsMin[0], model.boundsMin[1], model.boundsMin[2]},
                         CVector{model.boundsMax[0], model.boundsMax[1], model.boundsMax[2]});
}

void setBoxFromMesh(CBraskActor& actor, const CSimpleModel* const mesh) {
    if (mesh == nullptr) {
        actor.setBoundingBox(kNoExtent, kNoExtent);
        return;
    }
    actor.setBoundingBox(CVector{mesh->boundsMin[0], mesh->boundsMin[1], mesh->boundsMin[2]},
                         CVector{mesh->boundsMax[0], mesh->boundsMax[1], mesh->boundsMax[2]});
}
