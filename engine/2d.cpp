#include "engine/2d.h"

#include "engine/palette.h"
#include "wincore/rendererBinding.h"

#include <cstddef>
#include <vector>

int32_t screenWidth = 640;
int32_t screenHeight = 480;
int32_t bitsPerPixel = 32;
namespace {

// The frame rows, then the depth rows; replaced by a larger block when a frame is taller.
uint8_t* gInitialRows[kFrameRowTableSize * 2] = {};
std::vector<uint8_t*> gRowBlock;

}  // namespace

uint8_t** frameRows = gInitialRows;
uint8_t** depthRows = gInitialRows + kFrameRowTableSize;
int32_t frameRowCapacity = kFrameRowTableSize;

int32_t redShift = 0;
int32_t redScale = 0;
int32_t redLoss = 0;
int32_t greenShift = 0;
int32_t greenScale = 0;
int32_t greenLoss = 0;
int32_t blueShift = 0;
int32_t blueScale = 0;
int32_t blueLoss = 0;

uint8_t vgaPalette[256 * 3] = {};
uint16_t paletteTo16[256] = {};

namespace {

struct SChannel {
    int32_t shift;
    int32_t scale;
    int32_t loss;
};

SChannel channelOf(const uint32_t mask) {
    SChannel channel{0, 0, 32};
    if (mask == 0) {
        return channel;
    }
    while (((mask >> channel.shift) & 1) == 0) {
        ++channel.shift;
    }
    channel.scale = static_cast<int32_t>(255u / (mask >> channel.shift));
    if (channel.scale > 0) {
        channel.loss = 0;
        for (int32_t halves = channel.scale; halves > 1; halves /= 2) {
            ++channel.loss;
        }
    }
    return channel;
}

}  // namespace

void reserveFrameRows(const int32_t rows) {
    if (rows <= frameRowCapacity) {
        return;
    }
    std::vector<uint8_t*> block(static_cast<size_t>(rows) * 2, nullptr);
    for (int32_t y = 0; y < frameRowCapacity; ++y) {
        block[static_cast<size_t>(y)] = frameRows[y];
        block[static_cast<size_t>(rows + y)] = depthRows[y];
    }
    gRowBlock.swap(block);
    frameRowCapacity = rows;
    frameRows = gRowBlock.data();
    depthRows = gRowBlock.data() + rows;
}

void setPixelFormatMasks(const uint32_t redMask, const uint32_t greenMask, const uint32_t blueMask) {
    const SChannel red = channelOf(redMask);
    const SChannel green = channelOf(greenMask);
    const SChannel blue = channelOf(blueMask);
    redShift = red.shift;
    redScale = red.scale;
    redLoss = red.loss;
    greenShift = green.shift;
    greenScale = green.scale;
    greenLoss = green.loss;
    blueShift = blue.shift;
    blueScale = blue.scale;
    blueLoss = blue.loss;
    updatePaletteLookup();
}

void flushKeyboard() {
}

void init2d() {
    bitsPerPixel = 32;
    bindRendererToMainWindow();
}

void kill2d() {
    releaseVideo();
}
