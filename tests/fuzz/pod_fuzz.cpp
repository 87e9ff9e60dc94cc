// The archive reader over any file, in both the magic-chosen layouts and the ".epd" layout: no
// fault, and every member it accepts lies inside the archive and reads whole.
#include "tests/fuzz/fuzzfatal.h"

#include "engine/CPod.h"
#include "support/CInStreamFile.h"

#include <cstring>
#include <initializer_list>

namespace {

// Works on a mounted archive, walking the directory in index order so that the sort check needs
// only the entry before.
void checkArchive(const CPodFile& pod) {
    for (int32_t i = 0; i < pod.count; ++i) {
        const SPodEntry& entry = pod.entries[i];
        // The sum is taken in 64 bits because two large 32-bit fields could overflow: offset
        // 2147483647 with size 1 gives 2147483648, which is then rightly seen as past the file's
        // end.
        if (entry.size < 0 || entry.offset < 0 || static_cast<int64_t>(entry.offset) + entry.size > pod.fileSize) {
            fuzzCheckFailed("a member lies outside its archive");
        }
        // The table is taken as namesSize + 1 bytes, and the terminator must lie within them. With
        // namesSize 10, a name may start at 0 to 10, and one starting at 7 has 4 bytes left to
        // search.
        if (entry.name < pod.names || entry.name >= pod.names + pod.namesSize + 1 ||
            std::memchr(entry.name, 0, static_cast<size_t>(pod.names + pod.namesSize + 1 - entry.name)) == nullptr) {
            fuzzCheckFailed("a name leaves the name table");
        }
        if (i > 0 && comparePodEntryNames(pod.entries[i - 1].name, entry.name) > 0) {
            fuzzCheckFailed("the directory is not sorted");
        }
        // Of equal names one is found (a name too long for a path cannot be asked for); each entry
        // reads through its own record.
        SFileInfo info;
        if (std::strlen(entry.name) < sizeof(info.path)) {
            std::snprintf(info.path, sizeof(info.path), "%s", entry.name);
            // The index from findEntry is used only once find has succeeded, as the || stops at
            // the first failure.
            if (pod.find(&info) == 0 ||
                comparePodEntryNames(pod.entries[pod.findEntry(info.path)].name, info.path) != 0) {
                fuzzCheckFailed("a member is not found by its own name");
            }
        }
        pod.getEntryInfo(i, &info);
        CInStreamFile in;
        if (in.openFileInfo(info, 1) == 0) {
            fuzzCheckFailed("a member cannot be opened");
        }
        char buffer[4096];
        int32_t total = 0;
        // Zero and negative results both end the loop, so a read that fails midway shows up as a
        // short total below.
        for (int32_t got = in.read(buffer, sizeof(buffer)); got > 0; got = in.read(buffer, sizeof(buffer))) {
            total += got;
        }
        if (total != entry.size) {
            fuzzCheckFailed("a member does not read whole");
        }
    }
}

// The set's searches and ordering over the archive.
void exerciseSet(const char* const name) {
    CPod set;
    char error[256];
    // A refused mount is no failure here; the entry point has already checked how a refusal must
    // look.
    if (set.mount(name, error, sizeof(error)) == 0) {
        return;
    }
    SPodFindInfo find;
    // The cap of 64 steps bounds the time spent on one input, however many names match.
    for (int32_t more = set.findFirst(&find, "*;*\\*.*"), n = 0; more != 0 && n < 64; more = set.findNext(&find), ++n) {
    }
    char listed[8][32];
    // There is room for 8 names of 32 bytes each, and both limits are passed on.
    set.listFilesBySuffix(".TXT", &listed[0][0], 8, sizeof(listed[0]));
    for (int32_t d = 0; d < set.pods[0]->dependencyCount && d < 4; ++d) {
        SPodDependency record;
        runGuarded([&] { CPodFile::getDependencyRecord(*set.pods[0], d, &record); });
    }
    runGuarded([&] { set.sortMountOrder(); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    enterFuzzFolder();
    for (const char* const name : {"input.pod", "input.epd"}) {
        if (!writeFuzzFile(name, data, size)) {
            fuzzCheckFailed("cannot write the input");
        }
        runGuarded([&] {
            CPodFile pod;
            char error[256];
            if (pod.mount(name, error, sizeof(error)) != 0) {
                checkArchive(pod);
            } else if (pod.isMounted() || pod.entries != nullptr || error[0] == '\0') {
                fuzzCheckFailed("a failed mount left a record or no reason");
            }
        });
        runGuarded([&] { exerciseSet(name); });
    }
    // The next input rewrites the same two file names, so the handle cache is emptied before
    // returning.
    clearFileHandleCache();
    return 0;
}
