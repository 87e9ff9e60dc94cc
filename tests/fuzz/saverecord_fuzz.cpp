// Save blobs through the unwrap and the record reader, then the apply steps that need no heroine:
// no fault, a refused save leaves the record cleared, an accepted one keeps every count and index
// within its field and writes back to a text that reads the same. The first byte picks the form:
// even, the rest is a record text the target wraps with a valid check word; odd, a raw blob.
#include "tests/fuzz/fuzzfatal.h"

#include "core/actors/event.h"
#include "core/characters/gun.h"
#include "core/game/game.h"
#include "core/game/saveGames.h"
#include "support/COutStreamMemory.h"
#include "support/endian.h"
#include "wincore/savegame.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

void wrapText(const uint8_t* const text, const size_t size, std::vector<uint8_t>& blob) {
    const size_t length = size < blob.size() - 8 ? size : blob.size() - 8;
    std::memcpy(blob.data() + 8, text, length);
    writeLE32(blob.data() + 4, static_cast<uint32_t>(length));
    SConsoleSaveFileCrc crc;
    crc.begin();
    crc.add(blob.data() + 4, 4);
    crc.add(blob.data() + 8, static_cast<int32_t>(length));
    crc.end();
    writeLE32(blob.data(), crc.value);
}

bool terminated(const char* const text, const size_t size) {
    return std::memchr(text, '\0', size) != nullptr;
}

void checkAccepted(const SSaveRecord& record) {
    if (record.weaponCount < 0 || record.weaponCount > kSaveRecordWeapons || record.gameFlagCount < 0 ||
        record.gameFlagCount > kMaxGameFlags || record.targetCount < 0 || record.targetCount > kSaveRecordTargets) {
        fuzzCheckFailed("a count beyond its field");
    }
    if (!terminated(record.msnFilename, sizeof record.msnFilename) || !isSaveMissionFileName(record.msnFilename)) {
        fuzzCheckFailed("a mission name that is not a plain file name");
    }
    for (int32_t i = 0; i < record.weaponCount; ++i) {
        const SSaveRecordWeapon& weapon = record.weapons[i];
        if (weapon.type < 0 || weapon.type >= kGunTypeCount || weapon.hand < 0) {
            fuzzCheckFailed("a gun type or hand out of range");
        }
    }
    for (int32_t i = 0; i < record.gameFlagCount; ++i) {
        if (!terminated(record.gameFlags[i], sizeof record.gameFlags[i]) || record.gameFlags[i][0] == '\0') {
            fuzzCheckFailed("a flag name left its field");
        }
    }
    for (int32_t i = 0; i < record.targetCount; ++i) {
        if (record.targets[i] < 0 || record.targets[i] >= CGame::kOfficerCount) {
            fuzzCheckFailed("a target out of range");
        }
    }
    if (record.weaponSelection < 0 || record.weaponSelection > 3 || record.holsterSlots[0] < -1 ||
        record.holsterSlots[1] < -1) {
        fuzzCheckFailed("a slot or selection out of range");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    if (size < 1) {
        return 0;
    }
    std::vector<uint8_t> blob(kSaveBlobSize, 0);
    if ((data[0] & 1) == 0) {
        wrapText(data + 1, size - 1, blob);
    } else {
        std::memcpy(blob.data(), data + 1, size - 1 < blob.size() ? size - 1 : blob.size());
    }
    runGuarded([&] {
        // What the record held before must not survive a refused read; an accepted read of an
        // older version keeps the later fields (a valid difficulty, targets and slots).
        SSaveRecord record;
        std::snprintf(record.msnFilename, sizeof record.msnFilename, "%s", "before.msn");
        record.weaponCount = 5;
        record.difficulty = 2;
        record.targetCount = 1;
        record.targets[0] = 30;
        record.holsterSlots[0] = 3;
        if (!readSaveBlob(blob.data(), &record)) {
            const SSaveRecord empty;
            if (std::memcmp(&record, &empty, sizeof record) != 0) {
                fuzzCheckFailed("a refused save left the record filled");
            }
            return;
        }
        checkAccepted(record);
        std::vector<uint8_t> again(kSaveBlobSize, 0);
        writeSaveBlob(again.data(), record);
        SSaveRecord reread;
        if (!readSaveBlob(again.data(), &reread) || reread.weaponCount != record.weaponCount ||
            reread.gameFlagCount != record.gameFlagCount || reread.targetCount != record.targetCount ||
            std::strcmp(reread.msnFilename, record.msnFilename) != 0) {
            fuzzCheckFailed("an accepted save does not write back to the same record");
        }
        CGame game;
        applySaveRecordBeforeLoad(&game, record);
        *gEventList = CEventList();
        gGame->combatDifficultyMode = (data[0] & 2) != 0 ? 2 : 0;
        applySaveRecordEvents(record);
        if (gEventList->gameFlagCount > kMaxGameFlags) {
            fuzzCheckFailed("more game flags than the event list holds");
        }
    });
    return 0;
}
