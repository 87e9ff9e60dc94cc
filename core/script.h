#pragma once

// The level script interpreter.
class CScript {
public:
    void clear();
    // Loads the compiled script of the path.
    void load(const char* path);
    void restart();
    void runInitSection();
    // The script's objective tags: added once, removed by name.
    void addObjective(const char* tag);
    void removeObjective(const char* tag);
    // The text database's record of the tag, or null.
    const char* findDbRecord(const char* tag);
};

extern CScript* gScript;
