// Software rasterising: screen triangles and convex polygons become edge records walked row by row
// into the span routines; buffer mode draws black silhouettes into a memory buffer.

#include "engine/CMini3D_raster.h"

#include "engine/2d.h"
#include "engine/CMini3D.h"
#include "engine/rasterBands.h"
#include "support/convert.h"
#include "support/fatal.h"
#include "wincore/spans.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// Each primitive empties the edge table, appends its edges and is then walked downward with two
// active edges at a time, every drawn row going to a span routine. The table, its count and its
// row range are per thread, so threads can draw different row bands of the same primitive. Buffer
// mode reuses the walk: between begin and end the frame's row pointers lead into the caller's
// memory, and bufferPolyList projects the vertices and fills the triangles with black. The
// buffer's bounds are shared by all threads.
thread_local SRasterEdge gEdgeTable[kEdgeTableSize] = {};
thread_local int32_t gEdgeCount = 0;
// The range of rows covered by the table. Empty means lowest above highest, so the first edge's
// min and max set both.
thread_local int32_t gLowestFirstRow = kFrameRowCapacity;
thread_local int32_t gHighestEndRow = 0;

int32_t gBufferBitsPerPixel = 32;
int32_t gBufferTop = 0;
int32_t gBufferBottom = 0;
// Left and right are in 16.16 fixed point like the edges' x; top, bottom and the right column are
// whole pixels.
int32_t gBufferLeft = 0;
int32_t gBufferRight = 0;
int32_t gBufferRightColumn = 0;

namespace {

constexpr double kFixedScale = 65536.0;
constexpr double kChannelScale = 65535.0;
// 2 to the 24th per texture repeat, so a 32-bit coordinate wraps after 256 repeats without a
// visible jump.
constexpr double kTexCoordScale = 16777216.0;
// A reciprocal depth must stay below 1 to fit a signed 32-bit value: 0.5 becomes 1073741824.
constexpr double kInvZScale = 2147483648.0;
constexpr int32_t kHalfPixel = 0x8000;
// Depth-only primitives with test and write store depth as (32767 - z) x 65536.
constexpr int32_t kLinearDepthFlags = kRenderDepthTest | kRenderDepthWrite;
constexpr float kLinearDepthBase = 32767.0f;
// Buffer mode reads only the three floats at the start of each vertex, so any 32-byte vertex type
// that begins with its position will do.
constexpr int32_t kVertexStride = 32;
constexpr float kBufferNearDepth = 1.0f;
constexpr uint32_t kOpaqueBlack = 0xFF000000;

// The frame rows replaced by the buffer's, and the buffer's size.
std::vector<uint8_t*> gSavedRows;
int32_t gBufferWidth = 0;
int32_t gBufferHeight = 0;

int32_t wrappingAdd(const int32_t a, const int32_t b) {
    // Added as unsigned, because signed overflow is undefined while these values wrap by design.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Truncated toward zero through 64 bits and wrapped to 32: texture coordinates tile.
int32_t truncateWrapped(const double value) {
    // Beyond the 64-bit range the cast below would be undefined; the negated test sends NaN to
    // zero as well.
    if (!(std::fabs(value) < 9.0e18)) {
        return 0;
    }
    // 256.5 repeats scale to 4303355904, which wraps to 8388608, the same as 0.5 repeats.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(value))));
}

// An attribute's start at the first row's sample point and its step per row, scaled and truncated.
void setAttribute(int32_t& start, int32_t& step, const double top, const double bottom, const double t0,
                  const double inv, const double scale) {
    // t0 is the fraction of the edge from its top end to the first sample point, and inv is the
    // fraction covered by one row.
    start = truncateToInt32((top + (bottom - top) * t0) * scale);
    step = truncateToInt32((bottom - top) * inv * scale);
}

void setWrappedAttribute(int32_t& start, int32_t& step, const double top, const double bottom, const double t0,
                         const double inv, const double scale) {
    start = truncateWrapped((top + (bottom - top) * t0) * scale);
    step = truncateWrapped((bottom - top) * inv * scale);
}

// Appends the edge from a to b; with allAttributes clear only its rows and x are set.
void appendEdge(const SWorkVertex* a, const SWorkVertex* b, const bool allAttributes) {
    const SWorkVertex* top = a;
    const SWorkVertex* bottom = b;
    // The walk goes downward, so each record starts at its upper end whichever way the edge was
    // given.
    if (b->sy < a->sy) {
        std::swap(top, bottom);
    }
    const int32_t y0 = truncateToInt32(top->sy);
    const int32_t y1 = truncateToInt32(bottom->sy);
    // An edge that starts and ends in the same row crosses no sample point and is left out; its
    // neighbours bound the shape there.
    if (y0 == y1 || gEdgeCount >= kEdgeTableSize) {
        return;
    }
    gLowestFirstRow = std::min(gLowestFirstRow, y0);
    gHighestEndRow = std::max(gHighestEndRow, y1);
    const double dy = static_cast<double>(bottom->sy) - static_cast<double>(top->sy);
    // An edge shorter than one row that still crosses a boundary covers a single row. With inv at
    // 0 it keeps its top values there instead of getting an extreme step.
    const double inv = dy >= 1.0 ? 1.0 / dy : 0.0;
    // Rows are sampled at their lower boundary: row y at screen y + 1.
    const double t0 = (static_cast<double>(y0) + 1.0 - static_cast<double>(top->sy)) * inv;

    // Example: from y 2.25 to 6.25 with x going from 10 to 18, the rows are 2 to 5, inv is 0.25
    // and t0 is (3 - 2.25) x 0.25 = 0.1875, so x starts at 11.5 and moves 2 per row.
    SRasterEdge& e = gEdgeTable[gEdgeCount];
    e = SRasterEdge{};
    e.y0 = y0;
    e.y1 = y1;
    setAttribute(e.x, e.dx, top->sx, bottom->sx, t0, inv, kFixedScale);
    // Half a pixel more makes the later shift by 16 round to the nearest column: 11.5 gives 12 and
    // 11.4 gives 11.
    e.x = wrappingAdd(e.x, kHalfPixel);
    if (allAttributes) {
        setAttribute(e.red, e.dRed, top->red, bottom->red, t0, inv, kChannelScale);
        setAttribute(e.green, e.dGreen, top->green, bottom->green, t0, inv, kChannelScale);
        setAttribute(e.blue, e.dBlue, top->blue, bottom->blue, t0, inv, kChannelScale);
        setAttribute(e.alpha, e.dAlpha, top->alpha, bottom->alpha, t0, inv, kChannelScale);
        setAttribute(e.fog, e.dFog, top->fog, bottom->fog, t0, inv, kChannelScale);
        setWrappedAttribute(e.u, e.du, top->u, bottom->u, t0, inv, kTexCoordScale);
        setWrappedAttribute(e.v, e.dv, top->v, bottom->v, t0, inv, kTexCoordScale);
        // Only exactly these flags select linear depth. Otherwise the reciprocal depth is stepped,
        // since that is what changes linearly across the screen.
        if (spanFlags == kLinearDepthFlags) {
            setAttribute(e.depth, e.dDepth, kLinearDepthBase - top->z, kLinearDepthBase - bottom->z, t0, inv,
                         kFixedScale);
        } else {
            setAttribute(e.depth, e.dDepth, top->invZ, bottom->invZ, t0, inv, kInvZScale);
        }
    }
    ++gEdgeCount;
}

void emptyEdgeTable() {
    gEdgeCount = 0;
    // Must run before a primitive's first edge, or the edges of the previous one would be walked
    // along with it.
    gLowestFirstRow = frameRowCapacity;
    gHighestEndRow = 0;
}

void stepEdge(SRasterEdge& e) {
    e.x = wrappingAdd(e.x, e.dx);
    e.u = wrappingAdd(e.u, e.du);
    e.v = wrappingAdd(e.v, e.dv);
    e.depth = wrappingAdd(e.depth, e.dDepth);
    e.red = wrappingAdd(e.red, e.dRed);
    e.green = wrappingAdd(e.green, e.dGreen);
    e.blue = wrappingAdd(e.blue, e.dBlue);
    e.alpha = wrappingAdd(e.alpha, e.dAlpha);
    e.fog = wrappingAdd(e.fog, e.dFog);
}

void stepEdgeBy(SRasterEdge& e, const int32_t rows) {
    const auto by = [rows](const int32_t value, const int32_t step) {
        // Unsigned multiplication wraps modulo 2 to the 32nd just as repeated additions do, so the
        // result is bit for bit that of single steps.
        return static_cast<int32_t>(static_cast<uint32_t>(value) +
                                    static_cast<uint32_t>(step) * static_cast<uint32_t>(rows));
    };
    e.x = by(e.x, e.dx);
    e.u = by(e.u, e.du);
    e.v = by(e.v, e.dv);
    e.depth = by(e.depth, e.dDepth);
    e.red = by(e.red, e.dRed);
    e.green = by(e.green, e.dGreen);
    e.blue = by(e.blue, e.dBlue);
    e.alpha = by(e.alpha, e.dAlpha);
    e.fog = by(e.fog, e.dFog);
}

// Walks the two active edges from the lowest first row, handing each row to span; rows from
// rowLimit on are not drawn and end the walk, rows above bandTop are stepped over at once (the
// same values as stepping row by row: the steps wrap).
template <typename SpanFunction>
void walkEdges(const int32_t bandTop, const int32_t rowLimit, const SpanFunction span) {
    // The topmost row must start two edges, the left and right sides of a convex shape; with fewer
    // there is nothing to fill.
    SRasterEdge* e1 = CMini3D::findEdge(gLowestFirstRow, nullptr);
    if (e1 == nullptr) {
        return;
    }
    SRasterEdge* e2 = CMini3D::findEdge(gLowestFirstRow, e1);
    if (e2 == nullptr) {
        return;
    }
    const int32_t end = std::min(gHighestEndRow, rowLimit);
    for (int32_t y = gLowestFirstRow; y < end; ++y) {
        // The end row is exclusive. The next edge of the outline starts at the same vertex, whose
        // row was truncated the same way, so it is found at exactly this row; finding none ends
        // the shape.
        if (y >= e1->y1) {
            e1->y0 = -1;
            e1 = CMini3D::findEdge(y, e2);
            if (e1 == nullptr) {
                return;
            }
        }
        if (y >= e2->y1) {
            e2->y0 = -1;
            e2 = CMini3D::findEdge(y, e1);
            if (e2 == nullptr) {
                return;
            }
        }
        if (y < bandTop) {
            // Nothing is drawn above the band: go on to its first row or to the next edge's end.
            const int32_t target = std::min({bandTop, e1->y1, e2->y1, end});
            // Stops one row short, because the normal step and the loop's increment still follow.
            // From row 10 with the nearest edge end at 60, the edges move 49 rows, y becomes 59
            // and the next pass starts at 60.
            if (target > y + 1) {
                stepEdgeBy(*e1, target - 1 - y);
                stepEdgeBy(*e2, target - 1 - y);
                y = target - 1;
            }
        }
        if (y >= bandTop) {
            span(y, e1, e2);
        }
        stepEdge(*e1);
        stepEdge(*e2);
    }
}

// Rows above 0 are never drawn (the spans refuse them too).
void scanEdges(const int32_t bandTop = 0, const int32_t bandBottom = kFrameRowCapacity) {
    // The spans write 16- and 32-bit pixels only: an 8-bit frame's rows are too short for them.
    if (bitsPerPixel != 32 && bitsPerPixel != 16) {
        return;
    }
    const auto span = bitsPerPixel == 32 ? swScanEdge32 : swScanEdge16;
    // The band is cut to the rows that exist, so a caller may pass limits outside the frame.
    walkEdges(std::max(bandTop, 0), std::min(rasterRowLimit(), bandBottom), span);
}

uint32_t scaledChannel(const uint32_t pixel, const int32_t shift, const uint32_t factor) {
    // The product is shifted down before it moves back into place: 200 at factor 128 gives 100.
    return (((pixel >> shift) & 255) * factor >> 8) << shift;
}

// Each colour byte times f / 256, alpha times 255 / 256.
void scaleCoverage(uint8_t* const pixel, const uint32_t f) {
    uint32_t p = 0;
    // Copied through memcpy because the row is a plain byte pointer. Even a factor of 255 darkens
    // a little, 200 becoming 199, so repeated spans over one pixel add up.
    std::memcpy(&p, pixel, sizeof(p));
    p = scaledChannel(p, 0, f) | scaledChannel(p, 8, f) | scaledChannel(p, 16, f) | scaledChannel(p, 24, 255);
    std::memcpy(pixel, &p, sizeof(p));
}

// Orders the ends, checks the bounds and clamps; false when the span lies outside.
bool clampBufferSpan(const int32_t y, int32_t& xa, int32_t& xb) {
    // The walk does not know which of its two edges is on the left, so the ends may arrive in
    // either order.
    if (xb < xa) {
        std::swap(xa, xb);
    }
    if (y < gBufferTop || y >= gBufferBottom || xb < gBufferLeft || xa >= gBufferRight) {
        return false;
    }
    xa = std::max(xa, gBufferLeft);
    xb = std::min(xb, gBufferRight);
    return true;
}

// Points the frame rows into the caller's memory, which must hold width x height pixels without
// padding and stay valid until endRenderToBuffer. The buffer is not cleared here.
void beginRenderToBuffer(const int32_t width, const int32_t height, void* const buffer,
                         const int32_t orthographicFlag, const int32_t bytesPerPixel) {
    if (CMini3D::bufferMode != 0) {
        // The frame's own rows must survive a second begin.
        CMini3D::endRenderToBuffer();
    }
    // Set after the nested end above, which resets both of these.
    CMini3D::orthographic = orthographicFlag;
    CMini3D::bufferMode = 1;
    CMini3D::setViewport(0.0f, 0.0f, static_cast<float>(width - 1), static_cast<float>(height - 1));
    // Rows below the tables' end are not drawn.
    const int32_t rows = std::clamp(height, 0, frameRowCapacity);
    // Saved before the loop overwrites them; the number saved is also the number that
    // endRenderToBuffer puts back.
    gSavedRows.assign(frameRows, frameRows + rows);
    uint8_t* const bytes = static_cast<uint8_t*>(buffer);
    for (int32_t i = 0; i < rows; ++i) {
        // The product is formed in size_t so that a large buffer does not overflow 32-bit
        // arithmetic.
        frameRows[i] = bytes + static_cast<size_t>(i) * static_cast<size_t>(width) * bytesPerPixel;
    }
    gBufferWidth = std::max(width, 0);
    gBufferHeight = rows;
    gBufferBitsPerPixel = bytesPerPixel * 8;
}

}  // namespace

bool CMini3D::isCulled(const SWorkVertex* const a, const SWorkVertex* const b, const SWorkVertex* const c) {
    // p - q is twice the signed area, taken in double. For (0, 0), (4, 0), (4, 3), clockwise on a
    // screen whose y points down, p is 12 and q is 0, so counter-clockwise culling keeps it. A
    // triangle without area is dropped in both culling modes.
    const double p = (static_cast<double>(b->sx) - a->sx) * (static_cast<double>(c->sy) - b->sy);
    const double q = (static_cast<double>(b->sy) - a->sy) * (static_cast<double>(c->sx) - b->sx);
    if (cullMode == kCullCounterClockwise) {
        return p <= q;
    }
    if (cullMode == kCullClockwise) {
        return p >= q;
    }
    return false;
}

int32_t rasterRowLimit() {
    // There are no row pointers past frameRowCapacity, however tall the screen is.
    return std::min(screenHeight, frameRowCapacity);
}

void rasterTriangleRows(const SWorkVertex* const a, const SWorkVertex* const b, const SWorkVertex* const c,
                        const int32_t bandTop, const int32_t bandBottom) {
    if (!CMini3D::isCulled(a, b, c)) {
        rasterFacingTriangleRows(a, b, c, bandTop, bandBottom);
    }
}

// Makes no facing test, so the caller must have done it. Edges are set up from the whole triangle
// whatever the band, which gives neighbouring bands matching values where they meet.
void rasterFacingTriangleRows(const SWorkVertex* const a, const SWorkVertex* const b, const SWorkVertex* const c,
                              const int32_t bandTop, const int32_t bandBottom) {
    emptyEdgeTable();
    appendEdge(a, b, true);
    appendEdge(b, c, true);
    appendEdge(c, a, true);
    scanEdges(bandTop, bandBottom);
}

void CMini3D::setupEdge(const SWorkVertex* const a, const SWorkVertex* const b) {
    // Adds to the current table, so the table must have been emptied for this primitive.
    appendEdge(a, b, true);
}

void CMini3D::rasterTriangle(SWorkVertex* const a, SWorkVertex* const b, SWorkVertex* const c) {
    if (isCulled(a, b, c)) {
        return;
    }
    emptyEdgeTable();
    setupEdge(a, b);
    setupEdge(b, c);
    setupEdge(c, a);
    scanEdges();
}

void CMini3D::rasterPolygon(SWorkVertex* const polygon, const int32_t count) {
    // More vertices than edge records cannot be walked whole.
    if (count < 3 || count > kEdgeTableSize || isCulled(&polygon[0], &polygon[1], &polygon[2])) {
        return;
    }
    rasterPolygonShared(polygon, count);
}

// For convex polygons already known to face the viewer. The modulo joins the last vertex to the
// first, and edges beyond the table's size are dropped by appendEdge.
void rasterFacingPolygonRows(const SWorkVertex* const polygon, const int32_t count, const int32_t bandTop,
                             const int32_t bandBottom) {
    emptyEdgeTable();
    for (int32_t i = 0; i < count; ++i) {
        appendEdge(&polygon[i], &polygon[(i + 1) % count], true);
    }
    scanEdges(bandTop, bandBottom);
}

// Finds an edge by its starting row, passing over the other active edge, which may start on the
// same row. The pointer leads into this thread's table and is only good until the next primitive.
SRasterEdge* CMini3D::findEdge(const int32_t row, SRasterEdge* const other) {
    for (int32_t i = 0; i < gEdgeCount; ++i) {
        SRasterEdge* const edge = &gEdgeTable[i];
        if (edge != other && edge->y0 == row) {
            return edge;
        }
    }
    return nullptr;
}

void CMini3D::beginRenderToBuffer32(const int32_t width, const int32_t height, void* const buffer,
                                    const int32_t orthographicFlag) {
    beginRenderToBuffer(width, height, buffer, orthographicFlag, 4);
}

void CMini3D::beginRenderToBuffer8(const int32_t width, const int32_t height, void* const buffer,
                                   const int32_t orthographicFlag) {
    beginRenderToBuffer(width, height, buffer, orthographicFlag, 1);
}

void CMini3D::endRenderToBuffer() {
    // Ending without a begin must not touch the rows or the projection mode.
    if (bufferMode == 0) {
        return;
    }
    bufferMode = 0;
    std::copy(gSavedRows.begin(), gSavedRows.end(), frameRows);
    gSavedRows.clear();
    orthographic = 0;
    // The viewport stays the buffer's; the 2D clip rectangle must still lie on the frame.
    clipLeft = std::max(clipLeft, 0);
    clipTop = std::max(clipTop, 0);
    clipRight = std::min(clipRight, screenWidth - 1);
    clipBottom = std::min(clipBottom, std::min(screenHeight, frameRowCapacity) - 1);
}

void CMini3D::bufferPolyList(const void* const vertices, const int32_t count, const uint16_t* const indices,
                             const int32_t triangles) {
    // Counted here because the list functions branch off to buffer mode before their own counting.
    ++statCalls;
    statTriangles += triangles;
    statVertices += count;
    allocVertexList();
    // Checked before the loop, which writes one working vertex for each input vertex.
    if (count > kWorkingListSize) {
        FATAL_ERROR("CMini3D::polyList - Too many verticies : %d", count);
    }
    // The span bounds come from the viewport, kept inside the buffer.
    gBufferTop = std::max(truncateToInt32(viewportTop), 0);
    // Rows past gBufferHeight still point at the frame itself, so a viewport taller than the
    // buffer must not reach them.
    gBufferBottom = std::min(truncateToInt32(viewportBottom), gBufferHeight);
    gBufferLeft = std::max(truncateToInt32(static_cast<double>(viewportLeft) * kFixedScale), 0);
    gBufferRight = std::min(truncateToInt32(static_cast<double>(viewportRight) * kFixedScale),
                            truncateToInt32(static_cast<double>(gBufferWidth) * kFixedScale));
    gBufferRightColumn = std::min(truncateToInt32(viewportRight), gBufferWidth);

    const uint8_t* const source = static_cast<const uint8_t*>(vertices);
    for (int32_t i = 0; i < count; ++i) {
        CVector position;
        std::memcpy(&position.x, source + static_cast<size_t>(i) * kVertexStride, sizeof(float));
        std::memcpy(&position.y, source + static_cast<size_t>(i) * kVertexStride + 4, sizeof(float));
        std::memcpy(&position.z, source + static_cast<size_t>(i) * kVertexStride + 8, sizeof(float));
        SWorkVertex& w = workingList[i];
        // Supplies the view position; the screen position is worked out again below for both
        // projections.
        projectPoint(position, &w);
        if (orthographic != 0) {
            w.sx = viewportCentreX + w.x;
            w.sy = viewportCentreY - w.y;
        } else {
            // One vertex at or before this depth abandons the whole list, as nothing is clipped
            // here. No triangle has been drawn yet, so the buffer is unchanged.
            if (w.z <= kBufferNearDepth) {
                return;
            }
            w.sx = viewportCentreX + viewportHalfWidth * w.x / w.z;
            w.sy = viewportCentreY + viewportNegHalfHeight * w.y / w.z;
        }
    }
    for (int32_t t = 0; t < triangles; ++t) {
        const uint16_t i0 = indices[t * 3];
        const uint16_t i1 = indices[t * 3 + 1];
        const uint16_t i2 = indices[t * 3 + 2];
        // An index past the list names no vertex.
        if (i0 >= count || i1 >= count || i2 >= count) {
            continue;
        }
        bufferTriangle(&workingList[i0], &workingList[i1], &workingList[i2]);
    }
}

// Fills one triangle from edges that carry only rows and x; the other attributes stay zero and are
// stepped by zero.
void CMini3D::bufferTriangle(const SWorkVertex* const a, const SWorkVertex* const b, const SWorkVertex* const c) {
    if (isCulled(a, b, c)) {
        return;
    }
    emptyEdgeTable();
    setupBufferEdge(a, b);
    setupBufferEdge(b, c);
    setupBufferEdge(c, a);
    const auto span = [](const int32_t y, const SRasterEdge* e1, const SRasterEdge* e2) {
        if (gBufferBitsPerPixel == 32) {
            bufferSpan32(y, e1->x, e2->x);
        } else {
            bufferSpan8(y, e1->x, e2->x);
        }
    };
    walkEdges(0, gBufferBottom, span);
}

void CMini3D::setupBufferEdge(const SWorkVertex* const a, const SWorkVertex* const b) {
    appendEdge(a, b, false);
}

void CMini3D::bufferSpan32(const int32_t y, int32_t xa, int32_t xb) {
    if (!clampBufferSpan(y, xa, xb)) {
        return;
    }
    uint8_t* const row = frameRows[y];
    // With ends at 12.25 and 20.75, columns 12 to 19 turn black, column 11 keeps 64 / 256 of its
    // colour and column 20 keeps 63 / 256, which softens both edges.
    const int32_t first = xa >> 16;
    const int32_t end = xb >> 16;
    const uint32_t leftCoverage = static_cast<uint32_t>(xa >> 8) & 255;
    const uint32_t rightCoverage = 255 - (static_cast<uint32_t>(xb >> 8) & 255);
    // At column 0 there is no pixel to the left to soften.
    if (first > 0) {
        scaleCoverage(row + static_cast<size_t>(first - 1) * 4, leftCoverage);
    }
    for (int32_t x = first; x < end; ++x) {
        std::memcpy(row + static_cast<size_t>(x) * 4, &kOpaqueBlack, sizeof(kOpaqueBlack));
    }
    // The clamped end can equal the right column, one past the last pixel that may be written.
    if (end < gBufferRightColumn) {
        scaleCoverage(row + static_cast<size_t>(end) * 4, rightCoverage);
    }
}

void CMini3D::bufferSpan8(const int32_t y, int32_t xa, int32_t xb) {
    if (!clampBufferSpan(y, xa, xb)) {
        return;
    }
    const int32_t first = xa >> 16;
    const int32_t end = xb >> 16;
    // Ends within the same column cover nothing, and the byte count for memset must not go
    // negative. Edges are not softened in 8 bits.
    if (end > first) {
        std::memset(frameRows[y] + first, 0, static_cast<size_t>(end - first));
    }
}
