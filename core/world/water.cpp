// The level-wide water: its simulated grid around the main character and its tiles.
#include "core/world/water.h"

#include "core/actors/mission.h"
#include "core/characters/character.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "engine/CMini3D.h"
#include "engine/drawSettings.h"
#include "engine/texture.h"
#include "support/fatal.h"
#include "support/random.h"

#include <strings.h>

#include <cmath>
#include <cstring>
#include <new>

namespace {
// The object gWater points to. Its destructor frees nothing, so release() has to run to give the
// grid memory back.
CWater gWaterInstance;

// Seconds until a random drop. disturb() restarts the same countdown, so random drops come only
// after a quiet spell.
constexpr float kRippleInterval = 10.0f;
constexpr float kStepInterval = 1.0f / 30.0f;
// Share of its offset from calm that a cell keeps per step. At 30 steps a second, 0.9999 to the
// power of 30 leaves about 99.7 %, so waves fade slowly.
constexpr float kRelaxation = 0.9999f;
constexpr float kDropDepth = 2.0f;
// Vertices per side of the ring: 13 x 13 gives the 169 of ringVertexCount, and the two must stay
// in step.
constexpr int32_t kRingSide = 13;
// Half the grid size, so the drawn window spans each stored row and column once before wrapping.
constexpr int32_t kWindowHalf = 64;
// Beyond this a cell number no longer fits an int: such coordinates all map to one cell.
constexpr float kLargestCellNumber = 1.0e9f;

// Scratch space refilled by each drawWaterGrid() call; it holds only the tile built last.
SVertex gTileVertices[kWaterTileVertices];

// Fills the index list shared by all tiles, once: a non-zero triangle count doubles as the
// "already built" mark. With a stride of 9, cell (0, 0) yields the triangles 10, 1, 0 and 9, 10,
// 0.
void buildTileIndices() {
    SWaterModule& m = gWaterModule;
    if (m.tileTriangleCount != 0) {
        return;
    }
    int32_t n = 0;
    constexpr int32_t stride = kWaterTileCells + 1;
    for (int32_t j = 0; j < kWaterTileCells; ++j) {
        for (int32_t i = 0; i < kWaterTileCells; ++i) {
            const int32_t t[6] = {(j + 1) * stride + i + 1, j * stride + i + 1, j * stride + i,
                                  (j + 1) * stride + i,     (j + 1) * stride + i + 1, j * stride + i};
            for (const int32_t v : t) {
                m.tileIndices[n++] = static_cast<uint16_t>(v);
            }
        }
    }
    m.tileTriangleCount = n / 3;
    if (m.tileTriangleCount != kWaterTileTriangles) {
        FATAL_ERROR("CWater::drawWaterGrid - Bad face count");
    }
}

bool isActiveRoom(const int32_t room) {
    for (int32_t i = 0; i < gPortalSet.wantedRoomCount; ++i) {
        if (gPortalSet.wantedRooms[i] == room) {
            return true;
        }
    }
    return false;
}
}  // namespace

SWaterModule gWaterModule;
CWater* gWater = &gWaterInstance;

// The cast truncates toward zero, so with a tileScale of 2 both -1.9 and 1.9 fall in cell 0, and 5
// falls in cell 2. The checks come before the cast because converting a float that does not fit an
// int is undefined in C++.
int32_t CWater::cellNumber(const float coordinate) const {
    const float q = coordinate / tileScale;
    if (!std::isfinite(q)) {
        return 0;
    }
    if (q > kLargestCellNumber || q < -kLargestCellNumber) {
        return q > 0.0f ? static_cast<int32_t>(kLargestCellNumber) : -static_cast<int32_t>(kLargestCellNumber);
    }
    return static_cast<int32_t>(q);
}

int32_t CWater::cellOf(const float coordinate) const {
    // The mask wraps negative numbers too: cell -1 becomes 127 and cell 130 becomes 2. This works
    // only while the grid size is a power of two.
    return cellNumber(coordinate) & kWaterGridMask;
}

// Releases any earlier grid first, so a repeated set-up does not leak. ringTriangleCount must hold
// the full 288 at this point, since it sizes the index block at 864 entries.
void CWater::allocMemory() {
    freeMemory();
    bool ok = true;
    for (int32_t r = 0; r < kWaterGridSize && ok; ++r) {
        heights[r] = new (std::nothrow) float[kWaterGridSize];
        prevHeights[r] = new (std::nothrow) float[kWaterGridSize];
        olderHeights[r] = new (std::nothrow) float[kWaterGridSize];
        // The loop condition tests ok, so the first failed row ends the allocation and leads to
        // the fatal error below.
        ok = heights[r] != nullptr && prevHeights[r] != nullptr && olderHeights[r] != nullptr;
    }
    if (ok) {
        ringVertices = static_cast<SVertex*>(CMini3D::alloc32(ringVertexCount));
        ringIndices = new (std::nothrow) uint16_t[static_cast<size_t>(ringTriangleCount) * 3];
        ok = ringVertices != nullptr && ringIndices != nullptr;
    }
    if (!ok) {
        FATAL_ERROR("CWater::allocMemory - Out of it");
    }
}

// May run on a partly filled or already empty grid: delete[] ignores null and each pointer is
// cleared afterwards. Clearing heights[0] also turns isAllocated() false, which makes the
// simulation and drawing return early.
void CWater::freeMemory() {
    for (int32_t r = 0; r < kWaterGridSize; ++r) {
        delete[] heights[r];
        delete[] prevHeights[r];
        delete[] olderHeights[r];
        heights[r] = nullptr;
        prevHeights[r] = nullptr;
        olderHeights[r] = nullptr;
    }
    if (ringVertices != nullptr) {
        CMini3D::free32(ringVertices);
        ringVertices = nullptr;
    }
    delete[] ringIndices;
    ringIndices = nullptr;
}

// Allocates the grid, lays it flat, stirs it so the level starts with moving water, then builds
// the static ring mesh. Calling it again starts the water afresh.
void CWater::setup() {
    // The index block is sized for the full 12 x 12 quads; a second set-up must not shrink it.
    ringTriangleCount = 288;
    allocMemory();
    for (int32_t r = 0; r < kWaterGridSize; ++r) {
        for (int32_t c = 0; c < kWaterGridSize; ++c) {
            heights[r][c] = calmH;
            prevHeights[r][c] = calmH;
            olderHeights[r][c] = calmH;
        }
    }
    // Drops land within 128 units of the origin, which is 64 cells either way at a tileScale of 2.
    // Two drops in one cell add up.
    for (int32_t i = 0; i < 25; ++i) {
        const float x = randomFloat(-128.0f, 128.0f);
        const float z = randomFloat(-128.0f, 128.0f);
        heights[cellOf(z)][cellOf(x)] -= kDropDepth;
        gWaterModule.rippleTimer = kRippleInterval;
    }
    // 300 steps at 1/30 second are ten seconds of motion, enough to spread the drops into waves.
    // simulate() returns at once if the level is below the off level or the water is paused, which
    // leaves the drops as pits.
    for (int32_t i = 0; i < 300; ++i) {
        simulate();
    }

    int32_t v = 0;
    // Thirteen positions per axis. The factor 0.25 turns 768 into 192 cells and the step of 128
    // into 32 cells, so at a tileScale of 2 the ring reaches 384 units from its centre.
    for (int32_t zi = -768; zi <= 768; zi += 128) {
        for (int32_t xi = -768; xi <= 768; xi += 128) {
            SVertex& out = ringVertices[v++];
            out.x = static_cast<float>(xi) * tileScale * 0.25f;
            out.y = calmH;
            out.z = static_cast<float>(zi) * tileScale * 0.25f;
            out.nx = 0.0f;
            out.ny = 1.0f;
            out.nz = 0.0f;
            out.u = 0.5f;
            out.v = 0.5f;
        }
    }
    int32_t n = 0;
    for (int32_t j = 0; j < kRingSide - 1; ++j) {
        for (int32_t i = 0; i < kRingSide - 1; ++i) {
            // Leaves out the middle 4 x 4 quads. They span vertices 4 to 8, that is -256 to 256
            // before scaling or 64 cells either way, exactly the window that the simulated tiles
            // cover.
            if (i >= 4 && i <= 7 && j >= 4 && j <= 7) {
                continue;
            }
            const int32_t t[6] = {(j + 1) * kRingSide + i + 1, j * kRingSide + i + 1, j * kRingSide + i,
                                  (j + 1) * kRingSide + i,     (j + 1) * kRingSide + i + 1, j * kRingSide + i};
            for (const int32_t index : t) {
                ringIndices[n++] = static_cast<uint16_t>(index);
            }
        }
    }
    // 144 quads less the 16 in the hole leave 128 quads, so 256 triangles are drawn from a block
    // sized for 288.
    ringTriangleCount = n / 3;
}

void CWater::release() {
    freeMemory();
}

void CWater::setLevel(const float target, const float seconds) {
    // A NaN level would spread into every height query and vertex.
    if (!std::isfinite(target)) {
        debugPrintf("CWater::setLevel - ignored a level that is not a number\n");
        return;
    }
    targetLevel = target;
    // The comparison is false for a NaN time as well, so that also changes the level at once.
    if (seconds > 0.0f) {
        levelTime = seconds;
    } else {
        levelTime = 0.0f;
        level = target;
    }
}

// The pause flag is set first because simulate() reads it further down. The level glide and both
// timers keep running while the water is paused.
void CWater::update(const float dt) {
    SWaterModule& m = gWaterModule;
    m.paused = 0;
    // In this one mission the water rests unless room 0, 1 or 2 is among the wanted rooms.
    if (::strcasecmp(gMission.rootName, "AR_GH_SUBBAY") == 0 && !isActiveRoom(0) && !isActiveRoom(1) &&
        !isActiveRoom(2)) {
        m.paused = 1;
    }

    // The last part of a glide snaps to the target, so no rounding error remains. A finished glide
    // has a levelTime of 0 and takes this branch too, which avoids dividing by it.
    if (levelTime <= dt) {
        levelTime = 0.0f;
        level = targetLevel;
    } else {
        // Remaining distance times dt over remaining time gives a steady speed. Going from 0 to 10
        // in 2 seconds with a dt of 0.5, the first frame adds 10 * 0.5 / 2 = 2.5 and the second
        // 7.5 * 0.5 / 1.5 = 2.5.
        level += (targetLevel - level) * dt / levelTime;
        levelTime -= dt;
    }

    m.rippleTimer -= dt;
    if (m.rippleTimer < 0.0f) {
        const float x = randomFloat(-256.0f, 256.0f);
        const float z = randomFloat(-256.0f, 256.0f);
        // Without a grid the timer is not restarted, so it stays below zero and the drop is tried
        // again next frame.
        if (isAllocated()) {
            heights[cellOf(z)][cellOf(x)] -= kDropDepth;
            m.rippleTimer = kRippleInterval;
        }
    }

    m.stepTimer -= dt;
    if (m.stepTimer < 0.0f) {
        // Adding the interval rather than resetting keeps the remainder, so steps average 30 a
        // second. After a long frame the timer stays negative and the following frames run one
        // step each until it is made up.
        m.stepTimer += kStepInterval;
        simulate();
    }
}

// One explicit step of the wave equation: new height = a * current + k * sum of four neighbours -
// height one step earlier. Because a + 4k - 1 equals 1, a flat surface stays flat. Cells are
// addressed by unwrapped numbers and masked on access, so the window can follow the main character
// without moving any stored data.
void CWater::simulate() {
    if (level < kWaterOffLevel || gWaterModule.paused != 0 || !isAllocated()) {
        return;
    }
    const CBraskActor* const hero = gHeroes[0];
    // Without a main character the window stays where it was.
    if (hero != nullptr) {
        centreCol = cellNumber(hero->position.x);
        centreRow = cellNumber(hero->position.z);
    }
    // The order matters: prevHeights must be saved to olderHeights before the current heights
    // overwrite it.
    for (int32_t r = 0; r < kWaterGridSize; ++r) {
        std::memcpy(olderHeights[r], prevHeights[r], sizeof(float) * kWaterGridSize);
        std::memcpy(prevHeights[r], heights[r], sizeof(float) * kWaterGridSize);
    }
    const float speed = waterV * 0.01f;
    // With the defaults, speed is 10 and k is 100 / 16384, about 0.0061, which makes a about
    // 1.976.
    const float k = speed * speed / (calmH * calmH);
    const float a = 2.0f - 4.0f * k;
    // Steps 126 of the 128 rows. Rows centre - 64 and centre + 63 are read as neighbours but not
    // stepped; they are adjacent once wrapped, so waves do not run across the seam from one side
    // of the window to the other. Columns work the same way.
    for (int32_t r = centreRow - 63; r <= centreRow + 62; ++r) {
        const int32_t row = r & kWaterGridMask;
        const float* const prev = prevHeights[row];
        const float* const prevUp = prevHeights[(r + 1) & kWaterGridMask];
        const float* const prevDown = prevHeights[(r - 1) & kWaterGridMask];
        const float* const older = olderHeights[row];
        float* const out = heights[row];
        for (int32_t c = centreCol - 63; c <= centreCol + 62; ++c) {
            const int32_t col = c & kWaterGridMask;
            const float around = prev[(c + 1) & kWaterGridMask] + prev[(c - 1) & kWaterGridMask] + prevUp[col] +
                                 prevDown[col];
            // out[col] still holds the current height here. Neighbours come from the prevHeights
            // copy, since those in heights may already be stepped.
            out[col] = out[col] * a + k * around - older[col];
        }
    }
    // Covers the whole grid, so the unstepped border cells also drift back to calm.
    for (int32_t r = 0; r < kWaterGridSize; ++r) {
        float* const row = heights[r];
        for (int32_t c = 0; c < kWaterGridSize; ++c) {
            row[c] = (row[c] - calmH) * kRelaxation + calmH;
        }
    }
}

void CWater::disturb(const CVector& point, const float amount) {
    if (!isAllocated()) {
        return;
    }
    // Coordinates wrap, so a point outside the window still hits a cell: at a tileScale of 2, x =
    // 44 and x = 300 share column 22.
    heights[cellOf(point.z)][cellOf(point.x)] -= amount;
    gWaterModule.rippleTimer = kRippleInterval;
}

float CWater::getHeight(const CVector& point) const {
    if (!isAllocated()) {
        return level;
    }
    // Waves show at a quarter of their stored size: a cell at 124 with a calmH of 128 lies 1 unit
    // below the level.
    return (heights[cellOf(point.z)][cellOf(point.x)] - calmH) * 0.25f + level;
}

bool CWater::isTileVisible(const int32_t row, const int32_t column) const {
    const float s = tileScale;
    const float x0 = static_cast<float>(column) * s;
    const float x1 = static_cast<float>(column + kWaterTileCells) * s;
    const float z0 = static_cast<float>(row) * s;
    const float z1 = static_cast<float>(row + kWaterTileCells) * s;
    // A bit that survives the AND means all four corners lie outside the same clip plane, so the
    // tile cannot be seen. A tile whose corners are outside different planes still counts as
    // visible. The corners are taken at the flat level, without waves.
    const uint8_t codes = CMini3D::getClipCodes(CVector{x0, level, z0}) & CMini3D::getClipCodes(CVector{x1, level, z0}) &
                          CMini3D::getClipCodes(CVector{x1, level, z1}) & CMini3D::getClipCodes(CVector{x0, level, z1});
    return codes == 0;
}

// Builds and submits one tile in world coordinates. draw() must have set the model position to the
// origin and the edge rows and columns in gWaterModule beforehand.
void CWater::drawWaterGrid(const int32_t firstRow, const int32_t firstColumn) {
    buildTileIndices();
    const SWaterModule& m = gWaterModule;
    const bool reflections = reflectionFlag != 0;
    const float* const mat = CMini3D::getMatrixEntry()->scaled;
    int32_t v = 0;
    for (int32_t r = firstRow; r <= firstRow + kWaterTileCells; ++r) {
        const bool edgeRow = r == m.edgeRowLow || r == m.edgeRowHigh;
        for (int32_t c = firstColumn; c <= firstColumn + kWaterTileCells; ++c) {
            // Vertices on the window's rim are pinned to the level so that they meet the flat ring
            // without a gap. This also hides the wrap, as row centre + 64 reads the same storage
            // as row centre - 64.
            const bool edge = edgeRow || c == m.edgeColLow || c == m.edgeColHigh;
            const float h = cell(r, c);
            SVertex& out = gTileVertices[v++];
            out.x = static_cast<float>(c) * tileScale;
            out.z = static_cast<float>(r) * tileScale;
            out.y = edge ? level : (h - calmH) * 0.25f + level;
            // Rim vertices always land here, so the wrapped neighbours across the seam never tilt
            // their normals.
            if (out.y == level) {
                out.nx = 0.0f;
                out.ny = 1.0f;
                out.nz = 0.0f;
            } else {
                const float nx = cell(r, c + 1) - cell(r, c - 1);
                const float ny = tileScale;
                const float nz = cell(r + 1, c) - cell(r - 1, c);
                const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
                out.nx = nx / length;
                out.ny = ny / length;
                out.nz = nz / length;
            }
            if (!reflections) {
                out.u = 0.5f;
                out.v = 0.5f;
            } else {
                // For the reflection lookup the wave counts eight times as much as in the drawn
                // height (2.0 against 0.25), so small ripples visibly bend the mirrored image.
                const float y = edge ? level : (h - calmH) * 2.0f + level;
                // A divisor of at least 1 keeps points at or behind the camera from dividing by
                // zero or flipping the image.
                const float w = std::fmax(1.0f, mat[2] * out.x + mat[6] * y + mat[10] * out.z + mat[14]);
                out.u = (mat[0] * out.x + mat[4] * y + mat[8] * out.z + mat[12]) * 0.5f / w + 0.5f;
                // Negated because texture v grows downward. The 0.75 narrows the range: a
                // projected y of 1 gives 0.125 and -1 gives 0.875.
                out.v = -(mat[1] * out.x + mat[5] * y + mat[9] * out.z + mat[13]) * 0.5f / w * 0.75f + 0.5f;
            }
        }
    }
    CMini3D::polyList(gTileVertices, kWaterTileVertices, gWaterModule.tileIndices, m.tileTriangleCount);
}

namespace {
// Walks the 128 x 128 cell window in 16 x 16 tiles starting at centre - 64, so tile borders move
// with the centre.
void drawVisibleTiles(CWater& water) {
    for (int32_t r = water.centreRow - kWindowHalf; r < water.centreRow + kWindowHalf; r += kWaterTileCells) {
        for (int32_t c = water.centreCol - kWindowHalf; c < water.centreCol + kWindowHalf; c += kWaterTileCells) {
            if (water.isTileVisible(r, c)) {
                water.drawWaterGrid(r, c);
            }
        }
    }
}
}  // namespace

// Renders the reflection first, then the simulated tiles, the surrounding ring and, if enabled, a
// second pass over the tiles, and finally resets the render state it changed. The tiles use world
// coordinates while the ring is placed by the model position, hence the switching between the two.
void CWater::draw() {
    if (level < kWaterOffLevel || gWaterModule.paused != 0 || !isAllocated()) {
        return;
    }
    const bool reflections = reflectionFlag != 0;
    if (reflections) {
        gSet->renderWaterReflection();
    }

    const CVector origin = {0.0f, 0.0f, 0.0f};
    CMini3D::setAlpha(opacity);
    CMini3D::setLightVector(gPortalSet.sunDirection, 1.0f, 0);
    // Lights 1 and 2 get a zero vector and, below, black, so only light 0 colours the water.
    CMini3D::setLightVector(origin, 1.0f, 1);
    CMini3D::setLightVector(origin, 1.0f, 2);
    CMini3D::setLightColor(static_cast<float>(waterR) / 255.0f, static_cast<float>(waterG) / 255.0f,
                           static_cast<float>(waterB) / 255.0f, 0);
    CMini3D::setLightColor(0.0f, 0.0f, 0.0f, 1);
    CMini3D::setLightColor(0.0f, 0.0f, 0.0f, 2);
    CMini3D::setModelPosition(origin);
    setTextureClamp(1, 1, 0);
    if (!reflections) {
        deselectTexture(0);
    } else {
        // White replaces the water colour, so the reflection is not tinted by it.
        CMini3D::setLightColor(1.0f, 1.0f, 1.0f, 0);
    }
    CMini3D::enableAlphaBlend();

    SWaterModule& m = gWaterModule;
    // Must be set before the tiles are drawn: drawWaterGrid() compares each row and column with
    // these.
    m.edgeRowLow = centreRow - kWindowHalf;
    m.edgeRowHigh = centreRow + kWindowHalf;
    m.edgeColLow = centreCol - kWindowHalf;
    m.edgeColHigh = centreCol + kWindowHalf;
    drawVisibleTiles(*this);

    // The ring's vertices sit at calmH, so this offset puts them at the level.
    CMini3D::setModelPosition(CVector{static_cast<float>(centreCol) * tileScale, level - calmH,
                                      static_cast<float>(centreRow) * tileScale});
    if (reflections) {
        // The projector is the camera itself with its first two axes widened by 4/3.
        CMini3D::setModelPosition(origin);
        float projector[16];
        // Works on a copy, so the widening below does not alter the engine's own matrix. It is
        // read with the model position at the origin, and the ring's offset is put back
        // afterwards.
        std::memcpy(projector, CMini3D::getMatrixEntry()->unscaled, sizeof(projector));
        for (int32_t row = 0; row < 4; ++row) {
            projector[row * 4 + 0] *= 4.0f / 3.0f;
            projector[row * 4 + 1] *= 4.0f / 3.0f;
        }
        CMini3D::setModelPosition(CVector{static_cast<float>(centreCol) * tileScale, level - calmH,
                                          static_cast<float>(centreRow) * tileScale});
        CMini3D::setTransformW2L(projector, 1.0f, 1024.0f);
        CMini3D::setRenderFlags(1216);
        CMini3D::polyList(ringVertices, ringVertexCount, ringIndices, ringTriangleCount);
        CMini3D::setRenderFlags(kDefaultRenderFlags);
    } else {
        CMini3D::polyList(ringVertices, ringVertexCount, ringIndices, ringTriangleCount);
    }

    // Draws the tiles once more with a dim light and its own fog range. The ring is not part of
    // this pass.
    if (bumpMapFlag != 0) {
        CMini3D::setModelPosition(origin);
        CMini3D::setLightColor(0.125f, 0.125f, 0.125f, 0);
        setMultiTextureBlend(11);
        deselectTexture(0);
        CMini3D::setDestBlend(1);
        CMini3D::disableFog();
        const uint32_t fog = CMini3D::getFogColor();
        const int32_t red = static_cast<int32_t>((fog >> 16) & 0xFF);
        const int32_t green = static_cast<int32_t>((fog >> 8) & 0xFF);
        const int32_t blue = static_cast<int32_t>(fog & 0xFF);
        // The fog range is kept here because the pass replaces it with 0 to 64 cells, 128 units at
        // a tileScale of 2, and has to put it back afterwards.
        const float fogStart = CMini3D::fogStart;
        const float fogEnd = CMini3D::fogEnd;
        CMini3D::setFog(red, green, blue, 0.0f, 64.0f * tileScale);
        drawVisibleTiles(*this);
        setMultiTextureBlend(0);
        CMini3D::setFog(red, green, blue, fogStart, fogEnd);
    }

    CMini3D::enableLighting(1);
    CMini3D::setDestBlend(0);
    CMini3D::disableAlphaBlend();
    CMini3D::enableFog();
    CMini3D::setCullMode(kCullCounterClockwise);
}
