// Curtains: cloth sheets pushed aside by characters.
#include "core/props/curtain.h"

#include "core/actors/actorProperty.h"
#include "core/actors/event.h"
#include "core/anim/bonesim.h"
#include "core/characters/character.h"
#include "core/characters/enemy.h"
#include "core/props/propProperties.h"
#include "core/world/set.h"
#include "core/world/setcolid.h"
#include "engine/CMini3D.h"
#include "support/fatal.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

SActorType CCurtain::actorType;
int32_t CCurtain::loadedVersion = CCurtain::kVersion;

// Scratch list shared by the curtains: collectCharacters refills it for the sheet being stepped,
// and pushByCharacters reads it in the same step.
SCurtainCharacter curtainCharacters[kMaxCurtainCharacters];
int32_t gCurtainCharacterCount = 0;

namespace {

const SActorTypeRegistrar registerCurtain(CCurtain::actorType, "CCurtain", newActorOfClass<CCurtain>,
                                          &CCurtain::loadedVersion, CCurtain::kVersion, &CBraskActor::actorType,
                                          sizeof(CCurtain));

// The simulation advances by this fixed length on each stepped call, whatever step the caller
// passes; only tearDelay counts down by the real step.
constexpr float kStepLength = 1.0f / 60.0f;
constexpr float kResetDelay = 2.0f;
constexpr float kCurtainFloorLift = 0.1f;
constexpr float kTearDelay = 0.5f;
constexpr float kNoTearBeyond = 9999.9f;
// Starts a low corner at +99999 and a high corner at -99999, so the first vertex inside that range
// replaces both.
constexpr float kBoxStart = 99999.0f;
constexpr float kDefaultCharacterHeight = 6.0f;
// Faster than this, or farther than this from rest, keeps a sheet awake.
constexpr float kRestSpeed = 0.2f;
constexpr float kCurtainRestDistance = 0.2f;
// A vertex falling faster than this lands on a head instead of being pushed aside.
constexpr float kLandingSpeed = 0.5f;
constexpr float kCornerWeightFactor = 4.0f;
constexpr float kWeightToMass = 1.0f / 32.0f;
constexpr float kDragFactor = 0.05f;
constexpr float kShortestSpring = 0.01f;
// Texture coordinates keep a two-texel border of a 256 texture.
constexpr float kTextureSpan = 252.0f / 256.0f;
constexpr float kTextureBorder = 1.0f / 128.0f;
// Far more than any grid can use; only keeps the patch count within 64 bits.
constexpr double kMostPatches = 1.0e9;

// One normal sum a vertex; as large as the biggest vertex capacity set up so far.
std::vector<CVector> gCurtainNormals;

// Patches across a length; at least one, also for a length of 0 or one that is not a number.
double patchesAcross(const float length, const float spacing) {
    const double patches = std::trunc(static_cast<double>(length) / static_cast<double>(spacing));
    // The negated test also catches a quotient that is not a number, which would pass a plain
    // "less than 1" test. A length of 4.9 at spacing 1 gives 4 patches, which buildGrid then
    // widens to fill the length.
    if (!(patches >= 1.0)) {
        return 1.0;
    }
    return std::min(patches, kMostPatches);
}

int64_t gridVertexCount(const double across, const double down) {
    // A line of patches has one more vertex than patches, so 4 by 4 patches need 25 vertices.
    return (static_cast<int64_t>(across) + 1) * (static_cast<int64_t>(down) + 1);
}

void warn(const char* const text, const char* const actorName) {
    propWarning("CCurtain::setup - %s: %s", actorName, text);
}

}  // namespace

CCurtain::CCurtain() = default;

CCurtain::~CCurtain() {
    freeGrid();
}

// Pointers and counts are cleared together, so buildGrid can start from here on a repeated setup,
// and draw, process and takeDamage see null vertices as "no grid".
void CCurtain::freeGrid() {
    CMini3D::free32(renderVertices);
    renderVertices = nullptr;
    delete[] vertices;
    vertices = nullptr;
    delete[] frontIndices;
    frontIndices = nullptr;
    delete[] backIndices;
    backIndices = nullptr;
    vertexCount = 0;
    vertexCapacity = 0;
    triangleCount = 0;
}

void CCurtain::setup() {
    CBraskActor::setup();
    selectTexture(&texture, 0);
    // The order matters: buildGrid makes the local positions, placeVertices turns them into world
    // positions, and updateBoundingBox reads those back.
    buildGrid();
    placeVertices();
    updateBoundingBox();
    renderMain = 1;
    renderSecond = transp != 0 ? 1 : 0;
}

void CCurtain::buildGrid() {
    freeGrid();
    // A spacing of 0 or less would never grow below; one that is not a number neither.
    if (!(patchSize > 0.0f) || !std::isfinite(patchSize)) {
        warn("patchSize must be above 0; using 1.0", name);
        patchSize = 1.0f;
    }
    const float width = curtainSize.x;
    const float height = curtainSize.y;
    double across = patchesAcross(width, patchSize);
    double down = patchesAcross(height, patchSize);
    // Doubling the spacing about halves both counts, down to one patch each way, so the loop ends.
    // A 40 by 40 sheet at spacing 1 needs 41 * 41 = 1681 vertices; at spacing 2 it needs 21 * 21 =
    // 441 and is accepted. The member patchSize keeps the enlarged value.
    while (gridVertexCount(across, down) > kMaxCurtainGridVertices) {
        patchSize *= 2.0f;
        across = patchesAcross(width, patchSize);
        down = patchesAcross(height, patchSize);
    }
    columns = static_cast<int32_t>(across);
    rows = static_cast<int32_t>(down);
    const int32_t gridCount = static_cast<int32_t>(gridVertexCount(across, down));
    vertexCapacity = gridCount + kCurtainSpareVertices;

    renderVertices = static_cast<SVertex*>(CMini3D::alloc32(vertexCapacity));
    // The trailing parentheses zero the array. The link step below counts neighbourCount up from
    // that 0, and torn and contact start cleared by it too.
    vertices = new (std::nothrow) SCurtainVertex[vertexCapacity]();
    const int32_t indexCount = rows * columns * 6;
    frontIndices = new (std::nothrow) uint16_t[indexCount]();
    backIndices = new (std::nothrow) uint16_t[indexCount]();
    if (renderVertices == nullptr || vertices == nullptr || frontIndices == nullptr || backIndices == nullptr) {
        FATAL_ERROR("CCurtain::setup - Out of memory");
    }
    // The shared buffer grows but does not shrink here, so a small curtain set up after a large
    // one leaves enough room for both.
    if (gCurtainNormals.size() < static_cast<size_t>(vertexCapacity)) {
        gCurtainNormals.resize(static_cast<size_t>(vertexCapacity));
    }

    // The real column spacing, not patchSize: a width of 4.9 with 4 columns gives 1.225, so the
    // last column lands on the right edge.
    const float spacing = width / static_cast<float>(columns);
    vertexCount = gridCount;
    for (int32_t r = 0; r <= rows; ++r) {
        for (int32_t c = 0; c <= columns; ++c) {
            // Vertices are stored row by row from the top, columns + 1 to a row. takeDamage
            // depends on this layout to get the row back from an index.
            SCurtainVertex& vertex = vertices[r * (columns + 1) + c];
            const float across01 = static_cast<float>(c) / static_cast<float>(columns);
            const float down01 = static_cast<float>(r) / static_cast<float>(rows);
            float z = 0.0f;
            if (zigZag != 0) {
                // The depth repeats over four columns as 0, -0.5, 0, 0.5 of the spacing. Rest
                // lengths are measured along the pleats, about 1.118 spacings a link, so a pleated
                // sheet has slack to stretch flat.
                constexpr float kPleat[4] = {0.0f, -0.5f, 0.0f, 0.5f};
                z = kPleat[c % 4] * spacing;
            }
            // The local origin is the middle of the bottom edge: x runs from -width / 2 to width /
            // 2, and y from height in row 0 down to 0 in the last row.
            vertex.restPosition = CVector{-width * 0.5f + static_cast<float>(c) * spacing,
                                          height - static_cast<float>(r) * height / static_cast<float>(rows), z};
            vertex.u = across01 * kTextureSpan + kTextureBorder;
            // u runs from 2/256 to 254/256 across the sheet, or from 1/256 to 127/256 once halved,
            // which keeps it in the left half of the texture.
            if (twoSided != 0) {
                vertex.u *= 0.5f;
            }
            vertex.v = down01 * kTextureSpan + kTextureBorder;
            vertex.pinned = ((r == 0 && cinchedTop != 0) || (r == rows && cinchedBottom != 0) ||
                             (c == 0 && cinchedLeft != 0) || (c == columns && cinchedRight != 0))
                                ? 1
                                : 0;
            vertex.corner = (r == 0 || r == rows) && (c == 0 || c == columns) ? 1 : 0;
            vertex.position = vertex.restPosition;
            vertex.velocity = CVector{0.0f, 0.0f, 0.0f};
        }
    }
    // Links need a second pass because a vertex measures its distance to the right-hand neighbour,
    // whose rest position the first pass had not yet set.
    for (int32_t r = 0; r <= rows; ++r) {
        for (int32_t c = 0; c <= columns; ++c) {
            const int32_t index = r * (columns + 1) + c;
            SCurtainVertex& vertex = vertices[index];
            // Appends one link with its rest length. The order of the calls below matters: the
            // upward link comes last, and takeDamage removes it by lowering neighbourCount. A
            // vertical link belongs to its lower vertex alone, while a horizontal one is held at
            // both ends.
            const auto link = [&](const int32_t other) {
                vertex.neighbours[vertex.neighbourCount] = other;
                vertex.restLengths[vertex.neighbourCount] =
                    (vertex.restPosition - vertices[other].restPosition).length();
                ++vertex.neighbourCount;
            };
            if (c > 0) {
                link(index - 1);
            }
            if (c < columns) {
                link(index + 1);
            }
            if (r > 0) {
                link(index - (columns + 1));
            }
        }
    }

    triangleCount = 0;
    lastStepSpeed = 0.0f;
    int32_t k = 0;
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            // Corners of the patch: a top left, b bottom left, d bottom right, e top right. With 4
            // columns the first patch has 0, 5, 6, 1. The back list holds the same two triangles
            // wound the other way. Six indices a patch, row after row, let takeDamage find where a
            // row's triangles begin.
            const auto a = static_cast<uint16_t>(r * (columns + 1) + c);
            const auto b = static_cast<uint16_t>((r + 1) * (columns + 1) + c);
            const auto d = static_cast<uint16_t>(b + 1);
            const auto e = static_cast<uint16_t>(a + 1);
            const uint16_t front[6] = {a, b, d, a, d, e};
            const uint16_t back[6] = {e, d, a, d, b, a};
            std::copy(front, front + 6, frontIndices + k);
            std::copy(back, back + 6, backIndices + k);
            k += 6;
            triangleCount += 2;
        }
    }
}

void CCurtain::placeVertices() {
    for (int32_t i = 0; i < vertexCount; ++i) {
        SCurtainVertex& vertex = vertices[i];
        localToWorld(vertex.worldPosition, vertex.position);
        // Equal positions make the next step measure speed from here, so placing the sheet does
        // not count as movement.
        vertex.previousWorldPosition = vertex.worldPosition;
    }
}

void CCurtain::updateBoundingBox() {
    if (vertexCount <= 0) {
        return;
    }
    CVector low = {kBoxStart, kBoxStart, kBoxStart};
    CVector high = {-kBoxStart, -kBoxStart, -kBoxStart};
    for (int32_t i = 0; i < vertexCount; ++i) {
        SCurtainVertex& vertex = vertices[i];
        // The simulation moves world positions; this inverse rotation brings them back to the
        // actor's frame. Drawing, isDisturbed and takeDamage use the local positions, so a step
        // has to be followed by this call or they work with the old shape.
        rotation.transformTransposed(vertex.position, vertex.worldPosition - position);
        low.set(std::min(low.x, vertex.position.x), std::min(low.y, vertex.position.y),
                std::min(low.z, vertex.position.z));
        high.set(std::max(high.x, vertex.position.x), std::max(high.y, vertex.position.y),
                 std::max(high.z, vertex.position.z));
    }
    setBoundingBox(low, high);
}

int32_t CCurtain::render() {
    // A blended sheet is left to renderSecondPass, so a curtain is drawn in one pass or the other
    // and not in both.
    if (transp != 0 || gSet->isRenderingToTexture() != 0) {
        return 0;
    }
    return draw();
}

int32_t CCurtain::renderSecondPass() {
    if (transp == 0) {
        return 0;
    }
    return draw();
}

int32_t CCurtain::draw() {
    if (vertices == nullptr || triangleCount <= 0) {
        return 0;
    }
    pushModelMatrix();
    const int32_t visible = gSet->isBoxVisible(box) ? 1 : 0;
    if (visible != 0) {
        // Being seen is what keeps an unreleased sheet simulated: process consumes this flag on
        // its next run, and the countdown restarts from two seconds.
        woken = 1;
        resetCountdown = kResetDelay;
        // Alpha, flags and blending are global, so they are saved here and put back after both
        // faces; otherwise later draws would inherit the curtain's opacity.
        const float alphaWas = CMini3D::alpha;
        const int32_t flagsWas = CMini3D::renderFlags;
        const int32_t blendWas = CMini3D::getAlphaBlend();
        if (transp != 0 && renderingToTexture == 0) {
            CMini3D::setAlpha(opacity);
            CMini3D::enableAlphaBlend();
        }
        drawMesh(frontIndices);
        // The back face reuses the positions and texture coordinates that drawMesh just wrote and
        // flips the normals, so the front must be drawn first.
        for (int32_t i = 0; i < vertexCount; ++i) {
            SVertex& out = renderVertices[i];
            out.nx = -out.nx;
            out.ny = -out.ny;
            out.nz = -out.nz;
        }
        gSet->renderMesh(&texture, renderVertices, vertexCount, backIndices, triangleCount);
        CMini3D::setRenderFlags(flagsWas);
        CMini3D::setAlphaBlend(blendWas);
        CMini3D::setAlpha(alphaWas);
    }
    popModelMatrix();
    return visible;
}

void CCurtain::drawMesh(uint16_t* const indices) {
    if (gCurtainNormals.size() < static_cast<size_t>(vertexCount)) {
        gCurtainNormals.resize(static_cast<size_t>(vertexCount));
    }
    CVector* const normals = gCurtainNormals.data();
    std::fill(normals, normals + vertexCount, CVector{0.0f, 0.0f, 0.0f});
    for (int32_t t = 0; t < triangleCount; ++t) {
        const uint16_t* const corner = indices + t * 3;
        const CVector& p0 = vertices[corner[0]].position;
        const CVector& p1 = vertices[corner[1]].position;
        const CVector& p2 = vertices[corner[2]].position;
        CVector n;
        // The output is the middle argument. For a flat sheet's front triangle the edges are (0,
        // -1, 0) and (1, 0, 0), giving a normal of (0, 0, 1).
        crossProduct(p1 - p0, n, p2 - p1);
        // Scaling to unit length first gives triangles equal weight in the vertex sum whatever
        // their area; a collapsed triangle adds nothing.
        n = unitOrZero(n);
        for (int32_t k = 0; k < 3; ++k) {
            normals[corner[k]] = normals[corner[k]] + n;
        }
    }
    for (int32_t i = 0; i < vertexCount; ++i) {
        const SCurtainVertex& vertex = vertices[i];
        const CVector n = unitOrZero(normals[i]);
        renderVertices[i] = SVertex{vertex.position.x, vertex.position.y, vertex.position.z, n.x, n.y, n.z,
                                    vertex.u, vertex.v};
    }
    gSet->renderMesh(&texture, renderVertices, vertexCount, indices, triangleCount);
}

// Vertices return to rest, but links, copies and torn flags stay, so a slit closes without being
// mended. World positions are rebuilt before the box because updateBoundingBox derives the local
// ones from them.
void CCurtain::snapBack() {
    for (int32_t i = 0; i < vertexCount; ++i) {
        vertices[i].position = vertices[i].restPosition;
        vertices[i].velocity = CVector{0.0f, 0.0f, 0.0f};
    }
    lastStepSpeed = 0.0f;
    placeVertices();
    updateBoundingBox();
}

void CCurtain::collectCharacters() {
    CVector low = {kBoxStart, kBoxStart, kBoxStart};
    CVector high = {-kBoxStart, -kBoxStart, -kBoxStart};
    for (int32_t i = 0; i < vertexCount; ++i) {
        const CVector& at = vertices[i].worldPosition;
        low.set(std::min(low.x, at.x), std::min(low.y, at.y), std::min(low.z, at.z));
        high.set(std::max(high.x, at.x), std::max(high.y, at.y), std::max(high.z, at.z));
    }
    gCurtainCharacterCount = 0;
    // The clamp keeps a bad count from indexing outside the set's character array.
    const int32_t listed = std::clamp(gSet->characterCount, 0, kMaxSetActors);
    for (int32_t i = 0; i < listed && gCurtainCharacterCount < kMaxCurtainCharacters; ++i) {
        CCharacter* const character = castActor<CCharacter>(gSet->characters[i]);
        if (character == nullptr || character->deathState() != 0) {
            continue;
        }
        const CVector& at = character->position;
        const float tall = character->height > 0.0f ? character->height : kDefaultCharacterHeight;
        const float r = character->radius;
        // The character's upright cylinder is tested against the sheet's world box: feet and head
        // vertically, the box widened by the radius horizontally. The box comes from the positions
        // before this step.
        if (at.y > high.y || at.y + tall < low.y || at.x < low.x - r || at.x > high.x + r || at.z < low.z - r ||
            at.z > high.z + r) {
            continue;
        }
        curtainCharacters[gCurtainCharacterCount++] = SCurtainCharacter{at, tall, r};
    }
}

bool CCurtain::isDisturbed() const {
    for (int32_t i = 0; i < vertexCount; ++i) {
        const SCurtainVertex& vertex = vertices[i];
        // Pinned vertices do not move, and the edges of a slit may hang away from rest for good,
        // so neither is allowed to keep the sheet awake.
        if (vertex.pinned != 0 || vertex.torn != 0) {
            continue;
        }
        if ((vertex.position - vertex.restPosition).length() > kCurtainRestDistance) {
            return true;
        }
    }
    return lastStepSpeed > kRestSpeed;
}

void CCurtain::process(const float step) {
    if (tearDelay > 0.0f) {
        tearDelay = std::max(0.0f, tearDelay - step);
    }
    const float h = kStepLength;
    if (vertices == nullptr) {
        return;
    }
    // An unseen, unreleased sheet is not stepped. Two seconds make about 120 calls at 1/60 before
    // snapBack; the countdown is then exactly 0, so it happens once until a draw starts it again.
    if (woken == 0 && falling == 0) {
        if (resetCountdown != 0.0f) {
            resetCountdown -= kStepLength;
            if (resetCountdown <= 0.0f) {
                resetCountdown = 0.0f;
                snapBack();
            }
        }
        return;
    }
    // Cleared before the remaining tests, so one visible draw pays for one call and the next call
    // needs another draw.
    woken = 0;
    if (simulateMe == 0) {
        return;
    }
    // The event is tested before the waiting check below, so the sheet starts to move in the same
    // call in which it is let go.
    if (gEventList->testCondition(letGoEvent)) {
        falling = 1;
    }
    if (strcasecmp(letGoEvent, "none") != 0 && falling == 0) {
        return;
    }
    if (hitFloor != 0) {
        floorHeight = getGroundHeight() + kCurtainFloorLift;
    }
    // stepVertices and its helpers turn distances into velocities with this factor of 60, so it
    // must be set before they run.
    inverseStep = 1.0f / h;
    collectCharacters();
    active = 1;
    // With no character near, no release and no recent tear, a sheet close to rest is left as it
    // is. The exact comparison with 0 works because the countdown above is clamped to 0.
    if (gCurtainCharacterCount == 0 && falling == 0 && tearDelay == 0.0f) {
        active = isDisturbed() ? 1 : 0;
        if (active == 0) {
            return;
        }
    }
    stepVertices(h);
    if (hitFloor != 0) {
        // Pinned vertices count too, so an edge pinned above the floor keeps the simulation going.
        // Once every vertex is down, clearing simulateMe makes later calls return early.
        bool allDown = true;
        for (int32_t i = 0; i < vertexCount && allDown; ++i) {
            allDown = vertices[i].worldPosition.y <= floorHeight;
        }
        if (allDown) {
            simulateMe = 0;
        }
    }
    updateBoundingBox();
}

void CCurtain::stepVertices(const float h) {
    for (int32_t i = 0; i < vertexCount; ++i) {
        vertices[i].contact = 0;
    }
    // A dampen below 0 from data would give a root that is not a number.
    const float damping = std::sqrt(std::max(dampen, 0.0f));
    // A weight of 0 or less has no finite acceleration; it moves as a weight of 1.
    const float baseWeight = weight > 0.0f ? weight : 1.0f;
    for (int32_t i = 0; i < vertexCount; ++i) {
        SCurtainVertex& vertex = vertices[i];
        if (vertex.pinned != 0) {
            continue;
        }
        vertex.velocity = vertex.velocity * damping;
        const float w = vertex.corner != 0 ? baseWeight * kCornerWeightFactor : baseWeight;
        const float m = w * kWeightToMass;
        // Mass is w / 32, so w cancels from both terms: gravity adds -32 * h, about -0.533 a step,
        // and drag removes 5 percent of the velocity, for corners as for other vertices.
        const CVector force = CVector{0.0f, -w, 0.0f} - vertex.velocity * (kDragFactor * m * inverseStep);
        vertex.velocity = vertex.velocity + force * (h / m);
        // The velocity just updated moves the vertex, not the old one. Vertices are handled in
        // index order, so links to the left and above meet positions already moved in this step.
        vertex.worldPosition = vertex.worldPosition + vertex.velocity * h;
        if (hitFloor != 0 && vertex.worldPosition.y < floorHeight) {
            vertex.velocity = CVector{0.0f, 0.0f, 0.0f};
            vertex.worldPosition.y = floorHeight;
            vertex.contact = 1;
        }
        pushByCharacters(vertex);
        // Links are settled after the push, so they have the last word: a taut sheet can pull a
        // vertex back towards a character.
        pullTowardNeighbours(vertex);
    }
    lastStepSpeed = 0.0f;
    // Friction and speed wait for a second pass because a later vertex can still change the
    // velocity of an earlier one through a shared link.
    for (int32_t i = 0; i < vertexCount; ++i) {
        SCurtainVertex& vertex = vertices[i];
        if (vertex.contact != 0) {
            vertex.velocity = vertex.velocity * friction;
        }
        if (vertex.pinned == 0 && vertex.torn == 0) {
            // Speed is measured from the distance really covered, so previousWorldPosition may be
            // overwritten only after this.
            const float speed = (vertex.worldPosition - vertex.previousWorldPosition).length() * inverseStep;
            lastStepSpeed = std::max(lastStepSpeed, speed);
        }
        vertex.previousWorldPosition = vertex.worldPosition;
    }
}

void CCurtain::pushByCharacters(SCurtainVertex& vertex) {
    for (int32_t k = 0; k < gCurtainCharacterCount; ++k) {
        const SCurtainCharacter& who = curtainCharacters[k];
        const CVector& c = who.position;
        const float top = c.y + who.height;
        CVector& at = vertex.worldPosition;
        const float across = horizontalDistance(at, c);
        // A vertex falling inside the cylinder is set on top of the head and loses its downward
        // speed, so cloth drapes over a character instead of sliding out at the side.
        if (vertex.velocity.y < -kLandingSpeed && at.y > c.y && at.y < top && across < who.radius) {
            vertex.velocity.y = 0.0f;
            at.y = top;
            vertex.contact = 1;
            continue;
        }
        // The negated radius test also skips a distance that is not a number.
        if (at.y < c.y || at.y > top || !(across < who.radius)) {
            continue;
        }
        const CVector before = at;
        // The side of entry decides the way out: from above to the top, from below to the feet,
        // otherwise sideways to the surface.
        if (vertex.previousWorldPosition.y >= top) {
            at.y = top;
        } else if (vertex.previousWorldPosition.y <= c.y) {
            at.y = c.y;
        } else {
            // Straight above the centre there is no way out; the sheet's own normal is used.
            CVector outward = {at.x - c.x, 0.0f, at.z - c.z};
            float length = across;
            if (!(length > 0.0f)) {
                rotation.transform(outward, CVector{0.0f, 0.0f, 1.0f});
                outward.y = 0.0f;
                length = outward.length();
            }
            if (length > 0.0f) {
                // Scales the horizontal offset to the radius: a vertex 0.5 from the centre of a
                // cylinder of radius 1 is moved out by a factor of 2. If the sheet lies flat its
                // normal has no horizontal part, length stays 0 and the vertex is not moved.
                at.x = c.x + outward.x * (who.radius / length);
                at.z = c.z + outward.z * (who.radius / length);
            }
            vertex.contact = 1;
        }
        // The correction also becomes velocity, so the cloth keeps moving away from the character:
        // 0.1 units in one step adds 6 units per second.
        vertex.velocity = vertex.velocity + (at - before) * inverseStep;
    }
}

void CCurtain::pullTowardNeighbours(SCurtainVertex& vertex) {
    for (int32_t j = 0; j < vertex.neighbourCount; ++j) {
        SCurtainVertex& other = vertices[vertex.neighbours[j]];
        const float rest = vertex.restLengths[j];
        const CVector d = vertex.worldPosition - other.worldPosition;
        const float distance = d.length();
        // A stretched link is rigid. With rest 1 and distance 1.25 this vertex moves the whole
        // 0.25 and gains 15 units per second towards its neighbour; the neighbour gets the
        // opposite velocity but is not moved here, and a pinned one gets nothing.
        if (distance > rest) {
            const CVector k = d * ((distance - rest) / distance);
            vertex.worldPosition = vertex.worldPosition - k;
            vertex.velocity = vertex.velocity - k * inverseStep;
            if (other.pinned == 0) {
                other.velocity = other.velocity + k * inverseStep;
            }
        } else if (distance < rest && distance > kShortestSpring) {
            // A compressed link gives way by the spring fraction: rest 1, distance 0.5 and spring
            // 0.2 push the vertex out by 0.1, and the default spring of 0 does nothing. The lower
            // limit on distance avoids dividing by nearly nothing.
            const CVector p = d * ((rest - distance) / distance * spring);
            vertex.worldPosition = vertex.worldPosition + p;
            vertex.velocity = vertex.velocity + p * inverseStep;
        }
    }
}

bool CCurtain::hitTest(CCollisionInfo& query) {
    // Movement, sight and camera queries pass through the cloth; other purposes are tested against
    // the box, not the single triangles.
    if (query.purpose == kPurposeMovement || query.purpose == kPurposeLineOfSight ||
        query.purpose == kPurposeCamera) {
        return false;
    }
    if (!hitTestBox(query)) {
        return false;
    }
    query.hitGroundType = GROUND_CARPET;
    return true;
}

void CCurtain::takeDamage(SDamageInfo& damage) {
    damage.struck = 0;
    if (tearDelay > 0.0f || vertices == nullptr) {
        return;
    }
    int32_t nearest = -1;
    float best = kNoTearBeyond;
    for (int32_t i = 0; i < vertexCount; ++i) {
        // Distances are taken in the actor's frame, so hitPoint has to be given in that frame.
        const float distance = (vertices[i].position - damage.hitPoint).length();
        if (distance < best) {
            best = distance;
            nearest = i;
        }
    }
    if (nearest < 0 || vertexCount >= vertexCapacity) {
        return;
    }
    SCurtainVertex& hit = vertices[nearest];
    // Three links mean a vertex below the top row and off the side edges. A copy keeps two, so it
    // cannot be torn again, and the spare vertices limit how many tears one grid can take.
    if (hit.torn != 0 || hit.neighbourCount != 3) {
        return;
    }
    for (int32_t j = 0; j < hit.neighbourCount; ++j) {
        // Slits may not share a link, so a vertex next to a torn one stays whole.
        if (vertices[hit.neighbours[j]].torn != 0) {
            return;
        }
    }
    // Marked before the copy is made, so both edges of the slit carry the flag.
    hit.torn = 1;
    const int32_t copy = vertexCount++;
    vertices[copy] = hit;
    // Drops the last link, the one upwards. The original hangs on from above while the copy
    // carries the cloth below, both still tied to the same left and right neighbours.
    --vertices[copy].neighbourCount;
    const int32_t rowLength = columns + 1;
    const int32_t row = nearest / rowLength;
    // Vertices below that hung from the original now hang from the copy. In a 5 by 5 grid a hit on
    // vertex 12 in row 2 makes copy 25, and vertex 17 changes its upward link from 12 to 25.
    for (int32_t i = (row + 1) * rowLength; i < vertexCount; ++i) {
        SCurtainVertex& below = vertices[i];
        for (int32_t j = 0; j < below.neighbourCount; ++j) {
            if (below.neighbours[j] == nearest) {
                below.neighbours[j] = copy;
                below.torn = 1;
            }
        }
    }
    // Triangles from this row of patches down use the copy, and those above keep the original,
    // which opens the slit. For vertex 12 with 4 columns the scan starts at index 2 * 4 * 6 = 48.
    for (int32_t k = row * columns * 6; k < triangleCount * 3; ++k) {
        if (frontIndices[k] == nearest) {
            frontIndices[k] = static_cast<uint16_t>(copy);
        }
        if (backIndices[k] == nearest) {
            backIndices[k] = static_cast<uint16_t>(copy);
        }
    }
    vertices[nearest].velocity = damage.direction;
    vertices[copy].velocity = damage.direction;
    tearDelay = kTearDelay;
}

void CCurtain::exchangeProperties() {
    const int32_t version = loadedVersion;
    if (version < 1 || version > kVersion) {
        reportPropertyError("CCurtain class version", "CCurtain");
    }
    CBraskActor::exchangeProperties();
    propertyVector(&curtainSize, "curtainSize");
    propertyTextureName(&texture, "curtainTexture");
    // Older data holds an integer opacity here. It is taken into a local to keep the following
    // values in step, and the member keeps its own value.
    if (version < 7) {
        int32_t oldOpacity = 0;
        propertyInt(&oldOpacity, "opacity");
    }
    if (version == 2 || version == 3) {
        // These two versions pack the pinned edges into one number: 1 top, 2 bottom, 4 left, 8
        // right. A stored 5 pins the top and left. Starting from the current flags keeps them if
        // the value is not replaced.
        int32_t cinched = (cinchedTop != 0 ? 1 : 0) | (cinchedBottom != 0 ? 2 : 0) | (cinchedLeft != 0 ? 4 : 0) |
                          (cinchedRight != 0 ? 8 : 0);
        propertyInt(&cinched, "cinched");
        if (propertyLoading()) {
            cinchedTop = cinched & 1;
            cinchedBottom = (cinched >> 1) & 1;
            cinchedLeft = (cinched >> 2) & 1;
            cinchedRight = (cinched >> 3) & 1;
        }
    }
    if (version >= 2) {
        propertyFloat(&weight, "weight");
        propertyFloat(&dampen, "dampen");
        propertyFloat(&spring, "spring");
        propertyFloat(&friction, "friction");
        propertyFloat(&gravity, "gravity");
        propertyInt(&hitFloor, "hitFloor");
    }
    if (version >= 3) {
        propertyInt(&simulateMe, "simulateMe");
    }
    if (version >= 4) {
        propertyInt(&cinchedTop, "cinchedTop");
        propertyInt(&cinchedBottom, "cinchedBottom");
        propertyInt(&cinchedLeft, "cinchedLeft");
        propertyInt(&cinchedRight, "cinchedRight");
        propertyInt(&falling, "falling");
        propertyString(letGoEvent, sizeof(letGoEvent), "letGoEvent");
    }
    if (version >= 5) {
        propertyFloat(&patchSize, "patchSize");
    }
    if (version == 6) {
        int32_t blockVirtualDirectorFlag = 0;
        propertyInt(&blockVirtualDirectorFlag, "blockVirtualDirectorFlag");
    }
    if (version >= 7) {
        propertyFloat(&opacity, "opacity");
        propertyInt(&transp, "transp");
    }
    if (version >= 8) {
        propertyInt(&twoSided, "twoSided");
    }
    if (version >= 9) {
        propertyInt(&zigZag, "zigZag");
    }
    if (version >= 10) {
        propertyFloat(&specFlag, "specFlag");
    }
    // Checked after loading, before setup builds a grid from the size and the step uses the rest.
    // A finite patchSize of 0 or less is still handled in buildGrid.
    if (propertyLoading()) {
        requireSizeVector(curtainSize, "curtainSize");
        requireFiniteFloat(weight, "weight");
        requireFiniteFloat(dampen, "dampen");
        requireFiniteFloat(spring, "spring");
        requireFiniteFloat(friction, "friction");
        requireFiniteFloat(patchSize, "patchSize");
        requireFiniteFloat(opacity, "opacity");
    }
}
