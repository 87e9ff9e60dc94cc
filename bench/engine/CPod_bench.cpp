// Archive member look-ups by name beside a hash map and a binary search of the directory.
#include "engine/CPod.h"
#include "engine/podwriter.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

std::string memberName(const int i) {
    static const char* const folders[] = {"art", "models", "sounds\\fx", "scripts", "levels\\la_church"};
    return std::string(folders[i % 5]) + "\\member_" + std::to_string(i * 7919 % 1000003) + (i % 3 == 0 ? ".TGA" : ".dat");
}

std::string lowered(std::string name) {
    for (char& c : name) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return name;
}

double seconds(const std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One archive of n members, mounted, with the same names in hash maps for reference; the names
// asked for are hits in a scrambled order, a fifth of them in other letter case, and a tenth misses.
struct SBenchArchive {
    CPodFile pod;
    std::unordered_map<std::string, int32_t> byName;     // the names as stored
    std::unordered_map<std::string, int32_t> byLowered;  // the names in lower case
    std::vector<std::string> asked;
    std::vector<std::string> askedAsStored;  // the same questions spelt as stored

    explicit SBenchArchive(const int n) {
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("vyxbench-pod-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        std::vector<SPodWriterMember> members;
        for (int i = 0; i < n; ++i) {
            members.push_back({memberName(i), "x", 0});
        }
        std::ofstream(folder / "bench.pod", std::ios::binary) << buildPodArchive({}, members);
        char error[256];
        const std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        if (pod.mount("bench.pod", error, sizeof(error)) != 1 || pod.count != n) {
            std::fprintf(stderr, "bench archive: %s\n", error);
            std::abort();
        }
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
        for (int i = 0; i < n; ++i) {
            byName.emplace(memberName(i), i);
            byLowered.emplace(lowered(memberName(i)), i);
        }
        for (int i = 0; i < 1000; ++i) {
            const int m = static_cast<int>(static_cast<int64_t>(i) * 7727 % n);
            const std::string name = i % 10 == 0 ? "missing\\" + memberName(m) : memberName(m);
            askedAsStored.push_back(name);
            asked.push_back(i % 5 == 1 ? lowered(name) : name);
        }
    }
};

// A binary search of the sorted directory, as archives were searched before the name index.
int32_t binarySearch(const CPodFile& pod, const char* const name) {
    const SPodEntry* const begin = pod.entries;
    const SPodEntry* const end = begin + pod.count;
    const SPodEntry* const found = std::lower_bound(begin, end, name, [](const SPodEntry& entry, const char* key) {
        return comparePodEntryNames(entry.name, key) < 0;
    });
    return found == end || comparePodEntryNames(found->name, name) != 0 ? -1 : static_cast<int32_t>(found - begin);
}

// Each iteration asks the 1,000 questions of the archive, of a hash map of the names as stored
// (spelt as stored), of a hash map of lowered names (lowering each question first) and of a binary
// search of the directory. The time reported is the archive's; "ratio_map" and "ratio_lowered_map"
// are its time over each map's, "search_ratio_map" the binary search's over the first map's.
void podFindEntryAgainstHashMap(benchmark::State& state) {
    const SBenchArchive bench(static_cast<int>(state.range(0)));
    double podTime = 0;
    double mapTime = 0;
    double loweredTime = 0;
    double searchTime = 0;
    std::string key;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (const std::string& name : bench.askedAsStored) {
            const auto found = bench.byName.find(name);
            benchmark::DoNotOptimize(found == bench.byName.end() ? -1 : found->second);
        }
        mapTime += seconds(start);
        start = std::chrono::steady_clock::now();
        for (const std::string& name : bench.asked) {
            key.assign(name);
            for (char& c : key) {
                c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
            }
            const auto found = bench.byLowered.find(key);
            benchmark::DoNotOptimize(found == bench.byLowered.end() ? -1 : found->second);
        }
        loweredTime += seconds(start);
        start = std::chrono::steady_clock::now();
        for (const std::string& name : bench.asked) {
            benchmark::DoNotOptimize(binarySearch(bench.pod, name.c_str()));
        }
        searchTime += seconds(start);
        start = std::chrono::steady_clock::now();
        for (const std::string& name : bench.asked) {
            benchmark::DoNotOptimize(bench.pod.findEntry(name.c_str()));
        }
        const double elapsed = seconds(start);
        podTime += elapsed;
        state.SetIterationTime(elapsed);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(bench.asked.size()));
    state.counters["ratio_map"] = podTime / mapTime;
    state.counters["ratio_lowered_map"] = podTime / loweredTime;
    state.counters["search_ratio_map"] = searchTime / mapTime;
}
BENCHMARK(podFindEntryAgainstHashMap)->Arg(10000)->Arg(100000)->ArgNames({"names"})->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
