#include "wincore/spans.h"

#include "engine/2d.h"
#include "wincore/rendererBinding.h"

#include <algorithm>
#include <cstring>

void clearFrame() {
    if (hardwareActive != 0 || screenWidth <= 0) {
        return;
    }
    // Exactly the row's pixels: a window may have any width.
    const size_t rowBytes = static_cast<size_t>(screenWidth) * static_cast<size_t>((bitsPerPixel + 7) / 8);
    const int32_t rows = std::min(screenHeight, frameRowCapacity);
    for (int32_t y = 0; y < rows; ++y) {
        if (frameRows[y] != nullptr) {
            std::memset(frameRows[y], 0, rowBytes);
        }
    }
}

void clearDepth() {
    if (screenWidth <= 0) {
        return;
    }
    const size_t rowBytes = static_cast<size_t>(screenWidth) * sizeof(uint32_t);
    const int32_t first = std::max(clipTop, 0);
    const int32_t last = std::min({clipBottom, screenHeight - 1, frameRowCapacity - 1});
    for (int32_t y = first; y <= last; ++y) {
        if (depthRows[y] != nullptr) {
            std::memset(depthRows[y], 0, rowBytes);
        }
    }
}
