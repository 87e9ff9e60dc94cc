// Stand-ins for the world set and the character calls the mission makes, until those land.
#include "core/character.h"
#include "core/set.h"

#include <cstdio>

namespace {
CBraskSet set;
}  // namespace

CBraskSet* gSet = &set;

// Keeps the level's name; no geometry is loaded.
void CBraskSet::load(const char* const levelName) {
    std::snprintf(name, sizeof(name), "%s", levelName);
    std::snprintf(fileName, sizeof(fileName), "%s.pst", levelName);
}

void CBraskSet::reset() {
}

void CBraskSet::sortActors() {
}

void CBraskSet::actorListChanged() {
}

CBraskActor* gHeroes[kMaxHeroes] = {};
int32_t gNumHeroes = 0;

void prepareCharacterAsHero(CBraskActor*) {
}

void setCharacterPlayer(CBraskActor*, int32_t) {
}
