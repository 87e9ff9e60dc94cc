// The program's archive set and mounting it.
#include "core/game/podmain.h"

#include "support/CInStreamFile.h"
#include "support/fatal.h"
#include "wincore/winsys.h"

// Mounts the archives the game reads, in a fixed order: the language archive, the voice archive,
// then those listed in "pcpod.ini". The language number picks the first two names through one
// table. A language archive that does not mount gives way to the English one, and only if that
// fails too is it fatal. A missing list, or a listed archive that does not mount, is fatal as
// well.
CBraskPod gBraskPod;

namespace {

constexpr const char* kPodList = "pcpod.ini";
constexpr int32_t kPodListLineSize = 256;

struct SLanguageArchives {
    const char* language;
    const char* voice;
};

SLanguageArchives languageArchives(const int32_t language) {
    switch (language) {
        case 2: return {"FRENCH.POD", "PCFREVOX.POD"};
        case 3: return {"ITALIAN.POD", "PCITAVOX.POD"};
        case 4: return {"SPANISH.POD", "PCSPAVOX.POD"};
        case 5: return {"GERMAN.POD", "PCGERVOX.POD"};
        case 6: return {"JAPANES.POD", "PCJAPVOX.POD"};
        // Any number without a case of its own, 0 and 1 included, gets the English pair.
        default: return {"ENGLISH.POD", "PCENGVOX.POD"};
    }
}

}  // namespace

void CBraskPod::mountDefaultPodFiles() {
    debugPrint("CBraskPod::mountDefaultPodFiles {\n");
    const SLanguageArchives archives = languageArchives(getLanguage());
    char error[512] = {};
    if (mount(archives.language, error, sizeof(error)) == 0 && mount("ENGLISH.POD", error, sizeof(error)) == 0) {
        FATAL_ERROR("Can't mount ENGLISH.POD.\n%s", error);
    }
    // Speech is optional.
    if (mount(archives.voice, error, sizeof(error)) == 0) {
        mount("PCENGVOX.POD", error, sizeof(error));
    }

    CInStreamFile list(kPodList, 0);
    if (list.isOpen() == 0) {
        FATAL_ERROR("Can't open %s", kPodList);
    }
    int32_t listed = 0;
    list.scanf("%d\n", &listed);
    // The count was preset to 0, so a list whose first line holds no number mounts nothing here.
    for (int32_t i = 0; i < listed; ++i) {
        char name[kPodListLineSize] = {};
        list.readLine(name, sizeof(name));
        if (mount(name, error, sizeof(error)) == 0) {
            FATAL_ERROR("Can't mount %s: %s", name, error);
        }
    }
    list.close();
    debugPrint("} CBraskPod::mountDefaultPodFiles\n");
}
