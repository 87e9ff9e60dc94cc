// The sample look-up every uncached start makes, and the per-block slot computation.
#include "sound/sndmain.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Two engine operations are each timed beside a simple equivalent. getSampleInfo and a linear scan
// look up keys from the same generator, sampleName, against one table that is built on first use
// and then shared. The slot benchmark configures the global sound output, starts its own sounds
// and calls compute on each slot, while its counterpart does bare distance and gain arithmetic on
// the same positions.
constexpr int kTableEntries = 5000;

std::string sampleName(const int i) {
    char name[32];
    // 7919 shares no factor with 5000, so i from 0 to 4999 gives each number once in scattered
    // order: 0, 2919, 838 and so on. Neither the table file nor the look-ups therefore run in
    // sorted order.
    std::snprintf(name, sizeof(name), "Sample_%05d", (i * 7919) % kTableEntries);
    return name;
}

void quiet(const char*) {
}

// A 5,000-entry table loaded once from a temporary folder.
struct STableFixture {
    STableFixture() {
        setSoundLogSink(quiet);
        const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vyx_sound_bench";
        std::filesystem::create_directories(folder / "sound");
        std::ofstream out(folder / "sound" / "bench.txt", std::ios::binary);
        out << "1\n" << kTableEntries << "\n";
        for (int i = 0; i < kTableEntries; ++i) {
            out << '"' << sampleName(i) << "\"\n1 , 16 , 1 , 22050 , 1000 , 0 , 0 , 44, 1000\n20 , 5 , 10000\n";
        }
        // Closing flushes the stream, so the loader finds the whole table on disk.
        out.close();
        const std::filesystem::path previous = std::filesystem::current_path();
        // The loader is given a bare file name, so the working directory is moved to the folder
        // holding sound/bench.txt for the load and put back straight after.
        std::filesystem::current_path(folder);
        // Clearing first means that indices 0 to 4999, read back below, belong to this table
        // alone.
        clearSampleTables();
        loadSampleTable("bench.txt");
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
        for (int i = 0; i < kTableEntries; ++i) {
            names.push_back(getSampleTableName(i));
        }
    }
    std::vector<std::string> names;
};

STableFixture& table() {
    // The load runs once, on the first call. Both users call this before their timed loop, so its
    // cost stays out of the results.
    static STableFixture fixture;
    return fixture;
}

void BM_GetSampleInfoFromTable(benchmark::State& state) {
    const STableFixture& t = table();
    int i = 0;
    for (auto _ : state) {
        SampleInfo info;
        // Building the key is inside the timed loop here and in the linear scan, so it adds to
        // both times alike.
        std::strcpy(info.name, sampleName(i++).c_str());
        benchmark::DoNotOptimize(getSampleInfo(&info));
    }
    (void)t;
}
BENCHMARK(BM_GetSampleInfoFromTable);

void BM_LinearNameScan(benchmark::State& state) {
    const STableFixture& t = table();
    int i = 0;
    for (auto _ : state) {
        const std::string key = sampleName(i++);
        const char* found = nullptr;
        for (const std::string& name : t.names) {
            // The scan stops at the first match; over one full round of the 5000 keys that
            // averages about 2500 comparisons.
            if (compareSampleNames(name.c_str(), key.c_str()) == 0) {
                found = name.c_str();
                break;
            }
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_LinearNameScan);

// 64 spatialised sounds, as one mixing block computes them.
void BM_ComputeSixtyFourSlots(benchmark::State& state) {
    setSoundLogSink(quiet);
    // The output is switched off while its format changes and on again before any sound is
    // started.
    setSoundOutputActive(0);
    setSoundOutputMode(16, 2, 22050);
    setSoundOutputActive(1);
    SampleInfo info;
    std::strcpy(info.name, "benchtone");
    info.type = 1;
    info.bits = 16;
    info.channels = 1;
    info.rate = 22050;
    info.length = 1000;
    createUserSample(info);
    for (int i = 0; i < kNumSfxSlots; ++i) {
        startSfxAtPos("benchtone", static_cast<float>(i * 3), 1.0f, static_cast<float>(i));
    }
    // The lock is held across the whole loop, so taking it is not part of the measured time.
    lockSound();
    for (auto _ : state) {
        for (int i = 0; i < kNumSfxSlots; ++i) {
            // The argument is the block's duration in seconds: 512 frames at 22050 Hz, about
            // 0.023.
            benchmark::DoNotOptimize(sfxSlot(i)->compute(512.0f / 22050.0f));
        }
    }
    unlockSound();
    resetSampleCache();
    setSoundOutputActive(0);
}
BENCHMARK(BM_ComputeSixtyFourSlots);

void BM_PlainDistanceAndGain(benchmark::State& state) {
    float positions[kNumSfxSlots][3];
    float gains[kNumSfxSlots][2];
    for (int i = 0; i < kNumSfxSlots; ++i) {
        positions[i][0] = static_cast<float>(i * 3);
        positions[i][1] = 1.0f;
        positions[i][2] = static_cast<float>(i);
    }
    const float ears[2][3] = {{-0.5f, 0, 0}, {0.5f, 0, 0}};
    for (auto _ : state) {
        for (int i = 0; i < kNumSfxSlots; ++i) {
            for (int e = 0; e < 2; ++e) {
                const float dx = positions[i][0] - ears[e][0];
                const float dy = positions[i][1] - ears[e][1];
                const float dz = positions[i][2] - ears[e][2];
                // Distances below 5 count as 5, which caps the gain at 4 and avoids a division by
                // zero. Position 0 is about 1.1 from either ear and gets 4; position 10, at (30,
                // 1, 10), is about 32.1 from the left ear and gets about 0.62.
                const float r = std::fmax(5.0f, std::sqrt(dx * dx + dy * dy + dz * dz));
                gains[i][e] = 20.0f / r;
            }
        }
        benchmark::DoNotOptimize(gains);
    }
}
BENCHMARK(BM_PlainDistanceAndGain);

}  // namespace
