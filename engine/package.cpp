// Packages: chunked files handed to their load handlers.
#include "engine/package.h"

#include "support/CInStreamFile.h"
#include "support/CInStreamSlice.h"
#include "support/endian.h"
#include "support/fatal.h"

#include <cstdio>
#include <cstring>

namespace {

// Walks a stream of tagged chunks and passes each one before the end chunk to the handler
// registered for its tag. Handlers sit in a fixed table and have to be added before a load meets
// their tags. While it runs, a handler reports damage through failPackageChunk, which leaves the
// reason in gChunkFailure for walkChunks to find after the call. Both load functions use this walk
// and differ on failure: loadPackage makes it fatal, loadPackageFromStream hands the reason back
// as text.
struct SPackageLoadHandlerEntry {
    uint32_t tag;
    PackageLoadHandler handler;
};

SPackageLoadHandlerEntry gPackageLoadHandlers[kMaxPackageLoadHandlers];
int32_t gPackageLoadHandlerCount = 0;

constexpr size_t kErrorTextSize = 256;

// What the running handler reported about its chunk; empty when it reported nothing.
char gChunkFailure[kErrorTextSize] = {};
constexpr const char* kCorrupt = "I/O error or file is corrupt";

// The four characters of a tag, most significant byte first.
struct STagText {
    char text[5];
};

STagText tagText(const uint32_t tag) {
    STagText out{};
    for (int32_t i = 0; i < 4; ++i) {
        out.text[i] = static_cast<char>(tag >> (24 - 8 * i));
    }
    out.text[4] = '\0';
    return out;
}

PackageLoadHandler findHandler(const uint32_t tag) {
    for (int32_t i = 0; i < gPackageLoadHandlerCount; ++i) {
        // The first match wins, so a second handler added for the same tag is never reached.
        if (gPackageLoadHandlers[i].tag == tag) {
            return gPackageLoadHandlers[i].handler;
        }
    }
    return nullptr;
}

bool readFully(CInStream& in, uint8_t* const buffer, const int32_t n) {
    int32_t done = 0;
    while (done < n) {
        // One read may deliver fewer bytes than asked for, so it is repeated until n are there; a
        // result of 0 or less before that is a failure.
        const int32_t got = in.read(buffer + done, n - done);
        if (got <= 0) {
            return false;
        }
        done += got;
    }
    return true;
}

// The chunk walk from offset 0; 1 at the end chunk, else 0 with the reason.
int32_t walkChunks(CInStream& in, char* const errorText, const size_t errorSize) {
    // Every chunk must end inside the stream, so its size is checked against the stream's.
    int64_t streamSize = -1;
    // The position at the end is the size. If this seek fails, streamSize stays -1 and the walk
    // stops below.
    if (in.seek(0, 2) == 1) {
        streamSize = in.tell();
    }
    if (streamSize < 0 || in.seek(0, 0) != 1) {
        std::snprintf(errorText, errorSize, "%s", kCorrupt);
        return 0;
    }
    int64_t chunkStart = 0;
    for (;;) {
        uint8_t head[kPackageChunkHeadSize];
        if (!readFully(in, head, kPackageChunkHeadSize)) {
            std::snprintf(errorText, errorSize, "%s", kCorrupt);
            return 0;
        }
        const uint32_t magic = readLE32(head);
        const uint32_t tag = readLE32(head + 4);
        const uint32_t size = readLE32(head + 8);
        char name[kPackageChunkNameSize];
        std::memcpy(name, head + 12, sizeof(name));
        // A name may fill all 64 bytes without a zero; its last byte is given up so that it can be
        // printed as text.
        name[kPackageChunkNameSize - 1] = '\0';
        if (magic != kPackageChunkMagic) {
            std::snprintf(errorText, errorSize, "File is corrupt - magic value mismatch in chunk head");
            return 0;
        }
        const STagText tagName = tagText(tag);
        debugPrintf("  Package tag '%s' name '%s'\n", tagName.text, name);
        // Tested before the handler look-up, so the end chunk needs no handler and its size is not
        // checked.
        if (tag == kPackageEndTag) {
            return 1;
        }
        const PackageLoadHandler handler = findHandler(tag);
        if (handler == nullptr) {
            std::snprintf(errorText, errorSize, "Unknown tag '%s', name '%s'", tagName.text, name);
            return 0;
        }
        // The next chunk starts after this one's data, whatever the handler read; the handler sees
        // only its own chunk.
        const int64_t dataStart = chunkStart + kPackageChunkHeadSize;
        // Added in 64 bits, so a size near 4 GB cannot wrap round and pass the check below. A
        // first chunk with 100 bytes of data has dataStart 76 and next 176.
        const int64_t next = dataStart + size;
        if (next > streamSize) {
            std::snprintf(errorText, errorSize, "%s, at tag '%s', name '%s'", kCorrupt, tagName.text, name);
            return 0;
        }
        // Cleared first, so that an earlier report is not blamed on this chunk.
        gChunkFailure[0] = '\0';
        {
            CInStreamSlice chunk(&in, static_cast<int32_t>(dataStart), static_cast<int32_t>(size));
            handler(tag, name, &chunk);
        }
        if (gChunkFailure[0] != '\0') {
            std::snprintf(errorText, errorSize, "%s", gChunkFailure);
            gChunkFailure[0] = '\0';
            return 0;
        }
        if (in.seek(static_cast<int32_t>(next), 0) != 1) {
            std::snprintf(errorText, errorSize, "%s, at tag '%s', name '%s'", kCorrupt, tagName.text, name);
            return 0;
        }
        chunkStart = next;
    }
}

}  // namespace

void failPackageChunk(const char* const reason) {
    // An empty text means success to walkChunks, so a null or empty reason is replaced by the
    // general one.
    std::snprintf(gChunkFailure, sizeof gChunkFailure, "%s", reason != nullptr && reason[0] != '\0' ? reason : kCorrupt);
}

void addPackageLoadHandler(const uint32_t tag, const PackageLoadHandler handler) {
    if (gPackageLoadHandlerCount >= kMaxPackageLoadHandlers) {
        FATAL_ERROR("addPackageLoadHandler - too many!");
    }
    gPackageLoadHandlers[gPackageLoadHandlerCount++] = SPackageLoadHandlerEntry{tag, handler};
}

int32_t loadPackage(const char* const name) {
    debugPrintf("Loading package '%s' {\n", name);
    CInStreamFile in;
    if (in.open("package", name, 1) == 0) {
        debugPrint("} failed - no such file\n");
        return 0;
    }
    char errorText[kErrorTextSize];
    if (walkChunks(in, errorText, sizeof(errorText)) == 0) {
        FATAL_ERROR("Error loading %s: %s", name, errorText);
    }
    in.close();
    debugPrintf("} Loaded package '%s' OK\n", name);
    return 1;
}

int32_t loadPackageFromStream(CInStream* const in, char* const errorText, const size_t errorSize) {
    if (in == nullptr || in->isOpen() == 0) {
        std::snprintf(errorText, errorSize, "%s", kCorrupt);
        return 0;
    }
    return walkChunks(*in, errorText, errorSize);
}
