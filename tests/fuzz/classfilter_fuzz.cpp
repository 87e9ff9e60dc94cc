// Class filters on any text: no fault, no read past the text and no deep recursion, whatever the
// nesting, the operators or the bytes; and an answer that agrees with the same text in a group.
#include "core/actors/actorType.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

[[noreturn]] void failed(const char* const what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

// FuzzCharacter <- FuzzEnemy <- FuzzQueen, and FuzzDoor, in a registry of their own.
struct SChain {
    SActorType character = {};
    SActorType enemy = {};
    SActorType queen = {};
    SActorType door = {};
    int32_t version = 1;

    SChain() {
        static CActorRegistry registry;
        registry.registerType(character, "FuzzCharacter", nullptr, &version, 1, nullptr, 0);
        registry.registerType(enemy, "FuzzEnemy", nullptr, &version, 1, &character, 0);
        registry.registerType(queen, "FuzzQueen", nullptr, &version, 1, &enemy, 0);
        registry.registerType(door, "FuzzDoor", nullptr, &version, 1, nullptr, 0);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    static const SChain chain;
    // The filter is a terminated text; a zero byte inside ends it early, as it would in a mission.
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const SActorType* type : {&chain.queen, &chain.enemy, &chain.door, static_cast<const SActorType*>(nullptr)}) {
        const bool plain = typeMatchesFilter(type, text.c_str());
        // A text without a ')' means the same in parentheses; with one, the group may end early.
        if (text.find(')') == std::string::npos && text.find('\0') == std::string::npos && text.size() < 4096) {
            const bool grouped = typeMatchesFilter(type, ("(" + text + ")").c_str());
            if (grouped != plain) {
                failed("a group answered differently from its text");
            }
        }
    }
    return 0;
}
