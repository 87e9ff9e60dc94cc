#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// In the fuzz targets a fatal error does not end the process: it unwinds to the target's entry as
// this exception, since stopping with a clear message is a valid answer to a damaged input.
struct SArchiveFuzzFatal {};

// Runs a body; a fatal error inside it just ends the input.
template <typename Body>
void runGuarded(const Body& body) {
    try {
        body();
    } catch (const SArchiveFuzzFatal&) {
    }
}

// Stops the run the way a sanitizer would when a property of the code under test fails.
[[noreturn]] void fuzzCheckFailed(const char* what);

// Makes a fresh folder current for the whole run (removed at exit); the targets write their input
// there as a file, since archives and settings files are found by names relative to the current
// folder. Corpus folders must therefore be given as absolute paths.
void enterFuzzFolder();
// Writes bytes to a file of the current folder; false when that fails.
bool writeFuzzFile(const char* name, const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
