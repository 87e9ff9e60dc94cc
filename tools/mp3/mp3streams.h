#pragma once
#include <cstdint>
#include <string>

// The MPEG audio streams the decoder is measured and pinned on: the game's level music as the game
// data tool encodes it, minute-long signals that libmp3lame encodes at several rates and modes, and
// Layer III writer streams with intensity stereo, which libmp3lame never writes. Every stream is
// made from code, the same bytes each time for the same encoder.

enum EMp3MeasuredStream : int32_t {
    kMp3GameMusic,        // 44.1 kHz joint stereo, 96 kbit/s
    kMp3Mono64,           // tones in noise, 44.1 kHz mono, 64 kbit/s
    kMp3JointStereo128,   // tones in noise, 44.1 kHz joint stereo, 128 kbit/s
    kMp3VariableRate,     // tones in noise, 44.1 kHz joint stereo, variable rate
    kMp3LowRateMono32,    // tones in noise, 22.05 kHz mono, 32 kbit/s
    kMp3Stereo48k320,     // beats (short blocks), 48 kHz left/right stereo, 320 kbit/s
    kMp3JointStereo32k,   // beats, 32 kHz joint stereo, 96 kbit/s
    kMp3LowRateStereo24k, // beats, 24 kHz joint stereo, 64 kbit/s
    kMp3LowRateStereo16k, // beats, 16 kHz left/right stereo, 48 kbit/s
    kMp3Intensity,        // writer: 44.1 kHz intensity and mid/side stereo, long blocks
    kMp3IntensityShort,   // writer: 22.05 kHz intensity stereo, short blocks
    kMp3MeasuredStreamCount
};

struct SMp3MeasuredStream {
    std::string name;
    std::string bytes;  // empty when the stream cannot be made
    int32_t rate = 0;
    int32_t channels = 0;
};

// Its name, without making it.
const char* mp3MeasuredStreamName(EMp3MeasuredStream which);
SMp3MeasuredStream makeMp3MeasuredStream(EMp3MeasuredStream which);
