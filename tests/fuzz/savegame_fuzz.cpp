// Save games on any input: the header is listed or refused, and a listed save's record reads the
// same whole and in two parts split where the input says (the cipher restarts at the offset), with
// the same check word either way.
#include "tests/fuzz/fuzzfatal.h"

#include "wincore/savegame.h"

#include <cstring>
#include <filesystem>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    if (size < 2 || size > (1u << 20)) {
        return 0;
    }
    enterFuzzFolder();
    std::filesystem::create_directories("savegame");
    // The first two bytes choose the split point of the record; the rest is the file.
    if (!writeFuzzFile("savegame/GAME0001.SAV", data + 2, size - 2)) {
        fuzzCheckFailed("cannot write the input");
    }
    SSaveGameEntry entries[2];
    const int32_t found = findSaveGames(kSaveDeviceDisk, entries, 2);
    if (found < 0 || found > 1) {
        fuzzCheckFailed("one file listed as several saves");
    }
    if (found == 0) {
        return 0;
    }
    const SSaveGameEntry& entry = entries[0];
    if (std::memchr(entry.description, 0, sizeof(entry.description)) == nullptr) {
        fuzzCheckFailed("a listed description is not a string");
    }
    if (entry.dataSize != static_cast<int32_t>(size - 2) - kSaveHeaderSize) {
        fuzzCheckFailed("a listed save has the wrong data size");
    }
    const int32_t count = entry.dataSize;
    std::vector<uint8_t> whole(static_cast<size_t>(count) + 1);
    std::vector<uint8_t> parts(static_cast<size_t>(count) + 1);
    const int32_t split = count == 0 ? 0 : (data[0] | data[1] << 8) % (count + 1);
    if (readSaveGame(kSaveDeviceDisk, entry.fileName, whole.data(), 0, count) != kStorageOk ||
        readSaveGame(kSaveDeviceDisk, entry.fileName, parts.data(), 0, split) != kStorageOk ||
        readSaveGame(kSaveDeviceDisk, entry.fileName, parts.data() + split, split, count - split) != kStorageOk) {
        fuzzCheckFailed("a listed save does not read");
    }
    if (std::memcmp(whole.data(), parts.data(), static_cast<size_t>(count)) != 0) {
        fuzzCheckFailed("a record read in parts differs from the whole");
    }
    if (readSaveGame(kSaveDeviceDisk, entry.fileName, whole.data(), count, 1) == kStorageOk) {
        fuzzCheckFailed("a read past the record succeeded");
    }
    SConsoleSaveFileCrc once;
    once.begin();
    once.add(parts.data(), count);
    once.end();
    SConsoleSaveFileCrc pieces;
    pieces.begin();
    pieces.add(parts.data(), split);
    pieces.add(parts.data() + split, count - split);
    pieces.end();
    if (once.value != pieces.value) {
        fuzzCheckFailed("the check word depends on how the record is split");
    }
    return 0;
}
