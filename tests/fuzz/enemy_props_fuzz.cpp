// An enemy's property block on any input: the first byte picks the class version (1 to 19), the
// rest is the block. What loads is set up and saved; loading what was saved and saving again gives
// the same text.
#include "tests/fuzz/propsfuzz.h"

#include "core/actors/actorProperty.h"
#include "core/actors/actorType.h"
#include "support/CInStreamMemory.h"
#include "support/COutStreamMemory.h"
#include "tests/common/TestEnemies.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    if (size < 1 || size > (1u << 16)) {
        return 0;
    }
    setenv("VYX_NONINTERACTIVE", "1", 0);
    runGuarded([&] {
        resetLoadedVersions();
        CEnemy::loadedVersion = 1 + data[0] % CEnemy::kVersion;
        CInStreamMemory in(data + 1, static_cast<int32_t>(size - 1));
        TestStalker first;
        CBraskActor::load(&first, in);
        first.setup();
        if (first.name[0] == '\0') {
            return;
        }
        resetLoadedVersions();
        checkSavedBlockReloads(first);
    });
    setPropertyState(SPropertyState{});
    resetLoadedVersions();
    return 0;
}
