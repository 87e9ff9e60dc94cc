#pragma once
// Shared by the property-block fuzz targets.
#include "tests/fuzz/fuzzfatal.h"

#include "core/actors/actor.h"
#include "support/CInStreamMemory.h"
#include "support/COutStreamMemory.h"

#include <string>

// The block the actor saves, as text.
inline std::string savedText(CBraskActor& actor) {
    COutStreamMemory out;
    CBraskActor::save(&actor, out);
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.tell()));
}

// The actor's saved block, loaded into a fresh actor of its class, must save the same text.
template <typename TActor>
void checkSavedBlockReloads(TActor& actor) {
    const std::string saved = savedText(actor);
    CInStreamMemory again(saved.data(), static_cast<int32_t>(saved.size()));
    TActor second;
    CBraskActor::load(&second, again);
    if (savedText(second) != saved) {
        fuzzCheckFailed("loading the saved block gave other values");
    }
}
