#pragma once
#include "tools/models/modelwriter.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Cloth text files: the mesh in the models writer's mesh text form, the eight parameters, the
// pinned vertices and the cloth bones. Counts are written as given so damaged files can be made.
namespace clothwriter {

struct SClothBoneDesc {
    std::string name;
    float radiusA = 1.0f;
    float radiusB = 1.0f;
    std::array<float, 3> position = {0.0f, 0.0f, 0.0f};
    float pitch = 0.0f;
    float yaw = 0.0f;
    float roll = 0.0f;
    float lengthOverride = 0.0f;
};

struct SClothDesc {
    int32_t version = 4;
    modelwriter::SMeshDesc mesh;
    std::array<float, 8> params = {1.0f, 32.0f, 0.98f, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f};
    float keptFloat = 0.0f;
    int32_t keptInt = 0;
    std::vector<int32_t> pinned;
    std::vector<SClothBoneDesc> bones;
    int32_t pinnedCountOverride = -1;
    int32_t boneCountOverride = -1;
};

std::string clothFile(const SClothDesc& desc);
// A sheet of columns x rows vertices spaced step apart, hanging in the plane z = 0 from its top
// row at y = top (pinned), two triangles a cell.
SClothDesc sheet(int32_t columns, int32_t rows, float step, float top);

}  // namespace clothwriter
