// An actor's block as the game's mission writer saves it, and a word counter for it.
#include "ActorSaveText.h"

#include "core/actors/actor.h"
#include "support/COutStreamMemory.h"

std::string saveText(CBraskActor& actor) {
    COutStreamMemory out;
    CBraskActor::save(&actor, out);
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.tell()));
}

int32_t countOf(const std::string& text, const std::string& word) {
    int32_t count = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        ++count;
    }
    return count;
}
