// Stands in for the MPEG decoder until it is part of the engine: no stream opens.
#include "sound/Mp3Decoder.h"

#include "support/dosio.h"
#include "support/fatal.h"

void Mp3Decoder::init() {
}

bool Mp3Decoder::open(const char* const path, bool) {
    debugPrintf("MP3: **ERROR** %s: not an MPEG stream\n", path);
    return false;
}

bool Mp3Decoder::openFileInfo(const SFileInfo& info, bool) {
    debugPrintf("MP3: **ERROR** %s: not an MPEG stream\n", info.path);
    return false;
}

void Mp3Decoder::close() {
}

int32_t Mp3Decoder::read(int16_t*, int32_t, bool) {
    return -1;
}

bool Mp3Decoder::seek(int32_t) {
    return false;
}

int32_t Mp3Decoder::countSamples() {
    return -1;
}
