#pragma once

// The scratch-memory stack for temporary blocks.
void initScratchMemory();
void freeScratchMemory();
