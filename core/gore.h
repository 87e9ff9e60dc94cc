#pragma once

class CInStream;
class COutStream;

// The gore and blood pools.
void initGorePools();
void freeGorePools();

// The one gore object: particles, splats and body parts.
class CGore {
public:
    // Removes every particle, splat and body part.
    void reset();
    // The gore keeps nothing in mission files or save games: both read and write nothing.
    void loadState(CInStream& in);
    void saveState(COutStream& out);
};

extern CGore* gGore;
