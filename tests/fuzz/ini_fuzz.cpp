// The settings parser over any file: reads of keys the file names and of fixed ones, typed reads,
// and a write whose value must read back unchanged.
#include "tests/fuzz/fuzzfatal.h"

#include "engine/CIniFile.h"
#include "engine/cIni.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Each input is written to one file in the fuzz folder, and the settings functions then work on
// that file. Names are first picked out of the raw bytes, so that lookups can hit entries the
// input really holds. Every section is paired with every key for string and integer reads, then
// the last pair goes through the typed reads and finally the write, which comes last because it
// changes the file.
constexpr const char* kFile = "input.ini";

// Sections and keys the input itself names, and a few fixed ones.
void namesOf(const uint8_t* const data, const size_t size, std::vector<std::string>& sections,
             std::vector<std::string>& keys) {
    sections = {"Graphics", "game", ""};
    keys = {"gamePIXX", "language", ""};
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    // The six fixed names count towards the limit of 10, so the input adds at most four, taken
    // from its first eight lines. This keeps the number of pairs read below small.
    for (int lines = 0; start < text.size() && lines < 8 && sections.size() + keys.size() < 10; ++lines) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // The size test keeps a lone bracket from passing as both ends; "[]" gives an empty
        // section name. A line such as "[a]=b" does not end in a bracket, so it becomes the key
        // "[a]".
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            sections.push_back(line.substr(1, line.size() - 2));
        } else if (line.find('=') != std::string::npos) {
            keys.push_back(line.substr(0, line.find('=')));
        }
        start = end + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    enterFuzzFolder();
    if (!writeFuzzFile(kFile, data, size)) {
        fuzzCheckFailed("cannot write the input");
    }
    std::vector<std::string> sections;
    std::vector<std::string> keys;
    namesOf(data, size, sections, keys);
    runGuarded([&] {
        char value[64];
        for (const std::string& section : sections) {
            for (const std::string& key : keys) {
                std::memset(value, 'x', sizeof(value));
                // The buffer has 64 bytes but only 16 are offered: the terminator must lie in
                // bytes 0 to 15, and byte 16 must keep its fill.
                if (getProfileString(section.c_str(), key.c_str(), "default", value, 16, kFile) != 1 ||
                    std::memchr(value, 0, 16) == nullptr || value[16] != 'x') {
                    fuzzCheckFailed("a read left its buffer");
                }
                getProfileInt(section.c_str(), key.c_str(), 7, kFile);
            }
        }
        // When the input names no section, the last entry is the fixed empty one, so "Graphics"
        // stands in here. The write below uses the entry as it is.
        CIniFile ini(kFile, sections.back().empty() ? "Graphics" : sections.back().c_str());
        int32_t i = 0;
        float f = 0;
        double d = 0;
        ini.getInt(keys.back().c_str(), &i);
        ini.getFloat(keys.back().c_str(), &f);
        ini.getDouble(keys.back().c_str(), &d);

        // Whatever the file held, a written value reads back.
        const std::string newValue = "written " + std::to_string(size) + "\r\nx";
        const std::string& section = sections.back();
        const std::string& key = keys.back();
        if (writeProfileString(section.c_str(), key.c_str(), newValue.c_str(), kFile) == 1) {
            std::vector<char> back(newValue.size() + 8);
            getProfileString(section.c_str(), key.c_str(), "", back.data(), back.size(), kFile);
            // The line break inside the value must be dropped, or the rest would start a new line
            // in the file: for an input of 5 bytes, "written 5\r\nx" has to come back as "written
            // 5x".
            if (std::string(back.data()) != "written " + std::to_string(size) + "x") {
                fuzzCheckFailed("a written value does not read back");
            }
        }
    });
    return 0;
}
