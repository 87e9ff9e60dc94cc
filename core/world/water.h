#pragma once
#include "engine/vertexFormats.h"
#include "support/CVector.h"

#include <cstdint>

constexpr int32_t kWaterGridSize = 128;
constexpr int32_t kWaterGridMask = kWaterGridSize - 1;
// One drawn tile: 8 x 8 cells over 9 x 9 vertices.
constexpr int32_t kWaterTileCells = 8;
constexpr int32_t kWaterTileVertices = (kWaterTileCells + 1) * (kWaterTileCells + 1);
constexpr int32_t kWaterTileTriangles = kWaterTileCells * kWaterTileCells * 2;
// Below this level the water is switched off: nothing is simulated or drawn.
constexpr float kWaterOffLevel = -900.0f;

// The level-wide water: a wrapping 128 x 128 grid of heights simulated around the main character,
// drawn as tiles, with a flat ring of quads continuing the plane beyond the grid.
class CWater {
public:
    float* heights[kWaterGridSize] = {};
    float* prevHeights[kWaterGridSize] = {};
    float* olderHeights[kWaterGridSize] = {};
    int32_t ringVertexCount = 169;
    // 288 sizes the index block before set-up; set-up leaves 256 (the central hole is cut out).
    int32_t ringTriangleCount = 288;
    // Heights are stored around this calm value.
    float calmH = 128.0f;
    float waterV = 1000.0f;
    SVertex* ringVertices = nullptr;
    uint16_t* ringIndices = nullptr;
    float tileScale = 2.0f;
    int32_t centreCol = 0;
    int32_t centreRow = 0;
    float opacity = 0.75f;
    int32_t waterR = 2;
    int32_t waterG = 136;
    int32_t waterB = 130;
    float level = -33.5f;
    float targetLevel = -33.5f;
    float levelTime = 0.0f;

    CWater() = default;
    ~CWater() {}
    CWater(const CWater&) = delete;
    CWater& operator=(const CWater&) = delete;

    void allocMemory();
    void freeMemory();
    void setup();
    void release();
    // Seconds above 0 glide to the level; otherwise it changes at once.
    void setLevel(float target, float seconds);
    // One frame of dt seconds: pause rule, glide, random ripple, at most one simulation step.
    void update(float dt);
    void simulate();
    // Pushes the cell under a point down by amount.
    void disturb(const CVector& point, float amount);
    // The surface height at a point; without a grid, the level.
    float getHeight(const CVector& point) const;
    void draw();
    bool isTileVisible(int32_t row, int32_t column) const;
    void drawWaterGrid(int32_t firstRow, int32_t firstColumn);

    bool isAllocated() const { return heights[0] != nullptr; }
    // The grid cell (row or column) of a world coordinate, wrapped to 0..127.
    int32_t cellOf(float coordinate) const;
    // The unwrapped cell number of a world coordinate: toward zero, 0 for a non-finite value.
    int32_t cellNumber(float coordinate) const;
    float& cell(const int32_t row, const int32_t column) const {
        return heights[row & kWaterGridMask][column & kWaterGridMask];
    }
};

// State shared by the water module.
struct SWaterModule {
    float rippleTimer = 0.0f;
    float stepTimer = 0.0f;
    int32_t paused = 0;
    // Edge rows and columns of the drawn window (centre +- 64).
    int32_t edgeRowLow = 0;
    int32_t edgeRowHigh = 0;
    int32_t edgeColLow = 0;
    int32_t edgeColHigh = 0;
    uint16_t tileIndices[kWaterTileTriangles * 3] = {};
    int32_t tileTriangleCount = 0;
};
extern SWaterModule gWaterModule;

extern CWater* gWater;
