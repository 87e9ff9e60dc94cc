// Reading an 8 MB text file by character and by line beside stdio.
#include "platform/fs.h"
#include "support/CInStreamFile.h"
#include "support/dosio.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

// A text file of about 8 MB in lines of varying length with CR LF ends, as the data's text
// files are written.
const std::string& benchFile() {
    static const std::string path = [] {
        const std::filesystem::path file = std::filesystem::temp_directory_path() / "vyxbench-stream.txt";
        std::atexit([] { std::filesystem::remove(std::filesystem::temp_directory_path() / "vyxbench-stream.txt"); });
        std::ofstream out(file, std::ios::binary);
        for (int line = 0; line < 140000; ++line) {
            out << "actor " << line << " position " << line * 3 % 977 << ".25 " << std::string(line % 40, 'x')
                << "\r\n";
        }
        return file.string();
    }();
    return path;
}

SFileInfo benchInfo() {
    SFileInfo info;
    const std::string& path = benchFile();
    std::snprintf(info.path, sizeof(info.path), "bench.txt");
    std::snprintf(info.containerPath, sizeof(info.containerPath), "%s", path.c_str());
    info.size = static_cast<int64_t>(std::filesystem::file_size(path));
    return info;
}

double seconds(const std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The references read the same bytes through stdio: the unlocked byte macro, and blocks of
// the stream's window size summed from the buffer.
int64_t unlockedBytes() {
    FILE* const file = std::fopen(benchFile().c_str(), "rb");
    int64_t sum = 0;
    for (int c = getc_unlocked(file); c != EOF; c = getc_unlocked(file)) {
        sum += c;
    }
    std::fclose(file);
    return sum;
}

int64_t blockBytes() {
    FILE* const file = std::fopen(benchFile().c_str(), "rb");
    unsigned char block[4096];
    int64_t sum = 0;
    for (size_t got = std::fread(block, 1, sizeof(block), file); got > 0; got = std::fread(block, 1, sizeof(block), file)) {
        for (size_t i = 0; i < got; ++i) {
            sum += block[i];
        }
    }
    std::fclose(file);
    return sum;
}

int64_t stdioLines() {
    FILE* const file = std::fopen(benchFile().c_str(), "rb");
    char line[512];
    int64_t count = 0;
    while (std::fgets(line, sizeof(line), file) != nullptr) {
        count += line[0];
    }
    std::fclose(file);
    return count;
}

// Each iteration reads the file through each reference and then through the stream; the time
// reported is the stream's, and each counter is the stream's time over that reference's.
template <typename Measured>
void compare(benchmark::State& state, Measured measured,
             const std::initializer_list<std::pair<const char*, int64_t (*)()>> references) {
    std::vector<double> referenceTimes(references.size(), 0.0);
    double measuredTime = 0;
    for (auto _ : state) {
        size_t r = 0;
        for (const auto& reference : references) {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(reference.second());
            referenceTimes[r++] += seconds(start);
        }
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(measured());
        const double elapsed = seconds(start);
        measuredTime += elapsed;
        state.SetIterationTime(elapsed);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(benchFile())));
    size_t r = 0;
    for (const auto& reference : references) {
        state.counters[reference.first] = measuredTime / referenceTimes[r++];
    }
}

// Byte by byte through the base class, as the readers call it.
void getCharAgainstStdio(benchmark::State& state) {
    const int32_t mode = static_cast<int32_t>(state.range(0));
    compare(
        state,
        [mode] {
            CInStreamFile in;
            in.openFileInfo(benchInfo(), mode);
            CInStream& stream = in;
            int64_t sum = 0;
            for (int32_t c = stream.getChar(); c >= 0; c = stream.getChar()) {
                sum += c;
            }
            return sum;
        },
        {{"ratio_getc_unlocked", unlockedBytes}, {"ratio_fread", blockBytes}});
}
BENCHMARK(getCharAgainstStdio)->Arg(1)->Arg(0)->ArgNames({"binary"})->UseManualTime()->Unit(benchmark::kMillisecond);

void readLineAgainstFgets(benchmark::State& state) {
    compare(
        state,
        [] {
            CInStreamFile in;
            in.openFileInfo(benchInfo(), 0);
            CInStream& stream = in;
            char line[512];
            int64_t count = 0;
            while (stream.readLine(line, sizeof(line)) >= 0) {
                count += line[0];
            }
            return count;
        },
        {{"ratio_fgets", stdioLines}});
}
BENCHMARK(readLineAgainstFgets)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
