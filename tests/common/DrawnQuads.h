#pragma once
#include "engine/vertexFormats.h"
#include "renderers/null/vyxnull.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// One quad the null back end recorded: its four screen corners in the order drawn and the flags of
// the list it came in.
struct SDrawnQuad {
    SVertexD3DTL v[4] = {};
    int32_t flags = 0;

    uint32_t colour() const { return v[0].color; }
    uint32_t rgb() const { return v[0].color & 0xFFFFFFu; }
    uint32_t alpha() const { return v[0].color >> 24; }
    float centreX() const { return (v[0].sx + v[1].sx + v[2].sx + v[3].sx) / 4.0f; }
    float centreY() const { return (v[0].sy + v[1].sy + v[2].sy + v[3].sy) / 4.0f; }
    float left() const { return std::min({v[0].sx, v[1].sx, v[2].sx, v[3].sx}); }
    float top() const { return std::min({v[0].sy, v[1].sy, v[2].sy, v[3].sy}); }
    // Lengths of the first and second edges, and the first edge's turn from the screen's x axis.
    float width() const { return std::hypot(v[1].sx - v[0].sx, v[1].sy - v[0].sy); }
    float height() const { return std::hypot(v[2].sx - v[1].sx, v[2].sy - v[1].sy); }
    float angle() const { return std::atan2(v[1].sy - v[0].sy, v[1].sx - v[0].sx); }
};

// Every quad of the recorded triangle lists, in drawing order (text lists hold many).
inline std::vector<SDrawnQuad> drawnQuads() {
    std::vector<SDrawnQuad> out;
    for (const vyxnull::SListCall& list : vyxnull::lists()) {
        if (list.count % 4 != 0 || list.triangles != list.count / 2) {
            continue;
        }
        for (int32_t first = 0; first < list.count; first += 4) {
            SDrawnQuad quad;
            for (int32_t i = 0; i < 4; ++i) {
                quad.v[i] = list.vertex<SVertexD3DTL>(first + i);
            }
            quad.flags = list.flags;
            out.push_back(quad);
        }
    }
    return out;
}
