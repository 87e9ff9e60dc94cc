// The CRC-32 of 8 MB by table and by register beside zlib's crc32.
#include "support/crc32.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <random>
#include <string>

namespace {

constexpr size_t kBufferSize = 8 << 20;

const std::string& benchBuffer() {
    static const std::string buffer = [] {
        std::mt19937 generator(1);
        std::string bytes(kBufferSize, '\0');
        for (char& c : bytes) {
            c = static_cast<char>(generator());
        }
        return bytes;
    }();
    return buffer;
}

double seconds(const std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration checksums the same 8 MB with zlib's crc32, with the table path alone and with the
// register; the time reported is the register's, "ratio" is its time over zlib's and
// "tables_ratio" the table path's over zlib's.
void crc32AgainstZlib(benchmark::State& state) {
    const std::string& buffer = benchBuffer();
    double zlibTime = 0;
    double crcTime = 0;
    double tablesTime = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(crc32(0, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(buffer.size())));
        zlibTime += seconds(start);
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(crc32WithTables(0xFFFFFFFF, buffer.data(), buffer.size()));
        tablesTime += seconds(start);
        start = std::chrono::steady_clock::now();
        SCrc32 crc;
        crc.value = 0xFFFFFFFF;
        crc.addBytes(buffer.data(), static_cast<int64_t>(buffer.size()));
        benchmark::DoNotOptimize(crc.value);
        const double elapsed = seconds(start);
        crcTime += elapsed;
        state.SetIterationTime(elapsed);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(buffer.size()));
    state.counters["ratio"] = crcTime / zlibTime;
    state.counters["tables_ratio"] = tablesTime / zlibTime;
}
BENCHMARK(crc32AgainstZlib)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
