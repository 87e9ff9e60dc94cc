#include "core/overlay.h"

namespace {
COverlay overlay;
}  // namespace

COverlay* gOverlay = &overlay;

// The display keeps no mission state yet.
void COverlay::resetMissionState() {
}
