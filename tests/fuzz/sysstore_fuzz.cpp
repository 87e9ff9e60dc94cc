// The platform layer's settings store file on any input: no fault; a value written reads back,
// and every value the file held before the write still reads the same after it.
#include "tests/fuzz/fuzzfatal.h"

#include "platform/sysstore.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

using Name = std::pair<std::string, std::string>;

// The key and value name of each line of the input that has two tabs, undone the way the store
// does it, and a fixed one.
std::vector<Name> namesOf(const uint8_t* const data, const size_t size) {
    // The fixed name is looked up for every input, so the comparison runs even when no line holds
    // two tabs.
    std::vector<Name> names = {{"Software\\Veltmoor", "Flip on VBlank"}};
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto unescape = [](const std::string& part) {
        std::string out;
        for (size_t i = 0; i < part.size(); ++i) {
            // A backslash that ends the part has nothing to escape and is kept as it is.
            if (part[i] != '\\' || i + 1 == part.size()) {
                out += part[i];
                continue;
            }
            const char next = part[++i];
            // Any other escaped character stands for itself, so two backslashes give one.
            out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        }
        return out;
    };
    size_t start = 0;
    // The fixed name counts towards the 16, so at most 15 come from the input.
    while (start < text.size() && names.size() < 16) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string line = text.substr(start, end - start);
        const size_t first = line.find('\t');
        const size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
        if (second != std::string::npos) {
            // For "a", tab, "b", tab, "c" the tabs are at 1 and 3, giving the pair ("a", "b");
            // what follows the second tab is the value and is not needed here.
            names.emplace_back(unescape(line.substr(0, first)), unescape(line.substr(first + 1, second - first - 1)));
        }
        start = end + 1;
    }
    return names;
}

void setUp() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    // This comes first because the config folder is taken from the current path, and "veltmoor"
    // below is created relative to it.
    enterFuzzFolder();
    ::setenv("XDG_CONFIG_HOME", std::filesystem::current_path().c_str(), 1);
    std::filesystem::create_directories("veltmoor");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    setUp();
    if (!writeFuzzFile("veltmoor/sysstore.txt", data, size)) {
        fuzzCheckFailed("cannot write the input");
    }
    const std::vector<Name> names = namesOf(data, size);
    std::vector<std::pair<bool, std::string>> before;
    for (const Name& name : names) {
        std::string value;
        // Whether the name was found is kept beside the value, so that a missing name can be told
        // from an empty value.
        const bool found = plat::sysstore::readString(name.first, name.second, value);
        before.emplace_back(found, value);
    }
    // The value, key and name hold tabs, line ends and backslashes, the characters that separate
    // or escape fields in the file, so they read back only if the store escapes them.
    const std::string written = "written\t" + std::to_string(size) + "\r\n\\";
    plat::sysstore::writeString("fuzz\\key\t", "value\n", written);
    std::string back;
    if (!plat::sysstore::readString("fuzz\\key\t", "value\n", back) || back != written) {
        fuzzCheckFailed("a written value does not read back");
    }
    for (size_t i = 0; i < names.size(); ++i) {
        // The input may itself name the entry just written; its value was meant to change.
        if (names[i] == Name{"fuzz\\key\t", "value\n"}) {
            continue;
        }
        std::string value;
        const bool found = plat::sysstore::readString(names[i].first, names[i].second, value);
        if (found != before[i].first || value != before[i].second) {
            fuzzCheckFailed("a stored value changed when another was written");
        }
    }
    return 0;
}
