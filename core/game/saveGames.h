#pragma once
#include <cstdint>

struct SSaveRecord;
struct SSaveGameEntry;
class CGame;
class CInStream;
class COutStream;

// Save games as the menus reach them: the last save made or loaded, the load and save of a
// slot, the blob unwrap of the "New" scan and the slot-list order.

constexpr int32_t kSaveBlobSize = 5120;
extern char lastSaveName[16];
extern int32_t lastSaveDevice;

// 5 when the save was loaded, else 0 (the message page shows why).
int32_t loadSavedGame(const char* fileName);
// 2 when play resumes at once, else 0.
int32_t saveGame(const char* fileName, bool resumeAfter);
// Unwraps a 5120-byte blob into the record; false for a corrupt one.
bool readSaveBlob(const uint8_t* blob, SSaveRecord* record);
// True when a last save is known (its name cleared when its device is gone).
bool revalidateLastSave();
// Slot-list order: newest first.
bool compareSaveListEntries(const SSaveGameEntry& a, const SSaveGameEntry& b);

// The apply steps of a record when its mission starts, in this order: before the mission loads
// (difficulty, officer marks); after its hero is created (health, bloodlust, slots, selection and
// the carried guns); the event list's game flags before the mission runs.
void applySaveRecordBeforeLoad(CGame* game, const SSaveRecord& record);
void applySaveRecordToHero(CGame* game, const SSaveRecord& record);
void applySaveRecordEvents(const SSaveRecord& record);

// ---- save games: the record's text form and blob ----
// The record as text (version 5); its header ends in 20 random letters.
void writeSaveRecord(const SSaveRecord& record, COutStream& out);
// Reads a text of versions 1..5 into a record first set to a new game's values (difficulty 1, no
// targets, slots -1, selection 0). A text that stops early, does not convert or names a value
// out of range fails and leaves the record cleared.
bool readSaveRecord(SSaveRecord* record, CInStream& in);
// The 5120-byte blob: check word and text size (both little-endian), then the text, zero-filled.
void writeSaveBlob(uint8_t* blob, const SSaveRecord& record);
// A mission file a save may name: letters, digits, '_' and '-' followed by ".msn".
bool isSaveMissionFileName(const char* name);
