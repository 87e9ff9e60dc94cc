#pragma once

// The level script interpreter.
class CScript {
public:
    void clear();
    // Loads the compiled script of the path.
    void load(const char* path);
    void restart();
    void runInitSection();
};

extern CScript* gScript;
