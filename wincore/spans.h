#pragma once
#include "engine/SRasterEdge.h"

#include <array>
#include <cstdint>

// The software clears of the frame buffer and the depth buffer, and the span routines that fill one
// row of a rasterised primitive between two edges.

// Four 16-bit lanes (blue, green, red, alpha) per entry: min(i, 255) in the colour lanes, 0 in the
// alpha lane.
constexpr int32_t kSpanFactorEntries = 512;
using SpanFactorTable = std::array<std::array<uint16_t, 4>, kSpanFactorEntries>;
extern const SpanFactorTable spanFactorTable;

// Every row of the frame buffer becomes zero; nothing while the back end draws.
void clearFrame();
// The depth rows clipTop .. clipBottom become zero, whole rows.
void clearDepth();

// One row y of a primitive between two edges (in either order) in a 32-bit or a 16-bit frame buffer,
// as spanFlags asks: texture, light, fog, blending, depth test and write. Only the edges' current
// values are read; pixels outside the frame are left alone.
void swScanEdge32(int32_t y, const SRasterEdge* e1, const SRasterEdge* e2);
void swScanEdge16(int32_t y, const SRasterEdge* e1, const SRasterEdge* e2);

// Variants nothing in the program calls.
// Spans of 8-bit textures with optional perspective-divided texture coordinates (spanFlags2 = 5),
// three light sources and palette-alpha or opacity-map blending.
void swScanEdgePersp32(int32_t y, const SRasterEdge* e1, const SRasterEdge* e2);
void swScanEdgePersp16(int32_t y, const SRasterEdge* e1, const SRasterEdge* e2);
// Unlit spans of 8-bit texels through the palette tables, or of currentColorIndex; nothing for
// textures with an opacity map or with flag 2.
void swScanEdgePlain32(int32_t y, const SRasterEdge* e1, const SRasterEdge* e2);
void swScanEdgePlain16(int32_t y, const SRasterEdge* e1, const SRasterEdge* e2);
// A row of palette indices blended onto a row of pixels by a row of alpha bytes times scale >> 8.
void blendAlphaRow32(uint32_t* destination, const uint8_t* indices, const uint8_t* alphas, int32_t scale,
                     int32_t count);
void blendAlphaRow16(uint16_t* destination, const uint8_t* indices, const uint8_t* alphas, int32_t scale,
                     int32_t count);
// Zeroes the clip rectangle of the frame buffer at 8, 16 or 32 bits; the colour is not used.
void clearViewportToZero(uint32_t colour);
// Zeroes the depth values of rows y0 .. y1 from x0 rounded down to an even pixel, in pairs covering x1.
void clearDepthRect(int32_t x0, int32_t x1, int32_t y0, int32_t y1);
