// The sound string search over a 5,000-name table beside a plain wildcard scan of every name, and
// a whole wildcard play, per call.
#include "core/game/sound.h"
#include "sound/sndmain.h"
#include "support/stringops.h"
#include "tools/sound/CSoundWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The padding in "grp%03d_%d" keeps the 5,000 names the same length, since the group stays below
// 1,000 and the member below 10. One ? in a pattern therefore covers the whole member part.
constexpr int kGroups = 500;
constexpr int kPerGroup = 10;

void quiet(const char*) {
}

// Group 7, member 4 gives "grp007_4".
std::string groupName(const int group, const int member) {
    char name[32];
    std::snprintf(name, sizeof(name), "grp%03d_%d", group, member);
    return name;
}

// 500 groups of 10 names loaded once from a temporary folder; group 123 also plays.
struct SSoundTable {
    SSoundTable() {
        setSoundLogSink(quiet);
        std::vector<STableRow> rows;
        for (int g = 0; g < kGroups; ++g) {
            for (int m = 0; m < kPerGroup; ++m) {
                STableRow row;
                row.name = groupName(g, m);
                rows.push_back(row);
            }
        }
        const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vyx_soundstring_bench";
        std::filesystem::create_directories(folder / "sound");
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the table is loaded.
        std::ofstream(folder / "sound" / "bench.txt", std::ios::binary) << makeSampleTable(rows);
        // The table is loaded by its bare name, so the folder holding "sound" is made current for
        // the load. The old one is put back before remove_all, which then does not delete the
        // current folder.
        const std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        clearSampleTables();
        loadSampleTable("bench.txt");
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
        setSoundOutputActive(1);
        // Ten samples get exactly the names of group 123's rows, so a wildcard play has something
        // to start.
        for (int m = 0; m < kPerGroup; ++m) {
            SampleInfo info;
            std::snprintf(info.name, sizeof(info.name), "%s", groupName(123, m).c_str());
            info.type = 1;
            info.bits = 16;
            info.channels = 1;
            info.rate = 22050;
            info.length = 1000;
            createUserSample(info);
        }
    }
};

// The function-local static builds the table on the first call only; later benchmarks, and
// repeated runs of the same one, reuse it.
void loadTable() {
    static SSoundTable table;
}

void BM_FindMatches(benchmark::State& state) {
    loadTable();
    for (auto _ : state) {
        gSound.findMatches("grp123_?");
        benchmark::DoNotOptimize(gSound.matchCount);
    }
}
BENCHMARK(BM_FindMatches);

void BM_PlainWildcardScan(benchmark::State& state) {
    loadTable();
    const int32_t count = getSampleTableCount();
    for (auto _ : state) {
        int32_t found = 0;
        // The scan stops at the same kMaxMatches limit the sound object declares, and adds up the
        // match results directly.
        for (int32_t i = 0; i < count && found < CSound::kMaxMatches; ++i) {
            found += matchWildcard("grp123_?", getSampleTableName(i), 0);
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_PlainWildcardScan);

void BM_PlayWildcardString(benchmark::State& state) {
    loadTable();
    for (auto _ : state) {
        const int32_t handle = gSound.playString(nullptr, "grp123_? @ 0.5", 1.0f, 2.0f, 3.0f, nullptr, 0);
        benchmark::DoNotOptimize(handle);
        // Each sound is stopped within the timed loop, so plays do not pile up over the
        // iterations; the measured time includes the stop.
        killSfx(static_cast<uint32_t>(handle));
    }
}
BENCHMARK(BM_PlayWildcardString);

}  // namespace
