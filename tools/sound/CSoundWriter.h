#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Writes sound test data byte by byte: RIFF WAVE files (sound or damaged), sample tables and
// sample option files.
struct SWaveSpec {
    uint16_t tag = 1;
    uint16_t channels = 1;
    uint32_t rate = 22050;
    uint16_t bits = 16;
    uint32_t bytesPerSecond = 0;  // 0: from the format
    std::string data;
    bool dataFirst = false;              // "data" before "fmt "
    std::vector<std::string> extraChunks;  // whole chunks placed before "fmt "
    int64_t dataSizeOverride = -1;       // a lying data size
    uint32_t riffSizeOverride = 0;       // 0: the true size
};

std::string makeChunk(const char id[4], const std::string& body, bool pad = false);
std::string makeWave(const SWaveSpec& spec);
// 16-bit mono PCM data of n frames counting up from the first value.
std::string pcm16Ramp(int32_t frames, int16_t first = 0);

struct STableRow {
    std::string name;
    int32_t type = 1, bits = 16, channels = 1, rate = 22050, length = 100, loop = 0, cacheControl = 0;
    int32_t dataOffset = 44, priority = 1000;
    float refDist = 20.0f, minDist = 5.0f, maxDist = 10000.0f;
};
std::string makeSampleTable(const std::vector<STableRow>& rows, int32_t version = 1, int32_t countOverride = -1);
