#pragma once

// The level geometry: rooms joined by portals.
class CPortalSet {
public:
    // Frees everything that a load created.
    void free();
};

extern CPortalSet gPortalSet;
