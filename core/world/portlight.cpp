// Portal lights: the text form, the frustum tests, the point-light colour and the projector
// passes over rooms and models.
#include "core/world/portal.h"

#include "core/world/setcolid.h"
#include "engine/C3DModel.h"
#include "engine/CMini3D.h"
#include "engine/CSimpleModel.h"
#include "engine/texture.h"
#include "engine/vertexFormats.h"
#include "support/CInStream.h"
#include "support/fatal.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Reads the value lines of a light text; each is preceded by a comment line.
class CLightTextReader {
public:
    // Keeps both pointers without copying: load passes its own name buffer, so corrupt() prints
    // whatever that buffer holds by then, which is the new name once its line has been read.
    CLightTextReader(CInStream* in, const char* name) : mIn(in), mName(name) {}

    [[noreturn]] void corrupt() const {
        FATAL_ERROR("CPortalLight::load - corrupt at light '%s'", mName);
    }
    void skip(const int32_t lines) const {
        mIn->skipLines(lines);
    }
    int32_t readInt() const {
        skip(1);
        int32_t value = 0;
        if (mIn->scanf("%d\n", &value) != 1) {
            corrupt();
        }
        return value;
    }
    float readFloat() const {
        skip(1);
        float value = 0.0f;
        if (mIn->scanf("%f\n", &value) != 1) {
            corrupt();
        }
        return value;
    }
    void readTriple(float& a, float& b, float& c) const {
        skip(1);
        if (mIn->scanf("%f,%f,%f\n", &a, &b, &c) != 3) {
            corrupt();
        }
    }

private:
    CInStream* mIn;
    const char* mName;
};

// A point in the light's space: (w, 1) x projection.
CVector toLightSpace(const float (&p)[4][4], const CVector& w) {
    // Row vector times matrix, with the translation in row 3. The fourth column is left out and
    // nothing is divided by depth, so the frustum tests compare x and y with the depth itself.
    return {w.x * p[0][0] + w.y * p[1][0] + w.z * p[2][0] + p[3][0],
            w.x * p[0][1] + w.y * p[1][1] + w.z * p[2][1] + p[3][1],
            w.x * p[0][2] + w.y * p[1][2] + w.z * p[2][2] + p[3][2]};
}

float clampChannel(const float value) {
    // NaN fails both tests and ends as 0.
    return value > 255.0f ? 255.0f : (value >= 0.0f ? value : 0.0f);
}

// Clamps before the cast, since converting a float outside the target's range is undefined in C++.
// The fraction is cut off, so 254.9 becomes 254.
uint32_t packChannel(const float value) {
    return static_cast<uint32_t>(clampChannel(value));
}

// The fog switch of the pass being drawn, put back when it ends.
int32_t gPassFogState = 0;

}  // namespace

// Text form.

void CPortalLight::load(CInStream* const in) {
    // Starts from the reset values because older versions lack some lines: intensity, for one,
    // keeps its reset value below version 17.
    reset();
    const CLightTextReader text(in, name);

    // The first character tells the forms apart: 'n' is refused at once, and a newline means this
    // line is already used up. Otherwise the rest of the line is skipped, so the version comes
    // from the next one.
    const int32_t first = in->getChar();
    if (first == 'n') {
        FATAL_ERROR("Legacy light version %d not supported", 0);
    }
    if (first != '\n') {
        in->skipLines(1);
    }
    int32_t version = 0;
    if (in->scanf("%d\n", &version) != 1) {
        text.corrupt();
    }
    if (version < 1) {
        FATAL_ERROR("Legacy light version %d not supported", version);
    }

    // The name is the key scripts find the light by: a longer one is refused, not cut.
    text.skip(1);
    char line[256];
    if (in->readLine(line, sizeof(line)) < 0) {
        text.corrupt();
    }
    if (std::strlen(line) >= sizeof(name)) {
        FATAL_ERROR("CPortalLight::load - name too long: '%.64s'", line);
    }
    std::memcpy(name, line, std::strlen(line) + 1);

    // From here on the version decides which lines exist. A dropped entry still has to be
    // consumed, comment line and value line, or the reads after it would be out of step.
    if (version >= 3 && version <= 21) {
        text.skip(2);
    }
    text.readTriple(position.x, position.y, position.z);
    // Stored as pitch, roll, yaw.
    text.readTriple(angles.x, angles.z, angles.y);
    fieldOfView = text.readFloat();
    lightsActors = version >= 4 ? text.readInt() : 1;
    if (version >= 6 && version <= 19) {
        text.readInt();
    }
    noShadows = version >= 8 ? text.readInt() : 0;
    if (version >= 10 && version <= 19) {
        text.readInt();
    }
    // A nonzero value means the text has no room list, and also neither the counts nor the
    // embedded models further down.
    const int32_t noRoomList = version >= 12 && version <= 19 ? text.readInt() : 0;
    if (version >= 19 && version <= 21) {
        text.skip(2);
        if (version == 21) {
            text.skip(2);
        }
    }
    colour = version >= 13 ? static_cast<uint32_t>(text.readInt()) : 0x00FFFFFFu;
    if (version >= 14) {
        range = text.readFloat();
    } else {
        range = 128.0f;
        if (lightsActors == 0) {
            noShadows = 1;
        }
    }
    if (version >= 15) {
        lightsWorld = text.readInt();
        auxFlag = text.readInt();
    } else {
        // Texts below version 15 carry one switch for both, so the world flag and auxFlag follow
        // lightsActors, normalised to 0 or 1.
        lightsWorld = lightsActors != 0 ? 1 : 0;
        auxFlag = lightsActors != 0 ? 1 : 0;
    }
    if (version >= 17) {
        if (version < 22) {
            text.skip(2);
        }
        intensity = text.readFloat();
    }
    if (version >= 18 && version <= 21) {
        text.skip(2);
    }

    if (noRoomList != 0 || version < 9) {
        // With roomCount at 0 reachesRoom answers false for every room; the flags are still set to
        // 1 across the whole table.
        roomCount = 0;
        for (int32_t& flag : roomFlags) {
            flag = 1;
        }
    } else {
        const int32_t count = text.readInt();
        // The room table holds 64 entries; a longer list would write past it.
        if (count < 0 || count > kMaxLightRooms) {
            text.corrupt();
        }
        roomCount = count;
        for (int32_t i = 0; i < count; ++i) {
            if (in->scanf("%d,%d\n", &rooms[i], &roomFlags[i]) != 2) {
                text.corrupt();
            }
        }
    }

    if (noRoomList == 0) {
        if (version < 12) {
            int32_t counts[4] = {};
            text.skip(1);
            if (in->scanf("%d,%d,%d,%d\n", &counts[0], &counts[1], &counts[2], &counts[3]) != 4) {
                text.corrupt();
            }
            // Four lines are skipped besides the counted ones: counts 2, 0, 1 and 3 give 4 + 6 =
            // 10 lines. The sum is kept in 64 bits, since four large counts would overflow 32, and
            // is capped to fit skipLines.
            int64_t lines = 4;
            for (const int32_t c : counts) {
                if (c < 0) {
                    text.corrupt();
                }
                lines += c;
            }
            text.skip(static_cast<int32_t>(lines > INT32_MAX ? INT32_MAX : lines));
        } else if (version <= 15) {
            // Two embedded models nothing uses any more.
            for (int32_t i = 0; i < 2; ++i) {
                C3DModel dropped;
                dropped.loadText(in);
            }
        }
    }
    if (version < 17) {
        text.skip(2);
    }

    updateMatrix();
    enabled = 1;
}

// Frustum tests.

bool CPortalLight::reachesRoom(const int32_t room) const {
    for (int32_t i = 0; i < roomCount && i < kMaxLightRooms; ++i) {
        if (rooms[i] == room) {
            return true;
        }
    }
    return false;
}

namespace {

// Which of the frustum's planes a light-space point lies outside of.
uint32_t frustumCode(const CVector& p, const float nearLimit, const float range) {
    // The half-width of the frustum at a depth equals that depth, so a point (5, 0, 3) has side 3
    // and gets bit 1 for its x. Comparisons are strict: a point exactly on a plane counts as
    // inside.
    const float side = std::fabs(p.z);
    uint32_t code = 0;
    if (p.z < nearLimit) {
        code |= 16;
    }
    if (p.z > range) {
        code |= 32;
    }
    if (p.x > side) {
        code |= 1;
    }
    if (p.x < -side) {
        code |= 2;
    }
    if (p.y > side) {
        code |= 4;
    }
    if (p.y < -side) {
        code |= 8;
    }
    return code;
}

}  // namespace

// Lit unless the eight corners share an outside bit. Corners coded 1 and 4 have nothing in common,
// so such a box passes although both lie outside. The projection must be up to date; a and b may
// be any two opposite corners.
bool CPortalLight::isBoxLit(const CVector& a, const CVector& b) const {
    uint32_t common = 0xFFu;
    for (int32_t i = 0; i < 8; ++i) {
        const CVector corner = {(i & 1) != 0 ? a.x : b.x, (i & 2) != 0 ? a.y : b.y, (i & 4) != 0 ? a.z : b.z};
        common &= frustumCode(toLightSpace(projection, corner), nearLimit, range);
    }
    return common == 0;
}

// Uses the planes of frustumCode, each moved outwards by the radius, with the half-width taken at
// the depth of the centre.
bool CPortalLight::isSphereLit(const CVector& centre, const float radius) const {
    const CVector p = toLightSpace(projection, centre);
    const float side = std::fabs(p.z);
    if (p.z + radius < nearLimit) {
        return false;
    }
    if (p.z - radius > range) {
        return false;
    }
    if (p.x - radius > side) {
        return false;
    }
    return p.x + radius >= -side && p.y - radius <= side && p.y + radius >= -side;
}

// Point colour.

void CPortalLight::addLightAt(const SVertex& point, float& red, float& green, float& blue) const {
    // The callers below choose lights by lightsWorld, so a light needs both flags to add colour
    // through them. Writing the test as !(range > 0) also turns away NaN and guards the division
    // by range further down.
    if (lightsActors == 0 || !(range > 0.0f)) {
        return;
    }
    const CVector toLight = {position.x - point.x, position.y - point.y, position.z - point.z};
    const float d = std::sqrt(toLight.x * toLight.x + toLight.y * toLight.y + toLight.z * toLight.z);
    if (!(d <= range)) {
        return;
    }
    float facing = 1.0f;
    // A point on the light itself has no direction to it: it takes the full colour.
    if ((point.nx != 0.0f || point.ny != 0.0f || point.nz != 0.0f) && d > 0.0f) {
        // Divided by d alone, so this is the cosine of the angle for a normal of unit length.
        // Surfaces turned away or edge-on get nothing.
        facing = (point.nx * toLight.x + point.ny * toLight.y + point.nz * toLight.z) / d;
        if (!(facing > 0.0f)) {
            return;
        }
    }
    // Falls off linearly from full at the light to zero at range. With range 128, d 32 and facing
    // 0.5 the factor is 0.75 * 0.5 = 0.375, which adds 75 to a channel of 200. The callers below
    // clamp the sums.
    const float a = (range - d) / range * facing;
    red += a * static_cast<float>(colour >> 16 & 0xFFu);
    green += a * static_cast<float>(colour >> 8 & 0xFFu);
    blue += a * static_cast<float>(colour & 0xFFu);
}

void CPortalSet::getLightAtPoint(const SVertex& point, float& red, float& green, float& blue) const {
    red = green = blue = 255.0f * ambient;
    const float c = sunDirection.x * point.nx + sunDirection.y * point.ny + sunDirection.z * point.nz;
    // A negative product means the surface faces against sunDirection, the way the light travels;
    // c = -0.5 adds half of the sun colour. A zero normal gives c = 0 and no sun.
    if (c < 0.0f) {
        red += static_cast<float>(sunColour[0]) * -c;
        green += static_cast<float>(sunColour[1]) * -c;
        blue += static_cast<float>(sunColour[2]) * -c;
    }
    const int32_t room = findRoom(CVector{point.x, point.y, point.z});
    if (room >= 0 && room < roomCount) {
        const CRoom& r = *rooms[room];
        for (int32_t i = 0; i < r.roomLightCount; ++i) {
            const int32_t index = r.roomLights[i];
            if (index >= 0 && index < lightCount && lights[index].lightsWorld != 0) {
                lights[index].addLightAt(point, red, green, blue);
            }
        }
    }
    red = clampChannel(red);
    green = clampChannel(green);
    blue = clampChannel(blue);
}

// Differs from getLightAtPoint in leaving the sun out and in dropping room lights whose line to
// the point is blocked.
void CPortalSet::getShadowedLightAtPoint(const SVertex& point, float& red, float& green, float& blue) {
    red = green = blue = 255.0f * ambient;
    const CVector at = {point.x, point.y, point.z};
    const int32_t room = findRoom(at);
    if (room >= 0 && room < roomCount) {
        const CRoom& r = *rooms[room];
        for (int32_t i = 0; i < r.roomLightCount; ++i) {
            const int32_t index = r.roomLights[i];
            if (index < 0 || index >= lightCount || lights[index].lightsWorld == 0) {
                continue;
            }
            // Collected apart from the totals so that a blocked light can be discarded whole, and
            // a light that adds nothing is passed over before the costlier collision query.
            float sums[3] = {0.0f, 0.0f, 0.0f};
            lights[index].addLightAt(point, sums[0], sums[1], sums[2]);
            if (sums[0] == 0.0f && sums[1] == 0.0f && sums[2] == 0.0f) {
                continue;
            }
            CCollisionInfo query;
            query.setSegment(at, lights[index].position);
            query.stopAtFirstHit = true;
            query.purpose = kPurposeLighting;
            if (!collide(query)) {
                red += sums[0];
                green += sums[1];
                blue += sums[2];
            }
        }
    }
    red = clampChannel(red);
    green = clampChannel(green);
    blue = clampChannel(blue);
}

void CPortalSet::prelightVertex(SVertexD3DL& out, const SVertex& vertex) const {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    getLightAtPoint(vertex, red, green, blue);
    out.x = vertex.x;
    out.y = vertex.y;
    out.z = vertex.z;
    out.reserved = 0;
    // Opaque alpha on top, then red, green and blue: 255, 128, 0 packs to 0xFFFF8000.
    out.color = 0xFF000000u | packChannel(red) << 16 | packChannel(green) << 8 | packChannel(blue);
    out.specular = 0;
    out.u = vertex.u;
    out.v = vertex.v;
}

// Drawing passes.

namespace {

// The frustum codes of a part's vertices and the triangles the projection reaches, kept between
// passes so that drawing allocates nothing once they have grown.
std::vector<uint8_t> gVertexCodes;
// Three vertex indices per triangle. The contents last until the next reachedTriangles call, so
// the caller has to draw them first.
std::vector<uint16_t> gReachedTriangles;

// The part's triangles that the light's projection falls on: not wholly outside one plane of its
// frustum (behind the light, nearer than its near limit, beyond its range or past a side) and
// facing the light. The packet's vertices start with their position, relative to origin.
int32_t reachedTriangles(const CPortalLight& light, const CRenderPacket& packet, const CVector& origin) {
    gReachedTriangles.clear();
    const int32_t stride = packet.getVertexSize();
    if (packet.vertices == nullptr || packet.faces == nullptr || stride < static_cast<int32_t>(3 * sizeof(float))) {
        return 0;
    }
    // memcpy because the packet's bytes need not be aligned for float. Adding origin brings the
    // position into world space.
    const auto positionOf = [&packet, stride, &origin](const uint16_t index) {
        float p[3];
        std::memcpy(p, packet.vertices + static_cast<size_t>(index) * static_cast<size_t>(stride), sizeof p);
        return CVector{p[0] + origin.x, p[1] + origin.y, p[2] + origin.z};
    };
    gVertexCodes.resize(static_cast<size_t>(packet.vertexCount));
    for (int32_t i = 0; i < packet.vertexCount; ++i) {
        const CVector at = positionOf(static_cast<uint16_t>(i));
        gVertexCodes[static_cast<size_t>(i)] =
            static_cast<uint8_t>(frustumCode(toLightSpace(light.projection, at), light.nearLimit, light.range));
    }
    for (int32_t t = 0; t < packet.faceCount; ++t) {
        const uint16_t* const triangle = packet.faces + static_cast<size_t>(t) * 3;
        if (triangle[0] >= packet.vertexCount || triangle[1] >= packet.vertexCount || triangle[2] >= packet.vertexCount) {
            continue;
        }
        if ((gVertexCodes[triangle[0]] & gVertexCodes[triangle[1]] & gVertexCodes[triangle[2]]) != 0) {
            continue;
        }
        // Faces are wound clockwise on the screen seen from their front: (b - a) x (c - a) points
        // out of the front.
        const CVector a = positionOf(triangle[0]);
        const CVector ab = positionOf(triangle[1]) - a;
        const CVector ac = positionOf(triangle[2]) - a;
        const CVector front = {ab.y * ac.z - ab.z * ac.y, ab.z * ac.x - ab.x * ac.z, ab.x * ac.y - ab.y * ac.x};
        // Degenerate triangles have a zero normal and drop out here, as do those edge-on to the
        // light.
        if (!(dot(front, light.position - a) > 0.0f)) {
            continue;
        }
        gReachedTriangles.insert(gReachedTriangles.end(), triangle, triangle + 3);
    }
    return static_cast<int32_t>(gReachedTriangles.size() / 3);
}

// Must be paired with endLightPass. The saved fog state is one global, so passes cannot be nested,
// and it is taken before disableFog runs.
void beginLightPass(CPortalLight& light) {
    setTextureClamp(1, 1, 0);
    gPassFogState = CMini3D::fogEnabled;
    CMini3D::enableLighting(0);
    CMini3D::disableFog();
    CMini3D::enableAlphaBlend();
    CMini3D::setRenderFlags(1216);
    light.setupRender();
    setMultiTextureBlend(8);
    CMini3D::enableClipping();
}

// Undoes the pass state, and returns the model position to the origin because renderRooms moves it
// per room.
void endLightPass() {
    CMini3D::setRenderFlags(kDefaultRenderFlags);
    CMini3D::setSrcBlend(0);
    CMini3D::setDestBlend(0);
    CMini3D::disableAlphaBlend();
    CMini3D::enableLighting(1);
    CMini3D::setAlpha(1.0f);
    if (gPassFogState != 0) {
        CMini3D::enableFog();
    } else {
        CMini3D::disableFog();
    }
    setMultiTextureBlend(0);
    CMini3D::setModelPosition(CVector{0.0f, 0.0f, 0.0f});
}

}  // namespace

void CPortalLight::setupRender() {
    updateProjection();
    CMini3D::setTransformW2L(&projection[0][0], nearLimit, range);
    // Fetched after setTransformW2L, because the light vector comes from elements 2, 6 and 10 of
    // this matrix, its third column when read in rows of four.
    const float* const m = CMini3D::getObjectToLight();
    CMini3D::setLightVector(CVector{m[2], m[6], m[10]}, 1.0f, 0);
    CMini3D::setLightColor(1.0f, 1.0f, 1.0f, 0);
    for (int32_t light = 1; light <= 2; ++light) {
        CMini3D::setLightVector(CVector{0.0f, 0.0f, 0.0f}, 0.0f, light);
        CMini3D::setLightColor(0.0f, 0.0f, 0.0f, light);
    }
    CMini3D::setAmbientLight(0.0f);
}

// Works from coarse to fine: visible rooms, then parts, then triangles, dropping at each level
// what the frustum misses. beginLightPass comes first because it refreshes the projection that
// isBoxLit reads.
void CPortalLight::renderRooms() {
    beginLightPass(*this);
    CPortalSet& set = gPortalSet;
    for (int32_t v = 0; v < set.visibleRoomCount; ++v) {
        const int32_t index = set.visibleRooms[v];
        if (index < 0 || index >= set.roomCount) {
            continue;
        }
        CRoom& room = *set.rooms[index];
        if (room.renderPartCount > 0 && !room.renderParts[0].packet.isLoaded()) {
            continue;
        }
        if (!isBoxLit(room.box.min, room.box.max)) {
            continue;
        }
        CMini3D::setModelPosition(room.origin);
        // Repeated after the model position changes, as the light vector is taken from the
        // object-to-light matrix.
        setupRender();
        for (int32_t p = 0; p < room.renderPartCount; ++p) {
            CRoom::CRenderPart& part = room.renderParts[p];
            if ((part.flags & kPartDisabled) != 0 || !isBoxLit(part.worldBox.min, part.worldBox.max)) {
                continue;
            }
            const int32_t reached = reachedTriangles(*this, part.packet, room.origin);
            if (reached > 0) {
                part.packet.renderTriangles(gReachedTriangles.data(), reached);
            }
            room.holdFrames = 3;
        }
    }
    endLightPass();
}

void CPortalLight::renderModel(CSimpleModel* const model) {
    beginLightPass(*this);
    if (model != nullptr) {
        model->render();
    }
    endLightPass();
}

// One pass setup serves the whole array; null entries are skipped, and an empty array leaves the
// render state alone.
void CPortalLight::renderModels(CSimpleModel** const models, const int32_t count) {
    if (models == nullptr || count <= 0) {
        return;
    }
    beginLightPass(*this);
    for (int32_t i = 0; i < count; ++i) {
        if (models[i] != nullptr) {
            models[i]->render();
        }
    }
    endLightPass();
}

void CPortalLight::renderModelList(C3DModel* const list) {
    if (list == nullptr) {
        return;
    }
    for (int32_t i = 0; i < list->partCount; ++i) {
        if (list->partVisible[i] == 0 || list->parts[i] == nullptr) {
            continue;
        }
        // A pass of its own for each drawn part, so a part does not inherit the state left by the
        // one before.
        beginLightPass(*this);
        list->parts[i]->render();
        endLightPass();
    }
}

void setCameraFromView(const SCameraView& view) {
    CMini3D::setCameraPosition(view.position);
    CMini3D::setZoom(view.zoom);
    CMini3D::setCameraAngles(view.angles);
    CMini3D::setOrthographic(0);
}
