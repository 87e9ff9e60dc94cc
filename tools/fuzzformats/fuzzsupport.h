#pragma once
#include <cstddef>
#include <cstdint>

// In the fuzz targets a fatal error does not end the process: it unwinds to the target's entry as
// this exception, since stopping with a clear message is a valid answer to a damaged input.
struct SFuzzFatal {};

// Runs a body; a fatal error inside it just ends the input.
template <typename Body>
void runGuarded(const Body& body) {
    try {
        body();
    } catch (const SFuzzFatal&) {
    }
}

// Stops the run the way a sanitizer would when a property of the code under test fails.
[[noreturn]] void fuzzCheckFailed(const char* what);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
