// RAW images with their ".act" palette and ".opa" opacity side files on any input: no fault, and
// a loaded image's every pixel can be read. The input is two 16-bit little-endian lengths (0xFFFF:
// the file is missing), the ".act" and ".opa" bytes, then the RAW file.
#include "tests/fuzz/imagefuzz.h"

#include <algorithm>
#include <cstdio>

namespace {

// Writes the next part of the input to a file, or removes the file when the part is missing.
bool writePart(const char* const name, const uint32_t length, const uint8_t*& at, const uint8_t* const end) {
    if (length == 0xFFFF) {
        std::remove(name);
        return true;
    }
    const size_t taken = std::min<size_t>(length, static_cast<size_t>(end - at));
    const bool written = writeFuzzFile(name, at, taken);
    at += taken;
    return written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    if (size < 4 || size > (1u << 24)) {
        return 0;
    }
    enterFuzzFolder();
    const uint8_t* at = data + 4;
    const uint8_t* const end = data + size;
    if (!writePart("fuzz.act", data[0] | data[1] << 8, at, end) || !writePart("fuzz.opa", data[2] | data[3] << 8, at, end) ||
        !writeFuzzFile("fuzz.raw", at, static_cast<size_t>(end - at))) {
        fuzzCheckFailed("cannot write the input");
    }
    runGuarded([&] {
        CImageFile image;
        image.setFileName("fuzz.raw");
        char message[256];
        if (image.load(message, sizeof(message)) == 1) {
            checkLoadedImage(image);
        }
    });
    return 0;
}
