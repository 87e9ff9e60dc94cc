/*
 * Supplies the archive set that the program reaches through gPods.
 */
#include "core/podmain.h"

namespace {
CBraskPod gBraskPod;
}

CPod* gPods = &gBraskPod;

void CBraskPod::mountDefaultPodFiles() {
}
