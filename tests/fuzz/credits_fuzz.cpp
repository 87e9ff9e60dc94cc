// The credits reader and style parser on any bytes: at most 1024 lines of at most 255 characters,
// and every row's shown text inside its own line.
#include "tests/fuzz/fuzzfatal.h"

#include "core/game/credits.h"
#include "support/CInStreamMemory.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    CInStreamMemory in(data, static_cast<int32_t>(size));
    std::vector<std::string> lines;
    runGuarded([&] { readCreditsLines(in, lines); });
    if (lines.size() > static_cast<size_t>(kCreditsMaxLines)) {
        fuzzCheckFailed("more than 1024 credits lines");
    }
    for (const std::string& line : lines) {
        if (line.size() > 255) {
            fuzzCheckFailed("a credits line over 255 characters");
        }
        // Each line in a block of exactly its size, so a read past it is caught.
        const std::unique_ptr<char[]> block(new char[line.size() + 1]);
        std::memcpy(block.get(), line.c_str(), line.size() + 1);
        const SCreditsRow row = creditsRowStyle(block.get());
        if (row.text < block.get() || row.text > block.get() + line.size()) {
            fuzzCheckFailed("a credits row outside its line");
        }
        if (std::strlen(row.text) > line.size()) {
            fuzzCheckFailed("a credits row longer than its line");
        }
        if (row.colour != kCreditsHeadingColour && row.colour != kCreditsTextColour) {
            fuzzCheckFailed("a credits row in another colour");
        }
    }
    return 0;
}
