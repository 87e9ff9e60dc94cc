// Saved games: writing and reading save records and applying them to the mission.
#include "core/game/saveGames.h"

#include "core/actors/event.h"
#include "core/actors/mission.h"
#include "core/characters/character.h"
#include "core/characters/gun.h"
#include "core/characters/heroine/mainchar.h"
#include "core/game/game.h"
#include "core/game/menu.h"
#include "support/CInStreamMemory.h"
#include "support/COutStreamMemory.h"
#include "support/endian.h"
#include "support/fatal.h"
#include "support/newmsg.h"
#include "support/random.h"
#include "wincore/savegame.h"
#include "wincore/winstick.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

// Carries a game's state to storage and back. On the way out, fillSaveRecord gathers the hero,
// event flags and officer marks into a record, and saveGame writes that record as numbered-version
// text inside a fixed-size blob with a check word. On the way in, loadSavedGame checks the blob
// and parses the text into gGame->savedRecord, and the three apply functions put it into the game
// around the mission load. Loading and saving both keep lastSaveName and lastSaveDevice, where an
// empty name means that no last save is known.
char lastSaveName[16] = {};
// Has a meaning only while lastSaveName is not empty.
int32_t lastSaveDevice = 0;

namespace {

// The first 8 bytes of the blob hold the check word and the text size, which leaves 5120 - 8 =
// 5112 bytes for the text.
constexpr int32_t kSaveTextSize = kSaveBlobSize - 8;
// The version written; the reader takes 1 up to this number.
constexpr int32_t kSaveRecordVersion = 5;
constexpr int32_t kHeaderLetters = 20;
// Value lines are short; a longer one is not a record this program wrote.
constexpr int32_t kValueLineSize = 128;
constexpr int32_t kWeaponSelections = 4;
constexpr int32_t kDifficulties = 3;
constexpr int64_t kMaxPlaySeconds = 2147483647;
// Carry-hand indices a record may name: one bit each while reading.
constexpr int32_t kMaxSavedHand = 32;

// Parses count comma-separated values ("%d, %d, %d" or "%f, %f") with convert, which answers
// false for a value it refuses; whatever follows the last is ignored, as the text form's line reads do.
template <typename T, typename FConvert>
bool parseValues(const char* text, T* const out, const int32_t count, FConvert convert) {
    // For "3, 12, 0" and a count of 3, each pass converts one number and leaves text at the comma
    // behind it. Values converted before a failure stay in out, so callers must not use out after
    // false.
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0) {
            if (*text != ',') {
                return false;
            }
            // Only the comma is stepped over: strtol and strtof skip the blank after it
            // themselves. A blank before the comma is refused.
            ++text;
        }
        char* end = nullptr;
        // An end that has not moved means there was no number at all, as on an empty line.
        if (!convert(text, &end, out[i]) || end == text) {
            return false;
        }
        text = end;
    }
    return true;
}

bool parseInts(const char* const text, int32_t* const out, const int32_t count) {
    return parseValues(text, out, count, [](const char* from, char** end, int32_t& value) {
        // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
        // refuse a good number.
        errno = 0;
        const long parsed = std::strtol(from, end, 10);
        value = static_cast<int32_t>(parsed);
        // Where long has 64 bits, 3000000000 converts without ERANGE, so the 32-bit range needs
        // its own test.
        return errno != ERANGE && parsed >= INT32_MIN && parsed <= INT32_MAX;
    });
}

// Values that are not finite are refused.
bool parseFloats(const char* const text, float* const out, const int32_t count) {
    return parseValues(text, out, count, [](const char* from, char** end, float& value) {
        value = std::strtof(from, end);
        return std::isfinite(value);
    });
}

// Reads one line whole; false at the end or for a line longer than the buffer holds.
bool readWholeLine(CInStream& in, char* const buffer, const int32_t size) {
    char line[kValueLineSize];
    if (in.readLine(line, sizeof line) < 0) {
        return false;
    }
    const size_t length = std::strlen(line);
    // A line that fills the local buffer may have been cut, so 127 characters or more are refused.
    // The first test leaves room for the terminator in the caller's buffer.
    if (length >= static_cast<size_t>(size) || length >= sizeof line - 1) {
        return false;
    }
    std::memcpy(buffer, line, length + 1);
    return true;
}

// A comment line is skipped without being compared, then the value line is read.
bool readValueLine(CInStream& in, char* const buffer, const int32_t size) {
    // Since the comment is not compared, its wording may change, but there must be exactly one
    // such line before the value.
    return in.skipLines(1) == 1 && readWholeLine(in, buffer, size);
}

bool readIntsAfterComment(CInStream& in, int32_t* const out, const int32_t count) {
    char line[kValueLineSize];
    return readValueLine(in, line, sizeof line) && parseInts(line, out, count);
}

bool readCount(CInStream& in, int32_t* const out, const int32_t capacity) {
    // The capacity itself is allowed. The loops that follow rely on this test to stay inside the
    // record's arrays.
    return readIntsAfterComment(in, out, 1) && *out >= 0 && *out <= capacity;
}

bool readInt(CInStream& in, int32_t* const out) {
    char line[kValueLineSize];
    return readWholeLine(in, line, sizeof line) && parseInts(line, out, 1);
}

// The text has no field names, so position alone tells what a line means: these reads must follow
// the order of writeSaveRecord line for line. Any false leaves the record half filled, which is
// why readSaveRecord passes in a copy.
bool readRecordText(SSaveRecord& record, CInStream& in) {
    int32_t version = 0;
    // The two skipped lines are the file header and the "// version" comment.
    if (in.skipLines(2) != 2 || !readInt(in, &version) || version < 1 || version > kSaveRecordVersion) {
        return false;
    }
    if (!readValueLine(in, record.msnFilename, sizeof record.msnFilename) ||
        !isSaveMissionFileName(record.msnFilename)) {
        return false;
    }
    char line[kValueLineSize];
    float pair[2] = {};
    if (!readValueLine(in, line, sizeof line) || !parseFloats(line, pair, 2)) {
        return false;
    }
    record.health = pair[0];
    record.bloodlust = pair[1];
    if (!readValueLine(in, line, sizeof line) || !parseFloats(line, &record.gameplayTime, 1)) {
        return false;
    }
    // The extra skipped line is the "// weapon list" comment, which is written even when the count
    // is 0.
    if (!readCount(in, &record.weaponCount, kSaveRecordWeapons) || in.skipLines(1) != 1) {
        return false;
    }
    uint32_t handsUsed = 0;
    for (int32_t i = 0; i < record.weaponCount; ++i) {
        SSaveRecordWeapon& weapon = record.weapons[i];
        int32_t values[3] = {};
        if (!readWholeLine(in, line, sizeof line) || !parseInts(line, values, 3)) {
            return false;
        }
        weapon = {values[0], values[1], values[2]};
        // Two guns in one hand, or a hand no heroine has, is not a record this program wrote.
        if (weapon.type < 0 || weapon.type >= kGunTypeCount || weapon.hand < 0 || weapon.hand >= kMaxSavedHand ||
            (handsUsed & (1u << weapon.hand)) != 0) {
            return false;
        }
        // A gun in hand 3 sets bit 3, so a second gun naming hand 3 fails the test above. The
        // limit of 32 hands keeps the shift inside the 32-bit mask.
        handsUsed |= 1u << weapon.hand;
    }
    // The record holds more flags than the event list; applying it takes what the list can hold.
    if (!readCount(in, &record.gameFlagCount, kSaveRecordGameFlags)) {
        return false;
    }
    for (int32_t i = 0; i < record.gameFlagCount; ++i) {
        // An empty line where a flag name is due is refused; it could otherwise hide a list
        // shorter than its count.
        if (!readWholeLine(in, record.gameFlags[i], sizeof record.gameFlags[i]) || record.gameFlags[i][0] == '\0') {
            return false;
        }
    }
    // Texts up to version 3 end with the flags. Difficulty and targets come with version 4,
    // holster slots and weapon selection with version 5.
    if (version <= 3) {
        return true;
    }
    if (!readIntsAfterComment(in, &record.difficulty, 1) || record.difficulty < 0 ||
        record.difficulty >= kDifficulties) {
        return false;
    }
    if (!readCount(in, &record.targetCount, kSaveRecordTargets)) {
        return false;
    }
    for (int32_t i = 0; i < record.targetCount; ++i) {
        // Each target is an index into the officer marks, so it must lie below kOfficerCount.
        if (!readInt(in, &record.targets[i]) || record.targets[i] < 0 || record.targets[i] >= CGame::kOfficerCount) {
            return false;
        }
    }
    if (version == 4) {
        return true;
    }
    // Here -1 is the lowest slot allowed. The upper limit depends on how many hands the heroine
    // has, so applySaveRecordToHero tests it.
    if (!readIntsAfterComment(in, record.holsterSlots, 2) || record.holsterSlots[0] < -1 ||
        record.holsterSlots[1] < -1) {
        return false;
    }
    return readIntsAfterComment(in, &record.weaponSelection, 1) && record.weaponSelection >= 0 &&
           record.weaponSelection < kWeaponSelections;
}

// Hours, minutes and seconds of the play time, counted in 64 bits and held to the i32 range.
void formatPlayTime(const float seconds, char* const out, const size_t size) {
    // Negative times and NaN pass neither test below and show as 0:00:00.
    int64_t whole = 0;
    // As a float the limit rounds up to 2147483648, so any smaller float converts to a whole
    // number within the range. A time held at the limit shows as 596523:14:07.
    if (seconds >= static_cast<float>(kMaxPlaySeconds)) {
        whole = kMaxPlaySeconds;
    } else if (seconds > 0.0f) {
        whole = static_cast<int64_t>(seconds);
    }
    // 3725.9 seconds are cut to 3725 and give 1:02:05.
    std::snprintf(out, size, "%d:%02d:%02d", static_cast<int32_t>(whole / 3600), static_cast<int32_t>(whole / 60 % 60),
                  static_cast<int32_t>(whole % 60));
}

std::unique_ptr<uint8_t[]> allocateBlob() {
    // The nothrow form returns null instead of throwing, so a failure reaches the message below.
    // The bytes start out uninitialised.
    std::unique_ptr<uint8_t[]> blob(new (std::nothrow) uint8_t[kSaveBlobSize]);
    if (blob == nullptr) {
        FATAL_ERROR("Out of memory");
    }
    return blob;
}

void copyName(char* const out, const size_t size, const char* const name) {
    // A null name becomes an empty one, and a long name is cut to size - 1 characters.
    std::snprintf(out, size, "%s", name != nullptr ? name : "");
}

}  // namespace

bool isSaveMissionFileName(const char* const name) {
    if (name == nullptr) {
        return false;
    }
    // The count stops at the field's size, so a name without a terminator is not read past it; a
    // length equal to that size means the name is too long.
    const size_t length = strnlen(name, sizeof(SSaveRecord::msnFilename));
    // At least one character must stand before the extension: "a.msn" passes and ".msn" does not.
    // The extension may be in either case.
    if (length <= 4 || length >= sizeof(SSaveRecord::msnFilename) || ::strcasecmp(name + length - 4, ".msn") != 0) {
        return false;
    }
    // With dots, slashes and blanks refused here, the name can hold no path and no second
    // extension. Writing i + 4 < length also avoids an unsigned subtraction.
    for (size_t i = 0; i + 4 < length; ++i) {
        const char c = name[i];
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!plain) {
            return false;
        }
    }
    return true;
}

// Lines are found again by position, so a line added, removed or moved here needs the same change
// in readRecordText, and a new field needs a higher version for older texts to stay readable.
void writeSaveRecord(const SSaveRecord& record, COutStream& out) {
    char letters[kHeaderLetters + 1] = {};
    for (int32_t i = 0; i < kHeaderLetters; ++i) {
        letters[i] = static_cast<char>(randomInt('a', 'z'));
    }
    out.printf("// Veltmoor save game file.  %s\n", letters);
    out.printf("// version\n%d\n", kSaveRecordVersion);
    // The precision stops the output at the field's last usable byte even if no terminator is
    // there.
    out.printf("// msnFilename\n%.*s\n", static_cast<int>(sizeof record.msnFilename - 1), record.msnFilename);
    // %g keeps six significant digits, so 123.4567 is read back as 123.457.
    out.printf("// health, bloodlust\n%g, %g\n", record.health, record.bloodlust);
    out.printf("// gameplay time\n%g\n", record.gameplayTime);
    // The held count is both written and used for the loop, so the number in the text always
    // matches the lines below it. The flags and targets work the same way.
    const int32_t weapons = std::clamp(record.weaponCount, 0, kSaveRecordWeapons);
    out.printf("// weapon count\n%d\n", weapons);
    out.printf("// weapon list: type, ammo, hand\n");
    for (int32_t i = 0; i < weapons; ++i) {
        out.printf("%d, %d, %d\n", record.weapons[i].type, record.weapons[i].ammo, record.weapons[i].hand);
    }
    const int32_t flags = std::clamp(record.gameFlagCount, 0, kSaveRecordGameFlags);
    out.printf("// game flag count, list\n%d\n", flags);
    for (int32_t i = 0; i < flags; ++i) {
        out.printf("%.*s\n", static_cast<int>(sizeof record.gameFlags[i] - 1), record.gameFlags[i]);
    }
    out.printf("// difficulty\n%d\n", record.difficulty);
    const int32_t targets = std::clamp(record.targetCount, 0, kSaveRecordTargets);
    out.printf("// Targets\n%d\n", targets);
    for (int32_t i = 0; i < targets; ++i) {
        out.printf("%d\n", record.targets[i]);
    }
    out.printf("// holster slots\n%d, %d\n", record.holsterSlots[0], record.holsterSlots[1]);
    out.printf("// weapon selection\n%d\n", record.weaponSelection);
}

bool readSaveRecord(SSaveRecord* const record, CInStream& in) {
    if (record == nullptr) {
        return false;
    }
    // The fields an older version lacks keep what the record held.
    SSaveRecord read = *record;
    // Parsing works on the copy, so the caller sees either a complete record or a cleared one,
    // never a partly read one.
    if (!readRecordText(read, in)) {
        *record = SSaveRecord{};
        return false;
    }
    *record = read;
    return true;
}

// The blob must hold kSaveBlobSize bytes: the check word at 0, the size at 4, the text from 8.
// They are filled from back to front, since the size is known only after the text is written and
// the check word covers the size.
void writeSaveBlob(uint8_t* const blob, const SSaveRecord& record) {
    uint8_t* const data = blob + 8;
    std::memset(data, 0, kSaveTextSize);
    COutStreamMemory out(data, kSaveTextSize);
    writeSaveRecord(record, out);
    const int32_t size = out.tell();
    debugPrintf("Relevent data size is %d bytes\n", size);
    writeLE32(blob + 4, static_cast<uint32_t>(size));
    SConsoleSaveFileCrc crc;
    crc.begin();
    // The size goes into the check as its four stored little-endian bytes, then the text follows.
    // The zero fill behind the text is not covered. readSaveBlob must add the same bytes in the
    // same order.
    crc.add(blob + 4, 4);
    crc.add(data, size);
    crc.end();
    writeLE32(blob, crc.value);
}

bool readSaveBlob(const uint8_t* const blob, SSaveRecord* const record) {
    if (blob == nullptr || record == nullptr) {
        return false;
    }
    // Read as signed, a size with its top bit set turns negative and is refused below.
    const int32_t size = readLE32Signed(blob + 4);
    SConsoleSaveFileCrc crc;
    crc.begin();
    crc.add(blob + 4, 4);
    // The size comes from the blob itself, so the text is added only when it fits; otherwise the
    // check would read past the blob's end.
    if (size >= 0 && size <= kSaveTextSize) {
        crc.add(blob + 8, size);
    }
    crc.end();
    if (size < 0 || size > kSaveTextSize || crc.value != readLE32(blob)) {
        *record = SSaveRecord{};
        return false;
    }
    // The stream ends at the stored size, so a short text runs out there instead of running on
    // into the zero fill.
    CInStreamMemory in(blob + 8, size);
    return readSaveRecord(record, in);
}

int32_t loadSavedGame(const char* const fileName) {
    const int32_t device = gGame->chosenStorageDevice;
    std::unique_ptr<uint8_t[]> blob = allocateBlob();
    int32_t result = readSaveGame(device, fileName, blob.get(), 0, kSaveBlobSize);
    // A result of 0 means the storage is still busy, a positive one success and a negative one an
    // error. The message screen is drawn again on every pass until the wait gives an answer.
    while (result == 0) {
        gGame->resetFrameTiming();
        drawMessageScreen(getStorageOpName(0, device));
        result = waitStorageReady(device);
    }
    // A read that worked can still deliver a damaged blob; that becomes a load error, with the
    // record cleared so that no old state is left in it.
    if (result > 0 && !readSaveBlob(blob.get(), &gGame->savedRecord)) {
        gGame->savedRecord = SSaveRecord{};
        result = kStorageUnableToLoad;
    }
    blob.reset();
    if (result <= 0) {
        // With the name emptied, revalidateLastSave no longer reports a last save.
        lastSaveName[0] = '\0';
        // These two errors share one fixed text; the others put the storage's own error text above
        // "Load failed."
        if (result == kStorageUnableToLoad || result == kStorageDiskError) {
            copyMenuText(menuPromptText, sizeof menuPromptText, translateMessage("Unable to load saved game."));
        } else {
            std::snprintf(menuPromptText, sizeof menuPromptText, translateFormat("%s\nLoad failed."),
                          getStorageErrorText(result, device));
        }
        callMenu(kPageMessage);
        return 0;
    }
    copyName(lastSaveName, sizeof lastSaveName, fileName);
    lastSaveDevice = device;
    setMenuPage(0);
    return 5;
}

int32_t saveGame(const char* const fileName, const bool resumeAfter) {
    CGame& game = *gGame;
    const int32_t device = game.chosenStorageDevice;
    // The name may be lastSaveName itself, which is cleared next.
    SSaveGameEntry entry;
    copyName(entry.fileName, sizeof entry.fileName, fileName);
    lastSaveName[0] = '\0';
    // Only the play time is brought up to date here; the rest of game.saveRecord is written as it
    // stands.
    game.saveRecord.gameplayTime = game.gameplayTime;

    char playTime[32];
    formatPlayTime(game.gameplayTime, playTime, sizeof playTime);
    // A long mission name is cut to the description's field.
    const std::string description = std::string(playTime) + " " + gMission.rootName;
    copyName(entry.description, sizeof entry.description, description.c_str());
    // Saves on disk carry no icon; the storage takes the name and nothing else.
    setSaveIcon(nullptr, "savegameicon");

    std::unique_ptr<uint8_t[]> blob = allocateBlob();
    writeSaveBlob(blob.get(), game.saveRecord);
    // The whole blob is stored however short the text is, so every save has the same size.
    entry.dataSize = kSaveBlobSize;
    int32_t result = writeSaveGame(device, &entry, 0, blob.get());
    while (result == 0) {
        game.resetFrameTiming();
        drawMessageScreen(getStorageOpName(1, device));
        result = waitStorageReady(device);
    }
    blob.reset();
    if (result <= 0) {
        std::snprintf(menuPromptText, sizeof menuPromptText, translateFormat("%s\nSave failed."),
                      getStorageErrorText(result, device));
        callMenu(kPageMessage);
        return 0;
    }
    // Set only after a successful write. After a failure the name stays empty, as it was cleared
    // at the start.
    copyName(lastSaveName, sizeof lastSaveName, entry.fileName);
    lastSaveDevice = device;
    if (!resumeAfter) {
        setMenuPage(kPageSaved);
        return 0;
    }
    game.applyControllerSetup();
    const SControllerState& pad = gControllers[0];
    const bool padReady = pad.type != kControllerNone && pad.connected != 0 && isControllerCalibrated(0);
    // Play goes on at once unless gameControl is 1 and pad 0 is missing, disconnected or not
    // calibrated. In that case the saved page is shown and the answer is 0.
    if (game.gameControl != 1 || padReady) {
        game.controllerIndex = 0;
        setMenuPage(0);
        return 2;
    }
    setMenuPage(kPageSaved);
    return 0;
}

bool revalidateLastSave() {
    resetStorageSelection();
    if (lastSaveName[0] == '\0') {
        return false;
    }
    // Saves live on the one disk device; any other device is gone.
    if (lastSaveDevice != kSaveDeviceDisk) {
        lastSaveName[0] = '\0';
    }
    // Also reached when the name has just been cleared. The caller then gets true with an empty
    // name, and the next call answers false.
    return true;
}

// The save date is kept unsigned so that the order holds past 2038.
bool compareSaveListEntries(const SSaveGameEntry& a, const SSaveGameEntry& b) {
    // Equal times give false both ways round, as a sort requires. Compared as signed numbers, a
    // time of 0x80000000 would be negative and sort as the oldest.
    return static_cast<uint32_t>(a.fileTime) > static_cast<uint32_t>(b.fileTime);
}

void fillSaveRecord(CGame* const game, SSaveRecord* const record) {
    *record = SSaveRecord{};
    CMainCharacter* const hero = castActor<CMainCharacter>(gHeroes[0]);
    // Without a hero, the health, slots, selection and guns keep the cleared record's values,
    // while the mission, flags and officer marks are still stored.
    if (hero != nullptr) {
        record->health = hero->hitPoints;
        record->bloodlust = hero->bloodlustMeter;
        record->holsterSlots[0] = hero->leftWeaponHand.reservedHand;
        record->holsterSlots[1] = hero->rightWeaponHand.reservedHand;
        record->weaponSelection = hero->weaponMode;
        for (int32_t hand = 0; hand < hero->numCarryHands && hero->carryHands != nullptr; ++hand) {
            const CGun* const gun = castActor<CGun>(hero->carryHands[hand].carried);
            // Empty hands and hands holding something other than a gun are passed over, yet each
            // gun keeps its own hand number: guns in hands 0 and 2 become entries 0 and 1 with
            // hands 0 and 2.
            if (gun == nullptr || record->weaponCount >= kSaveRecordWeapons) {
                continue;
            }
            record->weapons[record->weaponCount++] = {gun->gunType, gun->ammoCount, hand};
        }
    }
    // A mission name too long for the record is cut; such a save is refused when it is loaded.
    std::snprintf(record->msnFilename, sizeof record->msnFilename, "%.*s.msn",
                  static_cast<int>(sizeof record->msnFilename - 5), gMission.rootName);
    SCarryOverRecord flags;
    // The flags come through a carry-over record, the form the event list uses, and are then
    // copied into the save's own array.
    gEventList->storeGameFlags(flags);
    record->gameFlagCount = std::clamp(flags.gameFlagCount, 0, kSaveRecordGameFlags);
    for (int32_t i = 0; i < record->gameFlagCount; ++i) {
        std::memcpy(record->gameFlags[i], flags.gameFlags[i], sizeof record->gameFlags[i]);
        record->gameFlags[i][sizeof record->gameFlags[i] - 1] = '\0';
    }
    record->gameplayTime = game->gameplayTime;
    record->difficulty = game->difficulty;
    for (int32_t i = 0; i < CGame::kOfficerCount && record->targetCount < kSaveRecordTargets; ++i) {
        // The marks become a list of indices: with officers 2 and 5 marked, targets holds 2 and 5
        // and the count is 2.
        if (game->officerEliminated[i] != 0) {
            record->targets[record->targetCount++] = i;
        }
    }
}

void applySaveRecordBeforeLoad(CGame* const game, const SSaveRecord& record) {
    game->difficulty = record.difficulty;
    // All marks are cleared first, so officers marked in the game before loading do not stay
    // marked unless the record names them.
    std::memset(game->officerEliminated, 0, sizeof game->officerEliminated);
    const int32_t targets = std::clamp(record.targetCount, 0, kSaveRecordTargets);
    for (int32_t i = 0; i < targets; ++i) {
        const int32_t target = record.targets[i];
        // The index is tested again because a record can also come from fillSaveRecord or a
        // caller, without passing the reader's tests.
        if (target >= 0 && target < CGame::kOfficerCount) {
            game->officerEliminated[target] = 1;
        }
    }
}

void applySaveRecordToHero(CGame* const game, const SSaveRecord& record) {
    (void)game;
    CMainCharacter* const hero = castActor<CMainCharacter>(gHeroes[0]);
    if (hero == nullptr) {
        return;
    }
    hero->hitPoints = record.health;
    hero->bloodlustMeter = record.bloodlust;
    // The record's hands are checked against this heroine's: a slot or gun that names a hand she
    // lacks is left off.
    const int32_t hands = hero->carryHands != nullptr ? hero->numCarryHands : 0;
    // A slot of -1 is always accepted. When the heroine has no hands, it is the only one accepted
    // and every gun below is left off.
    const auto slotFits = [hands](const int32_t slot) { return slot >= -1 && slot < hands; };
    hero->leftWeaponHand.reservedHand = slotFits(record.holsterSlots[0]) ? record.holsterSlots[0] : -1;
    hero->rightWeaponHand.reservedHand = slotFits(record.holsterSlots[1]) ? record.holsterSlots[1] : -1;
    hero->weaponMode = record.weaponSelection >= 0 && record.weaponSelection < kWeaponSelections ? record.weaponSelection : 0;
    const int32_t weapons = std::clamp(record.weaponCount, 0, kSaveRecordWeapons);
    for (int32_t i = 0; i < weapons; ++i) {
        const SSaveRecordWeapon& weapon = record.weapons[i];
        if (weapon.type < 0 || weapon.type >= kGunTypeCount || weapon.hand < 0 || weapon.hand >= hands) {
            debugPrintf("GAME: saved gun %d (type %d, hand %d) does not fit the heroine - left off\n", i, weapon.type,
                       weapon.hand);
            continue;
        }
        CGun* const gun = new (std::nothrow) CGun();
        if (gun == nullptr) {
            FATAL_ERROR("Out of memory to carry Kessa's guns across mission");
        }
        // Type, position and set are given before setup, which works from the type.
        gun->gunType = weapon.type;
        gun->position = hero->position;
        gun->setIndex = hero->setIndex;
        // The mission's set-up pass is over: the gun takes its model and its type's values here.
        gun->setup();
        // Must follow setup, which fills in the type's own values and would otherwise replace the
        // saved ammunition.
        gun->ammoCount = weapon.ammo;
        gMission.addActor(gun);
        hero->carryGun(weapon.hand, gun, 0.0f);
    }
}

void applySaveRecordEvents(const SSaveRecord& record) {
    SCarryOverRecord flags;
    // The carry-over record may hold fewer flags than the save; those past its limit are dropped
    // from the end and the number dropped is logged.
    flags.gameFlagCount = std::clamp(record.gameFlagCount, 0, kCarriedGameFlags);
    if (record.gameFlagCount > flags.gameFlagCount) {
        debugPrintf("GAME: too many saved game flags - %d dropped\n", record.gameFlagCount - flags.gameFlagCount);
    }
    for (int32_t i = 0; i < flags.gameFlagCount; ++i) {
        std::memcpy(flags.gameFlags[i], record.gameFlags[i], sizeof flags.gameFlags[i]);
        flags.gameFlags[i][sizeof flags.gameFlags[i] - 1] = '\0';
    }
    // Hard combat turns its own flag on first; with a full list that flag would be one too many.
    if (gGame->combatDifficultyMode == 2 && flags.gameFlagCount == kMaxGameFlags) {
        bool listed = false;
        // The comparison ignores case. If the save already lists the flag, turning it on takes no
        // further place and nothing has to go.
        for (int32_t i = 0; i < flags.gameFlagCount; ++i) {
            listed = listed || ::strcasecmp(flags.gameFlags[i], "combatModeHard") == 0;
        }
        if (!listed) {
            debugPrintf("GAME: too many saved game flags - '%s' dropped\n", flags.gameFlags[kMaxGameFlags - 1]);
            // The last flag of the list gives up its place.
            --flags.gameFlagCount;
        }
    }
    // The event list starts again from these flags, so this belongs before the mission runs.
    gEventList->reset(flags);
    gGame->gameplayTime = record.gameplayTime;
}
