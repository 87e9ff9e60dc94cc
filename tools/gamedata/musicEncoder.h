#pragma once
#include "tools/gamedata/musicSynth.h"

#include <cstdint>
#include <string>
#include <vector>

// Turns loops into the files the game plays: MPEG-1 Layer III through libmp3lame, or 16-bit PCM
// WAV. An MPEG stream's decoded length is a whole number of frames and it starts with the
// encoder's and the decoder's delay, so an MPEG loop is laid out round that start.

constexpr int32_t kMpegRate = 44100;
constexpr int32_t kMpegFrameSamples = 1152;
// Frames of near silence every decoded stream starts with: LAME's encoder delay (576) and the
// decoder's synthesis filter (529).
constexpr int32_t kMpegStartDelay = 1105;
// The fades on either side of that start, so that the loop point makes no click.
constexpr int32_t kMpegBreathFrames = 441;

// True when this build can encode MPEG audio.
bool mpegEncoderBuilt();

// Makes a loop ready to loop as MPEG audio: silent over the decoder's start, fading in after it
// and out before the loop's end.
void shapeLoopForMpeg(SLoopBuffer& loop);

// Encodes a loop (44100 Hz, a whole number of MPEG frames long) as constant-rate MPEG-1 Layer III
// without a tag, laid out so that the decoded stream is the loop itself; empty with the reason in
// error on failure.
std::string encodeMpegLoop(const SLoopBuffer& loop, int32_t kbitPerSecond, std::string& error);

// Decodes an MPEG audio stream with the game's own decoder into interleaved 16-bit samples;
// false with the reason in error when it does not decode.
bool decodeMpeg(const std::string& bytes, std::vector<int16_t>& pcm, int32_t& rate, int32_t& channels,
                std::string& error);

// Interleaved 16-bit samples of a loop.
std::vector<int16_t> loopToPcm(const SLoopBuffer& loop);
// A 16-bit PCM WAV of a loop (its sample data begins at byte 44).
std::string loopToWave(const SLoopBuffer& loop);
