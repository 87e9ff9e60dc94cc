// The archive list read at start-up ("pcpod.ini") on any input, with the language and voice
// archives and two listed archives in place: no fault, and every archive the set holds is a file
// in the folder.
#include "tests/fuzz/fuzzfatal.h"

#include "core/game/podmain.h"
#include "engine/podwriter.h"
#include "support/CInStreamFile.h"

#include <cstring>
#include <strings.h>
#include <initializer_list>
#include <string>

namespace {

constexpr const char* kArchives[] = {"ENGLISH.POD", "PCENGVOX.POD", "art.pod", "Models.pod"};

void writeArchives() {
    static bool written = false;
    if (written) {
        return;
    }
    written = true;
    for (const char* const name : kArchives) {
        SPodWriterOptions options;
        const std::string bytes = buildPodArchive(options, {{"from.txt", name, 0}});
        if (!writeFuzzFile(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) {
            fuzzCheckFailed("cannot write an archive");
        }
    }
}

bool isKnownArchive(const char* const path) {
    const char* const slash = std::strrchr(path, '/');
    const char* const base = slash != nullptr ? slash + 1 : path;
    for (const char* const name : kArchives) {
        if (strcasecmp(base, name) == 0) {
            return true;
        }
    }
    // The list itself may name itself, and may then read as an archive.
    return strcasecmp(base, "pcpod.ini") == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    enterFuzzFolder();
    writeArchives();
    if (!writeFuzzFile("pcpod.ini", data, size)) {
        fuzzCheckFailed("cannot write the input");
    }
    runGuarded([&] {
        CBraskPod pods;
        pods.mountDefaultPodFiles();
        for (int32_t i = 0; i < pods.count; ++i) {
            if (!isKnownArchive(pods.pods[i]->path)) {
                fuzzCheckFailed("the set holds an archive that is not on disk");
            }
        }
    });
    clearFileHandleCache();
    return 0;
}
