// The script's text database reader on any text: no fault, every record's columns within their
// fields, and every tag (given with an extension) found again at or before its own record.
#include "tests/fuzz/fuzzfatal.h"

#include "core/actors/script.h"
#include "support/CInStreamMemory.h"

#include <cstdio>
#include <cstring>

namespace {
void quietBox(int32_t, const char*) {
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    static bool entered = false;
    if (!entered) {
        // The sound look-ups of the records ask the current folder.
        enterFuzzFolder();
        setScriptBox(quietBox);
        entered = true;
    }
    if (size > (1u << 16)) {
        return 0;
    }
    runGuarded([&] {
        CInStreamMemory in(data, static_cast<int32_t>(size));
        gScript->dbRead(in, "fuzz.txt");
    });
    for (int32_t i = 0; i < gScript->dbRecordCount; ++i) {
        const SScriptDbRecord& record = gScript->dbRecords[i];
        if (strnlen(record.tag, sizeof record.tag) >= sizeof record.tag ||
            strnlen(record.wav, sizeof record.wav) >= sizeof record.wav ||
            strnlen(record.speaker, sizeof record.speaker) >= sizeof record.speaker ||
            strnlen(record.text, sizeof record.text) >= sizeof record.text) {
            fuzzCheckFailed("a column beyond its field");
        }
        // A tag is a base name already: given with an extension it is found again (unless it holds
        // a ':', which at the start of a name reads as a drive).
        if (std::strchr(record.tag, ':') != nullptr) {
            continue;
        }
        char name[sizeof record.tag + 4];
        std::snprintf(name, sizeof name, "%s.wav", record.tag);
        const int32_t found = gScript->findDbRecord(name);
        if (found < 0 || found > i) {
            fuzzCheckFailed("a record's tag does not find it");
        }
    }
    gScript->dbFree();
    return 0;
}
