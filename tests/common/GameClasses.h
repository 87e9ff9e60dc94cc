/*
 * Gives two separate views of the actor classes: a fixed table with parent, version and abstract
 * flag, and a set of class names found by searching source text. findGameClass reads just the
 * table, while classesTheSourcesRegister reads just the files on disk, so a caller can hold one
 * against the other. Neither needs the game's own code linked or an earlier call, and the source
 * search starts afresh each time.
 */
#pragma once
// The game's actor classes as the game defines them, and the classes the sources register. Header
// only, so that a program linked without the tests' helpers can use it too.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>

// One class: name, parent, current version, abstract.
struct SGameClass {
    const char* name;
    // Name of another row, or null for the root, CBraskActor. Following it upwards gives, for
    // example, CMainCharacter, CHero, CCharacter, CBraskActor. Check for null before passing it to
    // findGameClass, whose strcmp needs a real string.
    const char* parent;
    int32_t version;
    bool abstract;
};

// Row order carries no meaning: CBatCreature stands before its parent CEnemy. Each parent named
// here has a row of its own, so a walk up the tree by name reaches the root.
inline constexpr SGameClass kGameClasses[] = {
    {"CBraskActor", nullptr, 14, true},        {"CAmmo", "CBraskActor", 1, false},
    {"CBarrier", "CBraskActor", 2, false},     {"CBatCreature", "CEnemy", 6, false},
    {"CBeliar", "CEnemy", 1, false},           {"CBoxActor", "CBraskActor", 36, false},
    {"CBreakable", "CBraskActor", 12, false},  {"CCameraPathActor", "CBraskActor", 1, false},
    {"CCharacter", "CBraskActor", 16, true},   {"CChain", "CBraskActor", 4, false},
    {"CConveyor", "CPlatform", 2, false},      {"CCurtain", "CBraskActor", 10, false},
    {"CDaemite", "CEnemy", 4, false},          {"CDaemWar", "CEnemy", 3, false},
    {"CDaemiteCluster", "CEnemy", 1, false},   {"CDecal", "CBraskActor", 3, false},
    {"CDoor", "CBraskActor", 21, false},       {"CEmitter", "CBraskActor", 23, false},
    {"CEnemy", "CCharacter", 19, true},        {"CFlame", "CBraskActor", 11, false},
    {"CFlies", "CBraskActor", 2, false},       {"CFrog", "CCharacter", 1, false},
    {"CGemini", "CEnemy", 1, false},           {"CGlass", "CBraskActor", 12, false},
    {"CGun", "CWeapon", 2, false},             {"CHealthItem", "CBraskActor", 3, false},
    {"CHeinrich", "CEnemy", 4, false},         {"CHero", "CCharacter", 14, true},
    {"CHeroPlaceholder", "CBraskActor", 4, false}, {"CLever", "CBraskActor", 9, false},
    {"CLiteBulb", "CBraskActor", 6, false},    {"CMainCharacter", "CHero", 2, false},
    {"CMauler", "CEnemy", 1, false},           {"CMaraisreq", "CEnemy", 8, false},
    {"CMech", "CEnemy", 4, false},             {"CMutate", "CEnemy", 5, false},
    {"CNPC", "CCharacter", 7, false},          {"CPendulum", "CBraskActor", 8, false},
    {"CPlatform", "CBraskActor", 21, false},   {"CQueen", "CEnemy", 3, false},
    {"CRail", "CBraskActor", 4, false},        {"CRopeLadder", "CBraskActor", 2, false},
    {"CSoldier", "CEnemy", 13, false},         {"CSpinner", "CBraskActor", 3, false},
    {"CSpotLight", "CBraskActor", 1, false},   {"CTank", "CBraskActor", 1, false},
    {"CTempleDetail", "CEnemy", 1, false},     {"CThule", "CEnemy", 1, false},
    {"CTrigger", "CBraskActor", 15, false},    {"CTVBat", "CEnemy", 1, false},
    {"CNest", "CEnemy", 3, false},             {"CVampire", "CEnemy", 2, false},
    {"CWaterActor", "CBraskActor", 12, false}, {"CWayPoint", "CBraskActor", 3, false},
    {"CWeapon", "CBraskActor", 11, true},
};

// Matches the whole name, case included, and gives null for an unknown one. The pointer leads into
// the constant table, so it stays valid for the whole run.
inline const SGameClass* findGameClass(const char* const name) {
    for (const SGameClass& c : kGameClasses) {
        if (std::strcmp(c.name, name) == 0) {
            return &c;
        }
    }
    return nullptr;
}

// The classes whose modules under sourceDir/core register them (CBraskActor registers itself
// elsewhere and is not among them).
inline std::set<std::string> classesTheSourcesRegister(const std::string& sourceDir) {
    // Group 1 is the class name: "SActorTypeRegistrar r(CDoor::actorType" yields "CDoor". \s also
    // matches line breaks, so a registration may be split after the type or the bracket.
    const std::regex registrar(R"(SActorTypeRegistrar\s+\w+\(\s*(\w+)::actorType)");
    std::set<std::string> registered;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sourceDir + "/core")) {
        if (entry.path().extension() != ".cpp") {
            continue;
        }
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        // The regex iterators point into this string, so it has to be a named variable that
        // outlives the loop.
        const std::string source = text.str();
        for (auto it = std::sregex_iterator(source.begin(), source.end(), registrar); it != std::sregex_iterator();
             ++it) {
            registered.insert((*it)[1].str());
        }
    }
    return registered;
}
