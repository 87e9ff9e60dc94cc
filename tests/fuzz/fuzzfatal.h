#pragma once
#include <cstddef>
#include <cstdint>

// Fuzz targets that link fuzzfatal.cpp get a fatal-error reporter of their own: a fatal error
// unwinds to the target's entry as this exception instead of ending the process, since stopping
// with a clear message is a valid answer to a damaged input.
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

// Makes a fresh folder current for the whole run (removed at exit), for targets that read their
// input as a file found by a name relative to the current folder. Corpus folders must therefore be
// given as absolute paths.
void enterFuzzFolder();
// Writes bytes to a file of the current folder; false when that fails.
bool writeFuzzFile(const char* name, const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
