#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace eventstatewriter {

// The tables an event state text holds; sections a version lacks are left out when written.
struct SEventState {
    std::vector<std::string> raised;
    std::vector<std::string> current;
    std::vector<std::string> persistent;
    std::vector<std::pair<float, std::string>> timers;
    std::vector<std::pair<int32_t, std::string>> counters;
    std::vector<std::pair<std::string, std::string>> actorVariables;
    std::vector<std::string> gameFlags;
};

// The text of version 1 to 5 (any other number is written as given, with the version 5 sections).
std::string writeEventState(const SEventState& state, int32_t version);

}  // namespace eventstatewriter
