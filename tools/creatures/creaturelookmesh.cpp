// The smooth, skinned pieces the game looks are built of: tubes, lathed shapes and triangles.
#include "tools/creatures/creaturelookmesh.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace creaturerig::look {

namespace {

// Builds surface pieces by appending vertices and triangles to one growing mesh, then turns that
// mesh into packet bytes. tube and blob only work out cross-sections and hand them to lathe, while
// box, torus and prism emit their own corners. Texture coordinates go through cellPoint and
// triangles through addTriangle, which reads the corner normals to choose the winding, so vertices
// with their final normals must be in the mesh before a face is added. Face indices count from the
// start of the whole mesh, so pieces can follow one another in any order, with meshPacket called
// last.
constexpr float kPi = 3.14159265358979f;

// Normals are smoothed over the vertices of one group that share a place.
using SPlaceKey = std::tuple<int32_t, int64_t, int64_t, int64_t>;

// Rounds each coordinate to a ten-thousandth so that positions can be compared as integers:
// 0.12344 becomes 1234. Vertices that should be smoothed together must land on the same rounded
// place.
SPlaceKey placeKey(const int32_t group, const SVec& p) {
    const auto q = [](const float f) { return static_cast<int64_t>(std::llround(static_cast<double>(f) * 10000.0)); };
    return {group, q(p[0]), q(p[1]), q(p[2])};
}

// Adds a triangle wound so that (b - a) x (c - a) points the way of the corners' normals.
void addTriangle(SLookMesh& mesh, const int32_t a, const int32_t b, const int32_t c) {
    const SLookVertex& va = mesh.vertices[static_cast<size_t>(a)];
    const SLookVertex& vb = mesh.vertices[static_cast<size_t>(b)];
    const SLookVertex& vc = mesh.vertices[static_cast<size_t>(c)];
    const SVec n = cross(sub(vb.p, va.p), sub(vc.p, va.p));
    const SVec along = add(add(va.n, vb.n), vc.n);
    // For corners (0,0,0), (1,0,0), (0,1,0) the cross product is (0,0,1); if the normals point to
    // -z the dot product is negative and b and c swap. A zero result keeps the given order.
    if (dot(n, along) >= 0.0f) {
        mesh.faces.push_back({a, b, c});
    } else {
        mesh.faces.push_back({a, c, b});
    }
}

// The two directions across an axis: the side and the front (toward +z for an upright axis).
std::pair<SVec, SVec> across(const SVec& axis) {
    // The reference must not run along the axis, or the cross product would vanish. For the axis
    // (0,1,0) it is +z, which gives side (-1,0,0) and front (0,0,1); for the axis (0,0,1) it is
    // +y, and front then points up.
    const SVec ref = std::fabs(axis[1]) > 0.9f ? SVec{0.0f, 0.0f, 1.0f} : SVec{0.0f, 1.0f, 0.0f};
    const SVec side = unit(cross(ref, axis));
    const SVec front = unit(cross(axis, side));
    return {side, front};
}

}  // namespace

SVec add(const SVec& a, const SVec& b) {
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}

SVec sub(const SVec& a, const SVec& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

SVec scale(const SVec& a, const float s) {
    return {a[0] * s, a[1] * s, a[2] * s};
}

SVec cross(const SVec& a, const SVec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

float dot(const SVec& a, const SVec& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// A vector too short to have a direction becomes straight up instead of dividing by zero, so lathe
// still gets an upright axis when its first and last centres coincide.
SVec unit(const SVec& v) {
    const float length = std::sqrt(dot(v, v));
    return length > 1e-12f ? scale(v, 1.0f / length) : SVec{0.0f, 1.0f, 0.0f};
}

SVec lerp(const SVec& a, const SVec& b, const float t) {
    return add(a, scale(sub(b, a), t));
}

// Adds both skins into a map by bone, so a bone found in both gets one summed weight, then trims
// and rescales. Mixing bone 3 alone with bone 5 alone at t = 0.25 gives 0.75 and 0.25. Two empty
// skins give an empty one.
SSkin mixSkins(const SSkin& a, const SSkin& b, const float t) {
    std::map<int32_t, float> weights;
    for (const auto& [bone, w] : a) {
        weights[bone] += w * (1.0f - t);
    }
    for (const auto& [bone, w] : b) {
        weights[bone] += w * t;
    }
    SSkin out;
    for (const auto& [bone, w] : weights) {
        // Influences of one percent or less are dropped, so they don't take up one of the four
        // places.
        if (w > 0.01f) {
            out.emplace_back(bone, w);
        }
    }
    // Heaviest first, so that the cut to four loses the least. The map hands the bones over in
    // index order and the sort is stable, so equal weights keep the lower bone index first.
    std::stable_sort(out.begin(), out.end(), [](const auto& x, const auto& y) { return x.second > y.second; });
    if (out.size() > 4) {
        out.resize(4);
    }
    // Nothing may pass the threshold, for instance when b is empty and t is 1; falling back to a
    // whole input skin keeps the vertex attached to a bone.
    if (out.empty()) {
        out = a.empty() ? b : a;
    }
    float total = 0.0f;
    for (const auto& [bone, w] : out) {
        total += w;
    }
    // Trimming leaves the sum below 1, so the remaining weights are scaled back up to it.
    for (auto& [bone, w] : out) {
        w /= total;
    }
    return out;
}

// Maps 0..1 onto the cell less an inset on each side, then divides by the size of the whole
// picture. Fractions outside the range are clamped, so a piece can't pick up texels from a
// neighbouring cell.
std::array<float, 2> cellPoint(const ELookCell cell, const float s, const float t) {
    const std::array<int32_t, 2> origin = lookCellOrigin(cell);
    const float usable = static_cast<float>(kLookCellSize) - 2.0f * kLookCellInset;
    const float size = static_cast<float>(kLookSkinSize);
    const float cs = std::clamp(s, 0.0f, 1.0f);
    const float ct = std::clamp(t, 0.0f, 1.0f);
    return {(static_cast<float>(origin[0]) + kLookCellInset + cs * usable) / size,
            (static_cast<float>(origin[1]) + kLookCellInset + ct * usable) / size};
}

// Lays out all sections as rows of vertices, joins neighbouring rows into faces, smooths the
// normals and only then adds the faces and any flat caps. Fewer than two sections leave the mesh
// untouched, as there is no axis to turn about.
void lathe(SLookMesh& mesh, const std::vector<SRing>& rings, const SCellRect& rect, const ECap startCap,
           const ECap endCap, const int32_t segments) {
    if (rings.size() < 2) {
        return;
    }
    const SVec axis = unit(sub(rings.back().c, rings.front().c));
    const auto [side, front] = across(axis);
    const size_t first = mesh.vertices.size();
    const auto texU = [&](const float f) { return rect.u0 + f * (rect.u1 - rect.u0); };
    const auto texV = [&](const float f) { return rect.v0 + f * (rect.v1 - rect.v0); };

    // The sections with the rounded caps' extra sections and poles; a pole has no width.
    std::vector<SRing> all;
    // Appends two sections beyond an end, following roughly a quarter ellipse: at 0.55 of the
    // reach the width is 0.83, at the full reach it is zero. Half widths of 1 and 0.5 give a reach
    // of 0.3, so the sections sit 0.165 and 0.3 out. They keep the end's skin and its row in the
    // cell.
    const auto roundEnd = [&](const SRing& end, const SVec& outward, std::vector<SRing>& out) {
        const float reach = 0.6f * std::min(end.side, end.front);
        const float bulge[2] = {0.55f, 1.0f};
        const float width[2] = {0.83f, 0.0f};
        for (int32_t i = 0; i < 2; ++i) {
            SRing r = end;
            r.c = add(end.c, scale(outward, reach * bulge[i]));
            r.side = end.side * width[i];
            r.front = end.front * width[i];
            out.push_back(r);
        }
    };
    if (startCap == ECap::round) {
        std::vector<SRing> cap;
        roundEnd(rings.front(), scale(axis, -1.0f), cap);
        // roundEnd works outward from the body, but the list runs along the axis, so the start cap
        // goes in reversed with its pole first.
        all.insert(all.end(), cap.rbegin(), cap.rend());
    }
    all.insert(all.end(), rings.begin(), rings.end());
    if (endCap == ECap::round) {
        roundEnd(rings.back(), axis, all);
    }

    // Side vertices: segments + 1 a section, the seam doubled at the back.
    const int32_t perRing = segments + 1;
    for (const SRing& r : all) {
        for (int32_t k = 0; k <= segments; ++k) {
            const float f = static_cast<float>(k) / static_cast<float>(segments);
            // The seam's two copies share one place exactly.
            const float phi = 2.0f * kPi * (static_cast<float>(k % segments) / static_cast<float>(segments) - 0.5f);
            const SVec dir = add(scale(front, std::cos(phi) * r.front), scale(side, std::sin(phi) * r.side));
            SLookVertex v;
            v.p = add(r.c, dir);
            // A provisional normal of the ellipse: dividing by the half widths tilts it toward the
            // flatter side. The lower bound avoids a division by zero at a pole. It orients the
            // face normals below and stays only where their sum vanishes.
            v.n = unit(add(scale(front, std::cos(phi) / std::max(r.front, 1e-3f)),
                           scale(side, std::sin(phi) / std::max(r.side, 1e-3f))));
            const std::array<float, 2> uv = cellPoint(rect.cell, texU(f), texV(r.v));
            v.u = uv[0];
            v.v = uv[1];
            v.skin = r.skin;
            mesh.vertices.push_back(v);
        }
    }
    const auto at = [&](const size_t ring, const int32_t k) {
        return static_cast<int32_t>(first + ring * static_cast<size_t>(perRing) + static_cast<size_t>(k));
    };
    // Smooth normals over the sides: each vertex takes the faces around its place.
    std::vector<std::array<int32_t, 3>> sideFaces;
    for (size_t ring = 0; ring + 1 < all.size(); ++ring) {
        for (int32_t k = 0; k < segments; ++k) {
            // A pole's vertices all share one point, so one triangle of each quad there would have
            // no area and is left out. With 10 segments an ordinary band has 20 triangles and a
            // band at a pole has 10.
            const bool startPole = all[ring].side <= 0.0f;
            const bool endPole = all[ring + 1].side <= 0.0f;
            if (!startPole) {
                sideFaces.push_back({at(ring, k), at(ring, k + 1), at(ring + 1, k + 1)});
            }
            if (!endPole) {
                sideFaces.push_back({at(ring, k), at(ring + 1, k + 1), at(ring + 1, k)});
            }
        }
    }
    // The cross products are summed unscaled, so larger faces weigh more. Keying by place joins
    // the two seam copies, which would otherwise show a crease down the back. The map holds this
    // piece alone, so touching pieces don't smooth into each other.
    std::map<SPlaceKey, SVec> sums;
    for (const auto& f : sideFaces) {
        const SVec& a = mesh.vertices[static_cast<size_t>(f[0])].p;
        const SVec& b = mesh.vertices[static_cast<size_t>(f[1])].p;
        const SVec& c = mesh.vertices[static_cast<size_t>(f[2])].p;
        SVec n = cross(sub(b, a), sub(c, a));
        // Orient by the vertices' radial normals before summing.
        const SVec radial = add(add(mesh.vertices[static_cast<size_t>(f[0])].n, mesh.vertices[static_cast<size_t>(f[1])].n),
                                mesh.vertices[static_cast<size_t>(f[2])].n);
        if (dot(n, radial) < 0.0f) {
            n = scale(n, -1.0f);
        }
        for (const int32_t i : f) {
            SVec& sum = sums[placeKey(0, mesh.vertices[static_cast<size_t>(i)].p)];
            sum = add(sum, n);
        }
    }
    for (size_t i = first; i < mesh.vertices.size(); ++i) {
        const auto found = sums.find(placeKey(0, mesh.vertices[i].p));
        if (found != sums.end() && dot(found->second, found->second) > 1e-12f) {
            mesh.vertices[i].n = unit(found->second);
        }
    }
    // Poles point along the axis.
    if (all.front().side <= 0.0f) {
        for (int32_t k = 0; k <= segments; ++k) {
            mesh.vertices[static_cast<size_t>(at(0, k))].n = scale(axis, -1.0f);
        }
    }
    if (all.back().side <= 0.0f) {
        for (int32_t k = 0; k <= segments; ++k) {
            mesh.vertices[static_cast<size_t>(at(all.size() - 1, k))].n = axis;
        }
    }
    // The faces wait until here because addTriangle chooses their winding from the finished
    // normals.
    for (const auto& f : sideFaces) {
        addTriangle(mesh, f[0], f[1], f[2]);
    }

    // Flat caps: a fan of their own vertices, facing along the axis.
    const auto flatCap = [&](const size_t ring, const SVec& normal) {
        const SRing& r = all[ring];
        const int32_t centre = static_cast<int32_t>(mesh.vertices.size());
        SLookVertex c;
        c.p = r.c;
        c.n = normal;
        const std::array<float, 2> uv = cellPoint(rect.cell, texU(0.5f), texV(r.v));
        c.u = uv[0];
        c.v = uv[1];
        c.skin = r.skin;
        mesh.vertices.push_back(c);
        for (int32_t k = 0; k <= segments; ++k) {
            // Taken by value, since the push_back below can move the vertex storage.
            SLookVertex v = mesh.vertices[static_cast<size_t>(at(ring, k))];
            v.n = normal;
            mesh.vertices.push_back(v);
        }
        for (int32_t k = 0; k < segments; ++k) {
            addTriangle(mesh, centre, centre + 1 + k, centre + 2 + k);
        }
    };
    // An end that has already closed to a pole gets no flat cap; blob relies on this.
    if (startCap == ECap::flat && all.front().side > 0.0f) {
        flatCap(0, scale(axis, -1.0f));
    }
    if (endCap == ECap::flat && all.back().side > 0.0f) {
        flatCap(all.size() - 1, axis);
    }
}

// Makes five evenly spaced sections, so the skin blend has steps between the ends instead of one
// jump. Going from 0.4 to 0.2, the half widths are 0.4, 0.35, 0.3, 0.25 and 0.2. The cell's rows
// run from a to b.
void tube(SLookMesh& mesh, const SVec& a, const SVec& b, float ra, float rb, const SSkin& skinA,
          const SSkin& skinB, const SCellRect& rect, const ECap capA, const ECap capB, const float flat,
          const int32_t segments) {
    // Points and edges keep their width: nothing thinner than this.
    constexpr float kThinnest = 0.008f;
    ra = std::max(ra, kThinnest);
    rb = std::max(rb, kThinnest);
    std::vector<SRing> rings;
    constexpr int32_t kSections = 4;
    for (int32_t i = 0; i <= kSections; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(kSections);
        const float r = ra + (rb - ra) * t;
        rings.push_back({lerp(a, b, t), r, r * flat, t, mixSkins(skinA, skinB, t)});
    }
    lathe(mesh, rings, rect, capA, capB, segments);
}

// Steps the angle from -90 to 90 degrees: the sine places each section's height and the cosine its
// width. The texture row is 1 - t, which puts the top of the cell's range at the upper pole. rings
// should be at least 2; with 1, both sections are poles and no face is made.
void blob(SLookMesh& mesh, const SVec& centre, const SVec& radii, const SSkin& skin, const SCellRect& rect,
          const int32_t segments, const int32_t rings) {
    // From the bottom pole to the top one; the lathe's rounded caps are not used.
    std::vector<SRing> sections;
    for (int32_t i = 0; i <= rings; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rings);
        const float angle = kPi * (t - 0.5f);
        const float w = std::cos(angle);
        sections.push_back({add(centre, SVec{0.0f, radii[1] * std::sin(angle), 0.0f}), radii[0] * w, radii[2] * w,
                            1.0f - t, skin});
    }
    // The cosine at a right angle comes out as a tiny non-zero float. Setting exact zeros makes
    // lathe treat both ends as poles, which closes the shape and suppresses the flat caps.
    sections.front().side = 0.0f;
    sections.front().front = 0.0f;
    sections.back().side = 0.0f;
    sections.back().front = 0.0f;
    lathe(mesh, sections, rect, ECap::flat, ECap::flat, segments);
}

// Each of the six sides gets four corners of its own, 24 vertices in all, so the edges stay hard.
// Every side shows the whole rectangle of the cell.
void box(SLookMesh& mesh, const SVec& centre, const std::array<SVec, 3>& axes, const SVec& half, const SSkin& skin,
         const SCellRect& rect) {
    for (int32_t axis = 0; axis < 3; ++axis) {
        const SVec& n0 = axes[static_cast<size_t>(axis)];
        const SVec& e1 = axes[static_cast<size_t>((axis + 1) % 3)];
        const SVec& e2 = axes[static_cast<size_t>((axis + 2) % 3)];
        const float h0 = half[static_cast<size_t>(axis)];
        const float h1 = half[static_cast<size_t>((axis + 1) % 3)];
        const float h2 = half[static_cast<size_t>((axis + 2) % 3)];
        for (const float sign : {-1.0f, 1.0f}) {
            const SVec normal = scale(n0, sign);
            const SVec mid = add(centre, scale(n0, sign * h0));
            const int32_t base = static_cast<int32_t>(mesh.vertices.size());
            // Both signs use the same corner order, which runs the wrong way round on one of the
            // two sides; addTriangle corrects it from the normal.
            const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (const auto& c : corners) {
                SLookVertex v;
                v.p = add(mid, add(scale(e1, c[0] * h1), scale(e2, c[1] * h2)));
                v.n = normal;
                // Corner signs of -1 and 1 become fractions 0 and 1 of the rectangle.
                const std::array<float, 2> uv = cellPoint(rect.cell, rect.u0 + (c[0] + 1.0f) * 0.5f * (rect.u1 - rect.u0),
                                                          rect.v0 + (c[1] + 1.0f) * 0.5f * (rect.v1 - rect.v0));
                v.u = uv[0];
                v.v = uv[1];
                v.skin = skin;
                mesh.vertices.push_back(v);
            }
            addTriangle(mesh, base, base + 1, base + 2);
            addTriangle(mesh, base, base + 2, base + 3);
        }
    }
}

void box(SLookMesh& mesh, const SVec& centre, const SVec& half, const SSkin& skin, const SCellRect& rect) {
    box(mesh, centre, {SVec{1.0f, 0.0f, 0.0f}, SVec{0.0f, 1.0f, 0.0f}, SVec{0.0f, 0.0f, 1.0f}}, half, skin, rect);
}

// Writes the vertices one after another in mesh order, so the face indices carry over unchanged.
// Each vertex needs at least one influence, because slot 0 is read in any case, and each used bone
// needs an entry in restPoints: at() throws for an index beyond the end.
modelwriter::SPacketDesc meshPacket(const SLookMesh& mesh, const std::vector<SVec>& restPoints) {
    modelwriter::SPacketDesc packet;
    packet.vertexType = 4;
    for (const SLookVertex& v : mesh.vertices) {
        const int32_t count = static_cast<int32_t>(std::min<size_t>(v.skin.size(), 4));
        modelwriter::appendInt(packet.vertexBytes, count);
        std::array<int32_t, 4> bones = {};
        std::array<float, 4> weights = {};
        for (int32_t i = 0; i < 4; ++i) {
            // Unused slots repeat the first bone, so they add nothing to the packet's bone palette.
            const int32_t bone = v.skin[static_cast<size_t>(i < count ? i : 0)].first;
            bones[static_cast<size_t>(i)] = bone;
            // A point at (1,5,0) on a bone resting at (1,4,0) is stored as (0,1,0). Only the
            // bone's place is subtracted, so rest orientation plays no part.
            const SVec local = i < count ? sub(v.p, restPoints.at(static_cast<size_t>(bone))) : SVec{0.0f, 0.0f, 0.0f};
            weights[static_cast<size_t>(i)] = i < count ? v.skin[static_cast<size_t>(i)].second : 0.0f;
            for (const float c : local) {
                modelwriter::appendFloat(packet.vertexBytes, c);
            }
        }
        // The order of the writes is the record's layout: count, four local points, four weights,
        // normal, four bones, texture coordinates, then 24 zero bytes. Moving one shifts all that
        // follow.
        for (const float w : weights) {
            modelwriter::appendFloat(packet.vertexBytes, w);
        }
        for (const float c : v.n) {
            modelwriter::appendFloat(packet.vertexBytes, c);
        }
        for (const int32_t bone : bones) {
            modelwriter::appendInt(packet.vertexBytes, bone);
        }
        modelwriter::appendFloat(packet.vertexBytes, v.u);
        modelwriter::appendFloat(packet.vertexBytes, v.v);
        packet.vertexBytes.append(24, '\0');
    }
    packet.faces = mesh.faces;
    return packet;
}

}  // namespace creaturerig::look

namespace creaturerig::look {

// Walks a small circle of sides points around a large circle of segments points. The normals come
// straight from the angles, so no smoothing pass is needed. The defaults of 10 and 6 give 11 x 7 =
// 77 vertices and 120 triangles.
void torus(SLookMesh& mesh, const SVec& centre, const SVec& axis, const float radius, const float thickness,
           const SSkin& skin, const SCellRect& rect, const int32_t segments, const int32_t sides) {
    const SVec a = unit(axis);
    const auto [side, front] = across(a);
    const int32_t first = static_cast<int32_t>(mesh.vertices.size());
    for (int32_t i = 0; i <= segments; ++i) {
        const float f = static_cast<float>(i) / static_cast<float>(segments);
        // The modulo puts the last row exactly on the first, while f still reaches 1 for the
        // texture; psi does the same around the band.
        const float phi = 2.0f * kPi * static_cast<float>(i % segments) / static_cast<float>(segments);
        const SVec out = add(scale(front, std::cos(phi)), scale(side, std::sin(phi)));
        const SVec ringCentre = add(centre, scale(out, radius));
        for (int32_t j = 0; j <= sides; ++j) {
            const float g = static_cast<float>(j) / static_cast<float>(sides);
            const float psi = 2.0f * kPi * static_cast<float>(j % sides) / static_cast<float>(sides);
            const SVec n = add(scale(out, std::cos(psi)), scale(a, std::sin(psi)));
            SLookVertex v;
            v.p = add(ringCentre, scale(n, thickness));
            v.n = n;
            const std::array<float, 2> uv =
                cellPoint(rect.cell, rect.u0 + f * (rect.u1 - rect.u0), rect.v0 + g * (rect.v1 - rect.v0));
            v.u = uv[0];
            v.v = uv[1];
            v.skin = skin;
            mesh.vertices.push_back(v);
        }
    }
    const auto at = [&](const int32_t i, const int32_t j) { return first + i * (sides + 1) + j; };
    for (int32_t i = 0; i < segments; ++i) {
        for (int32_t j = 0; j < sides; ++j) {
            addTriangle(mesh, at(i, j), at(i + 1, j), at(i + 1, j + 1));
            addTriangle(mesh, at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    }
}

// Builds two faces and three edge walls with separate vertices, 18 in all, so the edges stay
// sharp. The corners move by thickness each way, making the slab twice that thick.
void prism(SLookMesh& mesh, const std::array<SVec, 3>& corners, const float thickness,
           const std::array<SSkin, 3>& skins, const SCellRect& rect) {
    const SVec n = unit(cross(sub(corners[1], corners[0]), sub(corners[2], corners[0])));
    const float st[3][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 1.0f}};
    const auto vertex = [&](const int32_t corner, const float sign, const SVec& normal, const float s, const float t) {
        SLookVertex v;
        v.p = add(corners[static_cast<size_t>(corner)], scale(n, sign * thickness));
        v.n = normal;
        const std::array<float, 2> uv =
            cellPoint(rect.cell, rect.u0 + s * (rect.u1 - rect.u0), rect.v0 + t * (rect.v1 - rect.v0));
        v.u = uv[0];
        v.v = uv[1];
        v.skin = skins[static_cast<size_t>(corner)];
        mesh.vertices.push_back(v);
        return static_cast<int32_t>(mesh.vertices.size() - 1);
    };
    for (const float sign : {-1.0f, 1.0f}) {
        const SVec normal = scale(n, sign);
        const int32_t a = vertex(0, sign, normal, st[0][0], st[0][1]);
        const int32_t b = vertex(1, sign, normal, st[1][0], st[1][1]);
        const int32_t c = vertex(2, sign, normal, st[2][0], st[2][1]);
        addTriangle(mesh, a, b, c);
    }
    SVec centre = scale(add(add(corners[0], corners[1]), corners[2]), 1.0f / 3.0f);
    for (int32_t e = 0; e < 3; ++e) {
        const int32_t f = (e + 1) % 3;
        const SVec mid = scale(add(corners[static_cast<size_t>(e)], corners[static_cast<size_t>(f)]), 0.5f);
        // From the triangle's middle toward the edge's middle is outward whichever way round the
        // corners are given, so the walls are wound correctly for either order.
        SVec out = sub(mid, centre);
        // Removing any part along n keeps the wall's normal in the triangle's plane despite
        // rounding.
        out = unit(sub(out, scale(n, dot(out, n))));
        const int32_t a = vertex(e, -1.0f, out, 0.0f, 0.0f);
        const int32_t b = vertex(f, -1.0f, out, 1.0f, 0.0f);
        const int32_t c = vertex(f, 1.0f, out, 1.0f, 1.0f);
        const int32_t d = vertex(e, 1.0f, out, 0.0f, 1.0f);
        addTriangle(mesh, a, b, c);
        addTriangle(mesh, a, c, d);
    }
}

}  // namespace creaturerig::look
