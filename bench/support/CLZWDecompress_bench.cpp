// The LZW expander on 16 MB of game-like data beside zlib's inflate.
#include "support/CInStreamMemory.h"
#include "support/CLZWCompress.h"
#include "support/CLZWDecompress.h"
#include "support/COutStreamMemory.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

// About 16 MB as game data looks: property lines of text between runs of little-endian records
// (positions and indices that change a little from one record to the next).
const std::string& benchData() {
    static const std::string data = [] {
        std::string bytes;
        uint32_t seed = 1;
        while (bytes.size() < (16u << 20)) {
            for (int line = 0; line < 40; ++line) {
                seed = seed * 1664525u + 1013904223u;
                bytes += "actor " + std::to_string(seed % 500) + " position " + std::to_string((seed >> 8) % 977) +
                         ".25 health " + std::to_string((seed >> 16) % 100) + "\r\n";
            }
            for (int record = 0; record < 300; ++record) {
                seed = seed * 1664525u + 1013904223u;
                const uint32_t fields[4] = {static_cast<uint32_t>(record), 0x3F800000u + (seed >> 24), seed >> 28, 7};
                bytes.append(reinterpret_cast<const char*>(fields), sizeof(fields));
            }
        }
        return bytes;
    }();
    return data;
}

std::string compressed(const int32_t capacity) {
    CLZWCompress compress(capacity, 8);
    compress.reset();
    CInStreamMemory in(benchData().data(), static_cast<int32_t>(benchData().size()));
    COutStreamMemory out;
    compress.process(in, out);
    compress.finish(out);
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.length()));
}

double seconds(const std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration expands the data once with zlib's inflate and once with the LZW expander, into
// a buffer of the right size; the time and the bytes per second reported are the expander's (of
// output), "ratio" is its time over inflate's and "packed" the LZW stream's share of the data.
void lzwDecodeAgainstInflate(benchmark::State& state) {
    const int32_t capacity = static_cast<int32_t>(state.range(0));
    const std::string& data = benchData();
    const std::string packed = compressed(capacity);
    std::vector<Bytef> deflated(compressBound(static_cast<uLong>(data.size())));
    uLongf deflatedSize = static_cast<uLongf>(deflated.size());
    compress2(deflated.data(), &deflatedSize, reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()), 6);
    std::vector<uint8_t> output(data.size());

    double inflateTime = 0;
    double lzwTime = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        uLongf inflatedSize = static_cast<uLongf>(output.size());
        uncompress(output.data(), &inflatedSize, deflated.data(), deflatedSize);
        inflateTime += seconds(start);

        start = std::chrono::steady_clock::now();
        CLZWDecompress expand(capacity, 8);
        expand.reset();
        CInStreamMemory in(packed.data(), static_cast<int32_t>(packed.size()));
        COutStreamMemory out(output.data(), static_cast<int32_t>(output.size()));
        expand.process(in, out);
        expand.finish(out);
        const double elapsed = seconds(start);
        lzwTime += elapsed;
        state.SetIterationTime(elapsed);
        if (out.tell() != static_cast<int32_t>(data.size())) {
            state.SkipWithError("the expander did not give the data back");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.size()));
    state.counters["ratio"] = lzwTime / inflateTime;
    state.counters["packed"] = static_cast<double>(packed.size()) / static_cast<double>(data.size());
}
BENCHMARK(lzwDecodeAgainstInflate)->Arg(4096)->Arg(65536)->ArgNames({"capacity"})->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
