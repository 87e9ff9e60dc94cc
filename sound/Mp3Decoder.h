#pragma once
#include <cstdint>

struct SFileInfo;

// One MPEG audio stream decoded on demand to interleaved signed 16-bit frames.
class Mp3Decoder {
public:
    void init();
    // Opens the file; with probe the first header gives the rate and channels, else the first frame does.
    bool open(const char* path, bool probe);
    bool openFileInfo(const SFileInfo& info, bool probe);
    void close();
    // Frames written (> 0), else 0 (not ready or ended) or -1 (no further frame).
    int32_t read(int16_t* out, int32_t count, bool nonBlocking);
    // Restarts the stream at a frame; false when it ends first.
    bool seek(int32_t position);
    // Frames in the whole stream, counted from its start.
    int32_t countSamples();

    int32_t sampleRate = 0;
    int32_t channelCount = 0;
};
