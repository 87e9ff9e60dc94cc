#pragma once

// The gore and blood pools.
void initGorePools();
void freeGorePools();
