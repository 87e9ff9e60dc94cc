#include "engine/CPod.h"
#include "engine/podwriter.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kMembers = 10000;

std::string memberName(const int i) {
    static const char* const folders[] = {"art", "models", "sounds\\fx", "scripts", "levels\\la_church"};
    return std::string(folders[i % 5]) + "\\member_" + std::to_string(i * 7919 % 100003) + (i % 3 == 0 ? ".TGA" : ".dat");
}

// One archive of 10,000 members and a second that shares none of them, mounted in that order;
// the names asked for are hits in either archive and misses, in a scrambled order.
struct SBenchSet {
    CPod set;
    std::vector<std::string> asked;

    SBenchSet() {
        const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("vyxbench-pod-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        for (const int archive : {0, 1}) {
            std::vector<SPodWriterMember> members;
            for (int i = 0; i < (archive == 0 ? kMembers : 100); ++i) {
                members.push_back({archive == 0 ? memberName(i) : "extra\\" + memberName(i), "x", 0});
            }
            std::ofstream(folder / ("bench" + std::to_string(archive) + ".pod"), std::ios::binary)
                << buildPodArchive({}, members);
        }
        const std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        char error[256];
        set.mount("bench0.pod", error, sizeof(error));
        set.mount("bench1.pod", error, sizeof(error));
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
        for (int i = 0; i < 1000; ++i) {
            const int n = i * 37 % kMembers;
            asked.push_back(i % 10 == 0 ? "missing\\" + memberName(n) : i % 10 == 1 ? "EXTRA\\" + memberName(n % 100) : memberName(n));
        }
    }
};

SBenchSet& benchSet() {
    static SBenchSet* const set = new SBenchSet;
    return *set;
}

// The set's look-up: a binary search in each archive in mount order.
void BM_PodFind(benchmark::State& state) {
    SBenchSet& bench = benchSet();
    SFileInfo info;
    size_t next = 0;
    for (auto _ : state) {
        const std::string& name = bench.asked[next++ % bench.asked.size()];
        std::snprintf(info.path, sizeof(info.path), "%s", name.c_str());
        benchmark::DoNotOptimize(bench.set.find(&info));
    }
}
BENCHMARK(BM_PodFind);

// Reference: the same questions answered by scanning every directory in order.
void BM_PodFindLinearReference(benchmark::State& state) {
    SBenchSet& bench = benchSet();
    size_t next = 0;
    for (auto _ : state) {
        const std::string& name = bench.asked[next++ % bench.asked.size()];
        int32_t found = -1;
        for (int32_t p = 0; p < bench.set.count && found < 0; ++p) {
            const CPodFile& pod = *bench.set.pods[p];
            for (int32_t e = 0; e < pod.count; ++e) {
                if (comparePodEntryNames(pod.entries[e].name, name.c_str()) == 0) {
                    found = e;
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_PodFindLinearReference);

}  // namespace
