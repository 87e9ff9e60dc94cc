// Runs a fuzz target without a fuzzing engine: every file named on the command line (folders are
// read file by file) and a fixed set of mutations of each. Options starting with "-" are ignored.
#include "tests/fuzz/fuzzfatal.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kMutationsPerInput = 200;

void runOne(const std::string& input) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

// Flips, overwrites, truncates and duplicates bytes, driven by a fixed generator.
void runMutations(const std::string& input, uint32_t& seed) {
    for (int i = 0; i < kMutationsPerInput; ++i) {
        seed = seed * 1664525u + 1013904223u;
        std::string mutated = input;
        const size_t at = mutated.empty() ? 0 : (seed >> 8) % mutated.size();
        switch ((seed >> 28) % 4) {
            case 0:
                if (!mutated.empty()) {
                    mutated[at] = static_cast<char>(mutated[at] ^ (1 << ((seed >> 4) % 8)));
                }
                break;
            case 1:
                if (!mutated.empty()) {
                    mutated[at] = static_cast<char>(seed >> 16);
                }
                break;
            case 2:
                mutated.resize(at);
                break;
            default:
                mutated.insert(at, mutated.substr(at, (seed >> 20) % 16));
                break;
        }
        runOne(mutated);
    }
}

std::string readWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.empty() || argument[0] == '-') {
            continue;
        }
        if (std::filesystem::is_directory(argument)) {
            for (const auto& entry : std::filesystem::directory_iterator(argument)) {
                files.push_back(entry.path());
            }
        } else {
            files.emplace_back(argument);
        }
    }
    uint32_t seed = 1;
    for (const auto& file : files) {
        const std::string input = readWhole(file);
        runOne(input);
        runMutations(input, seed);
    }
    std::printf("Done: %zu inputs, %d mutations each\n", files.size(), kMutationsPerInput);
    return 0;
}
