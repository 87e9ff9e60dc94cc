// Cloth text files and sheets.
#include "tools/physics/clothwriter.h"

#include <cstdio>

namespace clothwriter {

// Turns a cloth description into its text form and builds a ready-made rectangular sheet to feed
// it. The text runs in a fixed order: version, mesh, parameters, kept values, pinned vertices,
// bones. A count override changes just the number written, while the list after it keeps its real
// entries.
std::string clothFile(const SClothDesc& d) {
    char line[512];
    std::string out = "Cloth file\n" + std::to_string(d.version) + "\n";
    out += modelwriter::meshText(d.mesh, 3);
    std::snprintf(line, sizeof(line), "Parameters\n%g,%g,%g,%g,%g,%g,%g,%g\n", d.params[0], d.params[1], d.params[2],
                  d.params[3], d.params[4], d.params[5], d.params[6], d.params[7]);
    out += line;
    std::snprintf(line, sizeof(line), "Kept float\n%g\nKept integer\n%d\n", d.keptFloat, d.keptInt);
    out += line;
    out += "Pinned count\n" +
           std::to_string(d.pinnedCountOverride != -1 ? d.pinnedCountOverride : static_cast<int32_t>(d.pinned.size())) +
           "\nPinned vertices\n";
    for (const int32_t p : d.pinned) {
        out += std::to_string(p) + "\n";
    }
    out += "Bone count\n" +
           std::to_string(d.boneCountOverride != -1 ? d.boneCountOverride : static_cast<int32_t>(d.bones.size())) + "\n";
    for (const SClothBoneDesc& b : d.bones) {
        // Roll goes before yaw, unlike the order of the struct's fields.
        std::snprintf(line, sizeof(line), "\"%s\",%g,%g, %g,%g,%g, %g,%g,%g, %g\n", b.name.c_str(), b.radiusA, b.radiusB,
                      b.position[0], b.position[1], b.position[2], b.pitch, b.roll, b.yaw, b.lengthOverride);
        out += line;
    }
    return out;
}

SClothDesc sheet(const int32_t columns, const int32_t rows, const float step, const float top) {
    SClothDesc d;
    std::vector<modelwriter::SVertexDesc> vertices;
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            // Vertices go in row by row, so vertex (r, c) has index r * columns + c. The last two
            // values start at 0 and stop short of 1: 4 columns give 0, 0.25, 0.5, 0.75.
            vertices.push_back({c * step, top - r * step, 0.0f, 0.0f, 0.0f, -1.0f,
                                static_cast<float>(c) / static_cast<float>(columns),
                                static_cast<float>(r) / static_cast<float>(rows)});
        }
    }
    d.mesh.frames = {vertices};
    for (int32_t r = 0; r + 1 < rows; ++r) {
        for (int32_t c = 0; c + 1 < columns; ++c) {
            const int32_t a = r * columns + c;
            // The two triangles share the diagonal from a + 1 to a + columns and wind the same
            // way. With 3 columns, cell 0 gives (0, 1, 3) and (1, 4, 3).
            d.mesh.faces.push_back({a, a + 1, a + columns});
            d.mesh.faces.push_back({a + 1, a + columns + 1, a + columns});
        }
    }
    for (int32_t c = 0; c < columns; ++c) {
        // The top row was added first, so its indices are 0 to columns - 1.
        d.pinned.push_back(c);
    }
    return d;
}

}  // namespace clothwriter
