#pragma once
#include <cstddef>
#include <cstdint>

class CInStream;

// A package: chunks of a 76-byte head (magic, tag, data size, 64-character name; numbers
// little-endian) followed by their data, ended by the chunk tagged "NoMo". A tag is named by its
// four characters from the most significant byte down: 0x31746578 is "1tex".
constexpr uint32_t kPackageChunkMagic = 0x596F6461;
constexpr uint32_t kPackageEndTag = 0x4E6F4D6F;  // "NoMo"
constexpr int32_t kPackageChunkHeadSize = 76;
constexpr int32_t kPackageChunkNameSize = 64;
constexpr int32_t kMaxPackageLoadHandlers = 16;

// Reads one chunk from a stream that covers just its data; the loader does not use the result.
using PackageLoadHandler = int (*)(uint32_t tag, const char* name, CInStream* stream);

// Called by a handler, while it runs, when its chunk is damaged: the load fails with the reason
// (fatal under loadPackage, 0 from loadPackageFromStream).
void failPackageChunk(const char* reason);

// Registers the handler of a chunk tag; more than 16 are fatal.
void addPackageLoadHandler(uint32_t tag, PackageLoadHandler handler);
// Loads package\name chunk by chunk. 1 when the end chunk was reached, 0 when the file does not
// exist; a damaged package or a chunk nobody handles is fatal.
int32_t loadPackage(const char* name);
// The same walk over an open stream that stands at offset 0: 1 at the end chunk, else 0 with
// the reason in errorText (nothing is fatal).
int32_t loadPackageFromStream(CInStream* in, char* errorText, size_t errorSize);
