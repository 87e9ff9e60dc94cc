// The LZW expander on any input: it must never fault, must give the same output whether the
// input comes at once or split in two, and must give back what the compressor made of the input.
#include "tests/fuzz/fuzzfatal.h"

#include "support/CInStreamMemory.h"
#include "support/CLZWCompress.h"
#include "support/CLZWDecompress.h"
#include "support/COutStreamMemory.h"

#include <cstring>
#include <string>

namespace {

constexpr size_t kMaxInput = 4096;
constexpr size_t kMaxOutput = 1 << 22;
constexpr int32_t kSinkSize = 4096;

// Drains a codec through a small fixed sink (so that full outputs happen) into text, up to a limit.
// Returns the last result of process.
int32_t runCodec(CCodec& codec, CInStream& in, std::string& text, const bool finish) {
    int32_t result = 0;
    for (;;) {
        uint8_t sink[kSinkSize];
        COutStreamMemory out(sink, kSinkSize);
        result = codec.process(in, out);
        text.append(reinterpret_cast<const char*>(sink), static_cast<size_t>(out.tell()));
        if (result != 2 || text.size() > kMaxOutput) {
            break;
        }
    }
    while (finish && result == 1 && text.size() <= kMaxOutput) {
        uint8_t sink[kSinkSize];
        COutStreamMemory out(sink, kSinkSize);
        const int32_t finished = codec.finish(out);
        text.append(reinterpret_cast<const char*>(sink), static_cast<size_t>(out.tell()));
        if (finished != 2) {
            break;
        }
    }
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    if (size < 3 || size > kMaxInput) {
        return 0;
    }
    const int32_t literalWidth = 1 + data[0] % 8;
    const int32_t capacity = (1 << literalWidth) + data[1] * 61;
    const size_t split = data[2] % (size - 2);
    const uint8_t* const body = data + 3;
    const int32_t bodySize = static_cast<int32_t>(size - 3);

    runGuarded([&] {
        CLZWDecompress whole(capacity, literalWidth);
        whole.reset();
        CInStreamMemory all(body, bodySize);
        std::string once;
        if (runCodec(whole, all, once, true) != 1 && once.size() <= kMaxOutput) {
            fuzzCheckFailed("expanding from memory failed");
        }

        CLZWDecompress halves(capacity, literalWidth);
        halves.reset();
        std::string twice;
        CInStreamMemory first(body, static_cast<int32_t>(split));
        runCodec(halves, first, twice, false);
        CInStreamMemory second(body + split, bodySize - static_cast<int32_t>(split));
        runCodec(halves, second, twice, true);
        if (once.size() <= kMaxOutput && twice.size() <= kMaxOutput && once != twice) {
            fuzzCheckFailed("expanding the input split in two differs");
        }

        CLZWCompress compress(capacity, literalWidth);
        compress.reset();
        CInStreamMemory plain(body, bodySize);
        std::string packed;
        runCodec(compress, plain, packed, true);
        CLZWDecompress expand(capacity, literalWidth);
        expand.reset();
        CInStreamMemory packedIn(packed.data(), static_cast<int32_t>(packed.size()));
        std::string back;
        runCodec(expand, packedIn, back, true);
        // Narrow literals keep only their low bits, and the zero bits padding the last byte may
        // then complete one more code.
        std::string expected(reinterpret_cast<const char*>(body), static_cast<size_t>(bodySize));
        for (char& c : expected) {
            c = static_cast<char>(c & ((1 << literalWidth) - 1));
        }
        if (back.compare(0, expected.size(), expected) != 0 || (literalWidth == 8 && back.size() != expected.size())) {
            fuzzCheckFailed("compressing and expanding does not give the input back");
        }
    });
    return 0;
}
