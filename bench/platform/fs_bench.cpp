// Resolving a path spelt in another letter case beside one that matches the disk exactly.
#include "platform/fs.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace {

// Resolving a path whose spelling differs from the disk against one that matches exactly: the
// ratio shows what the case-insensitive folder scan costs.
class PathFixture : public benchmark::Fixture {
public:
    void SetUp(const benchmark::State&) override {
        root = std::filesystem::temp_directory_path() / "vyxbench-paths";
        std::filesystem::create_directories(root / "Art");
        for (int i = 0; i < 200; ++i) {
            std::ofstream(root / "Art" / ("Texture" + std::to_string(i) + ".tga")) << "x";
        }
        // A folder changed moments ago is listed again on every look-up until it settles; the
        // benchmark measures the settled state, so the folders are dated an hour back.
        const auto settled = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
        std::filesystem::last_write_time(root / "Art", settled);
        std::filesystem::last_write_time(root, settled);
    }
    void TearDown(const benchmark::State&) override { std::filesystem::remove_all(root); }
    std::filesystem::path root;
};

BENCHMARK_F(PathFixture, ExactSpelling)(benchmark::State& state) {
    const std::string path = (root / "Art" / "Texture150.tga").string();
    std::string host;
    for (auto _ : state) {
        benchmark::DoNotOptimize(plat::fs::toHostPath(path, host));
    }
}

BENCHMARK_F(PathFixture, OtherLetterCase)(benchmark::State& state) {
    const std::string path = root.string() + "\\ART\\texture150.TGA";
    std::string host;
    for (auto _ : state) {
        benchmark::DoNotOptimize(plat::fs::toHostPath(path, host));
    }
}

}  // namespace
