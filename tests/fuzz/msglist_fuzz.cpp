// The message list on any input: no fault, and every text the table answers with, for keys the
// input itself quotes and for fixed ones, is a whole string of bounded length.
#include "tests/fuzz/fuzzfatal.h"

#include "support/newmsg.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// The quoted strings of the input, and a few fixed keys and formats.
std::vector<std::string> keysOf(const uint8_t* const data, const size_t size) {
    std::vector<std::string> keys = {"Hard disk", "Loading", "%d of %s", "%s%n", ""};
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (size_t open = text.find('"'); open != std::string::npos && keys.size() < 40;) {
        const size_t close = text.find('"', open + 1);
        if (close == std::string::npos) {
            break;
        }
        keys.push_back(text.substr(open + 1, close - open - 1));
        open = text.find('"', close + 1);
    }
    return keys;
}

void checkAnswer(const char* const key, const char* const answer) {
    if (answer == nullptr || (answer != key && std::strlen(answer) > static_cast<size_t>(kMaxMessageLength))) {
        fuzzCheckFailed("a translation is missing or too long");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    enterFuzzFolder();
    if (!writeFuzzFile("msglist.txt", data, size)) {
        fuzzCheckFailed("cannot write the input");
    }
    runGuarded([&] { loadMessages("msglist.txt"); });
    if (std::memchr(gOSFontFaceName, 0, sizeof(gOSFontFaceName)) == nullptr) {
        fuzzCheckFailed("the face name is not a string");
    }
    for (const std::string& key : keysOf(data, size)) {
        checkAnswer(key.c_str(), translateMessage(key.c_str()));
        checkAnswer(key.c_str(), translateFormat(key.c_str()));
        for (const char c : key) {
            isDoubleByteLead(static_cast<uint8_t>(c));
        }
    }
    freeMessages();
    return 0;
}
