// The package chunk walk over any input, with handlers that read, peek, step back and seek inside
// their chunks: no fault, and no handler ever gets a byte outside its chunk.
#include "tests/fuzz/fuzzfatal.h"

#include "engine/package.h"
#include "support/CInStreamMemory.h"

namespace {

int readAll(const uint32_t tag, const char* const name, CInStream* const stream) {
    (void)tag;
    (void)name;
    int32_t count = 0;
    while (stream->getChar() >= 0) {
        ++count;
    }
    if (stream->tell() != count || stream->eof() != 1) {
        fuzzCheckFailed("a chunk stream lost its place");
    }
    return 1;
}

int wander(const uint32_t tag, const char* const name, CInStream* const stream) {
    (void)tag;
    (void)name;
    uint8_t buffer[64];
    stream->read(buffer, sizeof(buffer));
    stream->peekChar();
    stream->ungetChar(0);
    if (stream->seek(0, 2) == 1) {
        const int32_t size = stream->tell();
        if (stream->getChar() != kStreamEnd || stream->seek(1, 1) != 0) {
            fuzzCheckFailed("a chunk stream reads past its chunk");
        }
        stream->seek(size / 2, 0);
        stream->getChar();
    }
    stream->seek(-1, 0);
    return 1;
}

void registerHandlers() {
    static bool registered = false;
    if (registered) {
        return;
    }
    registered = true;
    addPackageLoadHandler(0x31746578, readAll);  // "1tex"
    addPackageLoadHandler(0x5F736D66, wander);   // "_smf"
    addPackageLoadHandler(0x5F736B6C, readAll);  // "_skl"
    addPackageLoadHandler(0x736D706C, wander);   // "smpl"
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    registerHandlers();
    runGuarded([&] {
        CInStreamMemory in(data, static_cast<int32_t>(size));
        char errorText[256];
        loadPackageFromStream(&in, errorText, sizeof(errorText));
    });
    return 0;
}
