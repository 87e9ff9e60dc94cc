/*
 * updateView leaves its view unchanged, and zoomTurnRate returns x as given.
 */
#include "core/game.h"

void updateView(SGameCameraView*) {}

float zoomTurnRate(const SGameCameraView*, const float x) {
    return x;
}
