#include "engine/scratch.h"

void initScratchMemory() {
}

void freeScratchMemory() {
}
