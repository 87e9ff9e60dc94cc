// The effects' keyframed models: flashes, shells, trails, missiles and grenades.
#include "tools/gamedata/effectArtModels.h"

#include "tools/gamedata/solidShapes.h"

#include <cmath>

namespace effectmodels {

namespace {

using modelwriter::SMeshDesc;
using modelwriter::SVertexDesc;

constexpr float kPi = 3.14159265f;
// Texels kept clear inside each cell so that filtering never reaches the next one.
constexpr float kCellInset = 2.0f / static_cast<float>(kSkinSize);

using solidshapes::SVec;
using SCellUv = solidshapes::SUvRect;

SCellUv cellUv(const int32_t cell) {
    return solidshapes::cellUv(cell, kSkinCells, kCellInset);
}

// One flat four-sided face: centre c, half-extent axes a (along u) and b (along v), facing n.
void addQuad(SMeshDesc& mesh, const SVec c, const SVec a, const SVec b, const SVec n, const int32_t cell) {
    solidshapes::addQuad(mesh.frames[0], mesh.faces, c, a, b, n, cellUv(cell));
}

// A quad seen from both sides.
void addCard(SMeshDesc& mesh, const SVec c, const SVec a, const SVec b, const int32_t cell) {
    const SVec n = cross(a, b);
    addQuad(mesh, c, a, b, n, cell);
    addQuad(mesh, c, a, b, n * -1.0f, cell);
}

// A closed prism along z from z0 to z1 with the given sides; the ends take the end cell.
void addPrism(SMeshDesc& mesh, const float radius, const float z0, const float z1, const int32_t sides,
              const int32_t sideCell, const int32_t endCell) {
    const float step = 2.0f * kPi / static_cast<float>(sides);
    const float halfEdge = radius * std::sin(step * 0.5f);
    const float apothem = radius * std::cos(step * 0.5f);
    const float middle = 0.5f * (z0 + z1);
    const float halfLength = 0.5f * (z1 - z0);
    for (int32_t i = 0; i < sides; ++i) {
        const float angle = step * (static_cast<float>(i) + 0.5f);
        const SVec n{std::cos(angle), std::sin(angle), 0.0f};
        const SVec along{-std::sin(angle), std::cos(angle), 0.0f};
        addQuad(mesh, SVec{n.x * apothem, n.y * apothem, middle}, along * halfEdge, SVec{0.0f, 0.0f, halfLength}, n,
                sideCell);
    }
    // The ends as squares inside the outline: enough for pieces this small.
    const float end = apothem * 0.999f;
    addQuad(mesh, SVec{0.0f, 0.0f, z0}, SVec{end, 0.0f, 0.0f}, SVec{0.0f, end, 0.0f}, SVec{0.0f, 0.0f, -1.0f},
            endCell);
    addQuad(mesh, SVec{0.0f, 0.0f, z1}, SVec{end, 0.0f, 0.0f}, SVec{0.0f, end, 0.0f}, SVec{0.0f, 0.0f, 1.0f},
            endCell);
}

// A pointed cap on a prism's end: sides triangles meeting at the tip.
void addCone(SMeshDesc& mesh, const float radius, const float zBase, const float zTip, const int32_t sides,
             const int32_t cell) {
    const float step = 2.0f * kPi / static_cast<float>(sides);
    const SCellUv uv = cellUv(cell);
    std::vector<SVertexDesc>& vertices = mesh.frames[0];
    const SVec tip{0.0f, 0.0f, zTip};
    for (int32_t i = 0; i < sides; ++i) {
        const float a0 = step * static_cast<float>(i);
        const float a1 = step * static_cast<float>(i + 1);
        const SVec p0{radius * std::cos(a0), radius * std::sin(a0), zBase};
        const SVec p1{radius * std::cos(a1), radius * std::sin(a1), zBase};
        SVec n = unit(cross(p1 - p0, tip - p0));
        const SVec outward{std::cos(0.5f * (a0 + a1)), std::sin(0.5f * (a0 + a1)), 0.0f};
        if (dot(n, outward) < 0.0f) {
            n = n * -1.0f;
        }
        const auto base = static_cast<int32_t>(vertices.size());
        vertices.push_back(SVertexDesc{p0.x, p0.y, p0.z, n.x, n.y, n.z, uv.u0, uv.v1});
        vertices.push_back(SVertexDesc{p1.x, p1.y, p1.z, n.x, n.y, n.z, uv.u1, uv.v1});
        vertices.push_back(SVertexDesc{tip.x, tip.y, tip.z, n.x, n.y, n.z, 0.5f * (uv.u0 + uv.u1), uv.v0});
        // Clockwise seen from outside, as the quads.
        const SVec faceNormal = cross(p1 - p0, tip - p0);
        if (dot(faceNormal, outward) > 0.0f) {
            mesh.faces.push_back({base, base + 2, base + 1});
        } else {
            mesh.faces.push_back({base, base + 1, base + 2});
        }
    }
}

SMeshDesc emptyMesh() {
    SMeshDesc mesh;
    mesh.material.baseTexture = kSkinName;
    mesh.frames.emplace_back();
    return mesh;
}

// Three cards crossed along the barrel's axis and one across it, opening from the muzzle.
SMeshDesc flashMesh() {
    SMeshDesc mesh = emptyMesh();
    constexpr float kLength = 1.2f;
    constexpr float kWidth = 0.45f;
    for (int32_t i = 0; i < 3; ++i) {
        const float angle = kPi * static_cast<float>(i) / 3.0f;
        const SVec across{std::cos(angle) * kWidth, std::sin(angle) * kWidth, 0.0f};
        addCard(mesh, SVec{0.0f, 0.0f, 0.5f * kLength}, SVec{0.0f, 0.0f, 0.5f * kLength}, across, kFlashCell);
    }
    addCard(mesh, SVec{0.0f, 0.0f, 0.05f}, SVec{kWidth, 0.0f, 0.0f}, SVec{0.0f, kWidth, 0.0f}, kFlashCell);
    return mesh;
}

// A spent casing: a brass prism with copper ends.
SMeshDesc shellMesh() {
    SMeshDesc mesh = emptyMesh();
    addPrism(mesh, 0.05f, -0.12f, 0.12f, 8, kBrassCell, kCopperCell);
    return mesh;
}

// A tracer streak: two crossed cards behind the bullet.
SMeshDesc trailMesh() {
    SMeshDesc mesh = emptyMesh();
    constexpr float kHalfLength = 1.5f;
    constexpr float kHalfWidth = 0.04f;
    addCard(mesh, SVec{0.0f, 0.0f, -kHalfLength}, SVec{0.0f, 0.0f, kHalfLength}, SVec{kHalfWidth, 0.0f, 0.0f},
            kTrailCell);
    addCard(mesh, SVec{0.0f, 0.0f, -kHalfLength}, SVec{0.0f, 0.0f, kHalfLength}, SVec{0.0f, kHalfWidth, 0.0f},
            kTrailCell);
    return mesh;
}

// A rocket: olive body, a pointed nose and four fins at the tail.
SMeshDesc missileMesh() {
    SMeshDesc mesh = emptyMesh();
    constexpr float kRadius = 0.15f;
    addPrism(mesh, kRadius, -0.9f, 0.5f, 8, kOliveCell, kWarheadCell);
    addCone(mesh, kRadius, 0.5f, 1.0f, 8, kWarheadCell);
    for (int32_t i = 0; i < 4; ++i) {
        const float angle = 0.5f * kPi * static_cast<float>(i);
        const SVec out{std::cos(angle), std::sin(angle), 0.0f};
        addCard(mesh, SVec{0.0f, 0.0f, -0.75f} + out * (kRadius + 0.1f), out * 0.1f, SVec{0.0f, 0.0f, 0.15f},
                kWarheadCell);
    }
    return mesh;
}

// A stick grenade: a green head on a wooden handle.
SMeshDesc stickGrenadeMesh() {
    SMeshDesc mesh = emptyMesh();
    addPrism(mesh, 0.13f, 0.45f, 0.8f, 8, kGreenCell, kGreenCell);
    addPrism(mesh, 0.05f, -0.5f, 0.45f, 6, kWoodCell, kWoodCell);
    return mesh;
}

// A stick of dynamite with a fuse out of one end.
SMeshDesc dynamiteMesh() {
    SMeshDesc mesh = emptyMesh();
    addPrism(mesh, 0.1f, -0.35f, 0.35f, 8, kPaperCell, kFuseCell);
    addPrism(mesh, 0.015f, 0.35f, 0.55f, 4, kFuseCell, kFuseCell);
    return mesh;
}

}  // namespace

const std::vector<std::string>& modelNames() {
    static const std::vector<std::string> names = {"newflash.smf",     "bullet.smf",      "bullettrail.smf",
                                                   "pansc_missle.smf", "tatermasher.smf", "dynamite.smf"};
    return names;
}

modelwriter::SModelDesc model(const std::string& name) {
    modelwriter::SModelDesc desc;
    SMeshDesc mesh;
    if (name == "newflash.smf") {
        mesh = flashMesh();
    } else if (name == "bullet.smf") {
        mesh = shellMesh();
    } else if (name == "bullettrail.smf") {
        mesh = trailMesh();
    } else if (name == "pansc_missle.smf") {
        mesh = missileMesh();
    } else if (name == "tatermasher.smf") {
        mesh = stickGrenadeMesh();
    } else if (name == "dynamite.smf") {
        mesh = dynamiteMesh();
    } else {
        return desc;
    }
    desc.parts.push_back({"body", 1, mesh});
    return desc;
}

std::string modelFile(const std::string& name) {
    const modelwriter::SModelDesc desc = model(name);
    if (desc.parts.empty()) {
        return {};
    }
    return modelwriter::modelText(desc, 5, 3);
}

}  // namespace effectmodels
