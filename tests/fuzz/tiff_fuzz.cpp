// The TIFF reader on any input.
#include "tests/fuzz/imagefuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    return fuzzImageReader(data, size, "fuzz.tif");
}
