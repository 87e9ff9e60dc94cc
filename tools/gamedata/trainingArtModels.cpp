// The training props' models: crate, lever, door, health flask and the pick-up pistol.
#include "tools/gamedata/trainingArtModels.h"

#include "support/angles.h"
#include "tools/gamedata/solidShapes.h"
#include "tools/gamedata/trainingArtNames.h"

#include <array>
#include <cmath>

namespace trainingmodels {

namespace {

using modelwriter::SMeshDesc;
using modelwriter::SVertexDesc;

// Texels kept clear inside each 64-texel cell so that filtering never reaches the next one.
constexpr float kCellInset = 1.5f / 128.0f;

using solidshapes::SUvRect;
using solidshapes::SVec;

SUvRect cellUv(const int32_t cell) {
    return solidshapes::cellUv(cell, kSkinCells, kCellInset);
}

// The six sides of a block in the order -z, +z, -x, +x, +y, -y.
using SSideUvs = std::array<SUvRect, 6>;

SSideUvs allSides(const SUvRect uv) {
    return {uv, uv, uv, uv, uv, uv};
}

// Vertices and triangles of one frame, gathered from flat faces.
class CMeshBuilder {
public:
    // One flat four-sided face: centre c, half-extent axes a (along u) and b (up the picture),
    // facing n; wound clockwise seen from the side it faces, as the model writer's boxes are.
    void quad(const SVec c, const SVec a, const SVec b, const SVec n, const SUvRect uv) {
        solidshapes::addQuad(vertices, faces, c, a, b, n, uv);
    }

    // A block about its centre with three orthogonal half-extent axes.
    void block(const SVec c, const SVec ax, const SVec ay, const SVec az, const SSideUvs& uvs) {
        quad(c - az, ax, ay, az * -1.0f, uvs[0]);
        quad(c + az, ax, ay, az, uvs[1]);
        quad(c - ax, az, ay, ax * -1.0f, uvs[2]);
        quad(c + ax, az, ay, ax, uvs[3]);
        quad(c + ay, ax, az, ay, uvs[4]);
        quad(c - ay, ax, az, ay * -1.0f, uvs[5]);
    }

    // An axis-aligned block between two corners.
    void box(const SVec low, const SVec high, const SSideUvs& uvs) {
        const SVec half = (high - low) * 0.5f;
        block(low + half, SVec{half.x, 0, 0}, SVec{0, half.y, 0}, SVec{0, 0, half.z}, uvs);
    }

    // An upright prism from y0 to y1 with the given sides, its top and bottom closed by fans.
    void prism(const float radius, const float y0, const float y1, const int32_t sides, const SUvRect side,
               const SUvRect ends) {
        const float step = 2.0f * kPi / static_cast<float>(sides);
        const float halfEdge = radius * std::sin(step * 0.5f);
        const float apothem = radius * std::cos(step * 0.5f);
        const float middle = 0.5f * (y0 + y1);
        const float halfHeight = 0.5f * (y1 - y0);
        for (int32_t i = 0; i < sides; ++i) {
            const float angle = step * (static_cast<float>(i) + 0.5f);
            const SVec n{std::cos(angle), 0.0f, std::sin(angle)};
            const SVec along{-std::sin(angle), 0.0f, std::cos(angle)};
            // Every side shows the whole picture, so each shows the label.
            quad(SVec{n.x * apothem, middle, n.z * apothem}, along * halfEdge, SVec{0.0f, halfHeight, 0.0f}, n, side);
        }
        fan(radius, y1, sides, 1.0f, ends);
        fan(radius, y0, sides, -1.0f, ends);
    }

    // Closes a prism's end at height y, facing up (1) or down (-1).
    void fan(const float radius, const float y, const int32_t sides, const float facing, const SUvRect uv) {
        const float step = 2.0f * kPi / static_cast<float>(sides);
        const float cu = 0.5f * (uv.u0 + uv.u1);
        const float cv = 0.5f * (uv.v0 + uv.v1);
        const float ru = 0.5f * (uv.u1 - uv.u0);
        const float rv = 0.5f * (uv.v1 - uv.v0);
        const auto centre = static_cast<int32_t>(vertices.size());
        vertices.push_back(SVertexDesc{0.0f, y, 0.0f, 0.0f, facing, 0.0f, cu, cv});
        for (int32_t i = 0; i < sides; ++i) {
            const float angle = step * static_cast<float>(i);
            vertices.push_back(SVertexDesc{radius * std::cos(angle), y, radius * std::sin(angle), 0.0f, facing, 0.0f,
                                           cu + ru * std::cos(angle), cv + rv * std::sin(angle)});
        }
        for (int32_t i = 0; i < sides; ++i) {
            const int32_t a = centre + 1 + i;
            const int32_t b = centre + 1 + (i + 1) % sides;
            // Clockwise seen from the side it faces: the rim turns from x toward z, so the
            // upward face takes it backwards.
            if (facing > 0.0f) {
                faces.push_back({centre, b, a});
            } else {
                faces.push_back({centre, a, b});
            }
        }
    }

    SMeshDesc mesh(const char* texture) const {
        SMeshDesc result;
        result.material.baseTexture = texture;
        result.frames.push_back(vertices);
        result.faces = faces;
        return result;
    }

    std::vector<SVertexDesc> vertices;
    std::vector<modelwriter::SFace> faces;
};

// ---- the crate ----

enum ECrateCell : int32_t { kCrateSideCell = 0, kCrateCrackedCell = 1, kCrateLidCell = 2, kCrateRawCell = 3 };

SMeshDesc crateShell(const int32_t sideCell) {
    const float h = 0.5f * trainingart::kCrateSize;
    const SUvRect side = cellUv(sideCell);
    const SUvRect lid = cellUv(kCrateLidCell);
    CMeshBuilder builder;
    builder.box(SVec{-h, 0.0f, -h}, SVec{h, trainingart::kCrateSize, h}, {side, side, side, side, lid, lid});
    return builder.mesh(trainingart::kCrateTexture);
}

// One loose board of the crate, flying off when it breaks: its outer face painted, the rest raw.
SMeshDesc cratePlank(const int32_t index) {
    const float s = trainingart::kCrateSize;
    const float h = 0.5f * s;
    constexpr float kThick = 0.2f;
    const float in = h - kThick;
    const SUvRect side = cellUv(kCrateSideCell);
    const SUvRect lid = cellUv(kCrateLidCell);
    const SUvRect raw = cellUv(kCrateRawCell);
    SSideUvs uvs = allSides(raw);
    SVec low{};
    SVec high{};
    switch (index) {
    case 0:
        low = {-h, 0.0f, -h};
        high = {h, s, -in};
        uvs[0] = side;
        break;
    case 1:
        low = {-h, 0.0f, in};
        high = {h, s, h};
        uvs[1] = side;
        break;
    case 2:
        low = {-h, 0.0f, -in};
        high = {-in, s, in};
        uvs[2] = side;
        break;
    case 3:
        low = {in, 0.0f, -in};
        high = {h, s, in};
        uvs[3] = side;
        break;
    case 4:
        low = {-in, s - kThick, -in};
        high = {in, s, in};
        uvs[4] = lid;
        break;
    default:
        low = {-in, 0.0f, -in};
        high = {in, kThick, in};
        uvs[5] = lid;
        break;
    }
    CMeshBuilder builder;
    builder.box(low, high, uvs);
    return builder.mesh(trainingart::kCrateTexture);
}

modelwriter::SModelDesc crateModel() {
    modelwriter::SModelDesc desc;
    desc.parts.push_back({kCrateIntactPart, 1, crateShell(kCrateSideCell)});
    desc.parts.push_back({kCrateDamagedPart, 1, crateShell(kCrateCrackedCell)});
    for (int32_t i = 0; i < kCratePlanks; ++i) {
        desc.parts.push_back({"plank" + std::to_string(i + 1), 1, cratePlank(i)});
    }
    return desc;
}

// ---- the lever ----

enum ELeverCell : int32_t { kPostCell = 0, kPlateCell = 1, kShaftCell = 2, kGripCell = 3 };

constexpr float kPostTop = 3.0f;
constexpr float kPivotHeight = 3.3f;
constexpr float kThrowDegrees = 50.0f;

// The handle about its pivot, standing up along +y.
CMeshBuilder leverHandle() {
    CMeshBuilder handle;
    handle.box(SVec{-0.35f, -0.15f, -0.15f}, SVec{0.35f, 0.15f, 0.15f}, allSides(cellUv(kPlateCell)));
    handle.box(SVec{-0.1f, 0.0f, -0.1f}, SVec{0.1f, 2.1f, 0.1f}, allSides(cellUv(kShaftCell)));
    handle.box(SVec{-0.22f, 2.0f, -0.22f}, SVec{0.22f, 2.7f, 0.22f}, allSides(cellUv(kGripCell)));
    return handle;
}

// A vertex of the handle turned about the x axis by the angle and lifted onto the pivot.
SVertexDesc thrown(const SVertexDesc& v, const float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return SVertexDesc{v.x,          v.y * c - v.z * s + kPivotHeight,
                       v.y * s + v.z * c, v.nx,
                       v.ny * c - v.nz * s, v.ny * s + v.nz * c,
                       v.u,          v.v};
}

modelwriter::SModelDesc leverModel() {
    CMeshBuilder post;
    const SUvRect postUv = cellUv(kPostCell);
    const SUvRect plate = cellUv(kPlateCell);
    post.box(SVec{-0.5f, 0.0f, -0.5f}, SVec{0.5f, kPostTop, 0.5f}, {postUv, postUv, postUv, postUv, plate, plate});
    post.box(SVec{-0.7f, kPostTop, -0.9f}, SVec{0.7f, kPostTop + 0.2f, 0.9f}, allSides(plate));
    const CMeshBuilder handle = leverHandle();

    SMeshDesc mesh;
    mesh.material.baseTexture = trainingart::kLeverTexture;
    mesh.faces = post.faces;
    const auto offset = static_cast<int32_t>(post.vertices.size());
    for (const modelwriter::SFace& face : handle.faces) {
        mesh.faces.push_back({face[0] + offset, face[1] + offset, face[2] + offset});
    }
    // Off leans toward -z, on toward +z; the frames in between follow the arc.
    for (int32_t frame = 0; frame < trainingart::kLeverFrames; ++frame) {
        const float t = static_cast<float>(frame) / static_cast<float>(trainingart::kLeverFrames - 1);
        const float angle = (-kThrowDegrees + 2.0f * kThrowDegrees * t) * kDegreesToRadians;
        std::vector<SVertexDesc> vertices = post.vertices;
        for (const SVertexDesc& v : handle.vertices) {
            vertices.push_back(thrown(v, angle));
        }
        mesh.frames.push_back(std::move(vertices));
    }
    modelwriter::SModelDesc desc;
    desc.parts.push_back({"lever", 1, mesh});
    return desc;
}

// ---- the door ----

// Where the door's picture has plain planks (for the edges) and an iron band (for the knobs).
constexpr SUvRect kDoorFace{0.005f, 0.005f, 0.995f, 0.995f};
constexpr SUvRect kDoorPlank{0.06f, 0.4f, 0.1f, 0.6f};
constexpr SUvRect kDoorIron{0.45f, 0.21f, 0.55f, 0.27f};

modelwriter::SModelDesc doorModel() {
    constexpr float kHalfThick = 0.25f;
    const float w = trainingart::kDoorWidth;
    const float h = trainingart::kDoorHeight;
    CMeshBuilder builder;
    builder.box(SVec{0.0f, 0.0f, -kHalfThick}, SVec{w, h, kHalfThick},
                {kDoorFace, kDoorFace, kDoorPlank, kDoorPlank, kDoorPlank, kDoorPlank});
    // A knob on each face, where the door's handle point lies (0.3 in from the free edge, 3.5 up).
    for (const float side : {-1.0f, 1.0f}) {
        const float z0 = side * kHalfThick;
        const float z1 = side * (kHalfThick + 0.2f);
        builder.box(SVec{w - 0.45f, 3.35f, std::fmin(z0, z1)}, SVec{w - 0.15f, 3.65f, std::fmax(z0, z1)},
                    allSides(kDoorIron));
    }
    modelwriter::SModelDesc desc;
    desc.parts.push_back({"door", 1, builder.mesh(trainingart::kDoorTexture)});
    return desc;
}

// ---- the health flask ----

enum EHealthCell : int32_t { kBottleCell = 0, kCorkCell = 1, kGlassCell = 2 };

modelwriter::SModelDesc healthModel() {
    CMeshBuilder builder;
    constexpr int32_t kSides = 8;
    builder.prism(0.4f, 0.0f, 0.8f, kSides, cellUv(kBottleCell), cellUv(kGlassCell));
    builder.prism(0.15f, 0.8f, 1.05f, kSides, cellUv(kGlassCell), cellUv(kGlassCell));
    builder.prism(0.18f, 1.05f, 1.2f, kSides, cellUv(kCorkCell), cellUv(kCorkCell));
    modelwriter::SModelDesc desc;
    desc.parts.push_back({"flask", 1, builder.mesh(trainingart::kHealthTexture)});
    return desc;
}

// ---- the pistol ----

enum EGunCell : int32_t { kSlideCell = 0, kBarrelCell = 1, kGripWoodCell = 2, kTriggerCell = 3 };

// The grip below the origin, the barrel along +z with its muzzle at (0, 0.2, 0.83), where the gun
// code fires from.
modelwriter::SModelDesc gunModel() {
    CMeshBuilder builder;
    builder.box(SVec{-0.08f, 0.06f, -0.21f}, SVec{0.08f, 0.3f, 0.55f}, allSides(cellUv(kSlideCell)));
    builder.box(SVec{-0.045f, 0.155f, 0.55f}, SVec{0.045f, 0.245f, 0.83f}, allSides(cellUv(kBarrelCell)));
    const float tilt = 15.0f * kDegreesToRadians;
    const SVec up{0.0f, std::cos(tilt), std::sin(tilt)};
    const SVec forward{0.0f, -std::sin(tilt), std::cos(tilt)};
    builder.block(SVec{0.0f, -0.17f, -0.09f}, SVec{0.07f, 0.0f, 0.0f}, up * 0.25f, forward * 0.09f,
                  allSides(cellUv(kGripWoodCell)));
    builder.box(SVec{-0.02f, -0.08f, 0.04f}, SVec{0.02f, 0.06f, 0.2f}, allSides(cellUv(kTriggerCell)));
    builder.box(SVec{-0.03f, 0.28f, -0.25f}, SVec{0.03f, 0.36f, -0.19f}, allSides(cellUv(kTriggerCell)));
    modelwriter::SModelDesc desc;
    desc.parts.push_back({"pistol", 1, builder.mesh(trainingart::kGunTexture)});
    return desc;
}

}  // namespace

const std::vector<std::string>& modelNames() {
    static const std::vector<std::string> names = {trainingart::kCrateModel, trainingart::kLeverModel,
                                                   trainingart::kDoorModel, trainingart::kHealthModel,
                                                   trainingart::kGunModel};
    return names;
}

modelwriter::SModelDesc model(const std::string& name) {
    if (name == trainingart::kCrateModel) {
        return crateModel();
    }
    if (name == trainingart::kLeverModel) {
        return leverModel();
    }
    if (name == trainingart::kDoorModel) {
        return doorModel();
    }
    if (name == trainingart::kHealthModel) {
        return healthModel();
    }
    if (name == trainingart::kGunModel) {
        return gunModel();
    }
    return {};
}

std::string modelFile(const std::string& name) {
    const modelwriter::SModelDesc desc = model(name);
    if (desc.parts.empty()) {
        return {};
    }
    return modelwriter::modelText(desc, 5, 3);
}

}  // namespace trainingmodels
