// Wave files, test ramps and sample tables written in memory.
#include "tools/sound/CSoundWriter.h"

#include <cstdio>

namespace {

// Builds RIFF wave files, 16-bit ramps and text sample tables as byte strings. put16 and put32
// append the low byte first whatever the host's byte order, and the binary builders send their
// numbers through them. makeWave assembles the body before the RIFF header, because the header
// holds the body's size. An override changes only the number written, not the bytes that follow.
void put16(std::string& out, const uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void put32(std::string& out, const uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

}  // namespace

// The size field leaves out the pad byte: a 3-byte body with pad set writes 3 and takes 12 bytes
// in all.
std::string makeChunk(const char id[4], const std::string& body, const bool pad) {
    std::string out(id, 4);
    put32(out, static_cast<uint32_t>(body.size()));
    out += body;
    if (pad && (body.size() & 1) != 0) {
        out += '\0';
    }
    return out;
}

std::string makeWave(const SWaveSpec& spec) {
    std::string fmt;
    put16(fmt, spec.tag);
    put16(fmt, spec.channels);
    put32(fmt, spec.rate);
    // With the defaults this derives 22050 * 1 * 16 / 8 = 44100.
    const uint32_t bps = spec.bytesPerSecond != 0 ? spec.bytesPerSecond : spec.rate * spec.channels * spec.bits / 8;
    put32(fmt, bps);
    put16(fmt, static_cast<uint16_t>(spec.channels * spec.bits / 8));
    put16(fmt, spec.bits);
    // Put together by hand, since makeChunk can write only the real size.
    std::string data("data", 4);
    put32(data, spec.dataSizeOverride >= 0 ? static_cast<uint32_t>(spec.dataSizeOverride)
                                           : static_cast<uint32_t>(spec.data.size()));
    data += spec.data;
    std::string body = "WAVE";
    for (const std::string& chunk : spec.extraChunks) {
        body += chunk;
    }
    if (spec.dataFirst) {
        body += data + makeChunk("fmt ", fmt);
    } else {
        body += makeChunk("fmt ", fmt) + data;
    }
    std::string out = "RIFF";
    // The body starts with "WAVE", so those 4 bytes count: with no data and no extra chunks the
    // size is 4 + 24 + 8 = 36.
    put32(out, spec.riffSizeOverride != 0 ? spec.riffSizeOverride : static_cast<uint32_t>(body.size()));
    return out + body;
}

std::string pcm16Ramp(const int32_t frames, const int16_t first) {
    std::string out;
    for (int32_t i = 0; i < frames; ++i) {
        // The cast wraps modulo 65536, so 32767 is followed by -32768.
        put16(out, static_cast<uint16_t>(first + i));
    }
    return out;
}

std::string makeSampleTable(const std::vector<STableRow>& rows, const int32_t version, const int32_t countOverride) {
    char line[512];
    std::string out;
    std::snprintf(line, sizeof(line), "%d\n%d\n", version,
                  countOverride >= 0 ? countOverride : static_cast<int32_t>(rows.size()));
    out += line;
    for (const STableRow& r : rows) {
        std::snprintf(line, sizeof(line), "\"%s\"\n%d , %d , %d , %d , %d , %d , %d , %d, %d\n%g , %g , %g\n",
                      r.name.c_str(), r.type, r.bits, r.channels, r.rate, r.length, r.loop, r.cacheControl,
                      r.dataOffset, r.priority, double(r.refDist), double(r.minDist), double(r.maxDist));
        out += line;
    }
    return out;
}
