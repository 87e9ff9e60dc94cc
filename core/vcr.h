#pragma once

// The recorded-input player.
class CVcr {
public:
    void init();
    void kill();
};

extern CVcr gVcr;
