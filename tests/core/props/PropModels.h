#pragma once
// Model pieces for the prop tests: box meshes placed where a part sits in its model.
#include "support/CVector.h"
#include "tools/models/modelwriter.h"

#include <string>

namespace propmodels {

// A box mesh of the half size moved to the centre, in every frame.
inline modelwriter::SMeshDesc movedBox(const float half, const CVector& centre, const std::string& texture = "white",
                                       const int32_t frames = 1) {
    modelwriter::SMeshDesc mesh = modelwriter::boxMesh(half, texture, frames, 0.0f);
    for (auto& frame : mesh.frames) {
        for (modelwriter::SVertexDesc& v : frame) {
            v.x += centre.x;
            v.y += centre.y;
            v.z += centre.z;
        }
    }
    return mesh;
}

}  // namespace propmodels
