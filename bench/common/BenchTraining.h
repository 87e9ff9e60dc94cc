#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

// The generated training data in a new temporary folder, made the current folder for the game's
// own start of the mission; the folder is left and removed at the end.
class BenchTrainingFolder {
public:
    // Folder "/tmp/<prefix>-XXXXXX" with the training mission's data, or with the act mission's of
    // the root when one is given. On failure ready stays false and error says why.
    explicit BenchTrainingFolder(const char* prefix, const char* actRoot = nullptr);
    ~BenchTrainingFolder();
    BenchTrainingFolder(const BenchTrainingFolder&) = delete;
    BenchTrainingFolder& operator=(const BenchTrainingFolder&) = delete;

    bool ready = false;
    std::string error = "the game data was not written";
    std::string folder;

private:
    std::filesystem::path previous;
};

// The game's hooks for a mission run in a benchmark: scratch memory, a clock that moves one frame
// (1/30 s) on every read starting from 0, a menu that plays at once, the debug log in the folder.
void startBenchMissionHooks();
// Clears those hooks and the step observer and frees what the mission loaded (mission, models,
// script, set, sky, weather, overlay, caches, scratch memory).
void stopBenchMissionHooks();
