#pragma once

// The game-side sound front end.
class CSound {
public:
    void init();
    void shutdown();
};

extern CSound gSound;
